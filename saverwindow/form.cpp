// TDForm over FLTK: backgrounds, the OpenGL view or headless context, full screen, placement.
#include "saverwindow/form.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "core/strings.h"
#include "core/version.h"
#include "options/file.h"
#include "options/filewatch.h"
#include "options/paths.h"
#include "platform/glyphfont.h"
#include "platform/headlessgl.h"
#include "platform/swayipc.h"
#include "saverwindow/app.h"
#include "saverwindow/glpresent.h"
#include "saverwindow/workarea.h"
#include "platform/platform.h"
#include "services/messages.h"

bool WindowBackgroundTexture = true;
TColor WindowBackgroundColor = clBtnFace;

// The OpenGL child that covers the whole client area while an OpenGL background is on.
class TGLView : public Fl_Gl_Window {
 public:
  explicit TGLView(TDForm* Form) : Fl_Gl_Window(0, 0, Form->w(), Form->h()), FForm(Form) {
    mode(FL_RGB8 | FL_DOUBLE | FL_DEPTH | FL_ALPHA);
    end();  // the constructor left this group open
  }
  void draw() override {
    if (!context_valid()) FForm->FFontBaseValid = false;
    if (!FForm->FFontBaseValid) {
      FForm->FFontBase = TGlyphFont::FormFont().BuildGLLists();
      FForm->FFontBaseValid = true;
    }
    if (!valid()) FForm->ResizeScene();
    FForm->Paint();
  }
  // A kept frame is presented by copying the back buffer to the window, which leaves it there;
  // areas marked alone are then repainted (clipped to each) and copied on their own. Other
  // frames go the usual way, drawn and swapped.
  void flush() override {
    if (!FForm->KeepsBackBuffer() || !CanCopyBackBufferPart()) {
      FForm->FBackKept = false;
      FForm->FDirtyAreas.clear();
      Fl_Gl_Window::flush();
      FSwappedW = w(), FSwappedH = h();
      return;
    }
    make_current();
    const int W = w(), H = h();
    // A resize clears valid(), so a kept frame here has the window's size.
    if (damage() == FL_DAMAGE_USER1 && FForm->FBackKept && valid() && context_valid()) {
      for (const TRect& a : FForm->FDirtyAreas) {
        const int x0 = std::max(a.Left, 0), y0 = std::max(a.Top, 0), x1 = std::min(a.Right, W),
                  y1 = std::min(a.Bottom, H);
        if (x0 >= x1 || y0 >= y1) continue;
        glScissor(x0, H - y1, x1 - x0, y1 - y0);
        glEnable(GL_SCISSOR_TEST);
        FForm->Paint();
        glDisable(GL_SCISSOR_TEST);
        CopyBackBufferPart(this, x0, H - y1, x1 - x0, y1 - y0);
      }
      ++FForm->FPartialPaints;
    } else {
      draw();
      // Mesa's software driver sizes its copy to the window at a swap only: the first frame at a
      // new size is swapped (which leaves the back buffer undefined), the next ones copied.
      if (FSwappedW == W && FSwappedH == H) {
        CopyBackBufferPart(this, 0, 0, W, H);
        FForm->FBackKept = true;
      } else {
        swap_buffers();
        FSwappedW = W, FSwappedH = H;
        FForm->FBackKept = false;
      }
      valid(1);
      context_valid(1);
    }
    FForm->FDirtyAreas.clear();
  }
  int handle(int Event) override {
    // Mouse and key events arrive at this child; the form handles them as its own.
    if (Event == FL_FOCUS) ApplicationActivated();
    if (int r = FForm->FormEvent(Event)) return r;
    return Fl_Gl_Window::handle(Event);
  }

 private:
  TDForm* FForm;
  int FSwappedW = -1, FSwappedH = -1;  // the size of the last frame swapped in
};

TDForm::TDForm(int W, int H, const std::string& Name, const std::string& Caption)
    : Fl_Double_Window(W, H), FName(Name) {
  // As every FLTK window, the form is left open for its children; its creator calls end().
  labelfont(FormFont());
  labelsize(FormFontSize());
  if (!Caption.empty()) SetCaption(Caption);
  FLastColor = WindowBackgroundColor;
  TRGBA c = ColorToRGBA(WindowBackgroundColor);
  color(fl_rgb_color(c.R, c.G, c.B));
  FitIntoWorkArea();
  UpdateBitmap(true);
  LoadIcon();
}

