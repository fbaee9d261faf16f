// TDIniFile against real files: lazy loading, saving only changed text, typed values and their
// stored forms, and what a damaged file does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "core/datetime.h"
#include "core/exceptions.h"
#include "options/file.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "testsupport.h"

namespace {
const std::string kMark = "\xEF\xBB\xBF";

struct IniFileTest : ::testing::Test {
  TTempDir dir;
  TScriptedAnswers answers;
  std::string name = dir.File("s.ini");
  void SetUp() override { ClearMessageHistory(); }
  std::unique_ptr<TDIniFile> Open() { return std::make_unique<TDIniFile>(name); }
  struct timespec MTime() {
    struct stat st {};
    stat(name.c_str(), &st);
    return st.st_mtim;
  }
  void SetOldMTime() {
    struct timespec t[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, name.c_str(), t, 0);
  }
};
}  // namespace

TEST_F(IniFileTest, LoadsLazilyAndSavesWithMarkAndLeadingLine) {
  dir.Write("s.ini", "junk=1\n[A]\nx=1\n");
  auto ini = Open();
  EXPECT_FALSE(ini->InMemory());
  dir.Write("s.ini", "[B]\ny=2\n");  // the first access reads what is there then
  EXPECT_EQ(ini->ReadString("B", "y", "?"), "2");
  EXPECT_TRUE(ini->InMemory());
  EXPECT_TRUE(ini->FileSaved());
  ini->WriteString("B", "z", "3");
  ini->WriteString("New", "k", "v");
  EXPECT_FALSE(ini->FileSaved());
  EXPECT_TRUE(ini->Save());
  EXPECT_TRUE(ini->FileSaved());
  EXPECT_EQ(dir.Read("s.ini"), kMark + "\r\n[B]\r\ny=2\r\nz=3\r\n\r\n[New]\r\nk=v\r\n");
}

TEST_F(IniFileTest, MissingFileIsAnEmptySavedModelAndNothingIsWritten) {
  {
    auto ini = Open();
    EXPECT_EQ(ini->SectionCount(), 0);
    EXPECT_TRUE(ini->InMemory());
    EXPECT_TRUE(ini->FileSaved());
    EXPECT_EQ(ini->ReadNum("S", "k", int32_t(5)), 5);
  }
  EXPECT_FALSE(FileExists(name));
  {
    auto ini = Open();
    ini->WriteNum("S", "k", int32_t(6));
  }  // destruction saves an unsaved model
  EXPECT_EQ(dir.Read("s.ini"), kMark + "\r\n[S]\r\nk=6\r\n");
}

TEST_F(IniFileTest, UnchangedTextIsNeverRewritten) {
  auto ini = Open();
  ini->WriteString("S", "k", "v");
  ASSERT_TRUE(ini->Save());
  SetOldMTime();
  ini->WriteString("S", "k", "v");  // a write, but the same text
  EXPECT_FALSE(ini->FileSaved());
  EXPECT_TRUE(ini->Save());
  EXPECT_TRUE(ini->FileSaved());
  EXPECT_EQ(MTime().tv_sec, 1000000000);
  ini->WriteString("S", "k", "w");
  EXPECT_TRUE(ini->Save());
  EXPECT_NE(MTime().tv_sec, 1000000000);
  // A file without the mark but with the same text counts as unchanged too.
  dir.Write("s.ini", "\r\n[S]\r\nk=w\r\n");
  SetOldMTime();
  EXPECT_TRUE(ini->Save());
  EXPECT_EQ(dir.Read("s.ini"), "\r\n[S]\r\nk=w\r\n");
}

