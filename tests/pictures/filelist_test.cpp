// The picture list: matching the scan with the usage records by bare name, the usage file's
// form and reading rules, the five selection rules, the selection in the settings file, usage
// counting, and bad input (a damaged usage file, odd names, very many files).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/exceptions.h"
#include "core/random.h"
#include "options/filewatch.h"
#include "savers/filelist.h"
#include "tests/pictures/pictures_test.h"

namespace {
struct FileListTest : PicturesFixture {
  std::string Db() { return dir.File("FileList.csv"); }
  // A list over folder p holding Files (empty files are enough for the list).
  std::unique_ptr<TFileList> List(const std::vector<std::string>& Files, TFileChange Rule = fcLeastUsed) {
    Folder("p");
    for (auto& f : Files) dir.Write("p/" + f, "x");
    auto l = std::make_unique<TFileList>();
    l->SetFilter({"jpg", "png"});
    l->SetPath(dir.File("p"));
    l->SetFileChange(Rule);
    l->ReadDatabase(Db());
    l->Reload();
    return l;
  }
  static std::string Selected(const TFileList& L) { return L.GetFileName(); }
  std::string DbText() { return dir.Read("FileList.csv"); }
};
}  // namespace

TEST_F(FileListTest, RecordsAreKeyedByTheExactBareName) {
  auto l = List({"A.JPG", "a.jpg", "Sub/a.jpg", "b.png"});
  EXPECT_EQ(l->Path(), dir.File("p/"));
  ASSERT_EQ(l->Count(), 4);
  // A.JPG passes the filter and has a record of its own; Sub/a.jpg shares a.jpg's.
  EXPECT_EQ(l->WDCount(), 3);
  const int32_t upper = l->FindWDIndexByFileName("A.JPG"), lower = l->FindWDIndexByFileName("a.jpg");
  EXPECT_GE(upper, 0);
  EXPECT_NE(upper, lower);
  EXPECT_EQ(l->FindWDIndexByFileName("Sub/a.jpg"), -1);
  for (auto& p : l->PathFileNames()) EXPECT_EQ(l->GetPWD(p.WDIndex)->Name, BareFileName(p.FileName));
  EXPECT_EQ(l->GetPWD(-1), nullptr);
}

TEST_F(FileListTest, UsageFileFormAndQuoting) {
  struct {
    std::string Name, Field;
  } cases[] = {
      {"plain.jpg", "plain.jpg"},
      {"with,comma.jpg", "\"with,comma.jpg\""},
      {"semi;colon.jpg", "\"semi;colon.jpg\""},
      {"tab\there.jpg", "\"tab\there.jpg\""},
      {"say \"cheese\".jpg", "\"say \"\"cheese\"\".jpg\""},
      {"#first.jpg", "\"#first.jpg\""},  // would read as a comment line otherwise
      {"bad\xff\xfe utf8.jpg", "bad\xff\xfe utf8.jpg"},
      {"sp ace.jpg", "sp ace.jpg"},
  };
  std::vector<std::string> names;
  for (auto& c : cases) {
    EXPECT_EQ(CsvField(c.Name), c.Field) << c.Name;
    names.push_back(c.Name);
  }
  auto l = List(names, fcAscending);
  for (int i = 0; i < 8; ++i) l->SelectNewFileNames(1);
  l->Event(1500);
  l.reset();  // saves
  std::string text = DbText();
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");  // the file class's UTF-8 mark
  EXPECT_EQ(text.substr(3, 33), "#FileName,CountOn,TimeOn,Exists\r\n");
  // Every name reads back unchanged with its counts.
  TFileList r;
  r.ReadDatabase(Db());
  EXPECT_EQ(r.WDCount(), 8);
  for (auto& c : cases) {
    int32_t i = r.FindWDIndexByFileName(c.Name);
    ASSERT_GE(i, 0) << c.Name;
    EXPECT_EQ(r.GetPWD(i)->CountOn, 1u) << c.Name;
    EXPECT_EQ(r.GetPWD(i)->PathIndex, -1);
  }
}

