// The Stars saver's flight through the star field, and the Planets saver: the star field as a
// still backdrop, a small gravitational simulation of ten textured bodies, a circling camera.
#include "savers/stars.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "bitmap/dbitmap.h"
#include "core/random.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "services/messages.h"

namespace {
TSaverRegistrar starsReg({.Mode = smStars, .Maker = [] { return std::unique_ptr<TSaver>(new TStarsSaver); }});
TSaverRegistrar planetsReg({.Mode = smPlanets, .Maker = [] { return std::unique_ptr<TSaver>(new TPlanetsSaver); }});
}  // namespace

// ---- Stars -------------------------------------------------------------------------------------

TStarsSaver::TStarsSaver() {
  Mode2D = true;
  for (int i = 0; i < StarCount; ++i) stX[i] = stY[i] = stZ[i] = 0;
}

double TStarsSaver::FrameSeconds(int64_t k) const {
  int64_t product;
  double frequency = double(PerformanceFrequency());
  if (__builtin_mul_overflow(k, ElapsedTime, &product)) return double(k) * double(ElapsedTime) / frequency;
  return double(product) / frequency;
}

void TStarsSaver::Initialize() {
  TSaver::Initialize();
  for (int i = 0; i < StarCount; ++i) {
    stX[i] = float(RandomM(255));
    stY[i] = float(RandomM(255));
    stZ[i] = float(RandomM(255));
  }
}

void TStarsSaver::FlyStar(float& X, float& Y, float& Z, double Move) {
  if (Z > -255) {
    Z = float(Z - Move);
  } else {
    X = float(RandomM(255));
    Y = float(RandomM(255));
    Z = float(255 + Random(768));
  }
}

void TStarsSaver::Step() {
  const double move = FrameSeconds(100);
  for (int i = 0; i < StarCount; ++i) FlyStar(stX[i], stY[i], stZ[i], move);
}

void TStarsSaver::SetCamera() {
  TSaver::SetCamera();
  UserX = 0;
  UserY = 0;
  UserZ = 0;
  LookTo(0, 0, -1);
}

int TStarsSaver::StarBrightness(float D) {
  double b = std::nearbyint(319.0 - double(D));  // the default rounding mode: half to even
  if (!(b > 0)) return 0;                       // also a distance that is not a number
  return b > 255 ? 255 : int(b);
}

void TStarsSaver::DrawStarField() {
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_NORMALIZE);
  glDisable(GL_POINT_SMOOTH);
  glLoadIdentity();
  for (int i = 0; i < StarCount; ++i) {
    // The distance is taken to (x, y, +z) while the star is drawn at (x, y, -z).
    float d = UserLen(stX[i], stY[i], stZ[i]);
    int b = StarBrightness(d);
    glPointSize(StarPointSize(d));
    if (b > 0) {
      const GLubyte grey[3] = {GLubyte(b), GLubyte(b), GLubyte(b)};
      glColor3ubv(grey);
      glBegin(GL_POINTS);
      glVertex3f(stX[i], stY[i], -stZ[i]);
      glEnd();
    }
  }
  glEnable(GL_NORMALIZE);
  glEnable(GL_POINT_SMOOTH);
}

void TStarsSaver::Draw() { DrawStarField(); }

// ---- Planets -----------------------------------------------------------------------------------

const char* const PlanetNames[PlanetCount] = {"Sun",     "Mercury", "Venus", "Earth",   "Mars",
                                              "Jupiter", "Saturn",  "Uran",  "Neptune", "Pluto"};
const int32_t PlanetRadius[PlanetCount] = {2500000, 243900, 605200, 637800, 339800,
                                           713980,  603300, 262000, 243000, 120000};
const int32_t PlanetRing[PlanetCount] = {0, 0, 0, 0, 0, 129200, 136200, 51200, 0, 0};
const double PlanetDistance[PlanetCount] = {0,        5790000,   10820000,  14960000,  22790000,
                                            77830000, 142920000, 287500000, 450400000, 590000000};

std::unique_ptr<TDBitmap> PlanetBitmaps[PlanetCount];
unsigned int PlanetTextures[PlanetCount] = {};
bool PlanetTexturesGenerated = false;

namespace {
// At program end: the shared pictures go, and the texture names when a context is still current
// (without one there is nothing left to delete).
struct TPlanetsFinalization {
  ~TPlanetsFinalization() {
    if (PlanetTexturesGenerated && glGetString(GL_VERSION)) glDeleteTextures(PlanetCount, PlanetTextures);
    TPlanetsSaver::FreePlanetPictures();
  }
} planetsFinalization;

// The texture of the bound name from a picture prepared by GLSetSize (an empty picture gives an
// empty texture), with its wrapping and filters.
void UploadPicture(const TDBitmap* Bmp) {
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Bmp ? Bmp->Width() : 0, Bmp ? Bmp->Height() : 0, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, Bmp ? Bmp->GLData() : nullptr);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}
}  // namespace