TEST_F(IniFileTest, SectionAndKeyAccess) {
  dir.Write("s.ini", "[A]\nx=1\nx=2\n[B]\n[A]\nx=3\n");
  auto ini = Open();
  EXPECT_EQ(ini->GetSectionIndex("A"), 0);
  EXPECT_EQ(ini->GetSectionIndex("a"), -1);  // names are case-sensitive
  EXPECT_EQ(ini->GetSectionName(1), "B");
  EXPECT_EQ(ini->GetSectionName(-1), "");
  EXPECT_EQ(ini->GetValueIndex(-1, "x"), -1);
  EXPECT_EQ(ini->GetKeyValue(0, 1), "2");
  EXPECT_EQ(ini->GetKeyValue(0, 7), "");
  EXPECT_EQ(ini->ReadString("A", "x", ""), "1");
  ini->WriteString("A", "x", "9");  // the first of the duplicates
  std::vector<std::string> lines{"stale"};
  ini->ReadSection("A", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"x=9", "x=2"}));
  ini->DeleteValue("A", "x");
  EXPECT_EQ(ini->ReadString("A", "x", ""), "2");
  ini->EmptySection("A");
  EXPECT_FALSE(ini->ValueExists("A", "x"));
  ini->DeleteSection("A");
  EXPECT_EQ(ini->ReadString("A", "x", ""), "3");  // the second "A" is the first one now
  ini->AddSection("B");
  EXPECT_EQ(ini->SectionCount(), 3);
  ini->AddValue(0, "new");
  EXPECT_TRUE(ini->ValueExists("B", "new"));
  ini->WriteString("C", "line", "one\r\ntwo\n[X]");
  EXPECT_EQ(ini->ReadString("C", "line", ""), "one  two [X]");
  ASSERT_TRUE(ini->Save());
  EXPECT_EQ(dir.Read("s.ini"), kMark + "\r\n[B]\r\nnew=\r\n\r\n[A]\r\nx=3\r\n\r\n[B]\r\n\r\n[C]\r\nline=one  two [X]\r\n");
}

TEST_F(IniFileTest, TypedValuesAndTheirStoredForms) {
  auto ini = Open();
  ini->WriteBool("S", "t", true);
  ini->WriteBool("S", "f", false);
  ini->WriteNum("S", "i", int32_t(-42));
  ini->WriteNum("S", "min", INT64_MIN);
  ini->WriteNum("S", "max", INT64_MAX);
  ini->WriteNum("S", "big", int64_t(-9000000000000000000));
  ini->WriteNum("S", "f1", 1.5L);
  ini->WriteNum("S", "f2", 0.1);
  ini->WriteNum("S", "f3", 1e20L);
  ini->WriteNum("S", "f4", -2.5e-5);
  ini->WriteNum("S", "f6", 1e-30);
  ini->WriteNum("S", "f7", 1e-30L);
  ini->WriteNum("S", "f5", 100.0L);
  const double day = double(DaysFromCivil(2011, 1, 18));
  ini->WriteDate("S", "d", day + 0.75);
  ini->WriteDate("S", "d0", 0);
  ini->WriteTime("S", "t1", 0);
  ini->WriteTime("S", "t2", (12 * 3600000.0 + 30 * 60000 + 45 * 1000 + 500) / 86400000.0);
  ini->WriteTime("S", "t3", (3 * 1000 + 7) / 86400000.0);
  ini->WriteDateTime("S", "dt", day + 0.5);
  ini->WriteDateTime("S", "dt0", 0);
  struct {
    const char* key;
    std::string text;
  } stored[] = {{"t", "1"},          {"f", "0"},        {"i", "-42"},
                {"min", "Out of 64-bit range"}, {"max", "Out of 64-bit range"}, {"big", "-9000000000000000000"},
                {"f1", "1.5"},       {"f2", "0.1"},     {"f3", "100000000000000000000"},
                {"f4", "-0.000025"}, {"f5", "100"},     {"f6", "0." + std::string(29, '0') + "1"},     {"d", "2011-01-18"},
                {"d0", ""},          {"t1", "00:00:00"}, {"t2", "12:30:45.5"},
                {"t3", "00:00:03.007"}, {"dt", "2011-01-18 12:00:00"}, {"dt0", ""}};
  for (auto& s : stored) EXPECT_EQ(ini->ReadString("S", s.key, "?"), s.text) << s.key;

  EXPECT_TRUE(ini->ReadBool("S", "t", false));
  EXPECT_FALSE(ini->ReadBool("S", "f", true));
  EXPECT_EQ(ini->ReadNum("S", "min", int64_t(5)), 0);  // written as text, read back as 0
  EXPECT_EQ(ini->ReadNum("S", "big", int64_t(5)), -9000000000000000000);
  EXPECT_EQ(ini->ReadNum("S", "f2", 0.0), 0.1);
  EXPECT_EQ(ini->ReadNum("S", "f3", 0.0L), 1e20L);
  EXPECT_EQ(ini->ReadNum("S", "f4", 0.0), -2.5e-5);
  EXPECT_EQ(ini->ReadNum("S", "f6", 0.0), 1e-30);
  EXPECT_NEAR(double(ini->ReadNum("S", "f7", 0.0L) / 1e-30L), 1.0, 1e-17);  // the reader's own rounding
  EXPECT_EQ(ini->ReadDate("S", "d", -1), day);
  EXPECT_EQ(ini->ReadDate("S", "d0", -1), -1);  // empty gives the default
  EXPECT_NEAR(ini->ReadTime("S", "t2", -1), (12 * 3600000.0 + 30 * 60000 + 45 * 1000 + 500) / 86400000.0, 1e-12);
  EXPECT_NEAR(ini->ReadDateTime("S", "dt", -1), day + 0.5, 1e-9);
  // A missing date-time is 0, an empty one the default.
  EXPECT_EQ(ini->ReadDateTime("S", "missing", 7), 0);
  EXPECT_EQ(ini->ReadDateTime("S", "dt0", 7), 7);
  EXPECT_EQ(ini->ReadNum("S", "missing", 2.5), 2.5);
  ini->WriteString("S", "empty", "");
  EXPECT_EQ(ini->ReadNum("S", "empty", 3.5), 3.5);
  EXPECT_EQ(ini->ReadNum("S", "empty", int32_t(4)), 4);
  // Floats may be expressions with "," as thousands separator.
  ini->WriteString("S", "expr", "1,000.5*2");
  EXPECT_EQ(ini->ReadNum("S", "expr", 0.0), 2001.0);
}

