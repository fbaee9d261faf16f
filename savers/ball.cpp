// The Ball saver: motion with bounces off the walls, the camera at the room's centre, and the
// room and ball lit only by the ball's spot light.
#include "savers/ball.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <memory>

#include "core/colors.h"
#include "core/random.h"
#include "platform/platform.h"
#include "savers/lines.h"

namespace {
TSaverRegistrar ballReg({.Mode = smBall, .Maker = [] { return std::unique_ptr<TSaver>(new TBallSaver); }});

// Releases the quadric however the sphere's drawing ends.
struct TQuadric {
  GLUquadric* Q = gluNewQuadric();
  ~TQuadric() {
    if (Q) gluDeleteQuadric(Q);
  }
};
}  // namespace

TBallSaver::TBallSaver() { Mode2D = false; }

void TBallSaver::Initialize() {
  TSaver::Initialize();
  BallColor = 0;
  for (float& b : Ball) b = 0;
  for (float& d : BallD) d = float(RandomM(10));
}

void TBallSaver::Step() {
  const long double f = static_cast<long double>(PerformanceFrequency());
  for (int i = 0; i < 3; ++i) {
    Ball[i] = float(Ball[i] + BallD[i] * static_cast<long double>(ElapsedTime) / f);
    // A random change of at most 0.2 per frame, whatever the frame time.
    BallD[i] = float(BallD[i] + RandomM(10) / 50.0L);
    // The test is made on the stored position: 9.3 as a float plus 0.7 is already past 10.
    if (Ball[i] - 0.7L < -10) {
      Ball[i] = -BallLimit;
      BallD[i] = -BallD[i];
    } else if (Ball[i] + 0.7L > 10) {
      Ball[i] = BallLimit;
      BallD[i] = -BallD[i];
    }
  }
  if (BallColor <= 1529)
    BallColor += 4;
  else
    BallColor = 0;
}

void TBallSaver::SetCamera() {
  TSaver::SetCamera();
  UserX = 0;
  UserY = 0;
  UserZ = 0;
  LookTo(Ball[0], Ball[1], Ball[2]);
}

int32_t TBallSaver::SliceCount(float D) {
  if (std::fabs(D) < 0.1f) return 64;
  const double n = 640.0 / D;
  // Clamped before rounding, so that a far (or not finite) distance cannot overflow the int.
  if (n >= 64) return 64;
  if (!(n > 4)) return 4;
  return int32_t(std::nearbyint(n));
}

void TBallSaver::Draw() {
  const TRGBA c = SpectrumColor(BallColor);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHT0);
  // The ball's light: its colour as ambient and diffuse, no specular, a spot along its motion.
  LightPosition[0] = c.R / 256.0f;
  LightPosition[1] = c.G / 256.0f;
  LightPosition[2] = c.B / 256.0f;
  glLightfv(GL_LIGHT0, GL_AMBIENT, LightPosition);
  LightPosition[0] = c.R / 256.0f;
  LightPosition[1] = c.G / 256.0f;
  LightPosition[2] = c.B / 256.0f;
  glLightfv(GL_LIGHT0, GL_DIFFUSE, LightPosition);
  glLightfv(GL_LIGHT0, GL_SPECULAR, MaterialBlack);
  LightPosition[0] = Ball[0];
  LightPosition[1] = Ball[1];
  LightPosition[2] = Ball[2];
  glLightfv(GL_LIGHT0, GL_POSITION, LightPosition);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 70.0f);
  glLighti(GL_LIGHT0, GL_SPOT_EXPONENT, 4);
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
  glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
  LightSpotDirection[0] = BallD[0];
  LightSpotDirection[1] = BallD[1];
  LightSpotDirection[2] = BallD[2];
  glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, LightSpotDirection);

  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, MaterialBlack);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, MaterialSpecular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, MaterialSpecular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, MaterialBlack);
  glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, 1);

  // The room is seen from inside: its faces wind clockwise towards the viewer.
  glLoadIdentity();
  glScalef(10, 10, 10);
  glColor3ub(128, 128, 128);
  glFrontFace(GL_CW);
  for (const TCubeFace& f : CubeFaces) {
    glBegin(GL_QUADS);
    glNormal3f(f.Normal[0], f.Normal[1], f.Normal[2]);
    for (const auto& v : f.Corners) glVertex3f(v[0], v[1], v[2]);
    glEnd();
  }
  glFrontFace(GL_CCW);

  glLoadIdentity();
  glTranslatef(Ball[0], Ball[1], Ball[2]);
  const GLubyte rgb[3] = {c.R, c.G, c.B};
  glColor3ubv(rgb);
  TQuadric q;
  if (!q.Q) return;
  gluQuadricDrawStyle(q.Q, GLU_FILL);
  gluQuadricTexture(q.Q, GL_FALSE);
  gluQuadricNormals(q.Q, GLU_SMOOTH);
  const float d = UserLen(Ball[0], Ball[1], Ball[2]);
  const int32_t n = SliceCount(d);
  gluSphere(q.Q, BallRadius, n, n);
}
