// The Blank saver (a black screen) and the Clock saver (an analogue clock drawn with OpenGL).
#include <GL/gl.h>

#include <ctime>

#include "core/colors.h"
#include "core/datetime.h"
#include "core/programtime.h"
#include "savers/savers.h"

namespace {
TSaverRegistrar blankReg({.Mode = smBlank,
                          .Maker = [] { return std::unique_ptr<TSaver>(new TBlankSaver); },
                          .BoxedOverlay = true});
TSaverRegistrar clockReg({.Mode = smClock, .Maker = [] { return std::unique_ptr<TSaver>(new TClockSaver); }});
}  // namespace

TBlankSaver::TBlankSaver() { Mode2D = true; }

void TBlankSaver::Draw() { glClear(GL_COLOR_BUFFER_BIT); }

namespace {
// While this holds a function, it overrides both the simulated date and the system clock; when
// empty, LocalTime falls through to them.
std::function<void(int&, int&, int&)> clockSource;

void LocalTime(int& h, int& m, int& s) {
  if (clockSource) {
    clockSource(h, m, s);
    return;
  }
  if (SaverDateTimeSimulated()) {
    const TDateTimeParts p = DecodeDateTime(SaverDateTime());
    h = p.Hour;
    m = p.Minute;
    s = p.Second;
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  h = t.tm_hour;
  m = t.tm_min;
  s = t.tm_sec;
}

void Color3(TColor c) {
  TRGBA v = ColorToRGBA(c);
  const GLubyte rgb[3] = {v.R, v.G, v.B};
  glColor3ubv(rgb);
}

// Draws a four-cornered kite about the origin, pointing up the Y axis. With Length 6 the tip is at
// 5.4, the widest points at -0.5 and the tail at -1, so a hand reaches slightly past its pivot.
// The corners run anticlockwise.
void ClockKite(float Z, float Width, float Length) {
  glBegin(GL_POLYGON);
  glTexCoord2f(-1, 0);
  glVertex3f(Width / 2, -Length / 12, Z);
  glTexCoord2f(0, -1);
  glVertex3f(0, 0.9f * Length, Z);
  glTexCoord2f(1, 0);
  glVertex3f(-Width / 2, -Length / 12, Z);
  glTexCoord2f(0, 1);
  glVertex3f(0, -Length / 6, Z);
  glEnd();
}

// The last matrix call acts on the vertices first: the kite moves 7 units left, then turns about
// the clock's centre, which puts the marks on a ring of radius 7.
void ClockMark(TColor Colour, float Length, double Angle) {
  glPushMatrix();
  glRotated(Angle, 0, 0, 1);
  glTranslatef(-7, 0, 0);
  Color3(Colour);
  ClockKite(0, 0.5f, Length);
  glPopMatrix();
}

// Draws a darker kite at the pivot, then the bright one beside it. The shift is issued before the
// rotation, so it stays right and down on the screen whatever the hand's angle.
void ClockHand(TColor Colour, float Z, float Width, float Length, double Angle) {
  glPushMatrix();
  glRotated(Angle, 0, 0, 1);
  Color3(DarkerColor(Colour));
  ClockKite(Z, Width, Length);
  glPopMatrix();
  glPushMatrix();
  Color3(Colour);
  glTranslatef(0.15f, -0.15f, -0.05f);
  glRotated(Angle, 0, 0, 1);
  ClockKite(Z, Width, Length);
  glPopMatrix();
}
}  // namespace

void SetClockTimeSource(std::function<void(int&, int&, int&)> Source) { clockSource = std::move(Source); }

// Degrees, negative for clockwise, with 0 at twelve. The hour hand moves with the minutes: 3:30
// gives -0.5 * 210 = -105. Hours need no reduction to twelve, as 15:30 gives -465, one full turn
// further.
void TClockSaver::HandAngles(int Hour, int Minute, int Second, double& HourAngle, double& MinuteAngle,
                             double& SecondAngle) {
  HourAngle = -0.5 * (60 * Hour + Minute);
  MinuteAngle = -6.0 * Minute;
  SecondAngle = -6.0 * Second;
}

void TClockSaver::Draw() {
  Mode2D = true;
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHT0);
  for (int i = 0; i < 60; ++i) ClockMark(clWhite, i % 5 == 0 ? 0.2f : 0.05f, -6.0 * i);
  int h, m, s;
  LocalTime(h, m, s);
  UpdateProgramTime(0);
  uint32_t t = ProgramTime / 32;
  double ha, ma, sa;
  HandAngles(h, m, s, ha, ma, sa);
  // The remainder keeps the index within 0..1529; the offsets 510 and 1020 set the three hands a
  // third of the cycle apart.
  auto hue = [](uint32_t i) { return RGBAToColor(SpectrumColor(int64_t(i % 1530))); };
  ClockHand(hue(t), 0.1f, 1.0f, 6.0f, ha);
  ClockHand(hue(t + 510), 0.25f, 0.75f, 8.0f, ma);
  ClockHand(hue(t + 1020), 0.4f, 0.5f, 9.0f, sa);
}
