// The display options table with its defaults and ranges, and the startup-saver rule.
#include "savers/displayoptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <exception>

#include "core/random.h"
#include "options/inifile.h"
#include "platform/platform.h"
#include "savers/registration.h"

// Names are empty here and filled from TDisplayOption by InitDisplayOptions.
TOption DisplayOptions[DisplayOptionCount] = {
    {"", vsCombo, {}, 3, 0, 4, "Same As Last Time\tAscending\tDescending\tSame Whole Day\tRandom"},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCombo, {}, 0, 0, 2, "Interval\tFrequency\tCPU"},
    {"", vsSpin, {}, 40, 0, 1000, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCombo, {}, 1, 0, 1, "Flat\tSmooth"},
    {"", vsCheck, {}, 0, 0, 1, ""},
    {"", vsCheck, {}, 0, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 0, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsTime, {}, 600000, 0, 86399999, ""},
};

TParam DisplayParams[DisplayOptionCount];

namespace {
// Counts the calls of ChooseStartupSaver, not windows still open; nothing here lowers it except
// the reset.
int32_t windowsCreated = 0;
}

void InitDisplayOptions() {
  InitOptionNames(DisplayOptionTypeInfo, DisplayOptions, DisplayOptionCount - 1);
  DefaultOptions(DisplayOptions, DisplayOptionCount, DisplayParams);
}

// The option names are empty strings until InitDisplayOptions has run, so call that first.
void RWDisplayOptions(TDIniFile& IniFile, bool Save) {
  RWOptions(DisplayOptions, DisplayOptionCount, DisplayParams, IniFile, DisplayOptionsSection, Save);
}

// Depends only on its arguments, except for the random choice. A stored mode out of range counts
// as smBlank before any stepping.
TSaverMode StartupSaverMode(TSaverMode Stored, int32_t Choice, double Now, int32_t WindowsBefore) {
  const int64_t m = Stored < SaverModeCount ? Stored : smBlank;
  // The second addition and remainder bring a negative value back into range: -1 becomes
  // SaverModeCount - 1, where a plain % would leave -1.
  auto wrap = [](int64_t v) { return TSaverMode(((v % SaverModeCount) + SaverModeCount) % SaverModeCount); };
  switch (Choice) {
    case ssAscending: return wrap(m + 1);
    // "Descending" steps to the previous mode.
    case ssDescending: return wrap(m + SaverModeCount - 1);
    case ssSameWholeDay: {
      // Whole days of the local date, reduced before conversion so that no clock value overflows.
      const double day = std::isfinite(Now) ? std::fmod(std::floor(Now), double(SaverModeCount)) : 0;
      // The mode moves on by one each day, and by one more for each window created earlier, so
      // several windows opened on the same day start with successive modes. The count is reduced
      // first, which keeps the sum small.
      return wrap(int64_t(day) + WindowsBefore % SaverModeCount);
    }
    case ssRandom: return TSaverMode(Random(SaverModeCount));
    // Covers ssSameAsLastTime and also any unknown choice.
    default: return TSaverMode(m);
  }
}

// The count is taken before it is raised, so the first window passes 0. It stops at INT32_MAX
// because a signed overflow would be undefined. DisplayParams must already hold the settings.
TSaverMode ChooseStartupSaver(TSaverMode Stored) {
  const int32_t before = windowsCreated;
  if (windowsCreated < INT32_MAX) ++windowsCreated;
  return StartupSaverMode(Stored, DisplayParams[doStartupSaver].Num, NowLocalDateTime(), before);
}

// A mode without a registration counts as using OpenGL.
bool SaverUsesOpenGL(TSaverMode Mode, bool BitmapForFaderAndCurves) {
  const TSaverRegistration* r = SaverRegistration(Mode);
  return !(r && r->Background == sbBitmap && BitmapForFaderAndCurves);
}

// Reads the file into memory, parses it into local values and applies the startup rule to them.
// DisplayParams and the window count stay untouched, so the real start is not affected by this
// look.
bool StartupSaverMayUseOpenGL(const std::string& SettingsFile, int32_t Requested) {
  // Only a look ahead: anything that is not a plain, readable settings file is left for the
  // program's own reading to report, and the answer is "may use OpenGL".
  std::string text;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the S_ISREG
  // test below then rejects it.
  int fd = open(SettingsFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A file that does not exist is no obstacle: the text stays empty and the defaults decide.
  if (fd < 0 && errno != ENOENT) return true;
  if (fd >= 0) {
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (int64_t(1) << 26);
    if (ok) {
      text.resize(size_t(st.st_size));
      size_t done = 0;
      // A read may return fewer bytes than asked, hence the loop. A result of 0 means the file
      // became shorter since fstat and counts as a failure, like an error.
      while (ok && done < text.size()) {
        ssize_t r = read(fd, text.data() + done, text.size() - done);
        if (r <= 0) ok = false;
        else done += size_t(r);
      }
    }
    close(fd);
    // Tested before parsing, so that a text whose model would exceed the limit is never loaded.
    if (!ok || IniModelSize(text) > MaxSettingsMemory(text.size())) return true;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  }
  try {
    TDIniFile ini(SettingsFile);
    ini.FQuiet = true;
    ini.LoadFromText(std::move(text));
    // This may run before InitDisplayOptions, so the shared table's names are filled here too.
    InitOptionNames(DisplayOptionTypeInfo, DisplayOptions, DisplayOptionCount - 1);
    TParam params[DisplayOptionCount];
    DefaultOptions(DisplayOptions, DisplayOptionCount, params);
    RWOptions(DisplayOptions, DisplayOptionCount, params, ini, DisplayOptionsSection, false);
    const bool bitmap = params[doDisableOpenGLForFaderAndCurves].Num != 0;
    // An explicit request decides alone, ahead of the monitor and startup options.
    if (Requested >= 0 && Requested < SaverModeCount) return SaverUsesOpenGL(TSaverMode(Requested), bitmap);
    const int32_t choice = params[doStartupSaver].Num;
    if (params[doOnAllMonitors].Num != 0 || choice == ssRandom || choice == ssSameWholeDay) return true;
    uint8_t stored = smBlank;
    ini.RWEnum("fMain", SaverModeTypeInfo, stored, false);
    // The zeros for clock and window count have no effect: only ssSameWholeDay uses them, and that
    // choice has already returned.
    const TSaverMode mode = StartupSaverMode(stored < SaverModeCount ? TSaverMode(stored) : smBlank, choice, 0, 0);
    return SaverUsesOpenGL(mode, bitmap);
  } catch (const std::exception&) {
    return true;  // the window reads the file again and reports what is wrong with it
  }
}

int32_t SaverWindowsCreated() { return windowsCreated; }
void ResetSaverWindowsCreated() { windowsCreated = 0; }
