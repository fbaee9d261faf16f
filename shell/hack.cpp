// The hack loop: a saver window that is never shown renders each frame off screen (headless
// EGL) and the frame is copied into the daemon's window, whose size it follows. No menu, no
// input, no grabs, no monitor switching: the daemon owns all of that.
#include "shell/hack.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/programtime.h"
#include "host/mainwindow.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "saverwindow/runmode.h"
#include "saverwindow/timer.h"
#include "services/messages.h"
#include "shell/stopsignals.h"

namespace {
int Fail(const std::string& Text) {
  LogAdd(Text, mlError);
  std::fprintf(stderr, "%s\n", Text.c_str());
  return 1;
}

// The monitor under the window's centre (one hack copy runs per monitor).
// Asked on the platform's connection: FLTK's own would open its whole display (input methods,
// fonts), which the hack, drawing off screen, never needs.
int MonitorOf(const TRect& R) {
  int n = MonitorIndexAt(R.Left + R.Width() / 2, R.Top + R.Height() / 2);
  return std::clamp(n, 0, 7);
}

// Rows of an OpenGL frame read and sent at a time: a band of about half a megabyte, small beside
// the frame, large enough that the few bands of a frame cost little more than one whole picture.
int FrameBandRows(int Width) { return std::max(1, (512 << 10) / (4 * std::max(1, Width))); }

int settingsLock = -1;

// The saver the copy showed is kept in its own section, so that the startup rule goes on from it
// next time. Several copies end together and each writes the whole file when it closes: from
// here until the file is written (ReleaseHackSettings) a lock keeps the others waiting, and the
// file is read again so that what the others wrote stays.
void StoreSaverMode(const std::string& Section, TSaverMode Mode) {
  if (!MainIni) return;
  if (!AppTempDir.empty() && settingsLock < 0) {
    settingsLock = open((AppTempDir + "Settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (settingsLock >= 0) flock(settingsLock, LOCK_EX);
  }
  MainIni->FreeData();
  MainIni->LoadFromFile();
  uint8_t m = Mode;
  MainIni->RWEnum(Section, SaverModeTypeInfo, m, true);
}
}  // namespace

void ReleaseHackSettings() {
  if (settingsLock >= 0) close(settingsLock);
  settingsLock = -1;
}

std::string HackWindowName(int Monitor) {
  return Monitor <= 0 ? std::string("fMain") : "fMain_" + std::to_string(Monitor);
}

int RunHack(const THackRequest& Request) {
  if (!Request.Error.empty()) return Fail(Request.Error);
  if (!HasDisplay()) return Fail("There is no display to draw the saver on (DISPLAY is not set or cannot be opened).");
  TWindowHandle target = Request.Window ? Request.Window : RootWindowHandle();
  char hex[24];
  std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(target));
  const std::string targetText = hex;
  TRect rect;
  if (!WindowExists(target) || !GetWindowRect(target, rect))
    return Fail("The window " + (Request.WindowText.empty() ? targetText : Request.WindowText) + " does not exist.");
  if (!InstallStopSignals()) return Fail("The stop signals could not be set up.");
  int monitor = MonitorOf(rect);
  LogAdd("Hack in window " + targetText + " (" + std::to_string(rect.Width()) + " x " +
             std::to_string(rect.Height()) + ", monitor " + std::to_string(monitor + 1) + ")",
         mlInformation);

  // The window pixels of the first OpenGL frame, or of every frame where no shared picture can be
  // had. Nothing is touched ahead for an OpenGL frame: the driver's large zeroed blocks (its
  // context, its state stack) would land on touched pages and stay resident whole, and the first
  // frame comes no later without it.
  std::vector<uint32_t> pixels;

  RunMode = rmExecuteSaver;
  int rc = 0;
  {
    if (Request.Saver >= 0 && Request.Saver < SaverModeCount) RequestedStartupSaver = TSaverMode(Request.Saver);
    TfMain window(monitor);
    window.Closing = true;  // the window itself saves nothing: the daemon's arguments are not settings
    DisplayParams[doFullScreen].Num = 0;
    DisplayParams[doShutdownMonitorTime].Num = 0;
    window.SetFullScreen(false);
    if (Request.Speed > 0) {
      // The daemon's speed is frames per second: the timer counts ticks by frequency for it.
      DisplayParams[doTimerEvent].Num = esFrequency;
      window.DisplayOptionChanged(doTimerEvent);
      DisplayParams[doSpeed].Num = Request.Speed;
      window.DisplayOptionChanged(doSpeed);
    }
    if (Request.ViewFPS >= 0) DisplayParams[doViewFPS].Num = Request.ViewFPS ? -1 : 0;
    if (Request.ViewDateAndTime >= 0) DisplayParams[doViewDateAndTime].Num = Request.ViewDateAndTime ? -1 : 0;
    if (Request.ViewRunTime >= 0) DisplayParams[doViewRunTime].Num = Request.ViewRunTime ? -1 : 0;
    if (Request.Saver >= 0 && Request.Saver != window.SaverMode) window.SwitchMode(TSaverMode(Request.Saver));
    window.resize(0, 0, std::max(1, rect.Width()), std::max(1, rect.Height()));

    bool firstFrame = true;
    // A frame drawn into a bitmap whose saver knows what changed sends only that part; now and
    // then a whole frame goes, in case something else drew into the window.
    uint32_t wholeSentAt = 0;
    std::vector<TRect> parts;
    bool memoryReleased = false;
    constexpr uint32_t WholeFrameEvery = 2000;  // ms
    // The shared picture that shows the last frame sent (drawn there, or copied there whole or in
    // the parts that changed since it showed the one before), at its size: a saver that draws
    // over its last frame may go on drawing there.
    const uint32_t* heldRows = nullptr;
    int heldWidth = 0, heldHeight = 0;
    for (;;) {
      TRect now;
      if (!GetWindowRect(target, now)) {
        LogAdd("The hack's window is gone", mlInformation);
        break;
      }
      if (now.Width() != window.w() || now.Height() != window.h())
        window.resize(0, 0, std::max(1, now.Width()), std::max(1, now.Height()));
      uint32_t ticks = window.Saver ? window.DTimer.TimerCount : 0;
      int32_t wait = TDIdleTimer::IdlePass();
      if (firstFrame || window.DTimer.TimerCount != ticks) {
        // An OpenGL frame's first picture goes through the connection (setting up the shared
        // picture costs more than it saves once), read top-down. Later frames, and every frame
        // drawn into a bitmap, go through shared memory where the server allows it, copied there
        // straight from the bitmap or from the rows as OpenGL left them.
        const bool shared = !firstFrame || !IsOpenGLBackground(window.Background());
        const uint32_t* top = nullptr;
        ptrdiff_t stride = 0;
        bool drawn = false, sentInBands = false, bandSent = true;
        int sharedStride = 0;
        // An OpenGL frame that need not stay in the shared picture for the next one is read a band
        // of rows at a time into a shared picture of one band and sent from there: no frame-sized
        // copy beside the driver's own picture. Others are made in a shared picture of the
        // window's size, which keeps the last frame for the next.
        const bool bands = shared && window.ReadsFramesInBands();
        const int bandRows = std::min(window.h(), FrameBandRows(window.w()));
        uint32_t* sharedRows = nullptr;
        if (bands)
          sharedRows = SharedWindowPicture(target, window.w(), bandRows, sharedStride);
        else if (shared && window.PaintsWindowInto())
          sharedRows = SharedWindowPicture(target, window.w(), window.h(), sharedStride);
        const bool held =
            !bands && sharedRows && sharedRows == heldRows && heldWidth == window.w() && heldHeight == window.h();
        // A still picture that would come out as the last frame is not painted again: the shared
        // picture shows it already, and goes whole now and then. One whose overlay lines changed
        // is painted, and only those lines' areas go.
        std::vector<TRect> stillAreas;
        const bool still = held && window.StillFrameChanges(stillAreas);
        bool drawnInto = false;
        auto sendBand = [&](int Top) { return PutSharedWindowRows(target, Top, bandRows); };
        if (still && stillAreas.empty()) {
          drawn = true;
          top = sharedRows;
          stride = sharedStride;
        } else if (sharedRows && (bands ? window.PaintWindowInBands(sharedRows, sharedStride, bandRows, sendBand, bandSent)
                                        : window.PaintWindowInto(sharedRows, sharedStride, held))) {
          // Read by the driver or drawn by the saver straight into the shared picture: the first
          // frame's own buffer, the back bitmap and the heap's other free pages are given back
          // once.
          drawn = drawnInto = true;
          sentInBands = bands;
          top = sharedRows;
          stride = sharedStride;
          if (!memoryReleased) {
            memoryReleased = true;
            std::vector<uint32_t>().swap(pixels);
            ReleaseUnusedFrameMemory();
          }
        } else if (!bandSent) {
          drawn = sentInBands = true;
        } else if (shared) {
          drawn = window.PaintWindowRows(pixels, top, stride);
        } else if ((drawn = window.RenderWindowPixels(pixels))) {
          top = pixels.data();
          stride = ptrdiff_t(window.w()) * 4;
        }
        if (!drawn) {
          rc = Fail("The frame could not be drawn: OpenGL is not available.");
          break;
        }
        const uint32_t now = GetTickCount();
        bool partial = false;
        if (shared && !firstFrame && now - wholeSentAt < WholeFrameEvery) {
          if (still) parts = stillAreas;
          partial = still || window.ChangedFrameAreas(parts);
        }
        if (!partial) wholeSentAt = now;
        if (sentInBands ? !bandSent
                        : !PutWindowPixels(target, 0, 0, window.w(), window.h(), top, int(stride), shared,
                                           partial ? &parts : nullptr)) {
          // The daemon takes its window away before it sends the signal: that is the usual end.
          if (WindowExists(target))
            rc = Fail("The window " + targetText + " takes no true-colour picture.");
          else
            LogAdd("The hack's window is gone", mlInformation);
          break;
        }
        heldRows = !sentInBands && sharedRows && (drawnInto || !partial || held) ? sharedRows : nullptr;
        heldWidth = window.w();
        heldHeight = window.h();
        if (firstFrame) {
          firstFrame = false;
          LogAdd("First frame after " + std::to_string(MillisecondsSinceProcessStart()) + " ms", mlDebug);
        }
      }
      ProcessPendingEvents();
      if (WaitForStop(wait < 0 ? 40 : std::min(wait, 40))) {
        LogAdd("Closing on a signal", mlInformation);
        break;
      }
    }
    StoreSaverMode(HackWindowName(monitor), window.SaverMode);
  }
  return rc;
}