TDForm::~TDForm() {
  if (IsOpenGLBackground(FBackground)) DestroyGL();
}

void TDForm::LoadIcon() {
  std::string name = FName;
  if (!name.empty() && name[0] == 'f') name.erase(0, 1);
  if (name == "Main") name = InternalName;
  std::string file = GraphDir + name + ".ico";
  if (GraphDir.empty() || !FileExists(file)) return;
  TDBitmap bmp;
  if (!bmp.LoadFromFileEx(file) || bmp.Empty()) return;
  TPictureData pic;
  bmp.ToBitmap(pic, pf32bit);
  FIconPixels = pic.Pixels;
  FIcon = std::make_unique<Fl_RGB_Image>(reinterpret_cast<const uchar*>(FIconPixels.data()), pic.Width,
                                         pic.Height, 4);
  icon(FIcon.get());
}

void TDForm::SetCaption(const std::string& Text) {
  if (Text == FCaption && label()) return;
  FCaption = Text;
  // The window's own label call also sets the title the window manager and tools see.
  Fl_Window::label(FCaption.c_str());
}

Fl_Font TDForm::FormFont() { return FL_HELVETICA; }

TRect TDForm::WorkAreaNear(const TRect& R) {
  if (!ApplicationHasDisplay()) return {0, 0, 1 << 20, 1 << 20};
  int n = Fl::screen_num(R.Left + R.Width() / 2, R.Top + R.Height() / 2);
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h, n);
  return {x, y, x + w, y + h};
}

TRect TDForm::MonitorNear(const TRect& R) {
  if (!ApplicationHasDisplay()) return R;
  int n = Fl::screen_num(R.Left + R.Width() / 2, R.Top + R.Height() / 2);
  int x, y, w, h;
  Fl::screen_xywh(x, y, w, h, n);
  return {x, y, x + w, y + h};
}

void TDForm::FitIntoWorkArea() {
  TRect r{x(), y(), x() + w(), y() + h()};
  TRect f = ::FitIntoWorkArea(r, WorkAreaNear(r));
  position(f.Left, f.Top);
}

void TDForm::Center() {
  Fl_Window* over = MainForm();
  TRect area;
  if (over && over != this && over->shown())
    area = {over->x(), over->y(), over->x() + over->w(), over->y() + over->h()};
  else
    area = WorkAreaNear({x(), y(), x() + w(), y() + h()});
  TPoint p = CenterPoint(w(), h(), area);
  position(p.X, p.Y);
}

void TDForm::show() {
  if (!ApplicationHasDisplay()) return;
  if (!shown()) FitIntoWorkArea();
  Fl_Double_Window::show();
  SetWindowIdentity(this);
  if (FGLView) FGLView->show();
  SizeHandling();
  PlaceOnCompositorOutput();
}

void TDForm::PlaceOnCompositorOutput() {
  if (FFullScreen && shown() && ApplicationHasDisplay()) SwayPlaceFullScreen(fl_xid(this), FFullScreenMonitor);
}

void TDForm::UpdateBitmap(bool Force) {
  if (FBackground == baNone || FBackground == baOpenGL) {
    if (!FBitmapB.Empty()) ++FBitmapVersion;
    FBitmapB.SetSize(0, 0, clNone);
    return;
  }
  TColor color = WindowBackgroundColor;
  if (!Force && FBitmapB.Width() == w() && FBitmapB.Height() == h() && color == FLastColor) return;
  FBitmapB.FreeImage();
  ++FBitmapVersion;
  FBitmapB.ChangeRB = FBackground == baOpenGLBitmap;
  FBitmapB.SetSize(w(), h(), color);
  FLastColor = color;
  if (FBackground == baGradient && WindowBackgroundTexture) FBitmapB.FormBitmap(color);
}

void TDForm::CreateGL() {
  if (ApplicationHasDisplay()) {
    FGLView = new TGLView(this);
    insert(*FGLView, 0);  // behind every other child
    FFontBaseValid = false;
    if (shown()) FGLView->show();
  } else {
    FHeadless = std::make_unique<THeadlessGL>(std::max(1, w()), std::max(1, h()));
    LogAdd("OpenGL context after " + std::to_string(MillisecondsSinceProcessStart()) + " ms", mlDebug);
    FFontBaseValid = false;
    if (!FHeadless->Valid()) LogAdd("OpenGL without a display: " + FHeadless->Error(), mlWarning);
  }
}

