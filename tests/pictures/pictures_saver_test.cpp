// The Pictures saver on real pixels and real files: the picture upright in the middle, the
// phases of a change with the move-in from each side, the half-extents by aspect, the first two
// frames cleared, usage counted at every change, the sample, the options and their dialog,
// reading on the worker, bad pictures, and rendering a folder to files.
#include <GL/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "bitmap/codec.h"
#include "core/programtime.h"
#include "core/random.h"
#include "host/mainwindow.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "savers/pictures.h"
#include "saverwindow/runmode.h"
#include "shell/render.h"
#include "tests/pictures/pictures_test.h"

namespace {
struct TRgb {
  int R, G, B;
};
struct TFrame {
  int W = 0, H = 0;
  std::vector<uint8_t> RGBA;
  TRgb At(int X, int Y) const {
    const uint8_t* p = &RGBA[(size_t(Y) * size_t(W) + size_t(X)) * 4];
    return {p[0], p[1], p[2]};
  }
  bool Is(int X, int Y, TRgb C, int Tolerance = 40) const {
    TRgb p = At(X, Y);
    return std::abs(p.R - C.R) <= Tolerance && std::abs(p.G - C.G) <= Tolerance && std::abs(p.B - C.B) <= Tolerance;
  }
};
constexpr TRgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255}, Black{0, 0, 0};

struct PicturesSaverTest : PicturesFixture {
  uint32_t tick = 1000000;
  std::unique_ptr<TfMain> window;
  std::string pictures;

  void SetUp() override {
    PicturesFixture::SetUp();
    SetTickSource([this] { return tick; });
    RunMode = rmExecuteSaver;
    SetPictureLoading(plWait);
    for (const char* o : {"ViewFPS", "ViewDateAndTime", "ViewRunTime", "FullScreen"})
      MainIni->WriteNum(DisplayOptionsSection, o, int32_t(0));
    // The window starts with the stored mode (Blank), not a random saver of its own choice.
    MainIni->WriteNum(DisplayOptionsSection, "StartupSaver", int32_t(0));
    pictures = Folder("pics");
    Options(pictures, 500, 2000);
    DirX = -1;
    DirY = -1;
  }
  void TearDown() override {
    window.reset();
    FreePicturesFileList();
    SetTickSource(nullptr);
    SetPictureLoading(plBackground);
    RunMode = rmNone;
    PicturesFixture::TearDown();
  }
  void Options(const std::string& Folder, int ChangeTime, int DisplayTime, const char* Rule = "Ascending") {
    MainIni->WriteString(PicturesOptionsSection, "PicturesDirectory", Folder);
    MainIni->WriteNum(PicturesOptionsSection, "ChangeTime", int32_t(ChangeTime));
    MainIni->WriteNum(PicturesOptionsSection, "DisplayTime", int32_t(DisplayTime));
    MainIni->WriteString(PicturesOptionsSection, "ChangeType", Rule);
  }
  TPicturesSaver& Start(int W = 200, int H = 160) {
    window = std::make_unique<TfMain>(0);
    window->resize(0, 0, W, H);
    window->SwitchMode(smPictures);
    return static_cast<TPicturesSaver&>(*window->Saver);
  }
  TFrame Frame() {
    TFrame f;
    f.W = window->ClientWidth();
    f.H = window->ClientHeight();
    EXPECT_TRUE(window->RenderFrame(f.RGBA));
    return f;
  }
  // Runs the move-in to its end (and the two settling ticks when Settle is set).
  void FinishMoveIn(TPicturesSaver& S, bool Settle = false) {
    tick += 100000;
    S.Step();
    ASSERT_EQ(S.PictType, 1);
    if (Settle) {
      S.Step();
      S.Step();
      ASSERT_EQ(S.PictType, 2);
    }
  }
  // The usage file's text ("" when there is none).
  static std::string Usage() {
    std::ifstream f(LocalDataDir + "FileList.csv", std::ios::binary);
    std::stringstream t;
    t << f.rdbuf();
    return t.str();
  }
};
}  // namespace

