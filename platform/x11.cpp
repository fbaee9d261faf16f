// X11 queries for windows the program does not own: foreground window, preview parent, pixels.
// Uses its own connection so that it works before and beside FLTK.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xinerama.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace {
Display* dpy = nullptr;
bool tried = false;
std::mutex mtx;
int lastXError = 0;

int TrapHandler(Display*, XErrorEvent* e) {
  lastXError = e->error_code;
  return 0;
}

// Runs an X call sequence with errors caught instead of ending the process. SyncFirst: the
// requests before it are waited for first, so that their errors are not taken for its own.
template <class F>
bool Trapped(F&& f, bool SyncFirst = true) {
  if (SyncFirst) XSync(dpy, False);
  lastXError = 0;
  auto old = XSetErrorHandler(TrapHandler);
  f();
  XSync(dpy, False);
  XSetErrorHandler(old);
  return lastXError == 0;
}

Display* Dpy() {
  std::lock_guard<std::mutex> lock(mtx);
  if (!tried) {
    tried = true;
    const char* d = getenv("DISPLAY");
    if (d && *d) dpy = XOpenDisplay(nullptr);
  }
  return dpy;
}
}  // namespace

bool HasDisplay() { return Dpy() != nullptr; }

namespace {
std::vector<TRect> MonitorRects() {
  std::vector<TRect> rects;
  Display* d = Dpy();
  if (!d) return rects;
  int event, error;
  if (XineramaQueryExtension(d, &event, &error) && XineramaIsActive(d)) {
    int n = 0;
    XineramaScreenInfo* s = XineramaQueryScreens(d, &n);
    for (int i = 0; s && i < n; ++i)
      rects.push_back({s[i].x_org, s[i].y_org, s[i].x_org + s[i].width, s[i].y_org + s[i].height});
    if (s) XFree(s);
  }
  if (rects.empty())
    for (int i = 0; i < ScreenCount(d); ++i) rects.push_back({0, 0, DisplayWidth(d, i), DisplayHeight(d, i)});
  return rects;
}
}  // namespace

int MonitorIndexAt(int X, int Y) {
  const std::vector<TRect> rects = MonitorRects();
  for (size_t i = 0; i < rects.size(); ++i)
    if (X >= rects[i].Left && X < rects[i].Right && Y >= rects[i].Top && Y < rects[i].Bottom) return int(i);
  return 0;
}

bool ReadKeyboardState(TKeyboardState& State) {
  State = TKeyboardState();
  Display* d = Dpy();
  if (!d) return false;
  char bits[32];
  XQueryKeymap(d, bits);
  std::memcpy(State.Bits, bits, sizeof bits);
  return true;
}

bool TKeyboardState::Down(uint32_t KeySym) const {
  Display* d = Dpy();
  if (!d) return false;
  const KeyCode code = XKeysymToKeycode(d, KeySym);  // answered from Xlib's cached mapping
  return code != 0 && (Bits[code / 8] & (1u << (code % 8))) != 0;
}

