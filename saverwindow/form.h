// TDForm: the base of every window of the program over FLTK. It adds the background choice
// (none, a bitmap painted by the owner, the form colour, the gradient look, OpenGL, or OpenGL
// showing a bitmap), the OpenGL context with its font lists, full screen on the nearest
// monitor, keeping inside the work area and centring. Without a display the same form paints
// into a headless OpenGL context or its bitmap, which tests and the renderer read back.
#pragma once
#include <FL/Fl_Double_Window.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bitmap/dbitmap.h"
#include "core/types.h"
#include "saverwindow/formdraw.h"

// The frame's window options: the gradient texture on or off and the form colour.
extern bool WindowBackgroundTexture;
extern TColor WindowBackgroundColor;

class TGLView;
class THeadlessGL;
struct TMenuItem;

class TDForm : public Fl_Double_Window {
 public:
  // Name is the form's component name ("fMain", "fMsgDlg"); it names the stored position and icon.
  TDForm(int W, int H, const std::string& Name, const std::string& Caption = std::string());
  ~TDForm() override;

  void SetCaption(const std::string& Text);
  const std::string& Caption() const { return FCaption; }
  const std::string& Name() const { return FName; }

  TBackground Background() const { return FBackground; }
  void SetBackground(TBackground Value);
  TDBitmap& BackBitmap() { return FBitmapB; }
  // Counts the times the back bitmap was made anew (new size, new colour, new background): a
  // saver that leaves unchanged parts of its last frame in place starts over when it changes.
  uint32_t BackBitmapVersion() const { return FBitmapVersion; }
  // Client size: the window's size (also without a display, where the form is never shown).
  int ClientWidth() const { return w(); }
  int ClientHeight() const { return h(); }
  // The first of 256 display lists of the form font's glyphs while an OpenGL background is on.
  // Off screen the glyph lists are made when first asked for (a frame that shows no text needs
  // neither them nor the font), in the form's context, which is made current for it.
  uint32_t FontBase() const;

  bool FullScreen() const { return FFullScreen; }
  void SetFullScreen(bool Value);
  // Marks the whole client area (the OpenGL child too) for repainting.
  void Invalidate();
  // Marks only these areas (client pixels, top left origin) for repainting. That works while an
  // OpenGL window keeps its last frame in the back buffer (KeepsBackBuffer); false otherwise,
  // and the caller invalidates the whole instead.
  bool InvalidateAreas(const std::vector<TRect>& Areas);
  // How many times areas alone were repainted and presented.
  int PartialPaints() const { return FPartialPaints; }
  // Rebuilds the back buffer with the current form colour and texture and repaints.
  void RefreshBackground();
  // Projection identity × perspective 60°, near 0.1, far 100000, and the viewport.
  void ResizeScene();

  // Moves the window inside the work area of its nearest monitor.
  void FitIntoWorkArea();
  // Centres over the main window, or in the work area for the main window itself.
  void Center();
  void show() override;
  void resize(int X, int Y, int W, int H) override;

  // The paint sequence of the current background; FLTK's draw() and the headless renderer call it.
  void Paint();
  // Without a display (or for tests): paints one frame at the client size and returns it as rows
  // top-down, bytes R, G, B, A. False when the frame could not be made (no OpenGL available).
  bool RenderFrame(std::vector<uint8_t>& RGBA);
  // The same frame as the words of a true-colour X picture, 0xFFRRGGBB, rows top-down: what a
  // window of another program is given (read from OpenGL in its own order, without a conversion).
  bool RenderWindowPixels(std::vector<uint32_t>& Pixels);
  // The same frame for a caller that copies it row by row into a window: Top is the top row and
  // Stride the step in bytes to the next one below. A bitmap background gives the back bitmap's
  // own rows (Pixels untouched); an OpenGL frame is read into Pixels as the driver keeps it
  // (bottom-up). The fourth byte of each pixel is not set. False as RenderWindowPixels.
  bool PaintWindowRows(std::vector<uint32_t>& Pixels, const uint32_t*& Top, ptrdiff_t& Stride);
  // A frame painted straight into Rows (top-down, Stride bytes apart, B, G, R words, the fourth
  // byte as drawn): an OpenGL frame drawn off screen and read by the driver, or a bitmap frame
  // that the owner draws there (FormPaintInto; HoldsLastFrame: the rows show the last frame, for
  // an owner that draws over it); no copy between. False, with nothing painted,
  // where neither is possible. The back bitmap, which then holds no frame, gives its memory back
  // until a frame is drawn into it again.
  bool PaintWindowInto(uint32_t* Rows, ptrdiff_t Stride, bool HoldsLastFrame = false);
  // An OpenGL frame that PaintWindowInto read only in parts (rows that showed the last frame, an
  // owner that knows where its frames draw): those parts, where alone it can differ from the
  // last frame (top left origin, exclusive ends, apart from one another; none when nothing
  // changed). False when the last frame was read whole.
  bool ReadParts(std::vector<TRect>& Parts) const;
  // While PaintWindowInto paints: the OpenGL frame still shows the last one it painted, which
  // had no overlay lines, at the same size.
  bool FrameKept() const { return FFrameKept; }
  // Whether PaintWindowInto may paint a frame now.
  bool PaintsWindowInto();
  // An OpenGL frame drawn off screen, painted whole and read straight into Rows (top-down, Stride
  // bytes apart, the fourth byte as drawn) a band at a time: Rows holds BandRows rows (1 to the client
  // height): the frame is read into it one band at a time from the top, and Send(Top) is called
  // for each band, with the frame row of the band's first row, before the next band is read (the
  // last band ends at the frame's bottom, so it may repeat rows of the one before). False, with
  // nothing painted, where the frame is not drawn off screen or the driver cannot write rows in
  // that order; false also as soon as Send returns false (Sent then tells that apart).
  bool PaintWindowInBands(uint32_t* Rows, ptrdiff_t Stride, int BandRows, const std::function<bool(int Top)>& Send,
                          bool& Sent);
  // Makes the form's OpenGL context current (the window's, or the headless one).
  bool MakeCurrent();

