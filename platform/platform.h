// Everything the operating system provides to the program, in one list. The X11 implementation
// fills it in when a display can be opened; otherwise the headless answers apply.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"

// ---- Paths (folders end with "/") -------------------------------------------------------------
struct TPlatformPaths {
  std::string StartDir;      // current directory at start
  std::string ExeFileName;   // /proc/self/exe
  std::string WorkDir;       // folder of the program
  std::string SysDir;        // $XDG_DATA_HOME/PlurixSaver/System/
  std::string WinDir;        // $XDG_DATA_HOME/PlurixSaver/
  std::string TempDir;       // $TMPDIR or /tmp/
  std::string AppTempDir;    // private to the user, mode 0700
  std::string AppDataDir;    // $XDG_CONFIG_HOME/ (default ~/.config/)
  std::string DataHome;      // $XDG_DATA_HOME/ (default ~/.local/share/)
  std::string HomeDir;       // $HOME/
};
// Reads the environment (XDG_*, TMPDIR, HOME) and the program location. AppTempDir is created
// here; returns false with an error text when it cannot be made private to this user.
bool ReadPlatformPaths(TPlatformPaths& Paths, std::string& Error);
// Creates (mode 0700) or checks a folder that must belong to this user alone.
bool EnsurePrivateDir(const std::string& Dir, std::string& Error);
// Joins a folder and a name with exactly one "/".
std::string PathJoin(const std::string& Dir, const std::string& Name);
std::string IncludeTrailingSlash(const std::string& Dir);
// The XDG user folder of a kind ("PICTURES", "DESKTOP"), from user-dirs.dirs or the default.
std::string XdgUserDir(const std::string& Kind);

// ---- Environment ---------------------------------------------------------------------------------
std::vector<std::pair<std::string, std::string>> EnvironmentList();
std::string GetEnv(const std::string& Name);
// The process's file-creation mask, read without changing it.
unsigned CurrentUmask();

// ---- Errors ------------------------------------------------------------------------------------
int LastErrorCode();                          // errno
std::string SystemErrorText(int Code);         // strerror, one line

// ---- Clocks ------------------------------------------------------------------------------------
int64_t PerformanceCounter();                  // CLOCK_MONOTONIC nanoseconds
int64_t PerformanceFrequency();                // 1000000000
void SetPerformanceCounterSource(std::function<int64_t()> Source, int64_t Frequency);  // tests
bool PerformanceCounterSimulated();            // a source above is installed
int64_t ProcessCPUTime();                      // CPU time of the process, in counter ticks
void SleepMs(uint32_t Ms);
// Milliseconds since this process was started (from the kernel's record of its start).
int64_t MillisecondsSinceProcessStart();
// Keeps freed blocks of up to 32 MB (a full-screen frame is 8 MB at 1920 × 1080) in the
// process's heap for the next frame instead of handing them back to the system and faulting
// them in again: the savers and the OpenGL driver allocate such frames many times a second.
// Called once at start.
void KeepFrameSizedMemory();
// Gives the heap's free pages back to the system (frame-sized blocks that the frames no longer
// use), so that the resident size is what is really in use.
void ReleaseUnusedFrameMemory();
double NowLocalDateTime();                     // local time, days since 30 December 1899
double NowUTCDateTime();

// ---- Locale --------------------------------------------------------------------------------------
// Raw values from the user's locale; an empty text or -1 where the locale gives nothing.
struct TLocaleValues {
  std::string NativeDigits, DecimalSep, ThousandSep, Grouping, NegativeSign, PositiveSign, ListSep, TimeSep,
      DateSep, ShortDateFormat;
  int Decimals = -1, NegativeFormat = -1, LeadingZero = -1;
};
TLocaleValues ReadLocaleValues();
// English name of the user's language from LANG / LC_ALL / LC_MESSAGES ("German", "Czech", …).
std::string UserLanguageName();

