// Rendering savers to files with a simulated clock.
#include "shell/render.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bitmap/dbitmap.h"
#include "core/datetime.h"
#include "core/programtime.h"
#include "core/random.h"
#include "core/strings.h"
#include "host/mainwindow.h"
#include "options/file.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "savers/displayoptions.h"
#include "savers/savers.h"
#include "saverwindow/runmode.h"
#include "services/messages.h"
#include "shell/animgif.h"

namespace {
// Digits alone pass: a sign, a space or an empty text is refused. The limit of 18 characters keeps
// strtoll from overflowing, since 999999999999999999 still fits in 64 bits. Value is overwritten
// even when the range check then fails, so callers use it only after true.
bool ReadInt(const std::string& Text, int64_t Min, int64_t Max, int64_t& Value) {
  if (Text.empty() || Text.size() > 18) return false;
  for (char c : Text)
    if (c < '0' || c > '9') return false;
  Value = std::strtoll(Text.c_str(), nullptr, 10);
  return Value >= Min && Value <= Max;
}

// A number within the mode range is tried first; otherwise the caption or the stored name must
// match in full, ignoring ASCII case. Mode is left alone when nothing matches.
bool FindMode(const std::string& Name, TSaverMode& Mode) {
  int64_t n;
  if (ReadInt(Name, 0, SaverModeCount - 1, n)) {
    Mode = TSaverMode(n);
    return true;
  }
  for (int m = 0; m < SaverModeCount; ++m)
    if (SameTextAscii(Name, SaverModeCaption(TSaverMode(m))) || SameTextAscii(Name, SaverModeNames[m])) {
      Mode = TSaverMode(m);
      return true;
    }
  return false;
}

// A frame is written as a new file in its folder and renamed to its name: a link someone put
// there (in a shared folder) is replaced, and the file it points to is never written.
bool WriteRenderedFile(const std::string& FileName, const std::string& Bytes) {
  TFile f;
  f.FReplaceLinks = true;
  if (!f.Open(FileName, fmRewrite, ffNoMark)) return false;
  const bool ok = f.BlockWrite(Bytes.data(), int64_t(Bytes.size()));
  // Close comes first in the expression so that the file is closed even after a failed write;
  // either failure makes the result false.
  return f.Close() && ok;
}

// Turns R, G, B, A bytes into B, G, R, 0, dropping the alpha. RGBA must hold W * H * 4 bytes; the
// target address is asked for afresh on each row, so no row spacing is assumed.
void FromRGBA(const std::vector<uint8_t>& RGBA, int W, int H, TDBitmap& Bmp) {
  Bmp.SetSize(W, H, clNone);
  for (int y = 0; y < H; ++y) {
    uint8_t* d = reinterpret_cast<uint8_t*>(Bmp.GetPixelAddr(0, y));
    const uint8_t* s = &RGBA[size_t(y) * size_t(W) * 4];
    for (int x = 0; x < W; ++x, d += 4, s += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = 0;
    }
  }
}
}  // namespace

const char* RenderParamDescription() {
  return "Renders a saver to files: Render=<saver>[,frames=N][,size=WxH][,fps=F][,out=file.png|file.gif]"
         "[,seed=S][,date=YYYY-MM-DD][,time=HH:MM:SS][,overlay=0|1][,folder=DIR (Pictures)]";
}