uint32_t TDForm::FontBase() const {
  if (!FFontBaseValid && FHeadless && FHeadless->Valid() && FHeadless->MakeCurrent()) {
    FFontBase = TGlyphFont::FormFont().BuildGLLists();
    FFontBaseValid = true;
  }
  return FFontBase;
}

void TDForm::DestroyGL() {
  if (FGLView) {
    if (FGLView->shown() && FFontBaseValid) {
      FGLView->make_current();
      glDeleteLists(FFontBase, 256);
    }
    remove(FGLView);
    delete FGLView;
    FGLView = nullptr;
  }
  if (FHeadless) {
    if (FHeadless->Valid() && FFontBaseValid && FHeadless->MakeCurrent()) glDeleteLists(FFontBase, 256);
    FHeadless.reset();
  }
  FFontBase = 0;
  FFontBaseValid = false;
}

void TDForm::SetBackground(TBackground Value) {
  if (Value == FBackground) return;
  if (IsOpenGLBackground(FBackground)) DestroyGL();
  FBackground = Value;
  UpdateBitmap(true);
  if (IsOpenGLBackground(Value)) {
    CreateGL();
    SizeHandling();
  }
  Invalidate();
}

void TDForm::Invalidate() {
  redraw();
  if (FGLView) FGLView->redraw();
}

bool TDForm::InvalidateAreas(const std::vector<TRect>& Areas) {
  if (!FGLView || !FGLView->shown() || !FBackKept || !KeepsBackBuffer() || !CanCopyBackBufferPart()) return false;
  FDirtyAreas.insert(FDirtyAreas.end(), Areas.begin(), Areas.end());
  FGLView->damage(FL_DAMAGE_USER1);
  return true;
}

void TDForm::RefreshBackground() {
  TRGBA c = ColorToRGBA(WindowBackgroundColor);
  color(fl_rgb_color(c.R, c.G, c.B));
  if (FBackground != baUser && FBackground != baOpenGLBitmap) UpdateBitmap(true);
  redraw();
}

bool TDForm::MakeCurrent() {
  if (FGLView) {
    if (!FGLView->shown()) return false;
    FGLView->make_current();
    return true;
  }
  if (FHeadless) {
    if (FHeadless->Width() != std::max(1, w()) || FHeadless->Height() != std::max(1, h())) {
      // The pbuffer has a fixed size: a new size gets a new pbuffer for the same context, so the
      // saver's textures and the font lists stay; only when that fails does a new context come.
      if (!FHeadless->Resize(std::max(1, w()), std::max(1, h()))) {
        DestroyGL();
        CreateGL();
      }
    }
    return FHeadless && FHeadless->Valid() && FHeadless->MakeCurrent();
  }
  return false;
}

void TDForm::SizeHandling() {
  if (w() <= 0 || h() <= 0) return;
  bool gl = IsOpenGLBackground(FBackground) && MakeCurrent();
  UpdateBitmap(false);
  if (gl) ResizeScene();
  FormResize();
  Invalidate();
}

void TDForm::resize(int X, int Y, int W, int H) {
  bool sized = W != w() || H != h();
  Fl_Double_Window::resize(X, Y, W, H);
  if (FGLView) FGLView->resize(0, 0, W, H);
  if (sized) SizeHandling();
}

void TDForm::ResizeScene() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  int cw = ClientWidth(), ch = ClientHeight();
  if (cw > 0 && ch > 0) gluPerspective(60, double(cw) / ch, 0.1, 100000);
  glViewport(0, 0, cw, ch);
}

namespace {
// Bitmap rows to FLTK's RGB lines.
struct TBlitSource {
  const TDBitmap* Bmp;
};
void BlitLine(void* data, int x, int y, int w, uchar* buf) {
  const TDBitmap* b = static_cast<TBlitSource*>(data)->Bmp;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(b->GetPixelAddr(x, y));
  if (b->ChangeRB) {
    for (int i = 0; i < w; ++i, p += 4, buf += 3) buf[0] = p[0], buf[1] = p[1], buf[2] = p[2];
  } else {
    for (int i = 0; i < w; ++i, p += 4, buf += 3) buf[0] = p[2], buf[1] = p[1], buf[2] = p[0];
  }
}
}  // namespace

