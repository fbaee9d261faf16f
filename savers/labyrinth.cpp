// The Labyrinth saver: pictures and textures, the circling camera, the lamp behind the viewer,
// the walker, the wall colour and the cells, and the double-click alternation.
#include "savers/labyrinth.h"

#include <GL/gl.h>

#include <cmath>

#include "bitmap/dbitmap.h"
#include "core/colors.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/labyrinth_scene.h"
#include "services/messages.h"

namespace {
TSaverRegistrar labirinthReg({.Mode = smLabirinth,
                              .Maker = [] { return std::unique_ptr<TSaver>(new TLabirinthSaver); }});

// The side faces of a wall block in drawing order: normal, then four corners, each with the
// texture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
struct TWallFace {
  float Normal[3];
  float Corner[4][3];
};
constexpr TWallFace WallFaces[4] = {
    {{0, 0, 1}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
    {{0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}},
    {{-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    {{1, 0, 0}, {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}},
};
constexpr float FaceTexCoord[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// The wall tops are at height 2; the near plane's corners lie less than 0.5 from the eye for
// any window up to eight times as wide as high.
constexpr float CachedSceneMinHeight = 2.5f;
}  // namespace

TLabirinthSaver::TLabirinthSaver() {
  Mode2D = false;
  Lab.fill(lfFloor);
  const std::string folder = PathJoin(GraphDir, "Maze");
  for (int p = 0; p < 2; ++p) {
    Bricks[p] = std::make_unique<TDBitmap>();
    const std::string file = PathJoin(folder, std::string(MazeTextureNames[p]) + ".jpg");
    if (!DataFileKnownMissing(file)) Bricks[p]->LoadFromFile(file);
    Bricks[p]->GLSetSize();
    // The loader reports why; this names the file even when the reason does not.
    if (Bricks[p]->Empty()) LogAdd("No picture loaded from " + file + "; the walls are drawn untextured", mlWarning);
  }
  Obj = std::make_unique<TObj>();
  Obj->Lab = &Lab;
  FScene = std::make_unique<TMazeScene>();
}

TLabirinthSaver::~TLabirinthSaver() {
  // The names belong to the window's context: delete them there, or not at all when the
  // window can no longer draw (its context then takes them along).
  if (TexturesInitialized && (!FParentForm || FParentForm->MakeCurrent())) glDeleteTextures(8, TexLab);
}

void TLabirinthSaver::Initialize() {
  TSaver::Initialize();
  BuildMaze();
  Obj->Initialize();
}

void TLabirinthSaver::Step() {
  if (Obj) Obj->Step(this);
}

void TLabirinthSaver::SetCamera() {
  double t = double(Clock) / double(PerformanceFrequency());
  UserX = float(-10 * std::sin(0.5 * t));
  UserZ = float(10 * std::cos(0.5 * t) - 5);
  UserY = 10;
  LookTo(25, 0, 25);
}

void TLabirinthSaver::DoubleClick() {
  TSaver::DoubleClick();
  if (ClickMode == 0) {
    OpenDeadEnds();
    ClickMode = 1;
  } else {
    RebuildMaze();
    ClickMode = 0;
  }
}

int64_t TLabirinthSaver::WallColorIndex(int64_t Clock, int64_t Frequency) {
  if (Frequency <= 0) return 0;
  return int64_t((__int128(2) * Clock / Frequency) % 1529);
}

TColor TLabirinthSaver::WallColor(int64_t Clock, int64_t Frequency) {
  TRGBA s = SpectrumColor(WallColorIndex(Clock, Frequency));
  TRGBA m{};
  m.R = uint8_t((127 + s.R) / 2);
  m.G = uint8_t((127 + s.G) / 2);
  m.B = uint8_t((127 + s.B) / 2);
  return LighterColor(RGBAToColor(m));
}

int TLabirinthSaver::DetailLevel(float D) {
  double level = std::nearbyint(D / 8.0f);  // half to even: 4 → 0, 12 → 2, 20 → 2, 28 → 3
  if (!(level > 0)) return 0;
  return level > 3 ? 3 : int(level);
}

void TLabirinthSaver::InitializeTextures() {
  TexturesInitialized = true;
  glGenTextures(8, TexLab);
  for (int p = 0; p < 2; ++p) {
    TDBitmap* b = Bricks[p].get();
    for (int k = 0; k < 4; ++k) {
      glBindTexture(GL_TEXTURE_2D, TexLab[4 * p + k]);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, b ? b->Width() : 0, b ? b->Height() : 0, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, b ? b->GLData() : nullptr);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // The next level is the picture at half its size.
      if (b) b->Resize(uint32_t(b->Width() / 2), uint32_t(b->Height() / 2));
    }
    Bricks[p].reset();
  }
}

void TLabirinthSaver::SetLamp() {
  LightPosition[0] = UserX - std::sin(UserAngleXZ);
  LightPosition[1] = UserY;
  LightPosition[2] = UserZ + std::cos(UserAngleXZ);
  glEnable(GL_LIGHT0);
  glLightfv(GL_LIGHT0, GL_AMBIENT, LightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, LightDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, LightSpecular);
  glLightfv(GL_LIGHT0, GL_POSITION, LightPosition);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 40.0f);
  glLighti(GL_LIGHT0, GL_SPOT_EXPONENT, 8);
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
  glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
  LightSpotDirection[0] = std::sin(UserAngleXZ) / 10;
  LightSpotDirection[1] = 0;
  LightSpotDirection[2] = -std::cos(UserAngleXZ) / 10;
  glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, LightSpotDirection);
}

void TLabirinthSaver::DrawCellsImmediate(const uint8_t (&WallRGB)[3]) {
  for (int c = 0; c < LabSize; ++c)
    for (int r = 0; r < LabSize; ++r) {
      glLoadIdentity();
      if (LabCell(Lab, r, c) == lfFloor) {
        glTranslatef(2.0f * r, 0, 2.0f * c);
        glColor3ub(255, 255, 255);
        glBegin(GL_QUADS);
        glNormal3f(0, -1, 0);
        glVertex3f(1, 0, -1);
        glVertex3f(-1, 0, -1);
        glVertex3f(-1, 0, 1);
        glVertex3f(1, 0, 1);
        glEnd();
        continue;
      }
      glTranslatef(2.0f * r, 1.0f, 2.0f * c);
      int level = DetailLevel(UserLen(2.0f * r, 1, 2.0f * c));
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, TexLab[level]);
      glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glColor3ubv(WallRGB);
      for (const TWallFace& f : WallFaces) {
        glBegin(GL_QUADS);
        glNormal3f(f.Normal[0], f.Normal[1], f.Normal[2]);
        for (int v = 0; v < 4; ++v) {
          glTexCoord2f(FaceTexCoord[v][0], FaceTexCoord[v][1]);
          glVertex3f(f.Corner[v][0], f.Corner[v][1], f.Corner[v][2]);
        }
        glEnd();
      }
      glDisable(GL_TEXTURE_2D);
      glBegin(GL_QUADS);
      glNormal3f(0, 1, 0);
      glVertex3f(-1, 1, -1);
      glVertex3f(-1, 1, 1);
      glVertex3f(1, 1, 1);
      glVertex3f(1, 1, -1);
      glEnd();
    }
}

void TLabirinthSaver::Draw() {
  if (!TexturesInitialized) InitializeTextures();
  glClearColor(LightAmbient[0], LightAmbient[1], LightAmbient[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_COLOR_MATERIAL);
  SetLamp();
  if (Obj) {
    glLoadIdentity();
    glTranslatef(float(2 * Obj->Pos.X), 1.0f, float(2 * Obj->Pos.Y));
    glScalef(0.8f, 2.0f, 0.8f);
    DrawTetrahedron();
  }
  TRGBA wall = ColorToRGBA(WallColor(Clock, PerformanceFrequency()));
  const uint8_t rgb[3] = {wall.R, wall.G, wall.B};
  // Drawn block by block the order shows wherever the depth test does not decide, and from
  // below the wall tops (or so close above them that the near plane cuts into a wall) the
  // insides of the walls show; otherwise the cached scene gives the same picture.
  if (CellDrawing == cdCached && glIsEnabled(GL_DEPTH_TEST) && UserY > CachedSceneMinHeight)
    FScene->Draw(*this, rgb);
  else
    DrawCellsImmediate(rgb);
}