// ---- Registry stand-in ---------------------------------------------------------------------------
enum TRegRoot : uint8_t { rrCurrentUser, rrLocalMachine };
// Keys are written with "\" as in the original registry ("Control Panel\Desktop").
bool RegKeyExists(TRegRoot Root, const std::string& Key);
bool RegCreateKey(TRegRoot Root, const std::string& Key);
bool RegValueExists(TRegRoot Root, const std::string& Key, const std::string& Name);
bool RegReadString(TRegRoot Root, const std::string& Key, const std::string& Name, std::string& Value);
bool RegReadInteger(TRegRoot Root, const std::string& Key, const std::string& Name, int32_t& Value);
// Writing needs an existing key (keys are opened, not created).
bool RegWriteString(TRegRoot Root, const std::string& Key, const std::string& Name, const std::string& Value);
bool RegWriteInteger(TRegRoot Root, const std::string& Key, const std::string& Name, int32_t Value);
bool RegDeleteValue(TRegRoot Root, const std::string& Key, const std::string& Name);
// Where the store lives; re-read from disk on every call so other processes' writes are seen.
std::string RegistryFileName();
inline constexpr const char* RegRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* RegShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// ---- Display and windows ----------------------------------------------------------------------
// True when an X display can be opened (tried once; FLTK is only asked after this says yes).
bool HasDisplay();
using TWindowHandle = uint64_t;  // an X11 window id; 0 = none
TWindowHandle GetForegroundWindow();
bool SetForegroundWindow(TWindowHandle Window);
bool WindowExists(TWindowHandle Window);
bool IsWindowVisible(TWindowHandle Window);
// Outer rectangle of a window in root coordinates.
bool GetWindowRect(TWindowHandle Window, TRect& Rect);
// Copies a 32-bit BGRA picture (rows top-down, Stride bytes apart) into a window at X, Y. With
// Shared, through a shared-memory picture kept for the next call of the same size where the
// server allows it (setting that up costs more than sending one picture, and pays off from the
// second frame on); otherwise through the connection. Parts, when given, are the only parts of
// the picture (picture coordinates) that differ from the picture the last call put at the same
// place: only they are copied and sent (none when empty), unless the shared picture is new or was
// last sent to another window.
bool PutWindowPixels(TWindowHandle Window, int X, int Y, int Width, int Height, const uint32_t* Pixels, int Stride,
                     bool Shared = false, const std::vector<TRect>* Parts = nullptr);
// The shared-memory picture PutWindowPixels keeps, fitted to the window and Width × Height, for a
// caller that makes the next picture straight in it (rows top-down, Stride bytes apart): putting
// it then copies nothing. nullptr where the server cannot share memory with the program.
uint32_t* SharedWindowPicture(TWindowHandle Window, int Width, int Height, int& Stride);
// Sends the first Rows rows of that shared picture (its whole width, the fourth byte made opaque
// where the window shows it) to the window at row Y, and waits until the server has read them,
// so that the picture can take the next rows. False where the window is gone.
bool PutSharedWindowRows(TWindowHandle Window, int Y, int Rows);
// The root window of the default screen (0 without a display).
TWindowHandle RootWindowHandle();
// The index of the monitor that holds the point, numbered as FLTK numbers them (Xinerama's
// screens, else the X screens) but read on this layer's own connection; 0 when none does.
int MonitorIndexAt(int X, int Y);
// True when the window is in the full-screen state or covers the whole screen.
bool WindowIsFullScreen(TWindowHandle Window);
// Keeps a shown window above every other: the state "above" through the window manager where
// one runs (EWMH), else the window is raised.
bool KeepWindowAbove(TWindowHandle Window);
void ProcessPendingEvents();
// The keys held down now, read in one request to the X server (one bit per key code).
struct TKeyboardState {
  uint8_t Bits[32] = {};
  // X key symbols (FLTK's key numbers for letters, digits and the space bar are the same).
  bool Down(uint32_t KeySym) const;
};
// False, with no key down, without a display.
bool ReadKeyboardState(TKeyboardState& State);
// Monitor power through DPMS; false (and nothing done) where DPMS is missing.
bool SetMonitorPower(bool On);
// Keeps the X server's own screen saver from starting while saver windows exist.
bool SuspendSystemScreenSaver(bool Suspend);
// Milliseconds since the user's last input (the screen-saver extension); false without it.
bool UserIdleTime(uint32_t& Ms);
// Tests replace the server's idle time with their own (nullptr restores it).
void SetUserIdleTimeSource(std::function<bool(uint32_t&)> Source);
// True when the X server has the screen-saver extension (the idle time needs it).
bool HasScreenSaverExtension();
// The whole screen as 0x00RRGGBB pixels, written straight into rows the caller lays out: Size
// is told the screen's width and height once (false gives up), Row(Y) gives the address of
// row Y counted from the top. Rect receives the screen's rectangle.
bool CaptureScreen(TRect& Rect, const std::function<bool(int Width, int Height)>& Size,
                   const std::function<uint32_t*(int Y)>& Row);