TEST_F(PicturesSaverTest, ThePictureStandsUprightInTheMiddle) {
  WriteQuarters(pictures + "q.png", 64, 64);
  TPicturesSaver& s = Start(200, 160);
  EXPECT_EQ(s.NewInfo, pictures + "q.png");
  EXPECT_EQ(s.OriginalWidth, 64);
  FinishMoveIn(s);
  TFrame f = Frame();
  // A square picture fills the height and is as wide as it is high: x 20 … 180.
  EXPECT_TRUE(f.Is(60, 40, Red));
  EXPECT_TRUE(f.Is(140, 40, Green));
  EXPECT_TRUE(f.Is(60, 120, Blue));
  EXPECT_TRUE(f.Is(140, 120, White));
  EXPECT_TRUE(f.Is(8, 80, Black, 8));
  EXPECT_TRUE(f.Is(192, 80, Black, 8));
  EXPECT_EQ(s.Info, s.NewInfo);
}

TEST_F(PicturesSaverTest, TheSampleShowsWhenThereIsNoPicture) {
  TPicturesSaver& s = Start();
  EXPECT_EQ(s.NewInfo, "SAMPLE");
  EXPECT_EQ(s.OriginalWidth, 512);
  EXPECT_EQ(s.ActualPicture->Width(), 512);
  FinishMoveIn(s);
  TFrame f = Frame();
  EXPECT_TRUE(f.Is(100, 40, Red));
  EXPECT_TRUE(f.Is(8, 80, Black, 8));
  // A folder that does not exist: the sample too (and the scan's report).
  window.reset();
  FreePicturesFileList();
  Options(dir.File("nowhere/"), 500, 2000);
  TPicturesSaver& t = Start();
  EXPECT_EQ(t.NewInfo, "SAMPLE");
}

TEST_F(PicturesSaverTest, TheFirstRunTakesTheUsersPicturesFolderOrShowsTheSample) {
  // No folder stored: the desktop's pictures folder ($XDG_PICTURES_DIR first) is taken.
  const std::string mine = Folder("my pictures");
  WriteQuarters(mine + "q.png", 64, 64);
  Options("", 500, 2000);
  setenv("XDG_PICTURES_DIR", mine.substr(0, mine.size() - 1).c_str(), 1);
  TPicturesSaver& s = Start();
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(PictureParams[doPicturesDirectory].Str, mine);
  EXPECT_EQ(s.NewInfo, mine + "q.png");
  window.reset();
  FreePicturesFileList();
  // Without it, ~/Pictures; a new account has none: the sample shows, the log says why once,
  // and no message asks anything.
  Options("", 500, 2000);
  TCapturedLog log;
  answers.Shown.clear();
  for (int start = 0; start < 2; ++start) {
    TPicturesSaver& t = Start();
    EXPECT_EQ(PictureParams[doPicturesDirectory].Str, dir.File("home/Pictures/"));
    EXPECT_EQ(t.NewInfo, "SAMPLE");
    window.reset();
    FreePicturesFileList();
  }
  int said = 0;
  for (auto& [line, level] : log.Lines) said += line.find("does not exist; the sample picture is shown") != std::string::npos;
  EXPECT_EQ(said, 1);
  for (const TIgnore& r : answers.Shown) EXPECT_NE(r.MsgType, mlError) << r.Text;
}

TEST_F(PicturesSaverTest, MoveInFromEachSide) {
  WriteQuarters(pictures + "q.png", 64, 64);
  struct {
    int8_t DX, DY;
    float OffsetX, OffsetY;  // at a quarter of the change time
  } cases[] = {
      {-1, -1, 1.5f, 1.5f}, {-1, 0, 1.5f, 0}, {-1, 1, 1.5f, -1.5f}, {0, -1, 0, 1.5f}, {0, 0, 0, 0},
      {0, 1, 0, -1.5f},     {1, -1, -1.5f, 1.5f}, {1, 0, -1.5f, 0},  {1, 1, -1.5f, -1.5f},
  };
  for (auto& c : cases) {
    DirX = c.DX;
    DirY = c.DY;
    TPicturesSaver& s = Start();
    tick += 125;
    s.Step();
    EXPECT_EQ(s.PictType, 0);
    EXPECT_FLOAT_EQ(s.OffsetX, c.OffsetX) << int(c.DX) << " " << int(c.DY);
    EXPECT_FLOAT_EQ(s.OffsetY, c.OffsetY) << int(c.DX) << " " << int(c.DY);
    EXPECT_FLOAT_EQ(s.Zoom, 0.25f);
  }
  // On screen: from the centre at half size halfway through, with DirX = DirY = 0 ...
  DirX = DirY = 0;
  TPicturesSaver& g = Start(200, 160);
  tick += 250;
  g.Step();
  TFrame f = Frame();
  EXPECT_TRUE(f.Is(90, 70, Red));
  EXPECT_TRUE(f.Is(110, 90, White));
  EXPECT_TRUE(f.Is(50, 30, Black, 8));   // inside the full-size picture, outside the half-size one
  EXPECT_TRUE(f.Is(150, 130, Black, 8));
  // ... and from the right at full size with DirX = -1, DirY = 0: the left half is still empty.
  DirX = -1;
  DirY = 0;
  TPicturesSaver& r = Start(200, 160);
  tick += 250;
  r.Step();
  f = Frame();
  EXPECT_TRUE(f.Is(90, 80, Black, 8));
  EXPECT_TRUE(f.Is(110, 40, Red));    // the picture's left edge is at the middle
  EXPECT_TRUE(f.Is(110, 120, Blue));  // full height
}

