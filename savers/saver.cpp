// TSaver: camera, DrawAll with its OpenGL set-up and the information overlay, and the factory.
#include "savers/saver.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>

#include "core/datetime.h"
#include "core/exceptions.h"
#include "core/programtime.h"
#include "numbers/numtext.h"
#include "platform/glyphfont.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "saverwindow/timer.h"
#include "services/translate.h"

float LightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
float LightDiffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
float LightSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float LightSpotDirection[4] = {0.0f, 1.0f, 0.0f, 1.0f};
float LightPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float MaterialColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float MaterialSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const float MaterialBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float MaterialWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {
bool On(TDisplayOption o) { return DisplayParams[o].Num != 0; }
std::function<double()> dateTimeSource;
}  // namespace

void SetSaverDateTimeSource(std::function<double()> Source) { dateTimeSource = std::move(Source); }
bool SaverDateTimeSimulated() { return static_cast<bool>(dateTimeSource); }
double SaverDateTime() { return dateTimeSource ? dateTimeSource() : NowLocalDateTime(); }

TSaver::TSaver() {
  UserX = 0;
  UserY = 0;
  UserZ = 15;
  UserAngleXZ = 0;
  LookTo(0, 0, -1);
}

TSaver::~TSaver() = default;

float TSaver::UserLen(float X, float Y, float Z) const {
  return std::sqrt((UserX - X) * (UserX - X) + (UserY - Y) * (UserY - Y) + (UserZ - Z) * (UserZ - Z));
}

void TSaver::LookTo(float X, float Y, float Z) {
  float d = UserLen(X, Y, Z);
  if (d > 0) {
    UserAngleXZ = float(std::atan2(X - UserX, UserZ - Z));
    UserAngleY = float(std::sin((Y - UserY) / d));
  } else {
    UserAngleXZ = 0;
    UserAngleY = 0;
  }
}

void TSaver::SetCamera() {
  long double f = PerformanceFrequency();
  long double t = Clock * 0.2L / f;
  UserX = float(std::sin(t) * 6);
  long double t2 = Clock * 0.33L / f;
  UserY = float(std::cos(t2) * 3);
  UserZ = 15;
  LookTo(0, 0, -1);
}

const TDTimer& TSaver::GetTimer() const { return *FParentForm->View().Timer; }

namespace {
// Every frame starts from the same state: what the frames change is set back to OpenGL's own
// starting values before the saver sets its own. It is set back when the next frame starts, not
// when this one ends: a software driver that draws anything between frames in a second state
// (as a push and pop of all attributes around each frame makes it do) keeps its compiled
// drawing code for both, about 5 MB more. The window's own painting sets what it relies on.
void StartFrameState(GLenum MatrixMode) {
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_COLOR_MATERIAL, GL_FOG, GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST,
                     GL_TEXTURE_2D, GL_NORMALIZE, GL_LINE_SMOOTH, GL_POINT_SMOOTH})
    glDisable(cap);
  glShadeModel(GL_SMOOTH);
  glFrontFace(GL_CCW);
  glBlendFunc(GL_ONE, GL_ZERO);
  static const float zero[4] = {0, 0, 0, 0}, black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogf(GL_FOG_DENSITY, 1);
  glFogf(GL_FOG_START, 0);
  glFogf(GL_FOG_END, 1);
  glFogfv(GL_FOG_COLOR, zero);
  glHint(GL_FOG_HINT, GL_DONT_CARE);
  glPointSize(1);
  glLineWidth(1);
  glListBase(0);
  glColor4f(1, 1, 1, 1);
  glNormal3f(0, 0, 1);
  glTexCoord4f(0, 0, 0, 1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Light positions and directions are kept in eye coordinates: given with no transformation.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  static const float position[4] = {0, 0, 1, 0}, direction[3] = {0, 0, -1};
  for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
    glLightfv(light, GL_AMBIENT, black);
    glLightfv(light, GL_DIFFUSE, light == GL_LIGHT0 ? white : black);
    glLightfv(light, GL_SPECULAR, light == GL_LIGHT0 ? white : black);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glLightf(light, GL_SPOT_EXPONENT, 0);
    glLightf(light, GL_SPOT_CUTOFF, 180);
    glLightf(light, GL_CONSTANT_ATTENUATION, 1);
    glLightf(light, GL_LINEAR_ATTENUATION, 0);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
  }
  glPopMatrix();
  glMatrixMode(MatrixMode);
  // Materials only where a frame changed them: the driver then takes materials from each vertex
  // instead of from the tracked colour, so a material set when none changed would change the
  // picture.
  static const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, shininess[4] = {};
  static const struct {
    GLenum Name;
    const float* Value;
  } materials[] = {{GL_AMBIENT, ambient}, {GL_DIFFUSE, diffuse}, {GL_SPECULAR, black}, {GL_EMISSION, black},
                   {GL_SHININESS, shininess}};
  for (GLenum face : {GL_FRONT, GL_BACK})
    for (const auto& m : materials) {
      float v[4] = {};
      glGetMaterialfv(face, m.Name, v);
      if (!std::equal(v, v + (m.Name == GL_SHININESS ? 1 : 4), m.Value)) glMaterialfv(face, m.Name, m.Value);
    }
}

