// The Labyrinth saver in its window without a display: construction and pictures, camera, wall
// colour, detail levels, the double-click alternation, textures by level and their deletion,
// missing pictures, and rendered frames (the cached scene against the block-by-block loop).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bitmap/dbitmap.h"
#include "core/colors.h"
#include "core/random.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "savers/labyrinth.h"
#include "savers/labyrinth_scene.h"
#include "saverwindow/runmode.h"
#include "services/messages.h"
#include "testsupport.h"

namespace {
class TTestWindow : public TfMain {
 public:
  TTestWindow(int W, int H) : TfMain(0) { resize(0, 0, W, H); }
  bool IsActiveForm() const override { return false; }
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> px;
    EXPECT_TRUE(RenderFrame(px));
    return px;
  }
};

struct LabyrinthTest : ::testing::Test {
  TTempDir dir;
  void SetUp() override {
    RunMode = rmExecuteSaver;
    OpenTestSettings(dir, tgBuilt);
    // The window seeds the generator afresh when it is created: lock the seed so that every run
    // builds the same mazes.
    LockRandomSeed(true, 77);
    SetRandSeed(77);
  }
  void TearDown() override {
    LockRandomSeed(false, 0);
    FreeMainIni();
    RunMode = rmNone;
  }
  static void HideOverlay() {
    for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
  }
  static TLabirinthSaver& Saver(TfMain& W) { return static_cast<TLabirinthSaver&>(*W.Saver); }
  static void At(TLabirinthSaver& S, double Seconds) {
    S.Clock = int64_t(std::llround(Seconds * double(PerformanceFrequency())));
    S.SetCamera();
  }
};

// The share of pixels whose colours differ by more than Tolerance steps between two frames.
double Differing(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B, int Tolerance) {
  size_t n = 0;
  for (size_t p = 0; p < A.size(); p += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(A[p + c]) - int(B[p + c])));
    n += d > Tolerance;
  }
  return double(n) / double(A.size() / 4);
}
}  // namespace

TEST_F(LabyrinthTest, CreateLoadsThePicturesAndLeavesTheMazeOpen) {
  TLabirinthSaver s;
  EXPECT_FALSE(s.Mode2D);
  for (TLField f : s.Lab) ASSERT_EQ(f, lfFloor);
  ASSERT_TRUE(s.Obj);
  EXPECT_EQ(s.Obj->Lab, &s.Lab);
  EXPECT_EQ(s.ClickMode, 0);
  EXPECT_FALSE(s.TexturesInitialized);
  for (auto& b : s.Bricks) {
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 256);
    EXPECT_EQ(b->Height(), 256);
  }
  s.Obj->lbx = 4;
  s.Initialize();
  EXPECT_EQ(LabCell(s.Lab, 0, 0), lfWall);
  EXPECT_EQ(LabCell(s.Lab, 1, 0), lfFloor);
  EXPECT_EQ(LabCell(s.Lab, 25, 25), lfFloor);
  EXPECT_EQ(s.Obj->Direction, diTop);
  EXPECT_EQ(s.Obj->lbx, 4);  // not reset
}

TEST_F(LabyrinthTest, CameraCirclesAboveTheCornerLookingAtTheMiddle) {
  TLabirinthSaver s;
  struct Case {
    double T;
    float X, Z;
  } cases[] = {{0, 0, 5}, {M_PI, -10, -5}, {3 * M_PI, 10, -5}};
  for (const Case& c : cases) {
    At(s, c.T);
    EXPECT_NEAR(s.UserX, c.X, 1e-4);
    EXPECT_NEAR(s.UserZ, c.Z, 1e-4);
    EXPECT_EQ(s.UserY, 10);
    EXPECT_NEAR(s.UserAngleXZ, std::atan2(25 - s.UserX, s.UserZ - 25), 1e-6);
  }
}

TEST_F(LabyrinthTest, WallColourIndexAndColour) {
  const int64_t f = PerformanceFrequency();
  struct Case {
    int64_t Clock;
    int64_t Index;
  } cases[] = {{0, 0},         {f / 2 - 1, 0},           {f / 2, 1},
               {764 * f, 1528}, {764 * f + f / 2, 0},     // 1529 steps after 764.5 s: back to 0
               {765 * f, 1},    {int64_t(4e18), (int64_t(8e18) / f) % 1529}};
  for (const Case& c : cases) EXPECT_EQ(TLabirinthSaver::WallColorIndex(c.Clock, f), c.Index) << c.Clock;
  // Red halfway to grey is (191, 63, 63); the walls show it lighter.
  EXPECT_EQ(TLabirinthSaver::WallColor(0, f), LighterColor(RGBAToColor(TRGBA{191, 63, 63, 0})));
  TRGBA c = ColorToRGBA(TLabirinthSaver::WallColor(0, f));
  EXPECT_GT(c.R, 191);
  EXPECT_EQ(c.G, c.B);
  EXPECT_GT(c.G, 63);
}