TEST_F(FileListTest, ReadingRules) {
  struct {
    const char* Line;
    int Records;
    const char* Name;
    uint32_t CountOn, TimeOn;
  } cases[] = {
      {"a.jpg,3,400,7", 1, "a.jpg", 3, 400},
      {"a.jpg;3;400", 1, "a.jpg", 3, 400},
      {"a.jpg\t3\t400\textra\tfields", 1, "a.jpg", 3, 400},
      {"\"q,\"\"x\"\".jpg\",1,2", 1, "q,\"x\".jpg", 1, 2},
      {"\"unterminated,1,2", 1, "unterminated,1,2", 0, 0},  // reads as a name and then fails
      {"#comment,1,2", 0, "", 0, 0},
      {"", 0, "", 0, 0},
      {"b.jpg,2*3,$10", 1, "b.jpg", 6, 16},  // the numeric reader takes expressions
      {"c.jpg, 5 , 6 ", 1, "c.jpg", 5, 6},
  };
  for (auto& c : cases) {
    TFileList l;
    try {
      l.ParseDatabaseLine(c.Line);
    } catch (const EConvertError&) {
      EXPECT_EQ(std::string(c.Name), "unterminated,1,2") << c.Line;
      continue;
    }
    ASSERT_EQ(l.WDCount(), c.Records) << c.Line;
    if (!c.Records) continue;
    EXPECT_EQ(l.GetPWD(0)->Name, c.Name) << c.Line;
    EXPECT_EQ(l.GetPWD(0)->CountOn, c.CountOn) << c.Line;
    EXPECT_EQ(l.GetPWD(0)->TimeOn, c.TimeOn) << c.Line;
  }
}

TEST_F(FileListTest, UnusedAndNamelessRecordsVanishAtTheNextSave) {
  dir.Write("FileList.csv", "#FileName,CountOn,TimeOn,Exists\nz.jpg,0,0,-1\nkept.jpg,0,5,-1\n,4,4,-1\n");
  auto l = List({});
  EXPECT_EQ(l->WDCount(), 3);
  l->SaveDatabase();
  EXPECT_EQ(DbText(), "\xEF\xBB\xBF#FileName,CountOn,TimeOn,Exists\r\nkept.jpg,0,5,-1\r\n");
}

TEST_F(FileListTest, LeastUsedRules) {
  struct Case {
    TFileChange Rule;
    std::string Db;  // the usage records, in order
    std::vector<std::string> Before;
    std::string Expected;
  } cases[] = {
      {fcLeastUsed, "x.jpg,3,0\ny.jpg,1,9\nz.jpg,1,0\n", {}, "y.jpg"},  // ties go to the earliest record
      {fcLeastUsedTime, "x.jpg,3,5\ny.jpg,1,9\nz.jpg,1,2\n", {}, "z.jpg"},
      // The selection is cleared before the pick: the picture shown now may come again.
      {fcLeastUsed, "x.jpg,3,0\ny.jpg,1,9\nz.jpg,1,0\n", {"y.jpg"}, "y.jpg"},
      {fcLeastUsedTime, "x.jpg,3,5\ny.jpg,1,9\nz.jpg,1,2\n", {"x.jpg"}, "z.jpg"},
  };
  for (auto& c : cases) {
    dir.Write("FileList.csv", c.Db);
    auto l = List({"x.jpg", "y.jpg", "z.jpg"}, c.Rule);
    l->SetFileNames(c.Before);
    l->SelectNewFileNames(1);
    EXPECT_EQ(l->GetFileNames(), std::vector<std::string>{c.Expected}) << int(c.Rule) << " " << c.Db;
    // The pick is counted and the usage file written.
    EXPECT_EQ(l->GetPWD(l->FindWDIndexByFileName(c.Expected))->CountOn, 2u);
    EXPECT_NE(DbText().find(c.Expected + ",2,"), std::string::npos);
  }
}

TEST_F(FileListTest, AscendingAndDescendingWalkTheScan) {
  // Scan positions (in the file system's order): -1 for nothing selected before.
  struct {
    TFileChange Rule;
    int Before, Expected;
  } cases[] = {
      {fcAscending, -1, 1},   // starts at position 1
      {fcAscending, 0, 1},
      {fcAscending, 2, 0},    // wraps from the last file to the first
      {fcDescending, -1, 2},  // starts at the last file
      {fcDescending, 1, 0},
      {fcDescending, 0, 2},
  };
  for (auto& c : cases) {
    auto l = List({"x.jpg", "y.jpg", "z.jpg"}, c.Rule);
    const auto& scan = l->PathFileNames();
    l->SetFileNames(c.Before < 0 ? std::vector<std::string>{} : std::vector<std::string>{scan[size_t(c.Before)].FileName});
    l->SelectNewFileNames(1);
    EXPECT_EQ(l->GetFileName(), scan[size_t(c.Expected)].FileName) << int(c.Rule) << " " << c.Before;
  }
  // Random picks stay within the scan.
  SetRandSeed(5);
  auto l = List({"x.jpg", "y.jpg", "z.jpg"}, fcRandom);
  for (int i = 0; i < 20; ++i) {
    l->SelectNewFileNames(1);
    ASSERT_EQ(l->GetFileNames().size(), 1u);
  }
}