TEST_F(IniFileTest, UnreadableFloatsDatesAndTimesRaise) {
  auto ini = Open();
  ini->WriteString("S", "bad", "abc12");
  EXPECT_THROW(ini->ReadNum("S", "bad", 0.0), EConvertError);
  ini->WriteString("S", "date", "2011-02-30");
  EXPECT_THROW(ini->ReadDate("S", "date", 0), EConvertError);
  ini->WriteString("S", "time", "12:xx");
  EXPECT_THROW(ini->ReadTime("S", "time", 0), EConvertError);
  // Integers and Booleans never raise.
  EXPECT_EQ(ini->ReadNum("S", "bad", int32_t(3)), 0);
  EXPECT_FALSE(ini->ReadBool("S", "bad", true));
}

TEST_F(IniFileTest, DamagedFilesLoadWithoutHarm) {
  std::string garbage;
  for (int i = 0; i < 65536; ++i) garbage += char((i * 7919 + i / 13) & 0xFF);
  const std::string longLine(10 * 1024 * 1024, 'x');
  struct Case {
    const char* why;
    std::string bytes;
    int sections;
  } cases[] = {
      {"binary garbage", garbage, -1},
      {"a 10 MB key line", "[S]\n" + longLine + "=" + longLine + "\n", 1},
      {"a 10 MB section line", "[" + longLine + "\n", 1},
      {"no sections", "a=1\nb\n", 0},
      {"repeated sections", "[S]\na=1\n[S]\na=2\n[S]\n", 3},
      {"invalid UTF-8 after the mark", kMark + "[S\xC3]\nk=\xFF\xFE\n", 1},
      {"NUL bytes", std::string("[S]\nk=a\0b\n", 10), 1},
  };
  for (const Case& c : cases) {
    dir.Write("s.ini", c.bytes);
    auto ini = Open();
    if (c.sections >= 0) {
      EXPECT_EQ(ini->SectionCount(), c.sections) << c.why;
    }
    ini->WriteString("S", "added", "1");
    EXPECT_TRUE(ini->Save()) << c.why;
    // What was saved loads back to the same model.
    TDIniFile again(name);
    EXPECT_EQ(again.SectionCount(), ini->SectionCount()) << c.why;
    EXPECT_EQ(again.ReadString("S", "added", ""), "1") << c.why;
  }
  // Bytes that are not UTF-8 in a file without a mark are read in the ANSI code page.
  dir.Write("s.ini", "[S]\nk=caf\xE9\n");
  auto ini = Open();
  EXPECT_EQ(ini->ReadString("S", "k", ""), "caf\xC3\xA9");
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // Run as an ordinary user so that a file of mode 000 really cannot be read.
  dir.Write("s.ini", "[Keep]\nall=of this\n");
  chmod(name.c_str(), 0);
  chmod(dir.Path().c_str(), 0777);
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    TDIniFile ini(name);
    ini.WriteString("S", "k", "v");  // the load fails; the write stays in memory
    if (ini.InMemory()) _exit(11);
    if (ini.Save()) _exit(12);       // and is not written over the unread file
    if (ini.FileSaved()) _exit(13);
    if (ini.ReadString("S", "k", "") != "v") _exit(14);
    ini.StopTimer();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  chmod(name.c_str(), 0644);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read("s.ini"), "[Keep]\nall=of this\n");
}