TEST_F(LabyrinthTest, DetailLevelsByDistance) {
  struct Case {
    float D;
    int Level;
  } cases[] = {{0, 0}, {4, 0}, {4.01f, 1}, {11.99f, 1}, {12, 2}, {20, 2}, {20.01f, 3}, {28, 3}, {1e6f, 3}};
  for (const Case& c : cases) EXPECT_EQ(TLabirinthSaver::DetailLevel(c.D), c.Level) << c.D;
}

TEST_F(LabyrinthTest, DoubleClicksAlternateAndKeepTheWalker) {
  TLabirinthSaver s;
  s.Initialize();
  s.Obj->Pos = {7.4, 3.0};
  s.Obj->Direction = diRight;
  TLab built = s.Lab;
  s.DoubleClick();  // opens dead ends
  EXPECT_EQ(s.ClickMode, 1);
  int opened = 0;
  for (size_t i = 0; i < built.size(); ++i) {
    ASSERT_FALSE(built[i] == lfFloor && s.Lab[i] == lfWall);
    opened += built[i] != s.Lab[i];
  }
  EXPECT_GT(opened, 0);
  s.DoubleClick();  // a new maze with its corridor
  EXPECT_EQ(s.ClickMode, 0);
  EXPECT_EQ(LabCell(s.Lab, 0, 25), lfFloor);
  EXPECT_EQ(LabCell(s.Lab, 0, 0), lfWall);
  EXPECT_EQ(s.Obj->Pos.X, 7.4);
  EXPECT_EQ(s.Obj->Direction, diRight);
}

TEST_F(LabyrinthTest, TexturesByLevelUploadedOnceAndDeletedWithTheSaver) {
  TTestWindow w(96, 64);
  w.SwitchMode(smLabirinth);
  HideOverlay();
  TLabirinthSaver& s = Saver(w);
  w.Frame();
  ASSERT_TRUE(s.TexturesInitialized);
  EXPECT_FALSE(s.Bricks[0]);
  EXPECT_FALSE(s.Bricks[1]);
  ASSERT_TRUE(w.MakeCurrent());
  unsigned int names[8];
  std::copy(std::begin(s.TexLab), std::end(s.TexLab), names);
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(glIsTexture(names[4 * p + k]));
      glBindTexture(GL_TEXTURE_2D, names[4 * p + k]);
      GLint width = 0, height = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
      EXPECT_EQ(width, 256 >> k) << p << k;
      EXPECT_EQ(height, 256 >> k) << p << k;
    }
  // The lamp one unit behind the eye, pointing along the view.
  EXPECT_FLOAT_EQ(LightPosition[0], s.UserX - std::sin(s.UserAngleXZ));
  EXPECT_FLOAT_EQ(LightPosition[2], s.UserZ + std::cos(s.UserAngleXZ));
  EXPECT_FLOAT_EQ(LightSpotDirection[2], -std::cos(s.UserAngleXZ) / 10);
  w.Frame();  // a second frame uploads nothing more
  ASSERT_TRUE(w.MakeCurrent());
  EXPECT_TRUE(std::equal(std::begin(names), std::end(names), std::begin(s.TexLab)));
  EXPECT_FALSE(glIsTexture(*std::max_element(std::begin(names), std::end(names)) + 1));
  w.SwitchMode(smBlank);
  ASSERT_TRUE(w.MakeCurrent());
  for (unsigned int n : names) EXPECT_FALSE(glIsTexture(n));
}

TEST_F(LabyrinthTest, MissingPicturesLeaveEmptyTexturesAndAMessage) {
  TTempDir graphics(false);
  GraphDir = graphics.Path();
  graphics.Write("Maze/AqFish.jpg", "GIF89a");
  TScriptedAnswers answers;
  TTestWindow w(64, 48);
  w.SwitchMode(smLabirinth);
  HideOverlay();
  EXPECT_TRUE(Saver(w).Bricks[0]->Empty());
  EXPECT_TRUE(Saver(w).Bricks[1]->Empty());
  EXPECT_EQ(answers.Shown.size(), 1u);  // Brick.jpg is missing
  std::vector<uint8_t> px = w.Frame();
  ASSERT_TRUE(w.MakeCurrent());
  glBindTexture(GL_TEXTURE_2D, Saver(w).TexLab[0]);
  GLint width = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 0);
}