TWindowHandle GetForegroundWindow() {
  Display* d = Dpy();
  if (!d) return 0;
  Atom prop = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  TWindowHandle result = 0;
  Trapped([&] {
    if (XGetWindowProperty(d, DefaultRootWindow(d), prop, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
      result = TWindowHandle(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
  });
  return result;
}

bool SetForegroundWindow(TWindowHandle Window) {
  Display* d = Dpy();
  if (!d || !Window) return false;
  return Trapped([&] {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window;
    ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // from a pager: honoured without focus-stealing rules
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XRaiseWindow(d, Window);
  });
}

bool WindowExists(TWindowHandle Window) {
  Display* d = Dpy();
  if (!d || !Window) return false;
  XWindowAttributes a;
  bool got = false;
  bool ok = Trapped([&] { got = XGetWindowAttributes(d, Window, &a) != 0; });
  return ok && got;
}

bool IsWindowVisible(TWindowHandle Window) {
  Display* d = Dpy();
  if (!d || !Window) return false;
  XWindowAttributes a;
  bool got = false;
  bool ok = Trapped([&] { got = XGetWindowAttributes(d, Window, &a) != 0; });
  return ok && got && a.map_state == IsViewable;
}

namespace {
// The visual and depth of the window last asked about: a window keeps both for its life, so the
// pictures sent to it frame after frame need not ask the server again. Forgotten when a call on
// that window fails.
struct TWindowLook {
  ::Window Window = 0;
  Visual* Vis = nullptr;
  int Depth = 0;
} windowLook;

// The window's visual and depth, from what was read before where possible.
bool LookOf(Display* D, TWindowHandle Window, Visual*& Vis, int& Depth) {
  if (windowLook.Window != Window || !Window) {
    XWindowAttributes a;
    bool got = false;
    if (!Trapped([&] { got = XGetWindowAttributes(D, Window, &a) != 0; }) || !got) return false;
    windowLook = {::Window(Window), a.visual, a.depth};
  }
  Vis = windowLook.Vis;
  Depth = windowLook.Depth;
  return true;
}

void ForgetLook(TWindowHandle Window) {
  if (windowLook.Window == Window) windowLook = {};
}
}  // namespace

bool GetWindowRect(TWindowHandle Window, TRect& Rect) {
  Display* d = Dpy();
  if (!d || !Window) return false;
  XWindowAttributes a;
  bool got = false;
  int x = 0, y = 0;
  bool ok = Trapped([&] {
    got = XGetWindowAttributes(d, Window, &a) != 0;
    ::Window child;
    if (got) XTranslateCoordinates(d, Window, a.root, 0, 0, &x, &y, &child);
  });
  if (!ok || !got) {
    ForgetLook(Window);
    return false;
  }
  windowLook = {::Window(Window), a.visual, a.depth};
  Rect = {x, y, x + a.width, y + a.height};
  return true;
}

TWindowHandle RootWindowHandle() {
  Display* d = Dpy();
  return d ? TWindowHandle(DefaultRootWindow(d)) : 0;
}

bool WindowIsFullScreen(TWindowHandle Window) {
  Display* d = Dpy();
  if (!d || !Window) return false;
  Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  bool result = false;
  Trapped([&] {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, Window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
      const unsigned long* atoms = reinterpret_cast<const unsigned long*>(data);
      for (unsigned long i = 0; i < count; ++i)
        if (atoms[i] == full) result = true;
    }
    if (data) XFree(data);
  });
  if (result) return true;
  // A window without the state that covers the whole screen counts too (some players set none).
  TRect r;
  if (!GetWindowRect(Window, r) || Window == RootWindowHandle()) return false;
  XWindowAttributes root;
  bool got = false;
  Trapped([&] { got = XGetWindowAttributes(d, DefaultRootWindow(d), &root) != 0; });
  return got && r.Left <= 0 && r.Top <= 0 && r.Right >= root.width && r.Bottom >= root.height;
}

namespace {
// One shared-memory picture kept between frames: a local server reads the pixels from it instead
// of receiving them through the connection, several times faster for a whole screen. The segment
// is marked for removal as soon as the server has attached it, so it goes with the process.
struct TSharedPicture {
  XShmSegmentInfo Info{};
  XImage* Image = nullptr;
  Visual* ForVisual = nullptr;
  int Depth = 0;
  bool Unusable = false;  // the server cannot attach (remote, or without the extension)
  ::Window Target = 0;    // the window the picture was last sent to; 0 while it holds nothing sent

  void Release(Display* D) {
    if (!Image) return;
    XShmDetach(D, &Info);
    XSync(D, False);
    Image->data = nullptr;
    XDestroyImage(Image);
    shmdt(Info.shmaddr);
    Image = nullptr;
    Target = 0;
  }
  // A picture of Width × Height for the visual; false when shared memory cannot be used, and
  // from then on.
  bool Fit(Display* D, Visual* V, int Dep, int Width, int Height) {
    if (Unusable) return false;
    if (Image && ForVisual == V && Depth == Dep && Image->width == Width && Image->height == Height) return true;
    Release(D);
    Unusable = !Create(D, V, Dep, Width, Height);
    return !Unusable;
  }
  bool Create(Display* D, Visual* V, int Dep, int Width, int Height) {
    if (!XShmQueryExtension(D)) return false;
    Image = XShmCreateImage(D, V, unsigned(Dep), ZPixmap, nullptr, &Info, unsigned(Width), unsigned(Height));
    if (!Image) return false;
    Info.shmid = Image->bits_per_pixel != 32
                     ? -1
                     : shmget(IPC_PRIVATE, size_t(Image->bytes_per_line) * size_t(Height), IPC_CREAT | 0600);
    void* at = Info.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(Info.shmid, nullptr, 0);
    bool attached = false;
    if (at != reinterpret_cast<void*>(-1)) {
      Info.shmaddr = Image->data = static_cast<char*>(at);
      Info.readOnly = True;
      const bool clean = Trapped([&] { attached = XShmAttach(D, &Info) != 0; });
      attached = clean && attached;
    }
    if (Info.shmid >= 0) shmctl(Info.shmid, IPC_RMID, nullptr);  // freed once both sides let go
    if (attached) {
      ForVisual = V;
      Depth = Dep;
      return true;
    }
    Image->data = nullptr;
    XDestroyImage(Image);
    Image = nullptr;
    if (at != reinterpret_cast<void*>(-1)) shmdt(at);
    return false;
  }
} sharedPicture;
}  // namespace

// Pixels is the picture's top row and Stride the step in bytes to the row below: negative for rows
// that lie bottom-up in memory (they are turned over as they are copied). Where the window has an
// alpha channel the fourth byte is made opaque as the rows are copied.
bool PutWindowPixels(TWindowHandle Window, int X, int Y, int Width, int Height, const uint32_t* Pixels, int Stride,
                     bool Shared, const std::vector<TRect>* Parts) {
  Display* d = Dpy();
  if (!d || !Window || Width <= 0 || Height <= 0) return false;
  Visual* vis = nullptr;
  int depth = 0;
  if (!LookOf(d, Window, vis, depth)) return false;
  if (depth < 24 || vis->c_class != TrueColor) return false;
  // A window with an alpha channel shows the fourth byte: it is set as the rows are copied.
  const bool opaque = depth > 24;
  // The parts to send, inside the picture: the whole picture unless the caller names parts.
  std::vector<TRect> parts;
  auto sendWhole = [&] { parts.assign(1, TRect{0, 0, Width, Height}); };
  if (Parts) {
    for (const TRect& r : *Parts) {
      TRect c{std::clamp(r.Left, 0, Width), std::clamp(r.Top, 0, Height), 0, 0};
      c.Right = std::clamp(r.Right, c.Left, Width);
      c.Bottom = std::clamp(r.Bottom, c.Top, Height);
      if (c.Width() > 0 && c.Height() > 0) parts.push_back(c);
    }
  } else {
    sendWhole();
  }
  // The columns of part R in row Y, to the same columns of the row at To.
  auto copyRow = [&](char* To, int Y, const TRect& R) {
    const auto* from =
        reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(Pixels) + ptrdiff_t(Y) * Stride) + R.Left;
    auto* to = reinterpret_cast<uint32_t*>(To) + R.Left;
    if (!opaque) {
      std::memcpy(to, from, size_t(R.Width()) * 4);
      return;
    }
    for (int x = 0; x < R.Width(); ++x) to[x] = from[x] | 0xFF000000u;
  };
  if (Shared && sharedPicture.Fit(d, vis, depth, Width, Height)) {
    XImage* img = sharedPicture.Image;
    // A picture the window has not had in full yet goes whole.
    if (sharedPicture.Target != Window) sendWhole();
    if (parts.empty()) return true;
    // A picture made in the shared one itself is not copied; only the fourth byte may need setting.
    const bool inPlace = reinterpret_cast<const char*>(Pixels) == img->data && Stride == img->bytes_per_line;
    for (const TRect& r : parts)
      for (int y = r.Top; y < r.Bottom; ++y) {
        char* row = img->data + ptrdiff_t(y) * img->bytes_per_line;
        if (!inPlace) {
          copyRow(row, y, r);
        } else if (opaque) {
          auto* p = reinterpret_cast<uint32_t*>(row) + r.Left;
          for (int x = 0; x < r.Width(); ++x) p[x] |= 0xFF000000u;
        }
      }
    // Trapped waits for the server: the picture is free for the next frame afterwards.
    const bool sent = Trapped([&] {
      GC gc = XCreateGC(d, Window, 0, nullptr);
      for (const TRect& r : parts)
        XShmPutImage(d, Window, gc, img, r.Left, r.Top, X + r.Left, Y + r.Top, unsigned(r.Width()),
                     unsigned(r.Height()), False);
      XFreeGC(d, gc);
    });
    sharedPicture.Target = sent ? Window : 0;
    if (!sent) ForgetLook(Window);
    return sent;
  }
  if (parts.empty()) return true;
  // Through the connection the rows go top-down, Stride apart: others are copied so first.
  std::vector<uint32_t> copy;
  if (Stride < Width * 4 || opaque) {
    copy.resize(size_t(Width) * size_t(Height));
    for (const TRect& r : parts)
      for (int y = r.Top; y < r.Bottom; ++y) copyRow(reinterpret_cast<char*>(&copy[size_t(y) * size_t(Width)]), y, r);
    Pixels = copy.data();
    Stride = Width * 4;
  }
  const bool sent = Trapped([&] {
    XImage* img = XCreateImage(d, vis, unsigned(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(Pixels)), unsigned(Width),
                               unsigned(Height), 32, Stride);
    if (!img) return;
    GC gc = XCreateGC(d, Window, 0, nullptr);
    for (const TRect& r : parts)
      XPutImage(d, Window, gc, img, r.Left, r.Top, X + r.Left, Y + r.Top, unsigned(r.Width()), unsigned(r.Height()));
    XFreeGC(d, gc);
    img->data = nullptr;  // the pixels belong to the caller
    XDestroyImage(img);
    XFlush(d);
  });
  if (!sent) ForgetLook(Window);
  return sent;
}

uint32_t* SharedWindowPicture(TWindowHandle Window, int Width, int Height, int& Stride) {
  Display* d = Dpy();
  if (!d || !Window || Width <= 0 || Height <= 0) return nullptr;
  Visual* vis = nullptr;
  int depth = 0;
  if (!LookOf(d, Window, vis, depth)) return nullptr;
  if (depth < 24 || vis->c_class != TrueColor || !sharedPicture.Fit(d, vis, depth, Width, Height)) return nullptr;
  Stride = sharedPicture.Image->bytes_per_line;
  return reinterpret_cast<uint32_t*>(sharedPicture.Image->data);
}

bool PutSharedWindowRows(TWindowHandle Window, int Y, int Rows) {
  Display* d = Dpy();
  XImage* img = sharedPicture.Image;
  if (!d || !Window || !img || Rows < 1 || Rows > img->height) return false;
  // A window with an alpha channel shows the fourth byte: it is set here.
  if (sharedPicture.Depth > 24)
    for (int y = 0; y < Rows; ++y) {
      auto* p = reinterpret_cast<uint32_t*>(img->data + ptrdiff_t(y) * img->bytes_per_line);
      for (int x = 0; x < img->width; ++x) p[x] |= 0xFF000000u;
    }
  // One wait for the server per call, which also brings an error (the window gone) back here;
  // the requests before it have had theirs already.
  const bool sent = Trapped(
      [&] {
        GC gc = XCreateGC(d, Window, 0, nullptr);
        XShmPutImage(d, Window, gc, img, 0, 0, 0, Y, unsigned(img->width), unsigned(Rows), False);
        XFreeGC(d, gc);
      },
      false);
  sharedPicture.Target = sent ? Window : 0;
  return sent;
}

bool KeepWindowAbove(TWindowHandle Window) {
  Display* d = Dpy();
  if (!d || !Window) return false;
  const ::Window root = DefaultRootWindow(d);
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  bool managed = false;
  return Trapped([&] {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1)
      managed = true;
    if (data) XFree(data);
    if (managed) {
      // A shown window asks its window manager (EWMH): add the state "above".
      XEvent ev{};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = Window;
      ev.xclient.message_type = state;
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = 1;  // add
      ev.xclient.data.l[1] = long(above);
      ev.xclient.data.l[3] = 1;  // from an application
      XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    } else {
      // Nobody manages the stacking: the window goes on top now. (No state is written on it:
      // FLTK reads the state back and would take a list without "full screen" for the window
      // leaving full screen.)
      XRaiseWindow(d, Window);
    }
    XFlush(d);
  });
}