void TDForm::Paint() {
  bool gl = IsOpenGLBackground(FBackground);
  if (gl) ++FGLPaints;
  if (PaintsBlack()) {
    if (gl && (FGLView || MakeCurrent())) {
      glPushAttrib(GL_COLOR_BUFFER_BIT);  // the owner's clear colour stays
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glPopAttrib();
    } else if (ApplicationHasDisplay() && shown() && Fl_Window::current() == this) {
      fl_rectf(0, 0, w(), h(), FL_BLACK);
    }
    return;
  }
  // A back bitmap given back after frames painted straight into a window's pixels comes again.
  if (FBackground == baUser && FBitmapB.Empty()) UpdateBitmap(true);
  if (FBackground == baUser || FBackground == baOpenGLBitmap) FormPaint();
  if (FBackground == baUser || FBackground == baStandard || FBackground == baGradient) {
    UpdateBitmap(false);
    if (ApplicationHasDisplay() && shown() && Fl_Window::current() == this && !FBitmapB.Empty()) {
      TBlitSource src{&FBitmapB};
      fl_draw_image(BlitLine, &src, 0, 0, FBitmapB.Width(), FBitmapB.Height(), 3);
    }
  }
  if (gl && !FGLView && !MakeCurrent()) gl = false;
  if (FBackground == baOpenGLBitmap && gl) {
    glClear(GL_DEPTH_BUFFER_BIT);
    for (GLenum cap : {GL_ALPHA_TEST, GL_BLEND, GL_DEPTH_TEST, GL_DITHER, GL_FOG, GL_LIGHTING, GL_COLOR_LOGIC_OP,
                       GL_STENCIL_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D})
      glDisable(cap);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    for (GLenum s : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) glPixelTransferf(s, 1);
    for (GLenum b : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) glPixelTransferf(b, 0);
    if (!FBitmapB.Empty()) {
      // The picture's lowest row at the bottom-left corner of the viewport, whatever the matrices.
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      glRasterPos2f(-1, -1);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glDrawPixels(FBitmapB.Width(), FBitmapB.Height(), GL_RGBA, GL_UNSIGNED_BYTE, FBitmapB.GLData());
      glPopMatrix();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
    }
  }
  if (FBackground != baUser && FBackground != baOpenGLBitmap) FormPaint();
}

void TDForm::draw() {
  if (IsOpenGLBackground(FBackground) && FGLView) {
    // The OpenGL child paints the whole client area; only other children are drawn here.
    for (int i = 0; i < children(); ++i)
      if (child(i) != FGLView) draw_child(*child(i));
    return;
  }
  if (FBackground == baNone) fl_rectf(0, 0, w(), h(), color());
  Paint();
  draw_children();
}

int TDForm::handle(int Event) {
  // Activating the application is when files changed by other programs are offered for reloading.
  if (Event == FL_FOCUS) ApplicationActivated();
  if (int r = FormEvent(Event)) return r;
  if (int r = Fl_Double_Window::handle(Event)) return r;
  // Escape that no control took closes a dialog as its close box (Cancel) does, whichever
  // control has the focus and however the window manager hands out keys.
  if ((Event == FL_KEYDOWN || Event == FL_SHORTCUT) && Fl::event_key() == FL_Escape && modal() && shown()) {
    do_callback();
    return 1;
  }
  return 0;
}

bool TDForm::RenderFrame(std::vector<uint8_t>& RGBA) { return RenderInto(&RGBA, nullptr); }

bool TDForm::RenderWindowPixels(std::vector<uint32_t>& Pixels) { return RenderInto(nullptr, &Pixels); }

