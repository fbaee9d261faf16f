// EGL through glvnd on Mesa's surfaceless platform; GL 1.1 code runs unchanged on it.
#include "platform/headlessgl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>

#include "platform/platform.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
// Gives OpenGL code a context without a window, through EGL, and reads the drawn frames back into
// memory. One display is opened for the whole process, while each THeadlessGL owns a pbuffer and a
// context, with FValid telling whether they can be used. Reading takes its pixels from whatever
// context is current, so MakeCurrent has to come first when there are several. ReadFrameRGBA and
// ReadFrameWindowPixels turn rows over in memory, whereas ReadRectInto lets the driver do it while
// writing into the caller's buffer.
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace {
// The first outcome is kept, good or bad: display is set only once initialisation has succeeded,
// so after a failure later calls return at once with a general message.
EGLDisplay SharedDisplay(std::string& error) {
  static EGLDisplay display = EGL_NO_DISPLAY;
  static bool tried = false;
  if (tried) {
    if (display == EGL_NO_DISPLAY) error = "no surfaceless EGL display";
    return display;
  }
  tried = true;
  // Waits for the preloading thread, so that the driver is not being loaded there while EGL starts
  // up.
  FinishOpenGLDriverPreload();
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    error = "eglGetPlatformDisplayEXT is missing";
    return EGL_NO_DISPLAY;
  }
  EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
    error = "cannot initialise the surfaceless EGL display";
    return EGL_NO_DISPLAY;
  }
  display = d;
  return display;
}
}  // namespace

// Reports failure through FError instead of throwing. Each handle goes into its member as soon as
// it exists, so that the destructor can release what was made before a later step failed.
THeadlessGL::THeadlessGL(int Width, int Height) : FWidth(Width), FHeight(Height) {
  if (Width < 1 || Height < 1 || Width > MaxSize || Height > MaxSize) {
    FError = "picture size out of range";
    return;
  }
  EGLDisplay d = SharedDisplay(FError);
  if (d == EGL_NO_DISPLAY) return;
  FDisplay = d;
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                  EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                  EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  if (!eglChooseConfig(d, configAttribs, &config, 1, &count) || count < 1) {
    FError = "no EGL configuration with RGBA and depth";
    return;
  }
  FConfig = config;
  const EGLint surfaceAttribs[] = {EGL_WIDTH, Width, EGL_HEIGHT, Height, EGL_NONE};
  EGLSurface s = eglCreatePbufferSurface(d, config, surfaceAttribs);
  if (s == EGL_NO_SURFACE) {
    FError = "cannot create the pbuffer";
    return;
  }
  FSurface = s;
  // Must come before the context is created, because EGL otherwise assumes OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    FError = "desktop OpenGL is not available through EGL";
    return;
  }
  EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, nullptr);
  if (c == EGL_NO_CONTEXT) {
    FError = "cannot create the EGL context";
    return;
  }
  FContext = c;
  FValid = MakeCurrent();
  if (!FValid) FError = "cannot make the EGL context current";
}

// The context is released first if it is current, since EGL puts off destroying one in use. The
// display stays open, as other instances share it.
THeadlessGL::~THeadlessGL() {
  auto d = static_cast<EGLDisplay>(FDisplay);
  if (!d) return;
  if (eglGetCurrentContext() == static_cast<EGLContext>(FContext))
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (FContext) eglDestroyContext(d, static_cast<EGLContext>(FContext));
  if (FSurface) eglDestroySurface(d, static_cast<EGLSurface>(FSurface));
}

bool THeadlessGL::MakeCurrent() {
  if (!FContext) return false;
  // A current GLX context would make EGL refuse (EGL_BAD_ACCESS): release it first.
  if (glXGetCurrentContext()) glXMakeCurrent(glXGetCurrentDisplay(), 0, nullptr);
  // The bound API is a setting of the calling thread, so it is set again each time.
  eglBindAPI(EGL_OPENGL_API);
  return eglMakeCurrent(static_cast<EGLDisplay>(FDisplay), static_cast<EGLSurface>(FSurface),
                        static_cast<EGLSurface>(FSurface), static_cast<EGLContext>(FContext));
}

bool THeadlessGL::Resize(int Width, int Height) {
  if (!FValid || Width < 1 || Height < 1 || Width > MaxSize || Height > MaxSize) return false;
  if (Width == FWidth && Height == FHeight) return true;
  auto d = static_cast<EGLDisplay>(FDisplay);
  const EGLint surfaceAttribs[] = {EGL_WIDTH, Width, EGL_HEIGHT, Height, EGL_NONE};
  // The new pbuffer is made before the old one is given up, so a failure here leaves the old size
  // working. The context is kept, and with it the textures and lists it holds.
  EGLSurface s = eglCreatePbufferSurface(d, static_cast<EGLConfig>(FConfig), surfaceAttribs);
  if (s == EGL_NO_SURFACE) return false;
  if (eglGetCurrentContext() == static_cast<EGLContext>(FContext))
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroySurface(d, static_cast<EGLSurface>(FSurface));
  FSurface = s;
  FWidth = Width;
  FHeight = Height;
  FValid = MakeCurrent();
  return FValid;
}