void ProcessPendingEvents() {
  Display* d = Dpy();
  if (!d) return;
  // This connection selects no input; pending events are only errors and replies.
  while (XPending(d)) {
    XEvent ev;
    XNextEvent(d, &ev);
  }
}

// ---- Monitor power, the server's own saver, screen capture ---------------------------------------

#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

bool SetMonitorPower(bool On) {
  Display* d = Dpy();
  if (!d) return false;
  int ev, err;
  // Query first: the other DPMS calls print complaints when the extension is missing.
  if (!DPMSQueryExtension(d, &ev, &err) || !DPMSCapable(d)) return false;
  DPMSEnable(d);
  bool ok = DPMSForceLevel(d, On ? DPMSModeOn : DPMSModeOff);
  XFlush(d);
  return ok;
}

bool SuspendSystemScreenSaver(bool Suspend) {
  Display* d = Dpy();
  if (!d) return false;
  int ev, err;
  if (!XScreenSaverQueryExtension(d, &ev, &err)) return false;
  XScreenSaverSuspend(d, Suspend ? True : False);
  XFlush(d);
  return true;
}

namespace {
std::function<bool(uint32_t&)> idleSource;
}

void SetUserIdleTimeSource(std::function<bool(uint32_t&)> Source) { idleSource = std::move(Source); }