bool TDForm::PaintWindowRows(std::vector<uint32_t>& Pixels, const uint32_t*& Top, ptrdiff_t& Stride) {
  const int cw = ClientWidth(), ch = ClientHeight();
  if (cw <= 0 || ch <= 0) return false;
  if (!IsOpenGLBackground(FBackground)) {
    Paint();
    // B, G, R bytes: a true-colour picture's words as they are.
    if (FBitmapB.Empty() || FBitmapB.ChangeRB) return RenderInto(nullptr, &Pixels) && RowsOf(Pixels, cw, Top, Stride);
    Top = reinterpret_cast<const uint32_t*>(FBitmapB.GetPixelAddr(0, 0));
    Stride = FBitmapB.Height() > 1 ? reinterpret_cast<const uint8_t*>(FBitmapB.GetPixelAddr(0, 1)) -
                                         reinterpret_cast<const uint8_t*>(Top)
                                   : ptrdiff_t(FBitmapB.Width()) * 4;
    return true;
  }
  if (FGLView || !MakeCurrent()) return RenderInto(nullptr, &Pixels) && RowsOf(Pixels, cw, Top, Stride);
  ResizeScene();
  Paint();
  FHeadless->ReadWindowPixels(Pixels, false);
  if (Pixels.empty()) return false;
  Top = &Pixels[Pixels.size() - size_t(FHeadless->Width())];
  Stride = -ptrdiff_t(FHeadless->Width()) * 4;
  return true;
}

bool TDForm::PaintsWindowInto() {
  if (ClientWidth() <= 0 || ClientHeight() <= 0) return false;
  if (!IsOpenGLBackground(FBackground)) return FBackground == baUser && !PaintsBlack() && FormPaintsInto();
  return !FGLView && MakeCurrent() && FHeadless && FHeadless->CanReadTopDown();
}

namespace {
// Frames read in part are read by tiles of this many pixels a side.
constexpr int kPartTile = 32;

// Tiles across (or down) a window of that many pixels.
int TileCount(int Pixels) { return (Pixels + kPartTile - 1) / kPartTile; }

// The tiles of a W x H window that Areas touch, row by row.
std::vector<uint8_t> TilesOf(const std::vector<TRect>& Areas, int W, int H) {
  const int cols = TileCount(W), rows = TileCount(H);
  std::vector<uint8_t> tiles(size_t(cols) * size_t(rows), 0);
  for (const TRect& a : Areas) {
    const int l = std::max(a.Left, 0), t = std::max(a.Top, 0), r = std::min(a.Right, W), b = std::min(a.Bottom, H);
    if (l >= r || t >= b) continue;
    for (int y = t / kPartTile; y <= (b - 1) / kPartTile; ++y)
      for (int x = l / kPartTile; x <= (r - 1) / kPartTile; ++x) tiles[size_t(y) * size_t(cols) + size_t(x)] = 1;
  }
  return tiles;
}

// The rectangles that cover the tiles set in A or B, apart from one another: each tile row's runs,
// a run going on down as long as the row below has the same one.
std::vector<TRect> PartsOf(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B, int W, int H) {
  const int cols = TileCount(W), rows = TileCount(H);
  std::vector<TRect> parts, open, next;
  for (int y = 0; y < rows; ++y) {
    next.clear();
    const int top = y * kPartTile, bottom = std::min(top + kPartTile, H);
    for (int x = 0; x < cols;) {
      const size_t i = size_t(y) * size_t(cols);
      if (!A[i + size_t(x)] && !B[i + size_t(x)]) {
        ++x;
        continue;
      }
      int e = x;
      while (e < cols && (A[i + size_t(e)] || B[i + size_t(e)])) ++e;
      const int left = x * kPartTile, right = std::min(e * kPartTile, W);
      auto same = std::find_if(open.begin(), open.end(), [&](const TRect& o) { return o.Left == left && o.Right == right; });
      if (same != open.end()) {
        next.push_back({left, same->Top, right, bottom});
        open.erase(same);
      } else {
        next.push_back({left, top, right, bottom});
      }
      x = e;
    }
    parts.insert(parts.end(), open.begin(), open.end());  // runs that end above this row
    open.swap(next);
  }
  parts.insert(parts.end(), open.begin(), open.end());
  return parts;
}
}  // namespace