// What the window's painting around a frame relies on comes back as it was when the frame ends:
// the matrix mode, the viewport and the clear colour.
class TFrameStateKeeper {
 public:
  TFrameStateKeeper() {
    glGetIntegerv(GL_MATRIX_MODE, &FMode);
    glGetIntegerv(GL_VIEWPORT, FViewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, FClear);
  }
  GLenum MatrixMode() const { return GLenum(FMode); }
  ~TFrameStateKeeper() {
    glClearColor(FClear[0], FClear[1], FClear[2], FClear[3]);
    glViewport(FViewport[0], FViewport[1], FViewport[2], FViewport[3]);
    glMatrixMode(GLenum(FMode));
  }
  TFrameStateKeeper(const TFrameStateKeeper&) = delete;
  TFrameStateKeeper& operator=(const TFrameStateKeeper&) = delete;

 private:
  GLint FMode = GL_MODELVIEW, FViewport[4] = {};
  float FClear[4] = {};
};
}  // namespace

void TSaver::DrawAll() {
  if (!FParentForm || FParentForm->View().Background != baOpenGL) {
    Draw();
    DrawInfo();
    return;
  }
  TFrameStateKeeper kept;
  StartFrameState(kept.MatrixMode());
  glPushMatrix();
  try {
    FParentForm->ResizeScene();
    LookFromViewer();
    glClearColor(0, 0, 0, 1);
    glDisable(GL_TEXTURE_2D);
    if (Mode2D) {
      glDisable(GL_LIGHTING);
      glDisable(GL_CULL_FACE);
    } else {
      On(doLights) ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
      glShadeModel(DisplayParams[doShadeModel].Num == 1 ? GL_SMOOTH : GL_FLAT);
      On(doCullFace) ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    }
    if (Mode2D)
      glDisable(GL_DEPTH_TEST);
    else
      On(doDepthTest) ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    if (!Mode2D) glClear(GL_DEPTH_BUFFER_BIT);
    if (On(doFog)) {
      glFogfv(GL_FOG_COLOR, LightDiffuse);
      glFogf(GL_FOG_END, 5.0f);
      glFogf(GL_FOG_DENSITY, 0.35f);
      glHint(GL_FOG_HINT, GL_DONT_CARE);
      glFogi(GL_FOG_MODE, GL_EXP);
      glEnable(GL_FOG);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (On(doUseReflector)) {
      SetSpotlight(*this, GL_LIGHT1, 10.0f);
    } else {
      glDisable(GL_LIGHT1);
    }
    Draw();
    glDisable(GL_TEXTURE_2D);
    DrawInfo();
  } catch (...) {
    // The stacks are restored whatever happened; the caller reports the error.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    throw;
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
}

bool TSaver::DrawAllInto(uint32_t* Rows, ptrdiff_t Stride, int32_t Width, int32_t Height, bool HoldsLastFrame) {
  if (!Rows || Width <= 0 || Height <= 0 || !DrawsInto() || !InfoLines().empty()) return false;
  if (!DrawInto(Rows, Stride, Width, Height, HoldsLastFrame)) return false;
  FDrawnInfo.clear();
  FDrawnInfoValid = true;
  return true;
}

void TSaver::DrawInfoText(int X, int Y, const std::string& Text, TColor TextColor, TColor BackColor) {
  if (!FParentForm) return;
  if (FParentForm->View().Background == baOpenGL) {
    glListBase(FParentForm->FontBase());
    DrawGLText(X, Y, Text, TextColor, BackColor);
    return;
  }
  if (!FParentForm->View().BackBitmap) return;
  TDBitmap& b = *FParentForm->View().BackBitmap;
  if (b.Empty()) return;
  TGlyphFont& font = TGlyphFont::FormFont();
  if (BackColor != clNone)
    b.Bar(X, Y, X + font.TextWidth(Text) - 1, Y + font.TextHeight() - 1, BackColor, ef16);
  TRGBA c = b.ColorToRGBStack(TextColor);
  uint8_t bytes[3] = {c.R, c.G, c.B};
  // Rows lie bottom-up: the top row is Data, and each row below is ByteX bytes lower.
  uint8_t* top = reinterpret_cast<uint8_t*>(b.Data());
  int stride = -b.ByteX();
  font.DrawText(top, b.Width(), b.Height(), stride, X, Y, Text, bytes);
}

namespace {
std::string LocalTimeText(const char* format) {
  std::tm t{};
  if (dateTimeSource) {
    const TDateTimeParts p = DecodeDateTime(dateTimeSource());
    t.tm_year = p.Year - 1900;
    t.tm_mon = p.Month - 1;
    t.tm_mday = p.Day;
    t.tm_hour = p.Hour;
    t.tm_min = p.Minute;
    t.tm_sec = p.Second;
    t.tm_isdst = -1;
    // The weekday and the day of the year, which some locales' formats show.
    const int64_t days = DaysFromCivil(p.Year, p.Month, p.Day);
    t.tm_wday = int(((days - 1) % 7 + 7) % 7);  // 30 December 1899 was a Saturday
    t.tm_yday = int(days - DaysFromCivil(p.Year, 1, 1));
  } else {
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &t);
  }
  char buf[64];
  if (!std::strftime(buf, sizeof buf, format, &t)) return std::string();
  return buf;
}

// Glyphs may reach a few pixels past their advance and box.
constexpr int InfoClearMargin = 4;
}  // namespace

std::vector<TSaver::TInfoLine> TSaver::InfoLines() {
  std::vector<TInfoLine> lines;
  if (!FParentForm) return lines;
  const TSaverView& view = FParentForm->View();
  bool gl = view.Background == baOpenGL;
  int W = gl ? view.ClientWidth : view.BackBitmap ? view.BackBitmap->Width() : 0;
  int H = gl ? view.ClientHeight : view.BackBitmap ? view.BackBitmap->Height() : 0;
  // Without a line to show, the font (and the font libraries' memory) is not needed at all.
  if (!On(doViewRunTime) && !On(doViewDateAndTime) && Info.empty() && !On(doViewFPS)) return lines;
  TGlyphFont& font = TGlyphFont::FormFont();
  int th = font.TextHeight();
  if (On(doViewRunTime)) {
    std::string t = Translate("Run time:") + " " +
                    MsToText(int64_t(uint32_t(GetTickCount() - view.ProgramStartTick)), 1, 0, twVariable, 2);
    int y1 = H - th - 8;
    lines.push_back({t, 8, y1});
    if (DisplayParams[doShutdownMonitorTime].Num != 0) {
      int64_t left = int64_t(view.LastActivity) + DisplayParams[doShutdownMonitorTime].Num - int64_t(ProgramTime) + 999;
      lines.push_back({Translate("Monitor Off:") + " " + MsToText(left, 1, 0, twVariable, 2), 8, y1 - (th + 8)});
    }
  }
  if (On(doViewDateAndTime)) {
    std::string time = Translate("Time:") + " " + LocalTimeText("%X");
    std::string date = Translate("Date:") + " " + LocalTimeText("%x");
    int ty = TaskbarPosition() == 2 ? th + 16 : H - th - 8;
    lines.push_back({time, W - font.TextWidth(time) - 8, ty});
    lines.push_back({date, W - font.TextWidth(date) - 8, ty - (th + 8)});
  }
  if (!Info.empty()) lines.push_back({Info, (W - font.TextWidth(Info)) / 2 - 8, H - th - 8});
  if (On(doViewFPS)) {
    const TDTimer& t = GetTimer();
    std::string fps = Translate("Frame Rate (Hz):") + " " + NumToText(int64_t(t.FrameRate()), 3, 2);
    if (t.LagCount2 > 0)
      fps += " (" + std::to_string(t.LagCount2) + " " + Translate("Lag") + (t.LagCount2 == 1 ? "" : "s") + ")";
    lines.push_back({fps, 8, 8});
    lines.push_back({Translate("CPU Usage (%):") + " " + NumToText(int64_t(ProcessCPUUsage), 1, 2), 8, 8 + th + 8});
  }
  return lines;
}

bool TSaver::ChangedInfoAreas(std::vector<TRect>& Areas) {
  Areas.clear();
  if (!StillPicture() || !FDrawnInfoValid || !FParentForm) return false;
  const std::vector<TInfoLine> now = InfoLines();
  if (now.size() != FDrawnInfo.size()) return false;
  if (now.empty()) return true;  // no lines then or now
  TGlyphFont& font = TGlyphFont::FormFont();
  const int th = font.TextHeight();
  // The box behind a line reaches a pixel past the text; the margin also takes in any glyph
  // that overhangs its advance.
  auto box = [&](const TInfoLine& l) { return TRect{l.X - 4, l.Y - 4, l.X + font.TextWidth(l.Text) + 4, l.Y + th + 4}; };
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] == FDrawnInfo[i]) continue;
    const TRect a = box(FDrawnInfo[i]), b = box(now[i]);
    Areas.push_back({std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                     std::max(a.Bottom, b.Bottom)});
  }
  return true;
}