bool HasScreenSaverExtension() {
  Display* d = Dpy();
  int ev, err;
  return d && XScreenSaverQueryExtension(d, &ev, &err);
}

bool UserIdleTime(uint32_t& Ms) {
  if (idleSource) return idleSource(Ms);
  Display* d = Dpy();
  if (!d) return false;
  int ev, err;
  if (!XScreenSaverQueryExtension(d, &ev, &err)) return false;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return false;
  bool ok = XScreenSaverQueryInfo(d, DefaultRootWindow(d), info) != 0;
  if (ok) Ms = uint32_t(info->idle);
  XFree(info);
  return ok;
}

bool CaptureScreen(TRect& Rect, const std::function<bool(int Width, int Height)>& Size,
                   const std::function<uint32_t*(int Y)>& Row) {
  Display* d = Dpy();
  if (!d) return false;
  Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, root, &a) || a.width <= 0 || a.height <= 0) return false;
  // Not through shared memory: after a shared-memory read of the root window, Mesa's software
  // renderer on the same server drew the overlay text several times slower (measured with Xvfb).
  XImage* img = nullptr;
  Trapped([&] { img = XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap); });
  if (!img) return false;
  const bool sized = Size(a.width, a.height);
  if (sized) {
    Rect = {0, 0, a.width, a.height};
    bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xFF0000 &&
                  img->green_mask == 0xFF00 && img->blue_mask == 0xFF;
    for (int y = 0; y < a.height; ++y) {
      uint32_t* row = Row(y);
      if (direct) {
        // Depth 24 is B, G, R, 0 in memory: the rows copy straight.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(img->data + ptrdiff_t(y) * img->bytes_per_line);
        for (int x = 0; x < a.width; ++x) row[x] = src[x] & 0xFFFFFF;
      } else {
        for (int x = 0; x < a.width; ++x) {
          unsigned long p = XGetPixel(img, x, y);
          auto channel = [&](unsigned long mask) {
            if (!mask) return 0u;
            int shift = __builtin_ctzl(mask);
            unsigned long v = (p & mask) >> shift, max = mask >> shift;
            return unsigned(v * 255 / max);
          };
          row[x] = (channel(img->red_mask) << 16) | (channel(img->green_mask) << 8) | channel(img->blue_mask);
        }
      }
    }
  }
  XDestroyImage(img);
  return sized;
}
