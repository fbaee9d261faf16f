// The idle watcher: a loop that follows the user's idle time (the X server's, or in a Wayland
// session the compositor's notifications), starts "/s" as a child process and waits for it, until
// the session ends (SIGTERM, SIGHUP or the X server going away).
#include "shell/daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/version.h"
#include "options/file.h"
#include "options/inifile.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "saverwindow/runmode.h"
#include "services/messages.h"
#include "shell/idlesource.h"
#include "shell/stopsignals.h"

extern char** environ;

TOption DaemonOptions[DaemonOptionCount] = {
    {"", vsTime, {}, 600000, 1000, 86399999, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
    {"", vsCheck, {}, 0, 0, 1, ""},
    {"", vsCheck, {}, 1, 0, 1, ""},
};
TParam DaemonParams[DaemonOptionCount];

namespace {
constexpr const char* kNames[DaemonOptionCount] = {"dmIdleTime", "dmSkipWhenFullScreen", "dmStartWithSession",
                                                   "dmEndOnInput"};
constexpr TEnumTypeInfo kTypeInfo = {"TDaemonOption", kNames, DaemonOptionCount};
bool initialized = false;

int Fail(const std::string& Text) {
  LogAdd(Text, mlError);
  std::fprintf(stderr, "%s\n", Text.c_str());
  return 1;
}

void WriteAutostart(bool On) {
  std::string file = DaemonAutostartFile();
  if (!On) {
    if (FileExists(file)) DeleteFileEx(file);
    return;
  }
  std::string exe;
  for (char c : ExeFileName) {
    if (c == '"' || c == '\\' || c == '`' || c == '$') exe += '\\';
    exe += c;
  }
  CreateDirEx(file.substr(0, file.rfind('/') + 1));
  WriteStringToFile(file,
                    "[Desktop Entry]\nType=Application\nName=" + std::string(ProductName) +
                        " idle watcher\nComment=Starts " + ProductName + " when the computer is idle\nExec=\"" +
                        exe + "\" -Daemon\nTerminal=false\nX-GNOME-Autostart-enabled=true\n",
                    false, fcAnsi, fsOwnerWritesOnly);
}

// The saver as a child process; its exit is collected by SaverAlive.
pid_t child = -1;

bool StartChild() {
  std::string exe = ExeFileName;
  std::string s = "/s";
  char* argv[] = {exe.data(), s.data(), nullptr};
  std::vector<std::string> inherited;
  // The saver follows its watcher, however the watcher ends.
  const std::string watcherName = std::string(WatcherEnvironmentName) + "=";
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, watcherName.c_str(), watcherName.size()) != 0) inherited.emplace_back(*e);
  std::vector<std::string> marked = SaverEnvironment(inherited, DaemonParams[dmEndOnInput].Num != 0);
  marked.push_back(watcherName + std::to_string(getpid()));
  std::vector<char*> env;
  for (std::string& e : marked) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, env.data()) != 0) return false;
  child = pid;
  LogAdd("Idle watcher: the saver started (process " + std::to_string(pid) + ")", mlInformation);
  return true;
}

bool ChildAlive() {
  if (child <= 0) return false;
  int status = 0;
  pid_t r = waitpid(child, &status, WNOHANG);
  if (r == 0) return true;
  LogAdd("Idle watcher: the saver ended", mlInformation);
  child = -1;
  return false;
}

// Ends the saver the watcher started; it is collected by ChildAlive once it has closed.
void EndWatchedSaver(const std::string& Why) {
  if (child <= 0) return;
  LogAdd("Idle watcher: " + Why + "; the saver ends", mlInformation);
  kill(child, SIGTERM);
}

int64_t FileTime(const std::string& Name) {
  struct stat st;
  return stat(Name.c_str(), &st) == 0 ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
}
}  // namespace

std::vector<std::string> SaverEnvironment(const std::vector<std::string>& Inherited, bool EndOnInput) {
  // Nobody is at the keyboard when the saver starts: it must not open a dialog.
  std::vector<std::string> env{std::string(UnattendedEnvironmentName) + "=1",
                               std::string(EndOnInputEnvironmentName) + (EndOnInput ? "=1" : "=0")};
  auto marked = [](const std::string& E, const char* Name) {
    const size_t n = std::strlen(Name);
    return E.size() > n && E.compare(0, n, Name) == 0 && E[n] == '=';
  };
  for (const std::string& e : Inherited)
    if (!marked(e, UnattendedEnvironmentName) && !marked(e, EndOnInputEnvironmentName)) env.push_back(e);
  return env;
}

bool EndSaverOnUserInput() {
  if (DaemonParams[dmEndOnInput].Num == 0 || child <= 0) return false;
  // A saver that has just ended is collected by ChildAlive; the signal does it no harm meanwhile.
  LogAdd("Idle watcher: input ends the saver", mlInformation);
  return kill(child, SIGTERM) == 0;
}

std::string DaemonAutostartFile() {
  std::string config = GetEnv("XDG_CONFIG_HOME");
  if (config.empty()) config = IncludeTrailingSlash(GetEnv("HOME")) + ".config";
  return IncludeTrailingSlash(config) + "autostart/" + InternalName + "-Daemon.desktop";
}

void ReadDaemonOptions(TDIniFile* Ini) {
  if (!initialized) {
    initialized = true;
    InitOptionNames(kTypeInfo, DaemonOptions, DaemonOptionCount - 1);
    DefaultOptions(DaemonOptions, DaemonOptionCount, DaemonParams);
  }
  if (!Ini) Ini = MainIni;
  if (!Ini) return;
  try {
    RWOptions(DaemonOptions, DaemonOptionCount, DaemonParams, *Ini, DaemonOptionsSection, false);
  } catch (const std::exception& e) {
    LogException(e);
  }
}

