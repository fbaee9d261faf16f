// Shared by the picture list and Pictures saver tests: folders of real picture files, a log
// that keeps its lines, and a settings file per test.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "bitmap/dbitmap.h"
#include "options/file.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "services/messages.h"
#include "testsupport.h"

// Keeps every logged line while it is installed.
struct TCapturedLog : TLogger {
  TLogger* Previous;
  std::vector<std::pair<std::string, TMessageLevel>> Lines;
  TCapturedLog() : Previous(MainLog) { MainLog = this; }
  ~TCapturedLog() override { MainLog = Previous; }
  void Add(const std::string& Line, TMessageLevel Level) override { Lines.emplace_back(Line, Level); }
  void Add(double, const std::string& Line, TMessageLevel Level) override { Add(Line, Level); }
  bool WouldLog(TMessageLevel) const override { return true; }
  TMessageLevel LoggingLevel() const override { return mlDebug; }
  void SetLoggingLevel(TMessageLevel) override {}
  bool Has(const std::string& Part, TMessageLevel Level) const {
    for (auto& [line, level] : Lines)
      if (level == Level && line.find(Part) != std::string::npos) return true;
    return false;
  }
};

// A picture of four coloured quarters: red top left, green top right, blue bottom left,
// white bottom right, written in the type of the name's extension.
inline void WriteQuarters(const std::string& FileName, int W, int H) {
  TDBitmap b;
  b.SetSize(W, H, clNone);
  b.Bar(0, 0, W / 2 - 1, H / 2 - 1, 0x0000FF, ef16);
  b.Bar(W / 2, 0, W - 1, H / 2 - 1, 0x00FF00, ef16);
  b.Bar(0, H / 2, W / 2 - 1, H - 1, 0xFF0000, ef16);
  b.Bar(W / 2, H / 2, W - 1, H - 1, 0xFFFFFF, ef16);
  std::string name = FileName;
  int32_t quality = -95;
  ASSERT_TRUE(b.SaveToFileEx(name, quality)) << FileName;
}

// A plain picture of one colour.
inline void WritePlain(const std::string& FileName, int W, int H, TColor C) {
  TDBitmap b;
  b.SetSize(W, H, C);
  std::string name = FileName;
  int32_t quality = -95;
  ASSERT_TRUE(b.SaveToFileEx(name, quality)) << FileName;
}

struct PicturesFixture : ::testing::Test {
  TTempDir dir;
  TScriptedAnswers answers;  // messages are answered (and recorded) without a display
  void SetUp() override {
    OpenTestSettings(dir);
  }
  void TearDown() override { FreeMainIni(); }
  // A folder under the test's folder, made with its parents; ends with "/".
  std::string Folder(const std::string& Name) {
    std::string f = dir.File(Name) + "/";
    dir.Write(Name + "/.keep", "");
    ::unlink((f + ".keep").c_str());
    return f;
  }
};