void TSaver::DrawInfo() {
  std::vector<TInfoLine> lines = InfoLines();
  const bool clearOld = KeepsFrame() && FDrawnInfoValid && !FDrawnInfo.empty();
  std::vector<TInfoLine> old;
  if (clearOld) old.swap(FDrawnInfo);
  FDrawnInfo = lines;
  FDrawnInfoValid = true;
  if (lines.empty() && old.empty()) return;
  const bool gl = FParentForm->View().Background == baOpenGL;
  if (gl) {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
  }
  // Every area a line took last time is cleared before any line is drawn again: the saver did
  // not paint over it.
  TGlyphFont& font = TGlyphFont::FormFont();
  for (const TInfoLine& l : old) {
    const int x0 = l.X - InfoClearMargin, y0 = l.Y - InfoClearMargin;
    const int x1 = l.X + font.TextWidth(l.Text) + InfoClearMargin, y1 = l.Y + font.TextHeight() + InfoClearMargin;
    if (gl) {
      FillGLRect(x0, y0, x1, y1, clBlack);
    } else {
      TDBitmap* b = FParentForm->View().BackBitmap;
      if (b && !b->Empty()) b->Bar(x0, y0, x1 - 1, y1 - 1, clBlack, ef16);
    }
  }
  TColor box = FParentForm->View().BoxedOverlay ? clBlack : clNone;
  for (auto& l : lines) DrawInfoText(l.X, l.Y, l.Text, 0xC0C0C0, box);
}

