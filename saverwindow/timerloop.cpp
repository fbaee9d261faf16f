// FLTK idle callback and timeout that run TDIdleTimer::IdlePass.
#include "saverwindow/timerloop.h"

#include <FL/Fl.H>

#include "saverwindow/timer.h"

namespace {
bool idleInstalled = false;

void IdleCb(void*);

void Install() {
  if (!idleInstalled) {
    idleInstalled = true;
    Fl::add_idle(IdleCb);
  }
}

void WakeCb(void*) { Install(); }

void IdleCb(void*) {
  int32_t wait = TDIdleTimer::IdlePass();
  if (wait == 0) return;  // run again at once
  Fl::remove_idle(IdleCb);
  idleInstalled = false;
  // Events wake the loop at any time; the timeout brings the pass back when a tick is near.
  if (wait > 0) Fl::add_timeout(wait / 1000.0, WakeCb);
}
}  // namespace

void InstallTimerLoop() {
  TDIdleTimer::SetWakeHook(Install);
  Install();
}