bool TDForm::PaintWindowInto(uint32_t* Rows, ptrdiff_t Stride, bool HoldsLastFrame) {
  if (!Rows || !PaintsWindowInto()) return false;
  if (!IsOpenGLBackground(FBackground)) {
    if (!FormPaintInto(Rows, Stride, ClientWidth(), ClientHeight(), HoldsLastFrame)) return false;
    if (!FBitmapB.Empty()) {
      FBitmapB.FreeImage();
      ++FBitmapVersion;
    }
    return true;
  }
  ResizeScene();
  // Where this frame draws, and where the last one drew: only there can it differ from the last
  // frame, which the rows show. The frame is drawn whole (a whole clear costs the driver less
  // than a clipped one) and only those tiles of it read.
  const int cw = ClientWidth(), ch = ClientHeight();
  std::vector<TRect> areas;
  const bool nextKnown = FormFrameExtent(areas);
  std::vector<uint8_t> next = nextKnown ? TilesOf(areas, cw, ch) : std::vector<uint8_t>();
  const bool lastKnown = FExtentWidth == cw && FExtentHeight == ch && FExtentPaint == FGLPaints;
  FPartRead = HoldsLastFrame && nextKnown && lastKnown;
  FParts.clear();
  if (FPartRead) FParts = PartsOf(FExtent, next, cw, ch);
  // The driver's picture keeps the last frame: drawn off screen, never swapped.
  FFrameKept = HoldsLastFrame && lastKnown;
  Paint();
  FFrameKept = false;
  FExtent.swap(next);
  FExtentWidth = nextKnown ? cw : 0;
  FExtentHeight = nextKnown ? ch : 0;
  FExtentPaint = FGLPaints;
  if (!FPartRead) return FHeadless->ReadWindowPixelsInto(Rows, Stride);
  for (const TRect& part : FParts)
    if (!FHeadless->ReadWindowPixelsInto(Rows, Stride, &part)) return false;
  return true;
}

bool TDForm::ReadParts(std::vector<TRect>& Parts) const {
  if (!FPartRead || FExtentPaint != FGLPaints) return false;
  Parts = FParts;
  return true;
}

bool TDForm::PaintWindowInBands(uint32_t* Rows, ptrdiff_t Stride, int BandRows,
                                const std::function<bool(int Top)>& Send, bool& Sent) {
  Sent = true;
  if (!IsOpenGLBackground(FBackground) || !PaintsWindowInto() || BandRows < 1 || BandRows > FHeadless->Height() ||
      !Rows || Stride < ptrdiff_t(FHeadless->Width()) * 4 || Stride % 4 != 0)
    return false;
  ResizeScene();
  Paint();
  const int h = FHeadless->Height();
  for (int top = 0; top < h; top += BandRows) {
    const int from = std::min(top, h - BandRows);
    if (!FHeadless->ReadWindowRowsInto(Rows, Stride, from, BandRows)) return false;
    if (!(Sent = Send(from))) return false;
  }
  return true;
}

bool TDForm::RowsOf(const std::vector<uint32_t>& Pixels, int Width, const uint32_t*& Top, ptrdiff_t& Stride) {
  if (Pixels.empty()) return false;
  Top = Pixels.data();
  Stride = ptrdiff_t(Width) * 4;
  return true;
}

bool TDForm::RenderInto(std::vector<uint8_t>* RGBA, std::vector<uint32_t>* Pixels) {
  if (RGBA) RGBA->clear();
  if (Pixels) Pixels->clear();
  int cw = ClientWidth(), ch = ClientHeight();
  if (cw <= 0 || ch <= 0) return false;
  if (IsOpenGLBackground(FBackground)) {
    if (FGLView) {
      // A shown window: draw it now and read its back buffer before the swap.
      if (!FGLView->shown()) return false;
      FGLView->make_current();
      FGLView->draw();
      glFinish();
      glReadBuffer(GL_BACK);
      if (RGBA) ReadFrameRGBA(cw, ch, *RGBA);
      if (Pixels) ReadFrameWindowPixels(cw, ch, *Pixels);
      return true;
    }
    if (!MakeCurrent()) return false;
    ResizeScene();
    Paint();
    if (RGBA) FHeadless->ReadPixels(*RGBA);
    if (Pixels) FHeadless->ReadWindowPixels(*Pixels);
    return true;
  }
  Paint();
  if (FBitmapB.Empty()) return false;
  const int w = FBitmapB.Width(), h = FBitmapB.Height();
  const bool swap = FBitmapB.ChangeRB;  // R, G, B in memory instead of B, G, R
  if (RGBA) RGBA->resize(size_t(w) * size_t(h) * 4);
  if (Pixels) Pixels->resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(FBitmapB.GetPixelAddr(0, y));
    uint8_t* d = RGBA ? &(*RGBA)[size_t(y) * size_t(w) * 4] : nullptr;
    uint32_t* q = Pixels ? &(*Pixels)[size_t(y) * size_t(w)] : nullptr;
    for (int x = 0; x < w; ++x, p += 4) {
      const uint8_t r = swap ? p[0] : p[2], g = p[1], b = swap ? p[2] : p[0];
      if (d) {
        d[0] = r;
        d[1] = g;
        d[2] = b;
        d[3] = 255;
        d += 4;
      }
      if (q) *q++ = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
  }
  return true;
}