// Settings are applied to R as they are read, so a false result can leave R partly changed, and a
// repeated key takes its last value. The text is split at commas first, which means that a path in
// out or folder cannot contain one.
bool ParseRenderRequest(const std::string& Value, TRenderRequest& R, std::string& Error) {
  std::vector<std::string> parts = SplitString(Value, ',');
  bool haveMode = false;
  for (const std::string& raw : parts) {
    std::string p = TrimAscii(raw);
    if (p.empty()) continue;
    size_t eq = p.find('=');
    if (eq == std::string::npos) {
      if (haveMode || !FindMode(p, R.Mode)) {
        Error = "Unknown saver '" + p + "'.";
        return false;
      }
      haveMode = true;
      continue;
    }
    // Only the key is lowered; the value keeps its case for file names and may itself contain an
    // equals sign, as the cut is at the first one.
    std::string key = LowerCaseAscii(p.substr(0, eq)), v = p.substr(eq + 1);
    int64_t n;
    if (key == "saver") {
      if (!FindMode(v, R.Mode)) {
        Error = "Unknown saver '" + v + "'.";
        return false;
      }
      haveMode = true;
    } else if (key == "frames" && ReadInt(v, 1, 100000, n)) {
      R.Frames = int32_t(n);
    } else if (key == "fps" && ReadInt(v, 1, 1000, n)) {
      R.Fps = int32_t(n);
    } else if (key == "seed" && ReadInt(v, 0, INT64_MAX / 2, n)) {
      R.Seed = uint64_t(n);
    } else if (key == "overlay" && ReadInt(v, 0, 1, n)) {
      R.Overlay = n != 0;
    } else if (key == "out" && !v.empty()) {
      R.Out = v;
    } else if (key == "folder" && !v.empty()) {
      R.Folder = v;
    } else if (key == "size") {
      size_t x = LowerCaseAscii(v).find('x');
      int64_t w, h;
      if (x == std::string::npos || !ReadInt(v.substr(0, x), 1, 4096, w) || !ReadInt(v.substr(x + 1), 1, 4096, h)) {
        Error = "Size must be WxH with each side from 1 to 4096.";
        return false;
      }
      R.Width = int32_t(w);
      R.Height = int32_t(h);
    } else if (key == "date") {
      std::vector<std::string> d = SplitString(v, '-');
      int64_t yy, mo, dd;
      // The order of the tests matters: DaysInMonth gets a year and month already known to be in
      // range. 2024-02-29 passes, 2023-02-29 does not.
      if (d.size() != 3 || !ReadInt(d[0], 1, 9999, yy) || !ReadInt(d[1], 1, 12, mo) ||
          !ReadInt(d[2], 1, DaysInMonth(int32_t(yy), int32_t(mo)), dd)) {
        Error = "Date must be YYYY-MM-DD.";
        return false;
      }
      R.Year = int32_t(yy);
      R.Month = int32_t(mo);
      R.Day = int32_t(dd);
    } else if (key == "time") {
      std::vector<std::string> t = SplitString(v, ':');
      // Seconds may be left out: 12:30 keeps ss at 0.
      int64_t hh, mm, ss = 0;
      if (t.size() < 2 || t.size() > 3 || !ReadInt(t[0], 0, 23, hh) || !ReadInt(t[1], 0, 59, mm) ||
          (t.size() == 3 && !ReadInt(t[2], 0, 59, ss))) {
        Error = "Time must be HH:MM or HH:MM:SS.";
        return false;
      }
      R.Hour = int32_t(hh);
      R.Minute = int32_t(mm);
      R.Second = int32_t(ss);
    } else {
      // Known keys with an unusable value end here as well as unknown ones: fps=0 fails its range
      // test and falls through.
      Error = "Bad render setting '" + p + "'.";
      return false;
    }
  }
  if (!haveMode) {
    Error = "Name the saver to render, e.g. Render=Clock.";
    return false;
  }
  // Checked after the loop because folder may stand before the saver's name.
  const TSaverRegistration* saver = SaverRegistration(R.Mode);
  if (!R.Folder.empty() && !(saver && saver->RenderFolder)) {
    Error = "A folder is shown by the Pictures saver only.";
    return false;
  }
  if (R.Out.empty()) R.Out = "frames/" + SaverModeCaption(R.Mode) + ".png";
  // The text from the last dot on, or nothing without a dot, which the test below refuses.
  // RenderFrameFileName relies on that dot being there.
  std::string ext = LowerCaseAscii(R.Out.substr(R.Out.find_last_of('.') == std::string::npos ? R.Out.size()
                                                                                          : R.Out.find_last_of('.')));
  if (ext != ".png" && ext != ".gif") {
    Error = "The output must end with .png or .gif.";
    return false;
  }
  return true;
}

// Out must contain a dot. The index is padded to five digits and grows beyond them: 7 gives
// _00007, 100000 gives _100000.
std::string RenderFrameFileName(const std::string& Out, int32_t Index) {
  size_t dot = Out.find_last_of('.');
  char num[16];
  std::snprintf(num, sizeof num, "_%05d", int(Index));
  return Out.substr(0, dot) + num + Out.substr(dot);
}