void THeadlessGL::ReadPixels(std::vector<uint8_t>& RGBA) const {
  if (!FValid) {
    // The caller gets a buffer of the full size even without a context, here filled with zeros.
    RGBA.assign(size_t(FWidth) * size_t(FHeight) * 4, 0);
    return;
  }
  glFinish();
  ReadFrameRGBA(FWidth, FHeight, RGBA);
}

void THeadlessGL::ReadWindowPixels(std::vector<uint32_t>& Pixels, bool TurnOver) const {
  if (!FValid) {
    Pixels.assign(size_t(FWidth) * size_t(FHeight), 0xFF000000u);
    return;
  }
  glFinish();
  ReadFrameWindowPixels(FWidth, FHeight, Pixels, TurnOver);
}

#ifndef GL_PACK_INVERT_MESA
#define GL_PACK_INVERT_MESA 0x8758
#endif

bool THeadlessGL::CanReadTopDown() const {
  // The same driver for every context of the process: asked once.
  static const bool invert = [] {
    // Needs a current context: without one the result is null, and the static keeps false from
    // then on.
    const char* e = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!e) return false;
    // The added spaces make the search match a whole name, also at either end of the list, and not
    // the beginning of a longer one.
    const std::string all = std::string(" ") + e + " ";
    return all.find(" GL_MESA_pack_invert ") != std::string::npos;
  }();
  return FValid && invert;
}

bool THeadlessGL::ReadWindowPixelsInto(uint32_t* Rows, ptrdiff_t Stride, const TRect* Part) const {
  TRect r{0, 0, FWidth, FHeight};
  if (Part) {
    if (Part->Left < 0 || Part->Top < 0 || Part->Right > FWidth || Part->Bottom > FHeight) return false;
    // An empty part still goes through the checks in ReadRectInto, so the result tells whether
    // direct reading works.
    r = Part->Width() > 0 && Part->Height() > 0 ? *Part : TRect{};  // nothing to read
  }
  if (!Rows) return false;
  // Rows is the top-left of the whole picture and the part lands at its own place in it: Left 10
  // and Top 2 with a Stride of 400 start 840 bytes in.
  return ReadRectInto(reinterpret_cast<char*>(Rows) + ptrdiff_t(r.Top) * Stride + ptrdiff_t(r.Left) * 4, Stride, r);
}

bool THeadlessGL::ReadWindowRowsInto(uint32_t* Rows, ptrdiff_t Stride, int Top, int Count) const {
  // Here Rows receives row Top itself, with no offset. Subtracting Top instead of adding Count
  // keeps a huge Count from overflowing.
  if (!Rows || Top < 0 || Count < 1 || Count > FHeight - Top) return false;
  return ReadRectInto(reinterpret_cast<char*>(Rows), Stride, TRect{0, Top, FWidth, Top + Count});
}

bool THeadlessGL::ReadRectInto(char* To, ptrdiff_t Stride, const TRect& R) const {
  // The row length is given to OpenGL in pixels of four bytes, so Stride must divide by 4. It must
  // also hold a full row, even when R is narrower.
  if (Stride < ptrdiff_t(FWidth) * 4 || Stride % 4 != 0 || !CanReadTopDown()) return false;
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, GLint(Stride / 4));
  glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
  // Turned over, the rectangle's top row comes first. OpenGL counts rows from the bottom.
  glReadPixels(R.Left, FHeight - R.Bottom, R.Width(), R.Height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, To);
  // Put back because the other readers set only the alignment and count on the defaults for the
  // rest.
  glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  return true;
}

void ReadFrameRGBA(int W, int H, std::vector<uint8_t>& RGBA) {
  const size_t row = size_t(std::max(W, 0)) * 4;
  RGBA.resize(row * size_t(std::max(H, 0)));
  if (RGBA.empty()) return;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, RGBA.data());
  // Swaps rows from both ends inwards; with a height of 5, row 2 stays where it is.
  for (int y = 0, z = H - 1; y < z; ++y, --z)
    std::swap_ranges(&RGBA[size_t(y) * row], &RGBA[size_t(y) * row] + row, &RGBA[size_t(z) * row]);
}

void ReadFrameWindowPixels(int W, int H, std::vector<uint32_t>& Pixels, bool TurnOver) {
  const size_t row = size_t(std::max(W, 0));
  Pixels.resize(row * size_t(std::max(H, 0)));
  if (Pixels.empty()) return;
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // This format and type give each pixel as a 0xAARRGGBB number whatever the machine's byte order.
  glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, Pixels.data());
  // Without turning, rows stay bottom-up and keep the frame's alpha.
  if (!TurnOver) return;
  // Turned over and made opaque in the same pass (the frame's own alpha is no window's business).
  for (int y = 0, z = H - 1; y <= z; ++y, --z) {
    // With an odd height the middle row meets itself, so a and b are the same; the loop includes
    // it because it has to become opaque too.
    uint32_t* a = &Pixels[size_t(y) * row];
    uint32_t* b = &Pixels[size_t(z) * row];
    for (size_t x = 0; x < row; ++x) {
      uint32_t t = a[x] | 0xFF000000u;
      a[x] = b[x] | 0xFF000000u;
      b[x] = t;
    }
  }
}
