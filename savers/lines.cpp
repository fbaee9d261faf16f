// The Lines, Cube and Triangle savers: their shared step and their three pictures.
#include "savers/lines.h"

#include <GL/gl.h>

#include <cstring>

#include "core/colors.h"
#include "core/random.h"
#include "platform/platform.h"

namespace {
TSaverRegistrar linesReg({.Mode = smLines, .Maker = [] { return std::unique_ptr<TSaver>(new TLinesSaver); }});
TSaverRegistrar cubeReg({.Mode = smCube, .Maker = [] { return std::unique_ptr<TSaver>(new TCubeSaver); }});
TSaverRegistrar triangleReg({.Mode = smTriangle,
                             .Maker = [] { return std::unique_ptr<TSaver>(new TTriangleSaver); },
                             .BoxedOverlay = true});

// Material of the Lines and Cube pictures, set before the viewer spotlight.
void LineMaterial() {
  glEnable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, MaterialColor);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, MaterialSpecular);
}

void Color3(TRGBA C) {
  const GLubyte rgb[3] = {C.R, C.G, C.B};
  glColor3ubv(rgb);
}
}  // namespace

const TCubeFace CubeFaces[6] = {
    {{0, 0, -1}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
    {{0, 0, 1}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}},
    {{1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    {{-1, 0, 0}, {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}},
    {{0, -1, 0}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {{0, 1, 0}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
};

TRGBA CubeCornerColor(const int8_t (&C)[3]) {
  // Indexed by the corner's octant: bit 2 for x = 1, bit 1 for y = 1, bit 0 for z = 1.
  static const TRGBA colors[8] = {
      TRGBA(255, 255, 255),  // (-1, -1, -1) white
      TRGBA(255, 255, 0),    // (-1, -1, 1) yellow
      TRGBA(0, 0, 255),      // (-1, 1, -1) blue
      TRGBA(0, 255, 0),      // (-1, 1, 1) green
      TRGBA(0, 255, 255),    // (1, -1, -1) cyan
      TRGBA(128, 0, 128),    // (1, -1, 1) purple
      TRGBA(255, 0, 0),      // (1, 1, -1) red
      TRGBA(255, 255, 255),  // (1, 1, 1) white
  };
  return colors[(C[0] > 0 ? 4 : 0) | (C[1] > 0 ? 2 : 0) | (C[2] > 0 ? 1 : 0)];
}

long double FrameShare(int64_t k, int64_t ElapsedTime) {
  // Both factors convert exactly and the 64-bit significand holds any product that fits in
  // 64 bits, so this equals the integer product wherever that one does not overflow.
  return (static_cast<long double>(k) * static_cast<long double>(ElapsedTime)) /
         static_cast<long double>(PerformanceFrequency());
}

void StepLineCurves(int64_t ElapsedTime, int32_t& SpectrumC, TLineCurve (&Curves)[LineCurveCount],
                    float& LookAngleX, float& LookAngleY) {
  LookAngleX = float(LookAngleX + FrameShare(128, ElapsedTime));
  LookAngleY = float(LookAngleY + FrameShare(128, ElapsedTime));
  // Runs 0..1530: the colour of 1530 is that of 0.
  if (SpectrumC <= 1529)
    ++SpectrumC;
  else
    SpectrumC = 0;
  for (int n = LineCurveCount - 2; n >= 0; --n) Curves[n + 1] = Curves[n];
  TLineCurve& live = Curves[0];
  live.Color = SpectrumColor(SpectrumC);
  const float d = float(FrameShare(16, ElapsedTime));
  for (TLinePoint& p : live.Points)
    for (int k = 0; k < 3; ++k) {
      const float a = float(RandomM(2) / 100.0L * d);
      p.Pos[k] = float((0.5L * a + p.Speed[k]) * d + p.Pos[k]);
      p.Speed[k] = float(p.Speed[k] + static_cast<long double>(a));
      if (p.Pos[k] > LineBound) {
        p.Pos[k] = LineBound;
        p.Speed[k] = -p.Speed[k];
      } else if (p.Pos[k] < -LineBound) {
        p.Pos[k] = -LineBound;
        p.Speed[k] = -p.Speed[k];
      }
    }
}

// Lines: a closed loop with the trail of its seven previous shapes, flat.

TLinesSaver::TLinesSaver() { Mode2D = true; }

void TLinesSaver::Initialize() {
  TSaver::Initialize();
  SpectrumC = 0;
  std::memset(static_cast<void*>(Curves), 0, sizeof Curves);
  FDrawnValid = false;
}

void TLinesSaver::Step() { StepLineCurves(ElapsedTime, SpectrumC, Curves, LookAngleX, LookAngleY); }

void TLinesSaver::DrawLoops(const TLineCurve (&Loops)[LineCurveCount], bool Black) const {
  for (const TLineCurve& c : Loops) {
    Color3(Black ? TRGBA(0, 0, 0) : c.Color);
    glBegin(GL_LINE_LOOP);
    for (const TLinePoint& p : c.Points) glVertex3fv(p.Pos);
    glEnd();
  }
}

void TLinesSaver::Draw() {
  LineMaterial();
  SetViewerSpotlight(*this);
  glLoadIdentity();
  glScalef(2.0f, 2.0f, 1.0f);
  // The last loops go the way they came where the frame still shows them, and nothing but their
  // colour decides their pixels (no fog, light, blend, smoothing). A viewer that moved since sees
  // them again from where they were drawn: the projection is built the way the frame built it
  // then, so the same pixels go black.
  const float viewer[5] = {UserX, UserY, UserZ, UserAngleXZ, UserAngleY};
  bool undo = FDrawnValid && FParentForm && FParentForm->View().FrameKept;
  for (GLenum cap : {GL_FOG, GL_LIGHTING, GL_BLEND, GL_COLOR_LOGIC_OP, GL_LINE_SMOOTH, GL_TEXTURE_2D})
    undo = undo && !glIsEnabled(cap);
  if (undo) {
    const bool moved = std::memcmp(viewer, FDrawnViewer, sizeof viewer) != 0;
    if (moved) {
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      FParentForm->ResizeScene();
      LookFrom(FDrawnViewer);
      glMatrixMode(GL_MODELVIEW);
    }
    DrawLoops(FDrawn, true);
    if (moved) {
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
    }
  } else {
    glClear(GL_COLOR_BUFFER_BIT);
  }
  DrawLoops(Curves, false);
  std::memcpy(static_cast<void*>(FDrawn), Curves, sizeof Curves);
  std::memcpy(FDrawnViewer, viewer, sizeof viewer);
  FDrawnValid = true;
}

bool TLinesSaver::FrameExtent(std::vector<TRect>& Areas) {
  // Draw's model-view: the identity scaled by 2, 2, 1.
  static constexpr double scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float sides[LineCurveCount * LinePointCount][2][3];
  int n = 0;
  for (const TLineCurve& c : Curves)
    for (int i = 0; i < LinePointCount; ++i, ++n)
      for (int k = 0; k < 3; ++k) {
        sides[n][0][k] = c.Points[i].Pos[k];
        sides[n][1][k] = c.Points[(i + 1) % LinePointCount].Pos[k];
      }
  Areas = ProjectedSegmentsAreas(sides, n, scale);
  return true;
}

// Cube: a tumbling cube with a fixed colour at each corner, in depth.

TCubeSaver::TCubeSaver() {
  Mode2D = false;
  LookAngleX = 0;
  LookAngleY = 0;
}

void TCubeSaver::Step() { StepLineCurves(ElapsedTime, SpectrumC, Curves, LookAngleX, LookAngleY); }

void TCubeSaver::Draw() {
  glClear(GL_COLOR_BUFFER_BIT);
  LineMaterial();
  SetViewerSpotlight(*this);
  glLoadIdentity();
  glScalef(4.0f, 4.0f, 4.0f);
  glRotatef(LookAngleX, 1, 0, 0);
  glRotatef(LookAngleY, 0, 1, 0);
  glRotatef(30.0f, 1, 0, 0);
  for (const TCubeFace& f : CubeFaces) {
    glNormal3f(f.Normal[0], f.Normal[1], f.Normal[2]);
    glBegin(GL_QUADS);
    for (const auto& c : f.Corners) {
      Color3(CubeCornerColor(c));
      glVertex3f(c[0], c[1], c[2]);
    }
    glEnd();
  }
}

// Triangle: two tetrahedra spinning about different axes, flat once stepped.

void TTriangleSaver::Step() {
  Mode2D = true;
  StepLineCurves(ElapsedTime, SpectrumC, Curves, LookAngleX, LookAngleY);
}

void TTriangleSaver::Draw() {
  glClear(GL_COLOR_BUFFER_BIT);
  glScalef(7.0f, 7.0f, 1.0f);
  glTranslatef(0, 0, -5.0f);
  glRotatef(2 * LookAngleX, 0, 1, 0);
  glRotatef(LookAngleX, 0, 0, 1);
  glRotatef(30.0f, 1, 0, 0);
  DrawTetrahedron();
  glLoadIdentity();
  glScalef(7.0f, 7.0f, 1.0f);
  glRotatef(LookAngleX, 1, 0, 0);
  glRotatef(LookAngleY, 0, 1, 0);
  glRotatef(30.0f, 1, 0, 0);
  DrawTetrahedron();
}