TEST_F(IniFileTest, AFailedSaveIsReportedOnceAndKeepsTheFile) {
  // A settings folder that cannot be written: the periodic saves fail again and again.
  const std::string folder = dir.File("ro/");
  dir.Write("ro/s.ini", "[Keep]\nall=of this\n");
  chmod(folder.c_str(), 0555);
  chmod(dir.Path().c_str(), 0777);
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    TDIniFile ini(folder + "s.ini");
    ini.StopTimer();
    for (int i = 0; i < 3; ++i) {
      ini.WriteNum("S", "k", int32_t(i));
      if (ini.Save()) _exit(11);
    }
    size_t shown = 0;
    for (const TIgnore& m : MessageHistory()) shown += m.Text.find("The settings could not be saved") == 0;
    if (shown != 1) _exit(12);
    if (MessageHistory().back().Param.at(0).find("ermission") == std::string::npos) _exit(13);
    ini.DeleteSection("S");
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  chmod(folder.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read("ro/s.ini"), "[Keep]\nall=of this\n");
}

TEST_F(IniFileTest, SettingsFilesTooLargeToReadAreLeftAlone) {
  // Over 64 MiB (a sparse file: no disk space taken), and one of very many tiny lines whose keys
  // would take many times its size: both are refused once, read as defaults and never written.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(MaxSettingsFileSize) + 1), 0);
  close(fd);
  std::string tiny = "[S]\n";
  while (tiny.size() < (2u << 20)) tiny += "a\n";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) dir.Write("s.ini", tiny);
    struct stat before {};
    stat(name.c_str(), &before);
    answers.Shown.clear();
    {
      auto ini = Open();
      ini->StopTimer();
      EXPECT_EQ(ini->ReadNum("S", "a", int32_t(5)), 5);
      EXPECT_FALSE(ini->Refusal().empty());
      ini->WriteString("S", "k", "v");
      EXPECT_FALSE(ini->Save());
      EXPECT_EQ(ini->SectionCount(), 1);  // the write stays in memory only
    }
    struct stat after {};
    stat(name.c_str(), &after);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_EQ(answers.Shown.size(), 1u);
    EXPECT_NE(answers.Shown[0].Text.find(round ? "too many lines" : "larger than 64 MiB"), std::string::npos);
  }
  // A file of ordinary lines is read whatever its size within the limit.
  EXPECT_LE(IniModelSize("[S]\r\nShowSplashScreen=1\r\n"), MaxSettingsMemory(26));
}

TEST_F(IniFileTest, AKilledSaveLeavesTheOldFileWhole) {
  const std::string old = kMark + "\r\n[Old]\r\nk=v\r\n";
  const std::string value(4 * 1024 * 1024, 'n');
  // Killed at different moments: while building the text, writing the copy, or after.
  for (int delayMs : {10, 60, 150, 400}) {
    dir.Write("s.ini", old);
    const pid_t pid = fork();
    if (pid == 0) {
      TDIniFile ini(name);
      for (int i = 0; i < 20; ++i) ini.WriteString("New", std::to_string(i), value);
      ini.Save();
      _exit(0);
    }
    usleep(useconds_t(delayMs) * 1000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Either the old text or the complete new one, never a mixture.
    TDIniFile ini(name);
    if (dir.Read("s.ini") != old) {
      EXPECT_EQ(ini.SectionCount(), 2) << delayMs;
      EXPECT_EQ(ini.ReadString("New", "19", ""), value) << delayMs;
    }
    EXPECT_EQ(ini.ReadString("Old", "k", ""), "v") << delayMs;
  }
}

TEST_F(IniFileTest, MainIniLivesOnTheSettingsFileName) {
  MainIniFileName = name;
  CreateMainIni();
  ASSERT_NE(MainIni, nullptr);
  EXPECT_EQ(MainIni->FileName(), name);
  MainIni->WriteNum("Global Options", "x", int32_t(1));
  FreeMainIni();
  EXPECT_EQ(MainIni, nullptr);
  EXPECT_EQ(dir.Read("s.ini"), kMark + "\r\n[Global Options]\r\nx=1\r\n");
}
