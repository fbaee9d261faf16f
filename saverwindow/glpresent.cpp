// Copying part of a back buffer through GLX_MESA_copy_sub_buffer, on FLTK's display connection
// (the one the window's context was made on).
#include "saverwindow/glpresent.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <GL/glx.h>

#include <cstring>

namespace {
using TCopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

// A whole token of the space-separated extension list.
bool HasExtension(const char* List, const char* Name) {
  const size_t n = std::strlen(Name);
  for (const char* p = List; p && (p = std::strstr(p, Name)); p += n)
    if ((p == List || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

TCopySubBuffer CopyFunction() {
  static const TCopySubBuffer f = []() -> TCopySubBuffer {
    if (!fl_display) return nullptr;
    if (!HasExtension(glXQueryExtensionsString(fl_display, fl_screen), "GLX_MESA_copy_sub_buffer")) return nullptr;
    return reinterpret_cast<TCopySubBuffer>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  }();
  return f;
}
}  // namespace

bool CanCopyBackBufferPart() { return fl_display && CopyFunction() != nullptr; }

void CopyBackBufferPart(Fl_Window* W, int X, int Y, int Width, int Height) {
  TCopySubBuffer f = fl_display ? CopyFunction() : nullptr;
  if (f && W && W->shown() && Width > 0 && Height > 0) f(fl_display, fl_xid(W), X, Y, Width, Height);
}