void TDForm::SetFullScreen(bool Value) {
  if (Value == FFullScreen) return;
  FFullScreen = Value;
  TRect cur{x(), y(), x() + w(), y() + h()};
  TRect b = MonitorNear(cur);
  if (Value) {
    FWindowPlacement = cur;
    FStoreWindow = true;
    FFullScreenMonitor = b;
    if (ApplicationHasDisplay()) {
      int n = Fl::screen_num(cur.Left + cur.Width() / 2, cur.Top + cur.Height() / 2);
      fullscreen_screens(n, n, n, n);
      fullscreen();
      PlaceOnCompositorOutput();
    } else {
      resize(b.Left, b.Top, b.Width(), b.Height());
    }
    UpdateBitmap(false);
  } else {
    if (ApplicationHasDisplay() && FStoreWindow) {
      fullscreen_off(FWindowPlacement.Left, FWindowPlacement.Top, FWindowPlacement.Width(),
                     FWindowPlacement.Height());
    } else if (FStoreWindow) {
      resize(FWindowPlacement.Left, FWindowPlacement.Top, FWindowPlacement.Width(), FWindowPlacement.Height());
    }
    FStoreWindow = false;
  }
  SizeHandling();
}

void DrawGLText(int X, int Y, const std::string& Text, TColor TextColor, TColor BackColor) {
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  double vw = vp[2], vh = vp[3];
  if (vw == 0 || vh == 0) return;
  TGlyphFont& font = TGlyphFont::FormFont();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (BackColor != clNone) {
    double th = font.TextHeight(), tw = font.TextWidth(Text);
    double x0 = 2 * (X - 1) / vw - 1, y0 = -2 * (th + Y + 1) / vh + 1;
    double bw = 2 * (tw + 2) / vw, bh = 2 * (th + 2) / vh;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TRGBA c = ColorToRGBA(BackColor);
    glColor4ub(c.R, c.G, c.B, 255);
    glBegin(GL_QUADS);
    glVertex3d(x0, y0, 1);
    glVertex3d(x0 + bw, y0, 1);
    glVertex3d(x0 + bw, y0 + bh, 0.5);
    glVertex3d(x0, y0 + bh, 0.5);
    glEnd();
    glDisable(GL_BLEND);
  }
  TRGBA t = ColorToRGBA(TextColor);
  glColor3ub(t.R, t.G, t.B);
  glRasterPos3d(2.0 * X / vw - 1, -2.0 * (Y + 11) / vh + 1, 0);
  std::string bytes;
  for (size_t pos = 0; pos < Text.size();) {
    uint32_t cp = DecodeUtf8(Text, pos);
    bytes += char(cp < 256 ? cp : '?');
  }
  glCallLists(GLsizei(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
}

void FillGLRect(int X0, int Y0, int X1, int Y1, TColor Color) {
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  const double vw = vp[2], vh = vp[3];
  if (vw == 0 || vh == 0 || X1 <= X0 || Y1 <= Y0) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  for (GLenum cap : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_BLEND, GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_CULL_FACE})
    glDisable(cap);
  const TRGBA c = ColorToRGBA(Color);
  glColor3ub(c.R, c.G, c.B);
  glRectd(2.0 * X0 / vw - 1, 1 - 2.0 * Y1 / vh, 2.0 * X1 / vw - 1, 1 - 2.0 * Y0 / vh);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
}

int TaskbarPositionOf(const TRect& S, const TRect& W) {
  if (W.Top > S.Top) return 2;
  if (W.Bottom < S.Bottom) return 3;
  if (W.Left > S.Left) return 0;
  if (W.Right < S.Right) return 1;
  return -1;
}

int TaskbarPosition() {
  if (!ApplicationHasDisplay()) return -1;
  int x, y, w, h, wx, wy, ww, wh;
  Fl::screen_xywh(x, y, w, h, 0);
  Fl::screen_work_area(wx, wy, ww, wh, 0);
  return TaskbarPositionOf({x, y, x + w, y + h}, {wx, wy, wx + ww, wy + wh});
}