int RunRender(const TRenderRequest& R) {
  if (!SaverAvailable(R.Mode)) {
    std::fprintf(stderr, "The %s saver is not part of this build yet.\n", SaverModeCaption(R.Mode).c_str());
    return 1;
  }
  std::string out = R.Out[0] == '/' ? R.Out : StartDir + R.Out;
  size_t slash = out.rfind('/');
  if (slash != std::string::npos && !CreateDirEx(out.substr(0, slash + 1))) return 1;
  bool gif = EndsTextAscii(out, ".gif");

  // The clocks every saver and the overlay read advance by exactly one frame per frame.
  int64_t simNs = 1000000000;
  // The sources read the local simNs by reference, so they must be taken out again before this
  // function returns. It starts at one second, which the tick source reports as 1000.
  SetPerformanceCounterSource([&] { return simNs; }, 1000000000);
  SetTickSource([&] { return uint32_t(simNs / 1000000); });
  ProgramStartTick = GetTickCount();
  LockRandomSeed(true, R.Seed);
  // The date and time the savers and the overlay show start at the requested (or the fixed
  // default) moment and advance with the simulated clock, so the same settings give the same
  // frames whenever they are rendered.
  TDateTimeParts start;
  start.Year = R.Year;
  start.Month = R.Month;
  start.Day = R.Day;
  start.Hour = R.Hour;
  start.Minute = R.Minute;
  start.Second = R.Second;
  const double startDateTime = EncodeDateTime(start);
  // Elapsed milliseconds divided by 86400000 give days: at 25 frames per second frame 25 is 1000
  // ms, one second, after the start.
  SetSaverDateTimeSource([&, startDateTime] {
    // Whole milliseconds: the clock's seconds turn exactly on the frame that reaches them.
    return startDateTime + double((simNs - 1000000000) / 1000000) / 86400000.0;
  });
  RunMode = rmExecuteSaver;
  // What the saver itself needs for rendering (the Fader's desktop, the Pictures saver's folder).
  const TSaverRegistration& saver = *SaverRegistration(R.Mode);
  if (saver.RenderPrepare) {
    TRenderSetup setup;
    setup.Width = R.Width;
    setup.Height = R.Height;
    setup.Folder = R.Folder.empty() || R.Folder[0] == '/' ? R.Folder : StartDir + R.Folder;
    saver.RenderPrepare(setup);
  }
  int rc = 0;
  {
    // This block ends the window's life before RenderCleanup runs and before the simulated clocks
    // are removed.
    TfMain window(0);
    DisplayParams[doFullScreen].Num = 0;
    window.SetFullScreen(false);
    window.resize(0, 0, R.Width, R.Height);
    if (!R.Overlay)
      for (auto o : {doViewFPS, doViewDateAndTime, doViewRunTime}) DisplayParams[o].Num = 0;
    Randomize();
    window.SwitchMode(R.Mode);
    window.DTimer.SetEventStep(esFrequency);
    window.DTimer.SetInterval(uint32_t(R.Fps));
    window.DTimer.SetEnabled(false);
    window.DTimer.SetEnabled(true);
    TAnimatedGif animation;
    std::string error;
    // After a failure rc skips the frame loop, but the cleanup below still runs.
    if (gif && !animation.Open(out, R.Width, R.Height, error)) {
      std::fprintf(stderr, "Cannot write %s: %s\n", out.c_str(), error.c_str());
      rc = 1;
    }
    std::vector<uint8_t> rgba;
    TDBitmap frame;
    const int64_t period = 1000000000LL / R.Fps;
    for (int32_t i = 0; rc == 0 && i < R.Frames; ++i) {
      // The clock moves before the idle pass, so the timers handled there already see the new
      // frame's time.
      simNs += period;
      TDIdleTimer::IdlePass();
      if (!window.RenderFrame(rgba)) {
        std::fprintf(stderr, "The frame could not be drawn (no OpenGL without a display?).\n");
        rc = 1;
        break;
      }
      if (gif) {
        // GIF delays count hundredths of a second: 25 frames per second give 4, and rates above
        // 100 are held at 1.
        if (!animation.AddFrame(rgba, int(100 / R.Fps > 0 ? 100 / R.Fps : 1), error)) {
          std::fprintf(stderr, "Cannot write %s: %s\n", out.c_str(), error.c_str());
          rc = 1;
        }
      } else {
        FromRGBA(rgba, R.Width, R.Height, frame);
        std::string bytes;
        int32_t quality = 0;
        // Files are numbered from 1. A failed encoding skips the write, and either failure ends
        // the loop through rc.
        if (!frame.SaveToMemory(bytes, "png", quality) || !WriteRenderedFile(RenderFrameFileName(out, i + 1), bytes))
          rc = 1;
      }
    }
    // Close is called even after an earlier failure, but only a first failure is reported.
    if (gif && !animation.Close(error) && rc == 0) {
      std::fprintf(stderr, "Cannot write %s: %s\n", out.c_str(), error.c_str());
      rc = 1;
    }
    // The render changes no stored settings: the window is dropped without its closing save.
    window.Closing = true;
  }
  if (saver.RenderCleanup) saver.RenderCleanup();
  SetSaverDateTimeSource(nullptr);
  SetPerformanceCounterSource(nullptr, 0);
  SetTickSource(nullptr);
  LockRandomSeed(false, 0);
  if (rc == 0) {
    std::printf("Rendered %d frames of %s to %s\n", int(R.Frames), SaverModeCaption(R.Mode).c_str(),
                gif ? out.c_str() : RenderFrameFileName(out, 1).c_str());
    LogAdd("Rendered " + std::to_string(R.Frames) + " frames of " + SaverModeCaption(R.Mode) + " to " + out,
           mlInformation);
  }
  return rc;
}