TEST_F(FileListTest, AnEmptyScanSelectsNothingAndStillWritesTheUsageFile) {
  auto l = List({});
  ASSERT_FALSE(FileExists(Db()));
  l->SelectNewFileNames(1);
  EXPECT_EQ(l->GetFileName(), "");
  EXPECT_TRUE(FileExists(Db()));
  EXPECT_TRUE(IsFileWatched(l.get()));
}

TEST_F(FileListTest, FilesGoneSinceTheLastScanAreNeverPicked) {
  dir.Write("FileList.csv", "gone.jpg,0,0\nkept.jpg,5,0\n");
  auto l = List({"gone.jpg", "kept.jpg"});
  EXPECT_TRUE(l->IsWDExists(l->FindWDIndexByFileName("gone.jpg")));
  ::unlink(dir.File("p/gone.jpg").c_str());
  l->Reload();
  const int32_t gone = l->FindWDIndexByFileName("gone.jpg");
  EXPECT_FALSE(l->IsWDExists(gone));
  EXPECT_EQ(l->GetPathFileNameFromWDIndex(gone), nullptr);
  // The least used record is gone.jpg's, but it is not in the scan: kept.jpg is picked.
  l->SelectNewFileNames(1);
  EXPECT_EQ(l->GetFileName(), "kept.jpg");
  l->SelectNewFileNames(1);
  EXPECT_EQ(l->GetFileName(), "kept.jpg");  // the only file: selected again
}

TEST_F(FileListTest, SelectionIsKeptByNameAndInTheSettings) {
  auto l = List({"a.jpg", "b.jpg", "c.jpg"}, fcAscending);
  l->SetFileNames({"b.jpg", "c.jpg", "nonexistent.jpg"});
  EXPECT_EQ(l->GetFileNames().size(), 2u);
  dir.Write("p/0.jpg", "x");
  l->Reload();
  EXPECT_EQ(l->Count(), 4);
  std::vector<std::string> kept = l->GetFileNames();
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"b.jpg", "c.jpg"}));
  l->RWOptions(true);
  EXPECT_EQ(MainIni->ReadString("FileList", "Count", ""), "2");
  l->SetFileNames({});
  l->RWOptions(false);
  EXPECT_EQ(l->GetFileNames().size(), 2u);
  // Destroying the list writes the selection and the usage file.
  l->SetFileNames({"a.jpg"});
  l.reset();
  EXPECT_EQ(MainIni->ReadString("FileList", "Count", ""), "1");
  EXPECT_EQ(MainIni->ReadString("FileList", "0", ""), "a.jpg");
  EXPECT_TRUE(FileExists(Db()));
}

TEST_F(FileListTest, EventCountsTheSelectedFilesTimeUpToWhatTheFileCanHold) {
  auto l = List({"a.jpg", "b.jpg"});
  l->SetFileNames({"a.jpg"});
  l->Event(2500);
  l->Event(2500);
  EXPECT_EQ(l->GetPWD(l->FindWDIndexByFileName("a.jpg"))->TimeOn, 5000u);
  EXPECT_EQ(l->GetPWD(l->FindWDIndexByFileName("b.jpg"))->TimeOn, 0u);
  l->Event(4000000000u);
  EXPECT_EQ(l->GetPWD(l->FindWDIndexByFileName("a.jpg"))->TimeOn, TFileList::MaxUsage);
  l->SaveDatabase();
  TFileList r;
  r.ReadDatabase(Db());  // still readable
  EXPECT_EQ(r.GetPWD(r.FindWDIndexByFileName("a.jpg"))->TimeOn, TFileList::MaxUsage);
}