void TPlanetsSaver::FreePlanetPictures() {
  for (auto& b : PlanetBitmaps) b.reset();
}

TPlanetsSaver::TPlanetsSaver() {
  for (auto& p : Planets) p = TPlanet{};
  if (PlanetBitmaps[0]) return;
  const std::string folder = PathJoin(GraphDir, "Planets");
  for (int i = 0; i < PlanetCount; ++i) {
    PlanetBitmaps[i] = std::make_unique<TDBitmap>();
    const std::string file = PathJoin(folder, std::string(PlanetNames[i]) + ".jpg");
    if (!DataFileKnownMissing(file)) PlanetBitmaps[i]->LoadFromFile(file);
    PlanetBitmaps[i]->GLSetSize();
    // The loader reports why; this names the file even when the reason does not.
    if (PlanetBitmaps[i]->Empty()) LogAdd("No picture loaded from " + file + "; the body is drawn untextured", mlWarning);
  }
}

void TPlanetsSaver::Initialize() {
  TStarsSaver::Initialize();
  PlanetAngleX = 0;
  PlanetAngleY = 0;
  for (int i = 0; i < PlanetCount; ++i) {
    TPlanet& p = Planets[i];
    long double r = PlanetRadius[i];
    p.Mass = float(4.18879020478639L * r * r * r);
    p.Pos[0] = float(PlanetDistance[i]);
    p.Pos[1] = 0;
    p.Pos[2] = 0;
    p.Speed[0] = 0;
    p.Speed[2] = 0;
    if (p.Pos[0] > 0) {
      // (1/3) to the integer power i - 1, of the extended value 1/3.
      long double third = 1.0L / 3.0L, power = 1;
      int n = i - 1;
      for (int k = 0; k < (n < 0 ? -n : n); ++k) power *= third;
      if (n < 0) power = 1 / power;
      p.Speed[1] = float(std::sqrt(power * 3e-16L * Planets[0].Mass * p.Pos[0]));
    } else {
      p.Speed[1] = 0;
    }
    p.Force[0] = p.Force[1] = p.Force[2] = 0;
  }
}

void TPlanetsSaver::BlendSunSurface() {
  TDBitmap* sun = PlanetBitmaps[0].get();
  if (!sun || sun->Empty()) return;
  // After GLSetSize the bytes of a pixel are red, green, blue.
  static const uint8_t white[3] = {255, 255, 255}, yellow[3] = {255, 255, 0}, red[3] = {255, 0, 0};
  for (int32_t y = 0; y < sun->Height(); ++y) {
    uint8_t* p = reinterpret_cast<uint8_t*>(sun->GetPixelAddr(0, y));
    for (int32_t x = 0; x < sun->Width(); ++x, p += 4) {
      int32_t r = Random(510);
      const uint8_t* t = r < 128 ? white : r < 383 ? yellow : red;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((15 * p[c] + t[c] + 8) >> 4);
    }
  }
}

void TPlanetsSaver::Step() {
  BlendSunSurface();
  for (TPlanet& p : Planets) p.Force[0] = p.Force[1] = p.Force[2] = 0;
  // Every force comes from the positions before any body moves.
  for (int i = 0; i < PlanetCount; ++i) {
    TPlanet& a = Planets[i];
    for (int j = 0; j < PlanetCount; ++j) {
      if (j == i) continue;
      const TPlanet& b = Planets[j];
      double delta[3], d2 = 0;
      for (int k = 0; k < 3; ++k) {
        delta[k] = double(b.Pos[k]) - double(a.Pos[k]);
        d2 += delta[k] * delta[k];
      }
      double d = std::sqrt(d2);
      if (d < double(PlanetRadius[i]) + double(PlanetRadius[j])) continue;  // overlapping: no pull
      double f = 3e-16 * double(a.Mass) * double(b.Mass) / (3e-14 * d2 * d);
      for (int k = 0; k < 3; ++k) a.Force[k] = float(a.Force[k] + delta[k] * f);
    }
  }
  const double h = FrameSeconds(64);
  for (TPlanet& p : Planets) {
    double acc[3];
    for (int k = 0; k < 3; ++k) acc[k] = (RandomM(1) + double(p.Force[k]) / double(p.Mass)) * h;
    for (int k = 0; k < 3; ++k) p.Pos[k] = float(p.Pos[k] + (0.5 * acc[k] + p.Speed[k]) * h);
    for (int k = 0; k < 3; ++k) p.Speed[k] = float(p.Speed[k] + acc[k]);
  }
  PlanetAngleX = float(PlanetAngleX + FrameSeconds(64));
  PlanetAngleY = float(PlanetAngleY + FrameSeconds(32));
}

