// The folder scan on real folders: order (files of a folder before its subfolders), the
// extension filter, hidden entries, sorting, the switches, reported errors, and the entries a
// scan must not follow or read (link loops, pipes, broken links).
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

#include "savers/filelist_folder.h"
#include "tests/pictures/pictures_test.h"

namespace {
struct FolderTest : PicturesFixture {
  std::vector<std::string> Scan(TFolder& F) {
    std::vector<std::string> names;
    F.SetOnAddFile([&](const std::string& N) { names.push_back(N); });
    F.Read();
    return names;
  }
  void SetTime(const std::string& Name, time_t T) {
    struct timeval tv[2] = {{T, 0}, {T, 0}};
    ASSERT_EQ(utimes(dir.File(Name).c_str(), tv), 0);
  }
};
using Names = std::vector<std::string>;
}  // namespace

TEST_F(FolderTest, FilesComeBeforeTheirSubfoldersWithRelativeNames) {
  dir.Write("p/a.jpg", "x");
  dir.Write("p/Sub/b.png", "x");
  dir.Write("p/Sub/Deeper/c.gif", "x");
  dir.Write("p/z.bmp", "x");
  TFolder f;
  f.Path = dir.File("p/");
  f.SortBy = fsFileName;
  EXPECT_EQ(Scan(f), (Names{"Sub/", "a.jpg", "z.bmp", "Sub/Deeper/", "Sub/b.png", "Sub/Deeper/c.gif"}));
  f.AcceptDirs = false;
  EXPECT_EQ(Scan(f), (Names{"a.jpg", "z.bmp", "Sub/b.png", "Sub/Deeper/c.gif"}));
  f.SubDirs = false;
  EXPECT_EQ(Scan(f), (Names{"a.jpg", "z.bmp"}));
  f.SubDirs = true;
  f.AcceptFiles = false;
  f.AcceptDirs = true;
  EXPECT_EQ(Scan(f), (Names{"Sub/", "Sub/Deeper/"}));
  // Without a callback the bare names are kept, with sizes and times.
  TFolder g;
  g.Path = dir.File("p/");
  g.SortBy = fsFileName;
  g.SubDirs = false;
  g.Read();
  ASSERT_EQ(g.Count(), 3);
  EXPECT_EQ(g.Files[0].Name, "Sub/");
  EXPECT_EQ(g.Files[1].Size, 1);
  EXPECT_GT(g.Files[1].DateTime, 40000);  // some day after 2009
  EXPECT_EQ(g.FirstFileName(), dir.File("p/Sub/"));
}

TEST_F(FolderTest, ExtensionsIgnoreCaseAndHiddenEntriesAreLeftOut) {
  struct {
    const char* Name;
    bool Found;
  } cases[] = {
      {"a.jpg", true},    {"A.JPG", true},         {"b.Png", true},  {"c.jpeg.txt", false}, {"noext", false},
      {"jpg", false},     {".hidden.jpg", false},  {"d.", false},    {".cache/e.jpg", false}, {"f.tar.jpg", true},
  };
  for (auto& c : cases) dir.Write(std::string("q/") + c.Name, "x");
  TFolder f;
  f.Path = dir.File("q/");
  f.Extensions = {"JPG", "png"};
  f.AcceptDirs = false;
  Names found = Scan(f);
  for (auto& c : cases)
    EXPECT_EQ(std::count(found.begin(), found.end(), c.Name), c.Found ? 1 : 0) << c.Name;
  // With no extensions every file is taken, hidden ones still not.
  f.Extensions.clear();
  EXPECT_EQ(Scan(f).size(), 8u);
}

TEST_F(FolderTest, SortsByNameTimeAndSizeEitherWay) {
  dir.Write("s/b", "xx");
  dir.Write("s/a", "xxx");
  dir.Write("s/c", "x");
  SetTime("s/a", 2000000000);
  SetTime("s/b", 1000000000);
  SetTime("s/c", 1500000000);
  struct {
    TSortBy By;
    TSortOrder Order;
    Names Expected;
  } cases[] = {
      {fsFileName, soAscending, {"a", "b", "c"}},  {fsFileName, soDescending, {"c", "b", "a"}},
      {fsDateTime, soAscending, {"b", "c", "a"}},  {fsDateTime, soDescending, {"a", "c", "b"}},
      {fsFileSize, soAscending, {"c", "b", "a"}},  {fsFileSize, soDescending, {"a", "b", "c"}},
  };
  for (auto& c : cases) {
    TFolder f;
    f.Path = dir.File("s/");
    f.SortBy = c.By;
    f.SortOrder = c.Order;
    EXPECT_EQ(Scan(f), c.Expected) << int(c.By) << " " << int(c.Order);
  }
}

TEST_F(FolderTest, AFolderThatCannotBeListedIsReportedAndTheScanGoesOn) {
  TFolder f;
  f.Path = dir.File("missing/");
  EXPECT_TRUE(Scan(f).empty());
  ASSERT_EQ(answers.Shown.size(), 1u);
  EXPECT_EQ(answers.Shown[0].MsgType, mlError);
  EXPECT_NE(answers.Shown[0].Text.find("Error Code 2 - "), std::string::npos);
  ASSERT_FALSE(answers.Shown[0].Param.empty());
  EXPECT_EQ(answers.Shown[0].Param[0], dir.File("missing/"));
  // A file where a folder was expected is reported too.
  dir.Write("r/a.jpg", "x");
  dir.Write("r/b.jpg", "x");
  f.Path = dir.File("r/a.jpg/");
  Scan(f);
  EXPECT_EQ(answers.Shown.size(), 2u);
  // An empty path scans nothing and reports nothing.
  f.Path.clear();
  EXPECT_TRUE(Scan(f).empty());
  EXPECT_EQ(answers.Shown.size(), 2u);
}

TEST_F(FolderTest, LinkLoopsPipesAndBrokenLinksDoNotHoldTheScan) {
  dir.Write("l/a.jpg", "x");
  dir.Write("l/Sub/b.jpg", "x");
  ASSERT_EQ(symlink("..", dir.File("l/Sub/up").c_str()), 0);        // a loop back to the top
  ASSERT_EQ(symlink("loop2", dir.File("l/loop1").c_str()), 0);       // links to each other
  ASSERT_EQ(symlink("loop1", dir.File("l/loop2").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.jpg", dir.File("l/broken.jpg").c_str()), 0);
  ASSERT_EQ(symlink("a.jpg", dir.File("l/linked.jpg").c_str()), 0);  // a link to a file is a file
  ASSERT_EQ(mkfifo(dir.File("l/pipe.jpg").c_str(), 0600), 0);
  TFolder f;
  f.Path = dir.File("l/");
  f.SortBy = fsFileName;
  f.AcceptDirs = false;
  EXPECT_EQ(Scan(f), (Names{"a.jpg", "linked.jpg", "Sub/b.jpg"}));
}
