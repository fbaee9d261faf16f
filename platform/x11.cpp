// X11 queries for windows the program does not own: foreground window, preview parent, pixels.
// Uses its own connection so that it works before and beside FLTK.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <mutex>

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

// Runs an X call sequence with errors caught instead of ending the process.
template <class F>
bool Trapped(F&& f) {
  XSync(dpy, False);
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
  if (!ok || !got) return false;
  Rect = {x, y, x + a.width, y + a.height};
  return true;
}

bool PutWindowPixels(TWindowHandle Window, int X, int Y, int Width, int Height, const uint32_t* Pixels, int Stride) {
  Display* d = Dpy();
  if (!d || !Window || Width <= 0 || Height <= 0) return false;
  XWindowAttributes a;
  bool got = false;
  if (!Trapped([&] { got = XGetWindowAttributes(d, Window, &a) != 0; }) || !got) return false;
  if (a.depth < 24 || a.visual->c_class != TrueColor) return false;
  return Trapped([&] {
    XImage* img = XCreateImage(d, a.visual, a.depth, ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(Pixels)), unsigned(Width),
                               unsigned(Height), 32, Stride);
    if (!img) return;
    GC gc = XCreateGC(d, Window, 0, nullptr);
    XPutImage(d, Window, gc, img, 0, 0, X, Y, unsigned(Width), unsigned(Height));
    XFreeGC(d, gc);
    img->data = nullptr;  // the pixels belong to the caller
    XDestroyImage(img);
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
