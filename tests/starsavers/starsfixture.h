// The fixture of the Stars and Planets tests: a private settings file, the pictures generated
// beside the build, and a saver window without a display that steps and renders frames.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "saverwindow/runmode.h"
#include "services/messages.h"
#include "testsupport.h"

class TTestWindow : public TfMain {
 public:
  TTestWindow(int W, int H) : TfMain(0) { resize(0, 0, W, H); }
  bool IsActiveForm() const override { return false; }
  // One frame of the animation as the timer runs it: clock, Step, then the automatic camera.
  void Tick(int64_t Elapsed) {
    Saver->ElapsedTime = Elapsed;
    Saver->Clock += Elapsed;
    Saver->Step();
    Saver->SetCamera();
  }
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> px;
    EXPECT_TRUE(RenderFrame(px));
    return px;
  }
};

struct StarsTest : ::testing::Test {
  TTempDir dir;
  void SetUp() override {
    RunMode = rmExecuteSaver;
    OpenTestSettings(dir, tgBuilt);
    SetRandSeed(1234);
  }
  void TearDown() override {
    FreeMainIni();
    RunMode = rmNone;
  }
  // The window reads the display options when it is made; the overlay would cover pixels.
  static void HideOverlay() {
    for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
  }
};

// Collects the log's lines while it exists.
struct TCaptureLog : TLogger {
  std::vector<std::string> Lines;
  TLogger* Old;
  TCaptureLog() : Old(MainLog) { MainLog = this; }
  ~TCaptureLog() override { MainLog = Old; }
  void Add(const std::string& Line, TMessageLevel) override { Lines.push_back(Line); }
  void Add(double, const std::string& Line, TMessageLevel) override { Lines.push_back(Line); }
  bool WouldLog(TMessageLevel) const override { return true; }
  TMessageLevel LoggingLevel() const override { return mlDebug; }
  void SetLoggingLevel(TMessageLevel) override {}
  bool Has(const std::string& Part) const {
    for (const std::string& l : Lines)
      if (l.find(Part) != std::string::npos) return true;
    return false;
  }
};