TEST_F(PicturesSaverTest, AChangeTimeOfZeroEndsTheMoveInAtOnceAtFullSize) {
  WriteQuarters(pictures + "q.png", 64, 64);
  Options(pictures, 0, 2000);
  DirX = DirY = 0;
  TPicturesSaver& s = Start();
  s.Step();
  EXPECT_EQ(s.PictType, 1);
  EXPECT_FLOAT_EQ(s.Zoom, 1);
  EXPECT_FLOAT_EQ(s.OffsetX, 0);
  EXPECT_FALSE(std::isnan(s.Zoom));
  TFrame f = Frame();
  EXPECT_TRUE(f.Is(30, 10, Red));
}

TEST_F(PicturesSaverTest, HalfExtentsFollowTheAspect) {
  TPicturesSaver& s = Start();
  struct {
    int OW, OH, W, H;
    float SX, SY;
  } cases[] = {
      {4000, 1000, 1280, 1024, 4.0f / 3, 1.0f / 3}, {1000, 4000, 1280, 1024, 0.25f, 1},
      {1600, 1200, 1280, 1024, 4.0f / 3, 1},        {1280, 1024, 1280, 1024, 1.25f, 1},
      {0, 0, 1280, 1024, 1, 1},                     {512, 0, 640, 480, 1, 1},
  };
  for (auto& c : cases) {
    s.OriginalWidth = c.OW;
    s.OriginalHeight = c.OH;
    float sx, sy;
    s.QuadHalfExtents(c.W, c.H, sx, sy);
    EXPECT_FLOAT_EQ(sx, c.SX) << c.OW << "x" << c.OH;
    EXPECT_FLOAT_EQ(sy, c.SY) << c.OW << "x" << c.OH;
  }
  // On screen a 4 : 1 picture in a 5 : 4 window spans the width and a third of the height.
  window.reset();
  FreePicturesFileList();
  WritePlain(pictures + "wide.png", 400, 100, clWhite);
  TPicturesSaver& w = Start(160, 128);
  FinishMoveIn(w);
  TFrame f = Frame();
  EXPECT_TRUE(f.Is(1, 64, White));
  EXPECT_TRUE(f.Is(158, 64, White));
  EXPECT_TRUE(f.Is(80, 64 - 18, White));
  EXPECT_TRUE(f.Is(80, 64 - 26, Black, 8));
  EXPECT_TRUE(f.Is(80, 64 + 26, Black, 8));
}