TEST_F(LabyrinthTest, FrameShowsTheMazeAndTheCachedSceneMatchesTheLoop) {
  TTestWindow w(320, 200);
  w.SwitchMode(smLabirinth);
  HideOverlay();
  TLabirinthSaver& s = Saver(w);
  for (double t : {0.0, 2.5, 7.0, 13.0}) {
    At(s, t);
    for (int i = 0; i < 9; ++i) s.Step();
    // Unlit, a pixel depends only on which face is in front, its texture level and its colour:
    // both ways of drawing must agree but for a few pixels on edges.
    DisplayParams[doLights].Num = 0;
    s.CellDrawing = cdImmediate;
    std::vector<uint8_t> loop = w.Frame();
    s.CellDrawing = cdCached;
    const int64_t draws = s.Scene().Draws();
    std::vector<uint8_t> cached = w.Frame();
    ASSERT_EQ(s.Scene().Draws(), draws + 1) << t;  // the cached scene did draw this frame
    EXPECT_LT(Differing(loop, cached, 2), 0.0005) << t;
    // It sends only faces that can show: no side between two walls, none turned away (a block
    // shows at most two of its sides to an eye), none of a block outside the view.
    int walls = 0;
    for (TLField f : s.Lab) walls += f == lfWall;
    const TMazeScene::TStats& sent = s.Scene().LastStats();
    EXPECT_GT(sent.Sides, 0);
    EXPECT_LE(sent.Sides, 2 * walls) << t;
    EXPECT_LE(sent.Tops, walls);
    // Lit, the colours are worked out per corner and blended across each quad along one of its
    // diagonals; OpenGL leaves the choice to the driver, and Mesa does not always pick the same
    // diagonal for a quad sent on its own as for one drawn from a vertex array. That shifts
    // shades by a few steps, no more.
    DisplayParams[doLights].Num = 1;
    s.CellDrawing = cdImmediate;
    loop = w.Frame();
    s.CellDrawing = cdCached;
    cached = w.Frame();
    EXPECT_LT(Differing(loop, cached, 12), 0.0005) << t;
    EXPECT_LT(Differing(loop, cached, 2), 0.05) << t;
    if (t == 7.0) s.DoubleClick();
  }
  At(s, 0);
  std::vector<uint8_t> px = w.Frame();
  // The background is the grey of the ambient light; the wall tops carry the wall colour (red
  // at clock 0: red above green and blue), the lit floor is grey.
  int background = 0, reddish = 0;
  for (size_t p = 0; p < px.size(); p += 4) {
    background += px[p] == 51 && px[p + 1] == 51 && px[p + 2] == 51;
    reddish += px[p] > px[p + 1] + 20 && std::abs(px[p + 1] - px[p + 2]) < 12;
  }
  EXPECT_GT(reddish, 320 * 200 / 20);
  EXPECT_LT(background, 320 * 200 * 9 / 10);
  // The right way up: looking down at the maze, the top rows show only the background beyond
  // it and the bottom rows show the maze.
  auto backgroundInRow = [&](int Row) {
    int n = 0;
    for (int x = 0; x < 320; ++x) {
      const uint8_t* q = &px[size_t(Row * 320 + x) * 4];
      n += q[0] == 51 && q[1] == 51 && q[2] == 51;
    }
    return n;
  };
  EXPECT_EQ(backgroundInRow(10), 320);
  EXPECT_LT(backgroundInRow(190), 320 / 2);
}

TEST_F(LabyrinthTest, WithoutDepthTestOrCloseAboveTheWallsTheCellsAreDrawnBlockByBlock) {
  TTestWindow w(160, 100);
  w.SwitchMode(smLabirinth);
  HideOverlay();
  TLabirinthSaver& s = Saver(w);
  struct Case {
    const char* What;
    bool DepthTest;
    float EyeHeight;
  } cases[] = {{"no depth test", false, 10}, {"eye just above the wall tops", true, 2.2f}, {"eye among the walls", true, 1}};
  for (const Case& c : cases) {
    DisplayParams[doDepthTest].Num = c.DepthTest;
    s.UserX = 9, s.UserZ = 3, s.UserY = c.EyeHeight;
    s.LookTo(25, 0, 25);
    s.CellDrawing = cdImmediate;
    std::vector<uint8_t> loop = w.Frame();
    s.CellDrawing = cdCached;
    const int64_t draws = s.Scene().Draws();
    std::vector<uint8_t> automatic = w.Frame();
    EXPECT_EQ(s.Scene().Draws(), draws) << c.What;
    EXPECT_EQ(Differing(loop, automatic, 0), 0.0) << c.What;
  }
  DisplayParams[doDepthTest].Num = 1;
}
