// The log file: header, line format, escape coding, levels, numbered fallbacks and rotation.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/datetime.h"
#include "options/escape.h"
#include "options/log.h"
#include "testsupport.h"

// Checks the log from the escape coding of a message up to whole files on disk. A message is
// escaped, joined with its time and a type letter by tabs, and added by TLog if its level passes
// the limit. Creating a TLog settles the file name, moves an oversized old file aside and writes
// the header to a new one; its end writes the closing line. For this reason tests put a TLog in a
// block of its own when they need the finished file.
TEST(Escape, RoundTripAndTable) {
  // A backslash followed by e gets its backslash doubled, while the ESC byte turns into a single
  // backslash and e, so decoding can tell them apart.
  EXPECT_EQ(AddEscape("a\tb\nc\rd\\e\x1B\a\b\v\f\xC3\xA9"), "a\\tb\\nc\\rd\\\\e\\e\\a\\b\\v\\f\xC3\xA9");
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  EXPECT_EQ(RemoveEscape(AddEscape(all)), all);
  EXPECT_EQ(RemoveEscape("\\x41\\u00e9\\101\\q\\\"\\?\\E"), std::string("A\xC3\xA9" "Aq\"?\x1B"));
  EXPECT_EQ(RemoveEscape("end\\"), "end\\");
}

TEST(LogLine, Format) {
  TDateTimeParts p{2026, 12, 15, 9, 5, 7, 42};
  // Tabs and line breaks inside the message are escaped, so each entry stays one line with three
  // fields.
  EXPECT_EQ(FormatLogLine(EncodeDateTime(p), "two\nlines\tand \\", mlWarning),
            "2026-12-15 09:05:07.042\tW\ttwo\\nlines\\tand \\\\");
}

TEST(Log, HeaderLevelsAndFinish) {
  TTempDir dir;
  {
    TLog log(dir.File("Log/x.log"), mlWarning, true);
    EXPECT_FALSE(log.IsOpen());  // the folder does not exist: no log, no message
  }
  std::filesystem::create_directories(dir.File("Log"));
  {
    TLog log(dir.File("Log/x.log"), mlWarning, true);
    ASSERT_TRUE(log.IsOpen());
    log.Add("info line", mlInformation);
    log.Add("warning line", mlWarning);
    EXPECT_FALSE(log.WouldLog(mlInformation));
    EXPECT_TRUE(log.WouldLog(mlError));
  }
  std::string text = dir.Read("Log/x.log");
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF;Local Date Time\tType\tMessage\r\n", 0), 0u);
  EXPECT_EQ(text.find("info line"), std::string::npos);
  EXPECT_EQ(text.find("Started Version"), std::string::npos);  // information is below warning
  EXPECT_NE(text.find("\tW\twarning line\r\n"), std::string::npos);
  {
    // This second log appends to the same file. Its level lets the Started and Finished lines
    // through.
    TLog log(dir.File("Log/x.log"), mlInformation, false);
    log.Add("buffered", mlInformation);
  }
  text = dir.Read("Log/x.log");
  EXPECT_NE(text.find("\tI\tStarted Version "), std::string::npos);
  EXPECT_NE(text.find("\tI\tbuffered\r\n"), std::string::npos);
  EXPECT_NE(text.find("\tI\tFinished\r\n"), std::string::npos);
  // The header begins at index 3, after the mark, so a search from index 10 finds only a second
  // one.
  EXPECT_EQ(text.find(";Local", 10), std::string::npos);  // one header only
}

// Two programs logging into one file at the same time (the idle watcher and the saver it
// started): every line of both arrives, none written over another.
TEST(Log, TwoWritersKeepEveryLine) {
  TTempDir dir;
  std::filesystem::create_directories(dir.File("Log"));
  {
    TLog a(dir.File("Log/x.log"), mlInformation, true);
    TLog b(dir.File("Log/x.log"), mlInformation, true);
    for (int i = 0; i < 50; ++i) {
      a.Add("a" + std::to_string(i), mlInformation);
      b.Add("b" + std::to_string(i), mlInformation);
    }
  }
  std::string text = dir.Read("Log/x.log");
  for (int i = 0; i < 50; ++i) {
    // The tab before and the line end after the name keep a1 from matching a10.
    EXPECT_NE(text.find("\ta" + std::to_string(i) + "\r\n"), std::string::npos) << i;
    EXPECT_NE(text.find("\tb" + std::to_string(i) + "\r\n"), std::string::npos) << i;
  }
  EXPECT_EQ(text.find(";Local", 10), std::string::npos);
}

TEST(Log, NumberedFallbackNames) {
  TTempDir dir;
  std::filesystem::create_directories(dir.File("L"));
  // The first two names are taken by folders, so the third attempt opens.
  std::filesystem::create_directories(dir.File("L/a.log"));
  std::filesystem::create_directories(dir.File("L/a1.log"));
  TLog log(dir.File("L/a.log"), mlInformation, true);
  // Each further attempt adds the next digit to the previous name: a, a1, a12.
  EXPECT_EQ(log.FileName(), dir.File("L/a12.log"));
  EXPECT_TRUE(log.IsOpen());
}

TEST(Log, RotatesPast4MiB) {
  TTempDir dir;
  std::filesystem::create_directories(dir.File("L"));
  // 5 << 20 is 5242880 bytes, above the limit of 4 MiB, which is 4194304.
  dir.Write("L/r.log", std::string(5 << 20, 'x'));
  struct timespec when[2] = {{1700000000, 0}, {1700000000, 0}};  // 2023-11-14/15 depending on zone
  utimensat(AT_FDCWD, dir.File("L/r.log").c_str(), when, 0);
  { TLog log(dir.File("L/r.log"), mlInformation, true); }
  int moved = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.File("L"))) {
    std::string n = e.path().filename().string();
    // The moved file is named after its modification date, not today's: r_2023-11-14.log has 16
    // characters, with the extension at index 12. The last digit of the day is left open because
    // of the time zone.
    if (n.rfind("r_2023-11-1", 0) == 0 && n.size() == 16 && n.substr(12) == ".log") {
      ++moved;
      EXPECT_EQ(std::filesystem::file_size(e.path()), size_t(5 << 20));
    }
  }
  EXPECT_EQ(moved, 1);
  std::string fresh = dir.Read("L/r.log");
  EXPECT_EQ(fresh.rfind("\xEF\xBB\xBF;Local Date Time", 0), 0u);
  // The new file holds little more than its header, so none of the old bytes were carried over.
  EXPECT_LT(fresh.size(), 200u);
}

TEST(Log, LevelFromParameter) {
  EXPECT_EQ(LogLevelFromText(""), mlInformation);
  EXPECT_EQ(LogLevelFromText("0"), mlNone);
  EXPECT_EQ(LogLevelFromText("debug"), mlDebug);
  EXPECT_EQ(LogLevelFromText("Fatal Error"), mlFatalError);
  // An unknown word gives the same level as empty text, so a typing error does not switch the log
  // off.
  EXPECT_EQ(LogLevelFromText("nonsense"), mlInformation);
}