void TSaver::LookFromViewer() const { LookFrom({UserX, UserY, UserZ, UserAngleXZ, UserAngleY}); }

void TSaver::LookFrom(const float (&Place)[5]) {
  const float x = Place[0], y = Place[1], z = Place[2], angleXZ = Place[3], angleY = Place[4];
  gluLookAt(x, y, z, x + std::sin(angleXZ), y + angleY, z - std::cos(angleXZ), 0, 1, 0);
}

std::vector<TRect> TSaver::ProjectedSegmentsAreas(const float (*Segments)[2][3], int Count,
                                                  const double (&Modelview)[16]) const {
  // The projection as DrawAll leaves it for Draw: the viewer's look goes on the projection set.
  double p[16];
  GLint vp[4], mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  LookFromViewer();
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  glPopMatrix();
  glMatrixMode(GLenum(mode));
  glGetIntegerv(GL_VIEWPORT, vp);
  const int h = vp[1] + vp[3];
  const std::vector<TRect> whole{{vp[0], 0, vp[0] + vp[2], vp[3]}};
  // Object to clip coordinates: projection times model-view (both column by column).
  double m[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += p[k * 4 + r] * Modelview[c * 4 + k];
      m[c * 4 + r] = s;
    }
  auto clip = [&](const float (&v)[3], double (&o)[4]) {
    for (int r = 0; r < 4; ++r) o[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r];
  };
  std::vector<TRect> areas;
  for (int i = 0; i < Count; ++i) {
    double a[4], b[4];
    clip(Segments[i][0], a);
    clip(Segments[i][1], b);
    // The near plane: z + w >= 0. A side through it keeps its part in front.
    const double da = a[2] + a[3], db = b[2] + b[3];
    if (!(da >= 0) && !(db >= 0)) continue;
    if (da < 0 || db < 0) {
      double(&out)[4] = da < 0 ? a : b;
      const double t = da / (da - db);
      for (int k = 0; k < 4; ++k) out[k] = a[k] + t * (b[k] - a[k]);
    }
    double x[2], y[2];
    for (int k = 0; k < 2; ++k) {
      const double* e = k ? b : a;
      if (!(e[3] > 1e-12)) return whole;  // no perspective division to trust: anywhere
      x[k] = vp[0] + (e[0] / e[3] + 1) * vp[2] / 2, y[k] = vp[1] + (e[1] / e[3] + 1) * vp[3] / 2;
      if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return whole;
    }
    // At most 1024 pieces: a segment far longer than the window (an end close to the viewer's
    // plane) has longer pieces, whose boxes, clipped to the viewport, still cover it.
    const double longest = std::max(std::fabs(x[1] - x[0]), std::fabs(y[1] - y[0]));
    const int pieces = std::max(1, int(std::min(std::ceil(longest / 32), 1024.0)));
    for (int k = 0; k < pieces; ++k) {
      const double t0 = double(k) / pieces, t1 = double(k + 1) / pieces;
      const double x0 = x[0] + t0 * (x[1] - x[0]), x1 = x[0] + t1 * (x[1] - x[0]);
      const double y0 = y[0] + t0 * (y[1] - y[0]), y1 = y[0] + t1 * (y[1] - y[0]);
      // Window coordinates count from the bottom; the areas from the top.
      const double l = std::max(std::floor(std::min(x0, x1)) - 2, double(vp[0]));
      const double r = std::min(std::ceil(std::max(x0, x1)) + 2, double(vp[0] + vp[2]));
      const double bo = std::max(std::floor(std::min(y0, y1)) - 2, double(vp[1]));
      const double t = std::min(std::ceil(std::max(y0, y1)) + 2, double(vp[1] + vp[3]));
      if (l < r && bo < t) areas.push_back({int(l), h - int(t), int(r), h - int(bo)});
    }
  }
  return areas;
}