// Starts loading Mesa's GLX library (EGL's when Headless) and its software driver (with LLVM,
// the largest part of making the first OpenGL context) on a thread, so that the work overlaps
// other start-up work; the OpenGL library later finds them loaded. Once per process; harmless
// when the files are missing. LIBGL_DRIVERS_PATH and MESA_LOADER_DRIVER_OVERRIDE are honoured.
// FinishOpenGLDriverPreload waits for that thread; it must be called before the first OpenGL
// context is made and before the process ends, so that the libraries' constructors never run
// beside the process's own teardown.
void StartOpenGLDriverPreload(bool Headless = false);
void FinishOpenGLDriverPreload();
// Whether StartOpenGLDriverPreload was called in this process.
bool OpenGLDriverPreloadStarted();

// ---- The system's suspend notice ------------------------------------------------------------------
// Starts watching for the system going to sleep (logind's PrepareForSleep on the system bus, at
// DBUS_SYSTEM_BUS_ADDRESS when that is set) on a thread of its own. False when not even the
// notice pipe could be made.
bool StartSuspendWatch();
// Readable when a notice came: the system is going to sleep, or the watch has given up.
int SuspendNoticeFd();
struct TSuspendNotice {
  bool Sleep = false;     // the system is going to sleep
  bool Watching = false;  // the bus has taken the watch (it passes logind's notice on now)
  std::string Problem;    // why the watch gave up (no bus, a refused or broken connection)
};
// Empties the notice pipe and tells what came.
TSuspendNotice ReadSuspendNotice();
// Ends the watch and waits for its thread.
void StopSuspendWatch();

// ---- Fonts ---------------------------------------------------------------------------------------
// The desktop's sans-serif family (DejaVu Sans on a fresh Debian) and its font file.
std::string SystemUIFontFamily();
std::string SystemUIFontFile(bool Bold = false);

// ---- Sounds and the shell -------------------------------------------------------------------------
// Plays a system event sound by its Windows name ("SystemQuestion", …); false when silent.
bool PlaySystemSound(const std::string& EventName);
// Opens a file, folder or web address with the desktop's handler (xdg-open), on a worker thread.
void ShellOpen(const std::string& Target);
// Whether the desktop's opener (xdg-open) is found on PATH as an executable file.
bool ShellOpenerAvailable();
// Opens a shared library by path or name and keeps it for the life of the process; null when it
// cannot be loaded, with the loader's reason in Error.
void* OpenLibrary(const std::string& LibraryPath, std::string& Error);
// An entry of an opened library; null when it has none of that name.
void* LibraryEntry(void* Handle, const std::string& EntryName);
// Sets Function to the entry Name of an open library, typed as the library's own declaration;
// false when the library has none.
template <class T>
bool BindLibraryEntry(void* Handle, const char* Name, T& Function) {
  Function = reinterpret_cast<T>(LibraryEntry(Handle, Name));
  return Function != nullptr;
}
// Loads a shared library by path and looks up an entry; false when either is missing.
bool LoadLibraryEntry(const std::string& LibraryPath, const std::string& EntryName, void** Entry, void** Handle);
void FreeLibraryHandle(void* Handle);

// ---- Pictures: clipboard; file dialogs
// Puts a picture on the clipboard: rows top-down, R, G, B bytes, Stride bytes from row to row.
// False without a display.
bool CopyPictureToClipboard(int Width, int Height, const uint8_t* RGB, int Stride);
// The file chooser: a file to open, a file name to save under, or a folder. It opens in
// StartFolder (an existing folder ending with "/") with Name in its name field; Filter is
// "Description|*.a;*.b|Description|*.c|…" (empty: every file). Chosen gets the full path. Its
// modal loop keeps the application's idle callbacks running. False when cancelled or without
// a display.
enum TFileChooserKind : uint8_t { fckOpen, fckSave, fckFolder };
bool ChooseFileName(TFileChooserKind Kind, const std::string& Title, const std::string& Filter,
                    const std::string& StartFolder, const std::string& Name, std::string& Chosen);