bool DaemonEndOnInput() { return DaemonParams[dmEndOnInput].Num != 0; }

void DaemonOptionChanged(int32_t Index) {
  if (MainIni) RWOptions(DaemonOptions, DaemonOptionCount, DaemonParams, *MainIni, DaemonOptionsSection, true);
  if (Index == dmStartWithSession) WriteAutostart(DaemonParams[dmStartWithSession].Num != 0);
}

int32_t TIdleWatcher::Poll() {
  if (FHooks.SaverRunning && FHooks.SaverRunning()) {
    FArmed = false;
    return 1000;
  }
  uint32_t idle = 0;
  if (!FHooks.IdleMs || !FHooks.IdleMs(idle)) return -1;
  int64_t now = FHooks.NowMs ? FHooks.NowMs() : PerformanceCounter() / 1000000;
  // Without input the idle time grows with the clock; less than that means the user was there.
  if (FHaveLast && int64_t(idle) + 500 < FLastIdle + (now - FLastTime)) FArmed = true;
  FHaveLast = true;
  FLastIdle = idle;
  FLastTime = now;
  if (idle < IdleTimeMs) {
    FArmed = true;
    // Look again about when the idle time is due, but at least every five seconds.
    return int32_t(std::clamp<uint32_t>(IdleTimeMs - idle, 100, 5000));
  }
  if (!FArmed) return 1000;
  if (SkipWhenFullScreen && FHooks.FullScreenInFront && FHooks.FullScreenInFront()) return 1000;
  if (FHooks.StartSaver && FHooks.StartSaver()) {
    FArmed = false;
    ++FStarts;
  }
  return 1000;
}

void FollowWatcher() {
  const char* text = std::getenv(WatcherEnvironmentName);
  if (!text || !*text) return;
  const pid_t watcher = pid_t(std::atoi(text));
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The watcher may have gone before the line above.
  if (getppid() != watcher) kill(getpid(), SIGTERM);
}

int RunDaemon() {
  if (!HasDisplay()) return Fail("The idle watcher needs an X display (DISPLAY is not set or cannot be opened).");
  std::string lockName = AppTempDir + "Daemon.lock";
  int lock = open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (lock >= 0) close(lock);
    return Fail("An idle watcher is already running for this user.");
  }
  if (!InstallStopSignals()) {
    close(lock);
    return Fail("The stop signals could not be set up.");
  }
  // The user came back while the saver ran: with End On Input it ends at once, whether or not
  // its windows saw the input.
  auto resumed = [] {
    if (DaemonEndOnInput() && ChildAlive()) EndWatchedSaver("the user is back");
  };
  auto warn = [](const std::string& Text) { LogAdd(Text, mlWarning); };
  std::unique_ptr<TIdleSource> source = OpenIdleSource(resumed, warn);
  // A source that failed gives way to the X server's idle time; false when that cannot be read.
  auto fallBack = [&](const std::string& Why) {
    warn("Idle watcher: " + Why + ". " + X11FallbackWarning);
    source = NewX11IdleSource();
    return HasScreenSaverExtension();
  };
  int rc = 0;
  if (!HasScreenSaverExtension() && source->Fd() < 0) {
    close(lock);
    return Fail("The X server has no screen-saver extension: the idle time cannot be read.");
  }
  TIdleWatcher watcher({[&](uint32_t& Ms) { return source->IdleMs(Ms); },
                        [] { return WindowIsFullScreen(GetForegroundWindow()); }, StartChild, ChildAlive, {}});
  int64_t settingsTime = -2;
  LogAdd("Idle watcher started, following " + source->Name(), mlInformation);
  for (;;) {
    int64_t t = FileTime(MainIniFileName);
    if (t != settingsTime) {
      settingsTime = t;
      // Another process (the options dialog of a saver window) may have changed them.
      TDIniFile fresh(MainIniFileName);
      ReadDaemonOptions(&fresh);
      watcher.IdleTimeMs = uint32_t(std::max(DaemonParams[dmIdleTime].Num, 1000));
      watcher.SkipWhenFullScreen = DaemonParams[dmSkipWhenFullScreen].Num != 0;
    }
    std::string error;
    if (!source->SetIdleTime(watcher.IdleTimeMs, error) && !fallBack(error)) {
      rc = Fail("The X server has no screen-saver extension: the idle time cannot be read.");
      break;
    }
    int32_t wait = watcher.Poll();
    if (wait < 0) {
      rc = Fail("The X server's idle time cannot be read.");
      break;
    }
    ProcessPendingEvents();
    const int woken = WaitForStopOr(source->Fd(), wait);
    if (woken == 1) break;
    if (!source->Pump(error) && !fallBack(error)) {
      rc = Fail("The X server has no screen-saver extension: the idle time cannot be read.");
      break;
    }
  }
  if (child > 0) {
    kill(child, SIGTERM);
    // A saver that does not close within ten seconds is killed: the watcher never hangs on it.
    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; ++i) {
      done = waitpid(child, nullptr, WNOHANG);
      if (done == 0) usleep(50000);
    }
    if (done == 0) {
      LogAdd("Idle watcher: the saver did not close; it is ended", mlWarning);
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    child = -1;
  }
  LogAdd("Idle watcher ended", mlInformation);
  close(lock);
  return rc;
}