TEST_F(FileListTest, ADamagedLineCostsOnlyItsOwnRecord) {
  // 1002 lines, the 502nd damaged: the other 1001 records are read, kept and written back.
  std::string text;
  for (int i = 1; i <= 1002; ++i) text += i == 502 ? "bad.jpg,abc,3\n" : "f" + std::to_string(i) + ".jpg,1,2\n";
  dir.Write("FileList.csv", text);
  {
    TCapturedLog log;
    auto l = List({"f1.jpg", "f1002.jpg"});
    EXPECT_EQ(l->WDCount(), 1001);
    EXPECT_EQ(l->FindWDIndexByFileName("bad.jpg"), -1);
    EXPECT_TRUE(l->IsWDExists(l->FindWDIndexByFileName("f1002.jpg")));
    EXPECT_TRUE(IsFileWatched(l.get()));
    EXPECT_TRUE(log.Has("line 502 cannot be read and is skipped", mlWarning));
    EXPECT_FALSE(log.Has("Forcing close", mlWarning));
    l->SetFileNames({"f1.jpg"});
    l->SelectNewFileNames(1);  // saves the usage file
  }
  TFileList back;
  back.ReadDatabase(Db());
  EXPECT_EQ(back.WDCount(), 1001);
  EXPECT_GE(back.FindWDIndexByFileName("f1001.jpg"), 0);

  // Binary garbage, huge numbers and many damaged lines never crash; the warnings stop after a
  // number of lines and one more says how many there were.
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += char((i * 131 + 7) & 255);
  std::string manyBad;
  for (int i = 0; i < 100; ++i) manyBad += "x,?,?\n";
  for (const std::string& bytes :
       {garbage, std::string("x.jpg,99999999999,1\n"), std::string("\"\n,,,\n;;\n"), manyBad}) {
    dir.Write("FileList.csv", bytes);
    TCapturedLog log;
    TFileList g;
    EXPECT_NO_THROW(g.ReadDatabase(Db()));
    for (int32_t i = 0; i < g.WDCount(); ++i) EXPECT_LE(g.GetPWD(i)->CountOn, TFileList::MaxUsage);
    EXPECT_LE(log.Lines.size(), size_t(TFileList::MaxReportedLines + 10));
  }
}

TEST_F(FileListTest, AFifoOrAFolderAtTheUsageFilePlaceIsNeitherReadNorReplaced) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    ::unlink(Db().c_str());
    ::rmdir(Db().c_str());
    ASSERT_EQ(fifo ? mkfifo(Db().c_str(), 0600) : mkdir(Db().c_str(), 0700), 0);
    TCapturedLog log;
    auto l = List({"a.jpg"});  // returns at once: a FIFO is not opened blocking
    l->SelectNewFileNames(1);
    l.reset();
    struct stat st;
    ASSERT_EQ(lstat(Db().c_str(), &st), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    EXPECT_TRUE(log.Has(std::string("not a regular file (") + (fifo ? "a FIFO" : "a folder") + ")", mlError));
    int shown = 0;
    for (const TIgnore& m : answers.Shown) shown += m.Text.find("not a regular file") != std::string::npos;
    EXPECT_EQ(shown, 1) << "told once, not at every save";
    answers.Shown.clear();
  }
}

TEST_F(FileListTest, AChangeByAnotherProgramIsOfferedForReloading) {
  auto l = List({"a.jpg"});
  l->SelectNewFileNames(1);
  ASSERT_TRUE(IsFileWatched(l.get()));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  dir.Write("FileList.csv", "a.jpg,41,7\n");
  answers.Answers = {0};  // "&Yes"
  ApplicationActivated();
  EXPECT_EQ(l->GetPWD(l->FindWDIndexByFileName("a.jpg"))->CountOn, 41u);
  EXPECT_TRUE(l->IsWDExists(l->FindWDIndexByFileName("a.jpg")));
}

TEST_F(FileListTest, AHundredThousandFiles) {
  std::string p = Folder("many");
  for (int i = 0; i < 100000; ++i) {
    int fd = ::open((p + "f" + std::to_string(i) + ".jpg").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  dir.Write("FileList.csv", "f5.jpg,1,1\nf7.jpg,1,1\n");
  TFileList l;
  l.SetFilter({"jpg"});
  l.SetPath(p);
  l.ReadDatabase(Db());
  l.Reload();
  EXPECT_EQ(l.Count(), 100000);
  EXPECT_EQ(l.WDCount(), 100000);
  for (int i = 0; i < 3; ++i) {
    l.SelectNewFileNames(1);
    const std::string f = l.GetFileName();
    EXPECT_NE(f, "f5.jpg");
    EXPECT_NE(f, "f7.jpg");
    l.Event(3000);
  }
  l.Reload();
  EXPECT_EQ(l.GetFileNames().size(), 1u);
}
