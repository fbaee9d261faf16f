// The nineteen display options shared by every saver and the saver window: their table, their
// process-wide values, and the choice of the saver a new saver window starts with.
#pragma once
#include <cstdint>
#include <string>

#include "options/enuminfo.h"
#include "options/optiontables.h"
#include "savers/savermode.h"

class TDIniFile;

enum TDisplayOption : uint8_t {
  doStartupSaver, doAnimate, doAutomaticallySetCamera, doTimerEvent, doSpeed, doViewFPS, doViewDateAndTime,
  doViewRunTime, doDisableOpenGLForFaderAndCurves, doLights, doShadeModel, doUseReflector, doFog, doCullFace,
  doDepthTest, doFullScreen, doOnAllMonitors, doShutdownMonitorOnMouseMove, doShutdownMonitorTime
};
inline constexpr int32_t DisplayOptionCount = 19;
inline constexpr const char* DisplayOptionNames[DisplayOptionCount] = {
    "doStartupSaver", "doAnimate",   "doAutomaticallySetCamera", "doTimerEvent",
    "doSpeed",        "doViewFPS",   "doViewDateAndTime",        "doViewRunTime",
    "doDisableOpenGLForFaderAndCurves", "doLights", "doShadeModel", "doUseReflector",
    "doFog",          "doCullFace",  "doDepthTest",              "doFullScreen",
    "doOnAllMonitors", "doShutdownMonitorOnMouseMove", "doShutdownMonitorTime"};
inline constexpr TEnumTypeInfo DisplayOptionTypeInfo = {"TDisplayOption", DisplayOptionNames, DisplayOptionCount};

// The section of the settings file that holds them, and the dialog's caption.
inline constexpr const char* DisplayOptionsSection = "Display Options";

// The choices of doStartupSaver, in the order of its captions.
enum TStartupSaver : int32_t { ssSameAsLastTime, ssAscending, ssDescending, ssSameWholeDay, ssRandom };

// The table (names filled by InitDisplayOptions) and the values. Check, combo and time values
// are in Num; a check value is on when it is not zero (-1 when set by the program, 1 when read).
extern TOption DisplayOptions[DisplayOptionCount];
extern TParam DisplayParams[DisplayOptionCount];

// Fills the option names from the enumeration and sets every value to its default; the saver
// window's initialisation calls it once before the first reading.
void InitDisplayOptions();
// Reads or writes the whole table under "Display Options".
void RWDisplayOptions(TDIniFile& IniFile, bool Save);

// The mode a saver window starts with. Stored is the window's stored mode, Choice the value of
// doStartupSaver, Now the local date and time (days since 30 December 1899), WindowsBefore the
// number of saver windows this process created before this one.
TSaverMode StartupSaverMode(TSaverMode Stored, int32_t Choice, double Now, int32_t WindowsBefore);
// The same for a new saver window of this process, with the values in DisplayParams and the
// clock; each call counts one more saver window.
TSaverMode ChooseStartupSaver(TSaverMode Stored);
// Whether a saver draws with OpenGL: every saver but those that draw on the back bitmap (Fader
// and Curves) when that is shown without OpenGL.
bool SaverUsesOpenGL(TSaverMode Mode, bool BitmapForFaderAndCurves);
// Whether the first saver window of a start may draw with OpenGL, read ahead from the settings
// file (before anything else is set up) so that the driver is loaded early only when it will be
// used. Requested is a saver asked for on the command line, or -1 for the startup rule. True
// whenever the answer is not certain (a random or daily choice, several monitors).
bool StartupSaverMayUseOpenGL(const std::string& SettingsFile, int32_t Requested);
// Saver windows counted so far (tests reset it).
int32_t SaverWindowsCreated();
void ResetSaverWindowsCreated();