  // The owner's event handler, for the form's own events and those of its OpenGL child; 1 when
  // handled.
  virtual int FormEvent(int Event) { return 0; }
  // The form's menu (its main menu, else its pop-up menu), where the frame adds its items.
  virtual TMenuItem* FormMenu() { return nullptr; }

  // The font every form uses: the desktop's message font, 11 pixels.
  static Fl_Font FormFont();
  static int FormFontSize() { return 12; }
  // Work area of the monitor nearest to a rectangle (a large area without a display).
  static TRect WorkAreaNear(const TRect& R);
  // Bounds of the monitor nearest to a rectangle.
  static TRect MonitorNear(const TRect& R);

 protected:
  // The owner's paint handler (the form's OnPaint).
  virtual void FormPaint() {}
  // The owner's size handler, after the back buffer follows the new size.
  virtual void FormResize() {}
  // True while the picture stays the same from frame to frame except in areas the owner marks:
  // the OpenGL window is then presented by copying its back buffer, which keeps the frame there
  // for repainting parts of it.
  virtual bool KeepsBackBuffer() { return false; }
  // While true the form paints black and nothing else (its owner's picture is not drawn).
  virtual bool PaintsBlack() { return false; }
  // A bitmap-background owner that can draw its whole frame straight into window pixels: whether
  // it can now, and the frame itself (false: nothing drawn, the frame goes the usual way).
  virtual bool FormPaintsInto() { return false; }
  // An OpenGL owner that knows where its next frame draws: window areas (top left origin,
  // exclusive ends, which may overlap) outside which the frame is black, asked with the context
  // current and the projection set; false: anywhere.
  virtual bool FormFrameExtent(std::vector<TRect>& Areas) { return false; }
  virtual bool FormPaintInto(uint32_t* Rows, ptrdiff_t Stride, int Width, int Height, bool HoldsLastFrame) {
    return false;
  }
  void draw() override;
  int handle(int Event) override;

  std::string FCaption;
  std::string FName;

 private:
  friend class TGLView;
  // One frame painted and read into whichever of the two is given.
  bool RenderInto(std::vector<uint8_t>* RGBA, std::vector<uint32_t>* Pixels);
  static bool RowsOf(const std::vector<uint32_t>& Pixels, int Width, const uint32_t*& Top, ptrdiff_t& Stride);
  void UpdateBitmap(bool Force);
  void CreateGL();
  void DestroyGL();
  void SizeHandling();
  void LoadIcon();
  // A compositor that places windows by itself (sway) is asked to put a full-screen form on the
  // monitor it was made full screen on.
  void PlaceOnCompositorOutput();

  TDBitmap FBitmapB;
  TColor FLastColor = clNone;
  uint32_t FBitmapVersion = 0;
  TBackground FBackground = baGradient;
  bool FFullScreen = false;
  bool FStoreWindow = false;
  TRect FWindowPlacement;
  TRect FFullScreenMonitor;
  TGLView* FGLView = nullptr;
  std::unique_ptr<THeadlessGL> FHeadless;
  mutable uint32_t FFontBase = 0;
  mutable bool FFontBaseValid = false;
  // The back buffer holds the last frame presented.
  bool FBackKept = false;
  std::vector<TRect> FDirtyAreas;
  int FPartialPaints = 0;
  // OpenGL frames painted (Paint), and of the one PaintWindowInto painted last (counted as
  // FExtentPaint): the tiles it drew in, when known (for a client area of FExtentWidth ×
  // FExtentHeight; 0 × 0 when not known), and the parts read, when not the whole.
  uint64_t FGLPaints = 0, FExtentPaint = 0;
  std::vector<uint8_t> FExtent;
  int FExtentWidth = 0, FExtentHeight = 0;
  std::vector<TRect> FParts;
  bool FPartRead = false, FFrameKept = false;
  std::unique_ptr<class Fl_RGB_Image> FIcon;
  std::string FIconPixels;
};