TEST_F(PicturesSaverTest, OnlyTheFirstTwoFramesAreCleared) {
  WriteQuarters(pictures + "q.png", 64, 64);
  TPicturesSaver& s = Start(200, 160);
  FinishMoveIn(s);
  auto paintGreen = [&] {
    ASSERT_TRUE(window->MakeCurrent());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  for (int frame = 1; frame <= 3; ++frame) {
    paintGreen();
    TFrame f = Frame();
    EXPECT_EQ(f.Is(8, 80, Green, 8), frame == 3) << frame;  // beside the picture
    EXPECT_TRUE(f.Is(60, 40, Red)) << frame;
  }
  EXPECT_EQ(s.k, 3);
}

TEST_F(PicturesSaverTest, EveryChangeCountsTheShownPicturesTime) {
  WriteQuarters(pictures + "a.png", 32, 32);
  WritePlain(pictures + "b.png", 32, 32, clWhite);
  TPicturesSaver& s = Start();
  TFileList* l = PicturesFileList();
  const std::string first = l->GetFileName();
  auto timeOn = [&](const std::string& Name) { return l->GetPWD(l->FindWDIndexByFileName(Name))->TimeOn; };
  EXPECT_EQ(timeOn(first), 0u);
  FinishMoveIn(s, true);  // the change: the shown picture's time is counted, the next one read
  EXPECT_EQ(timeOn(first), 2500u);
  const std::string second = l->GetFileName();
  EXPECT_NE(second, first);
  EXPECT_EQ(s.NewInfo, pictures + second);
  EXPECT_TRUE(s.SkipDraw);
  // The usage file holds it already.
  EXPECT_NE(Usage().find(first + ",1,2500,"), std::string::npos);
  // Showing: nothing happens before the display time is over.
  tick += 1999;
  s.Step();
  EXPECT_EQ(s.PictType, 2);
  tick += 1;
  s.Step();
  EXPECT_EQ(s.PictType, 0);
  FinishMoveIn(s, true);
  EXPECT_EQ(timeOn(second), 2500u);
  EXPECT_EQ(timeOn(first), 2500u);
  EXPECT_NE(Usage().find(second + ",1,2500,"), std::string::npos);
}

TEST_F(PicturesSaverTest, OnePictureStaysAndTheListIsNotChanged) {
  WriteQuarters(pictures + "only.png", 32, 32);
  TPicturesSaver& s = Start();
  TFileList* l = PicturesFileList();
  const TWD before = *l->GetPWD(0);
  for (int cycle = 0; cycle < 3; ++cycle) {
    FinishMoveIn(s, true);
    tick += 2000;
    s.Step();
    EXPECT_EQ(s.PictType, 0);
    EXPECT_EQ(s.NewInfo, pictures + "only.png");
  }
  EXPECT_EQ(l->GetPWD(0)->CountOn, before.CountOn);
  EXPECT_EQ(l->GetPWD(0)->TimeOn, before.TimeOn);
  EXPECT_EQ(l->GetFileName(), "only.png");
}

TEST_F(PicturesSaverTest, UnreadablePicturesAreSkippedAndOddNamesShown) {
  TCapturedLog log;
  dir.Write("pics/0empty.jpg", "");
  dir.Write("pics/1garbage.png", std::string(300, '\x5a'));
  dir.Write("pics/2truncated.jpg", std::string("\xFF\xD8\xFF\xE0", 4));
  WritePlain(pictures + "3strip.png", 1, 30000, clWhite);
  const std::string odd = "4odd, \"name\"\t\xff.png";
  WriteQuarters(pictures + odd, 16, 16);
  TPicturesSaver& s = Start();
  TFileList* l = PicturesFileList();
  ASSERT_EQ(l->Count(), 5);
  std::vector<std::string> shown;
  for (int change = 0; change < 8; ++change) {
    shown.push_back(s.NewInfo.substr(pictures.size()));
    ASSERT_NE(s.ActualPicture, nullptr);
    EXPECT_FALSE(s.ActualPicture->Empty());
    TFrame f = Frame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    FinishMoveIn(s, true);
    tick += 2000;
    s.Step();
  }
  for (const std::string& n : shown) EXPECT_TRUE(n == "3strip.png" || n == odd) << n;
  EXPECT_NE(std::find(shown.begin(), shown.end(), odd), shown.end());
  EXPECT_TRUE(log.Has("0empty.jpg", mlError));
  EXPECT_TRUE(log.Has("1garbage.png", mlError));
  // The 1 × 30000 strip is reduced like any picture, keeping a side of at least one pixel.
  auto strip = ReadPictureForGL(pictures + "3strip.png");
  ASSERT_TRUE(strip.Bitmap);
  EXPECT_EQ(strip.OriginalHeight, 30000);
  EXPECT_EQ(strip.Bitmap->Width(), 1);
  EXPECT_EQ(strip.Bitmap->Height(), 937);
  EXPECT_TRUE(answers.Shown.empty());  // nothing was asked
}

TEST_F(PicturesSaverTest, TheListTakesTheCodecTypesAndAMisnamedPictureShows) {
  WriteQuarters(pictures + "a.png", 16, 16);
  ASSERT_EQ(std::rename((pictures + "a.png").c_str(), (pictures + "a.jpg").c_str()), 0);
  dir.Write("pics/b.ico", std::string("\0\0\1\0", 4));  // icons are no slideshow pictures
  TPicturesSaver& s = Start();
  EXPECT_EQ(PicturesFileList()->Filter(), ListedPictureExtensions());
  EXPECT_EQ(PicturesFileList()->Count(), 1);
  EXPECT_EQ(s.NewInfo, pictures + "a.jpg");
  ASSERT_NE(s.ActualPicture, nullptr);
  EXPECT_EQ(s.ActualPicture->Width(), 16);
}

TEST_F(PicturesSaverTest, WhenNothingCanBeReadTheSampleShows) {
  dir.Write("pics/a.jpg", "");
  dir.Write("pics/b.jpg", "not a picture");
  TPicturesSaver& s = Start();
  EXPECT_EQ(s.NewInfo, "SAMPLE");
  FinishMoveIn(s, true);
  EXPECT_EQ(s.NewInfo, "SAMPLE");
}

TEST_F(PicturesSaverTest, ADamagedUsageFileStillShowsPictures) {
  TCapturedLog log;
  WriteQuarters(pictures + "a.png", 16, 16);
  WriteQuarters(pictures + "b.png", 16, 16);
  std::ofstream(LocalDataDir + "FileList.csv", std::ios::binary) << "a.png,1,1\nb.png,??,x\n\x01\x02\x03";
  TPicturesSaver& s = Start();
  EXPECT_NE(s.NewInfo, "SAMPLE");
  EXPECT_EQ(PicturesFileList()->Count(), 2);
  EXPECT_TRUE(log.Has("line 2 cannot be read and is skipped", mlWarning));
  EXPECT_TRUE(log.Has("line 3 cannot be read and is skipped", mlWarning));
}

TEST_F(PicturesSaverTest, PicturesAreReadOnAWorkerWhileTheAnimationGoesOn) {
  SetPictureLoading(plBackground);
  WriteQuarters(pictures + "a.jpg", 3000, 2000);
  WriteQuarters(pictures + "b.png", 40, 30);
  TPicturesSaver& s = Start();
  // Until the first picture is there the move-in waits, and nothing is drawn but the clearing.
  while (s.Loading()) {
    s.Step();
    EXPECT_EQ(s.PictType, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s.Step();
  }
  s.Step();
  FinishMoveIn(s, true);
  // The next picture is being read; the showing phase ends only when it is there.
  tick += 2000;
  s.Step();
  if (s.PictType == 2) {
    EXPECT_TRUE(s.Loading());
    s.FinishLoading();
    s.Step();
  }
  EXPECT_EQ(s.PictType, 0);
  EXPECT_FALSE(s.Loading());
  // The large JPEG was decoded at a quarter of its size and reduced to its texture: 750 × 500.
  TLoadedPicture big = ReadPictureForGL(pictures + "a.jpg");
  ASSERT_TRUE(big.Bitmap);
  EXPECT_EQ(big.OriginalWidth, 3000);
  EXPECT_EQ(big.Bitmap->Width(), 750);
  EXPECT_EQ(big.Bitmap->Height(), 500);
  // In OpenGL's byte order: red first.
  auto near = [](uint32_t V, int B0, int B1, int B2) {
    return std::abs(int(V & 255) - B0) < 6 && std::abs(int((V >> 8) & 255) - B1) < 6 &&
           std::abs(int((V >> 16) & 255) - B2) < 6;
  };
  EXPECT_TRUE(near(big.Bitmap->GetPixelAddr(100, 100)->Value, 255, 0, 0));
  EXPECT_TRUE(near(big.Bitmap->GetPixelAddr(650, 100)->Value, 0, 255, 0));
  EXPECT_TRUE(near(big.Bitmap->GetPixelAddr(100, 400)->Value, 0, 0, 255));
}

TEST_F(PicturesSaverTest, OptionsTableSectionAndDialog) {
  const char* names[] = {"PicturesDirectory", "RereadDirectory", "OpenFile", "ChangeType", "DisplayTime", "ChangeTime"};
  for (int i = 0; i < PictureOptionCount; ++i) EXPECT_EQ(PictureOptions[i].Name, names[i]);
  EXPECT_EQ(PictureOptions[doChangeType].DefaultStr, "Least Used\tLeast Used Time\tRandom\tAscending\tDescending");
  EXPECT_EQ(PictureOptions[doDisplayTime].Default, 2000);
  EXPECT_EQ(PictureOptions[doChangeTime].Maximum, 86399999);
  // No folder stored: the user's "My Pictures" (the XDG pictures folder), and the dialog.
  TCapturedLog log;
  MainIni->DeleteSection(PicturesOptionsSection);
  Start();
  EXPECT_EQ(PictureParams[doPicturesDirectory].Str, dir.File("home/Pictures/"));
  EXPECT_TRUE(log.Has("\"Picture Saver Options\"", mlWarning));  // no display: logged instead
  EXPECT_EQ(PicturesFileList()->Path(), dir.File("home/Pictures/"));
  PictureParams[doDisplayTime].Num = 1234;
  window.reset();
  EXPECT_EQ(MainIni->ReadString(PicturesOptionsSection, "DisplayTime", ""), "1234");
  EXPECT_EQ(MainIni->ReadString(PicturesOptionsSection, "PicturesDirectory", ""), dir.File("home/Pictures/"));
}

TEST_F(PicturesSaverTest, OptionChanges) {
  WriteQuarters(pictures + "a.png", 16, 16);
  TPicturesSaver& s = Start();
  TFileList* l = PicturesFileList();
  std::string other = Folder("other");
  WriteQuarters(other + "x.png", 16, 16);
  WriteQuarters(other + "y.png", 16, 16);
  PictureParams[doPicturesDirectory].Str = dir.File("other");
  s.OptionChanged(doPicturesDirectory);
  EXPECT_EQ(l->Path(), other);
  EXPECT_EQ(l->Count(), 1);  // not scanned yet
  s.OptionChanged(doRereadDirectory);
  EXPECT_EQ(l->Count(), 2);
  PictureParams[doChangeType].Num = fcDescending;
  s.OptionChanged(doChangeType);
  EXPECT_EQ(l->FileChange(), fcDescending);
  // "OpenFile": the desktop's opener gets the current picture as its only argument.
  TCapturedLog log;
  l->SetFileNames({"y.png"});
  const std::string bin = Folder("bin"), record = dir.File("opened.txt");
  dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record + ".tmp\"\nmv \"" + record + ".tmp\" \"" + record + "\"\n");
  chmod((bin + "xdg-open").c_str(), 0755);
  const std::string path = GetEnv("PATH");
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  s.OptionChanged(doOpenFile);
  for (int i = 0; i < 500 && !FileExists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(dir.Read("opened.txt"), other + "y.png|");
  EXPECT_TRUE(log.Has("ShellExecute " + other + "y.png ", mlDebug));
}

TEST_F(PicturesSaverTest, FreeingTheListSavesItsUsageAndSelection) {
  WriteQuarters(pictures + "a.png", 16, 16);
  WriteQuarters(pictures + "b.png", 16, 16);
  Start();
  const std::string shown = PicturesFileList()->GetFileName();
  window.reset();
  FreePicturesFileList();
  EXPECT_EQ(PicturesFileList(), nullptr);
  EXPECT_EQ(MainIni->ReadString("FileList", "0", ""), shown);
  EXPECT_NE(Usage().find(shown + ",1,0,"), std::string::npos);
}

TEST_F(PicturesSaverTest, RenderingAFolderWritesFramesAndNoSettings) {
  WriteQuarters(pictures + "a.png", 64, 64);
  WritePlain(pictures + "b.png", 64, 64, clWhite);
  TRenderRequest r;
  std::string error;
  ASSERT_TRUE(ParseRenderRequest("Pictures,frames=12,size=100x80,fps=10,overlay=0,out=" + dir.File("out/p.png") +
                                     ",folder=" + pictures,
                                 r, error))
      << error;
  EXPECT_EQ(r.Folder, pictures);
  EXPECT_FALSE(ParseRenderRequest("Clock,folder=" + pictures, r, error));
  EXPECT_EQ(error, "A folder is shown by the Pictures saver only.");
  ASSERT_TRUE(ParseRenderRequest("Pictures,frames=12,size=100x80,fps=10,overlay=0,out=" + dir.File("out/p.png") +
                                     ",folder=" + pictures,
                                 r, error));
  MainIni->DeleteSection(PicturesOptionsSection);
  SetTickSource(nullptr);
  ASSERT_EQ(RunRender(r), 0);
  // After half a second the first picture has moved in: its quarters are on the frame.
  TDBitmap last;
  ASSERT_TRUE(last.LoadFromFileEx(dir.File("out/p_00012.png")));
  const uint32_t centreLeftTop = last.GetPixelAddr(35, 20)->Value & 0xFFFFFF;
  EXPECT_TRUE(centreLeftTop == 0xFF0000u || centreLeftTop == 0xFFFFFFu) << std::hex << centreLeftTop;
  EXPECT_FALSE(FileExists(LocalDataDir + "FileList.csv"));
  EXPECT_FALSE(MainIni->SectionExists(PicturesOptionsSection));
  EXPECT_FALSE(MainIni->SectionExists("FileList"));
  EXPECT_EQ(PicturesFileList(), nullptr);
}