void DrawTetrahedron() {
  glBegin(GL_TRIANGLE_FAN);
  auto v = [](uint8_t r, uint8_t g, uint8_t b, float x, float y, float z) {
    glColor3ub(r, g, b);
    glNormal3f(x, y, z);
    glVertex3f(x, y, z);
  };
  v(255, 255, 0, 0, 1, 0);
  v(255, 0, 0, -1, 0, 1);
  v(0, 255, 0, 1, 0, 1);
  v(0, 0, 255, 0, 0, -1);
  v(255, 0, 0, -1, 0, 1);
  glEnd();
  glBegin(GL_TRIANGLES);
  v(0, 255, 0, 1, 0, 1);
  v(255, 0, 0, -1, 0, 1);
  v(0, 0, 255, 0, 0, -1);
  glEnd();
}

void SetSpotlight(const TSaver& S, unsigned Light, float Cutoff) {
  glEnable(Light);
  LightPosition[0] = S.UserX;
  LightPosition[1] = S.UserY;
  LightPosition[2] = S.UserZ;
  glLightfv(Light, GL_AMBIENT, LightAmbient);
  glLightfv(Light, GL_DIFFUSE, LightDiffuse);
  glLightfv(Light, GL_SPECULAR, LightSpecular);
  glLightfv(Light, GL_POSITION, LightPosition);
  glLightf(Light, GL_SPOT_CUTOFF, Cutoff);
  LightSpotDirection[0] = std::sin(S.UserAngleXZ);
  LightSpotDirection[1] = S.UserAngleY;
  LightSpotDirection[2] = -std::cos(S.UserAngleXZ);
  glLightfv(Light, GL_SPOT_DIRECTION, LightSpotDirection);
}

void SetViewerSpotlight(const TSaver& S) { SetSpotlight(S, GL_LIGHT0, 60.0f); }
