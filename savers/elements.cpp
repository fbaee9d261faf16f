// The Elements saver: placement, spring dynamics (each element moved before the next one
// feels it), the camera on the swarm's mean, and the turned cubes.
#include "savers/elements.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "core/colors.h"
#include "core/random.h"
#include "platform/platform.h"
#include "savers/lines.h"

namespace {
TSaverRegistrar elementsReg({.Mode = smElements,
                             .Maker = [] { return std::unique_ptr<TSaver>(new TElementsSaver); }});

// Four floats side by side; lane arithmetic rounds to float exactly as the scalar operations do.
typedef float TFloat4 __attribute__((vector_size(16)));

// atan2(Y, X) in degrees within [0, 360), stored as float.
float AngleDegrees(float Y, float X) {
  double t = std::atan2(double(Y), double(X));
  if (t < 0) t += 2 * M_PI;
  return float(t * 57.29577951308232);
}
}  // namespace

TElementsSaver::TElementsSaver() { Mode2D = false; }

void TElementsSaver::Initialize() {
  TSaver::Initialize();
  for (int i = 0; i < ElementCount; ++i) {
    TElement& e = Elements[i];
    e.Pos[0] = float(RandomM(10) / 100.0L);
    e.Pos[1] = float(RandomM(10) / 100.0L);
    e.Pos[2] = float(RandomM(10) / 100.0L - 3);
    if (i % 2 == 0) {
      e.Speed[0] = float(RandomM(10) / 100.0L);
      e.Speed[1] = float(RandomM(10) / 100.0L);
      e.Speed[2] = float(RandomM(10) / 1000.0L);
    } else {
      // The cubes start in pairs of equal velocity.
      for (int k = 0; k < 3; ++k) e.Speed[k] = Elements[i - 1].Speed[k];
    }
  }
}

void TElementsSaver::Step() {
  // The frame time in ticks and the counter frequency convert exactly (up to 2^53 ticks).
  const double f = double(PerformanceFrequency());
  const double t = double(ElapsedTime);
  // The positions side by side, X, Y, Z in lanes 0..2, kept up to date as the elements move:
  // the spring sums below, the bulk of the step, then run over one compact array.
  TFloat4 pos[ElementCount];
  for (int i = 0; i < ElementCount; ++i) pos[i] = TFloat4{Elements[i].Pos[0], Elements[i].Pos[1], Elements[i].Pos[2], 0};
  for (int i = 0; i < ElementCount; ++i) {
    TElement& e = Elements[i];
    e.Mass = 10;
    // Force := Force - (Pos(i) - Pos(j)) for every other j, each result a Single.
    const TFloat4 own = pos[i];
    TFloat4 force = {0, 0, 0, 0};
    for (const TFloat4* q = pos; q != pos + i; ++q) force = force - (own - *q);
    for (const TFloat4* q = pos + i + 1; q != pos + ElementCount; ++q) force = force - (own - *q);
    // (Lanes read by constant index, so that the sum stays in a register.)
    e.Force[0] = force[0];
    e.Force[1] = force[1];
    e.Force[2] = force[2];
    for (int k = 0; k < 3; ++k) {
      e.Force[k] = float(e.Force[k] - e.Pos[k] / 5.0);
      e.OldPos[k] = e.Pos[k];
      const float a = float(0.04 * e.Force[k] / e.Mass);
      float p = float(e.Pos[k] + t * (0.5 * a + e.Speed[k]) / f);
      if (p > ElementMaxPos) p = ElementMaxPos;
      if (p < -ElementMaxPos) p = -ElementMaxPos;
      e.Pos[k] = p;
      // The velocity changes once per step, not scaled by the frame time.
      e.Speed[k] = e.Speed[k] + a;
    }
    pos[i] = TFloat4{e.Pos[0], e.Pos[1], e.Pos[2], 0};
    const double len = std::sqrt(double(e.Speed[0]) * e.Speed[0] + double(e.Speed[1]) * e.Speed[1] +
                                 double(e.Speed[2]) * e.Speed[2]);
    if (len > ElementMaxSpeed)
      for (float& s : e.Speed) s = float(s * (ElementMaxSpeed / len));
  }
}

void TElementsSaver::SetCamera() {
  TSaver::SetCamera();
  float m[3] = {0, 0, 0};
  for (const TElement& e : Elements)
    for (int k = 0; k < 3; ++k) m[k] += e.Pos[k];
  for (float& v : m) v /= ElementCount;
  UserX = 0;
  UserY = 0;
  UserZ = 0;
  LookTo(m[0], m[1], m[2]);
}

void TElementsSaver::FacingAngles(const float (&Speed)[3], float& A1, float& A2) {
  A1 = AngleDegrees(Speed[2], Speed[1]);
  A2 = AngleDegrees(Speed[1], Speed[0]);
}

void TElementsSaver::Draw() {
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_COLOR_MATERIAL);
  SetViewerSpotlight(*this);
  glLineWidth(1.0f);
  glEnable(GL_LINE_SMOOTH);
  for (int i = 0; i < ElementCount; ++i) {
    const TElement& e = Elements[i];
    glLoadIdentity();
    glTranslatef(10 * e.Pos[0], 10 * e.Pos[1], 10 * e.Pos[2]);
    glScalef(0.1f, 0.1f, 0.1f);
    float a1, a2;
    FacingAngles(e.Speed, a1, a2);
    glRotatef(a1, 1, 0, 0);
    glRotatef(a2, 0, 0, 1);
    const TRGBA c = SpectrumColor(4 * i);
    const GLubyte rgb[3] = {c.R, c.G, c.B};
    glColor3ubv(rgb);
    for (const TCubeFace& f : CubeFaces) {
      glBegin(GL_QUADS);
      for (const auto& v : f.Corners) glVertex3f(v[0], v[1], v[2]);
      glEnd();
    }
  }
}