void TPlanetsSaver::SetCamera() {
  TStarsSaver::SetCamera();
  Mode2D = false;
  double t = double(Clock) / double(PerformanceFrequency());
  UserX = float(-20 * std::sin(0.5 * t));
  UserZ = float(20 * std::cos(0.5 * t) - 5);
  UserY = 0;
  const float* sun = Planets[0].Pos;
  LookTo(float(sun[0] * PlanetScale), float(sun[1] * PlanetScale), float(sun[2] * PlanetScale));
}

int TPlanetsSaver::SphereDetail(int Index) const {
  const float* p = Planets[Index].Pos;
  double q = double(UserLen(p[0], p[1], p[2])) / double(PlanetRadius[Index]);
  if (std::fabs(q) < 1) return 32;
  double n = std::nearbyint(1600 / q);
  if (!(n >= 4)) return 4;  // also a distance beyond the float range
  return n > 32 ? 32 : int(n);
}

void TPlanetsSaver::DrawBody(int Index, GLUquadric* Quadric, bool Lit) {
  const TPlanet& p = Planets[Index];
  const double r = PlanetRadius[Index];
  glLoadIdentity();
  glTranslatef(float(p.Pos[0] * PlanetScale), float(p.Pos[1] * PlanetScale), float(p.Pos[2] * PlanetScale));
  if (Index > 0) {
    glRotatef(Index * PlanetAngleX / 10, 1, 0, 0);
    glRotatef(Index * PlanetAngleY / 10, 0, 1, 0);
  } else {
    // The sun flickers by up to one percent along each axis.
    int r1 = Random(2), r2 = Random(2), r3 = Random(2);
    glScalef(1 + r3 / 100.0f, 1 + r2 / 100.0f, 1 + r1 / 100.0f);
  }
  static const GLubyte white[3] = {255, 255, 255};
  glColor3ubv(white);
  glEnable(GL_TEXTURE_2D);
  if (Index == 0) {
    // The sun's surface changes every step, so it goes up every frame.
    glBindTexture(GL_TEXTURE_2D, PlanetTextures[0]);
    UploadPicture(PlanetBitmaps[0].get());
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  } else {
    glBindTexture(GL_TEXTURE_2D, PlanetTextures[Index]);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  gluQuadricDrawStyle(Quadric, GLU_FILL);
  gluQuadricTexture(Quadric, GL_TRUE);
  gluQuadricNormals(Quadric, GLU_SMOOTH);
  int n = SphereDetail(Index);
  if (Lit) glEnable(GL_LIGHTING);
  gluSphere(Quadric, r * PlanetScale, n, n);
  if (Lit) glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  if (PlanetRing[Index] > 0) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(127, 127, 127, 127);
    gluQuadricDrawStyle(Quadric, GLU_FILL);
    gluQuadricTexture(Quadric, GL_FALSE);
    gluQuadricNormals(Quadric, GLU_FLAT);
    gluDisk(Quadric, 5.5e-7 * r, (1.1 * r + PlanetRing[Index]) * PlanetScale, 64, 1);
    glColor4ub(127, 127, 127, 255);
    glDisable(GL_BLEND);
  }
}

void TPlanetsSaver::Draw() {
  DrawStarField();
  if (!PlanetTexturesGenerated) {
    PlanetTexturesGenerated = true;
    glGenTextures(PlanetCount, PlanetTextures);
  }
  if (!LocalTexturesInitialized) {
    LocalTexturesInitialized = true;
    for (int i = 1; i < PlanetCount; ++i) {
      glBindTexture(GL_TEXTURE_2D, PlanetTextures[i]);
      UploadPicture(PlanetBitmaps[i].get());
    }
  }
  // The sun's light.
  glEnable(GL_LIGHT0);
  for (int k = 0; k < 3; ++k) LightPosition[k] = float(Planets[0].Pos[k] * PlanetScale);
  glLightfv(GL_LIGHT0, GL_AMBIENT, LightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, MaterialWhite);
  glLightfv(GL_LIGHT0, GL_SPECULAR, MaterialBlack);
  glLightfv(GL_LIGHT0, GL_POSITION, LightPosition);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
  GLUquadric* quadric = gluNewQuadric();
  if (!quadric) return;
  // The planets are lit by the sun (day and night sides and a soft terminator look more like
  // space than evenly bright discs) whenever the Lights display option is on; the sun shows
  // its own surface at full brightness either way.
  const bool lit = DisplayParams[doLights].Num != 0;
  for (int i = 0; i < PlanetCount; ++i) DrawBody(i, quadric, lit && i > 0);
  gluDeleteQuadric(quadric);
}
