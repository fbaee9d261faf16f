// Temporary folders, scripted dialog answers and program runs for the tests.
#include "testsupport.h"

#include "options/inifile.h"
#include "options/paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

// The folder name joins the process id and a counter that runs for the whole process, so test
// programs running side by side, and several objects in one test, get separate folders: the second
// object of process 4711 gets testtmp/4711_1/.
TTempDir::TTempDir(bool RedirectHome) : FRedirect(RedirectHome) {
  static std::atomic<int> counter{0};
  fs::path base = fs::path(PLURIX_BINARY_DIR) / "testtmp";
  fs::create_directories(base);
  fs::path p = base / (std::to_string(getpid()) + "_" + std::to_string(counter++));
  // An earlier process with the same id may have left a folder of this name; without the removal
  // its files would show up in this test.
  fs::remove_all(p);
  fs::create_directories(p);
  FPath = p.string() + "/";
  if (FRedirect) {
    for (const char* n : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* v = getenv(n);
      // The one-byte string "\x01" records that the variable was not set, which the destructor
      // must tell apart from a variable set to an empty value.
      FSaved.emplace_back(n, v ? std::string(v) : std::string("\x01"));
    }
    fs::create_directories(p / "home");
    fs::create_directories(p / "run");
    fs::create_directories(p / "tmp");
    // The XDG rules want the runtime folder open to its owner only.
    chmod((p / "run").c_str(), 0700);
    setenv("HOME", (p / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (p / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (p / "home/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (p / "run").c_str(), 1);
    setenv("TMPDIR", (p / "tmp").c_str(), 1);
  }
}

TTempDir::~TTempDir() {
  for (auto& [n, v] : FSaved) {
    if (v == "\x01")
      unsetenv(n.c_str());
    else
      setenv(n.c_str(), v.c_str(), 1);
  }
  // The overload with an error code reports file system errors through ec instead of throwing,
  // which a destructor must not do.
  std::error_code ec;
  fs::remove_all(FPath, ec);
}

void TTempDir::Write(const std::string& Name, const std::string& Bytes) const {
  // Name may contain folders: "Planets/Earth.jpg" first creates Planets inside the temporary
  // folder.
  fs::create_directories(fs::path(File(Name)).parent_path());
  std::ofstream f(File(Name), std::ios::binary | std::ios::trunc);
  f << Bytes;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string TTempDir::Read(const std::string& Name) const {
  std::ifstream f(File(Name), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TScriptedAnswers::TScriptedAnswers(std::deque<int> A) : Answers(std::move(A)) {
  SetMessagePresenter([this](size_t index) {
    auto& h = MessageHistory();
    int answer = -1;
    if (!Answers.empty()) {
      answer = Answers.front();
      Answers.pop_front();
    }
    // The answer goes into the history record before the copy is taken, so the entries in Shown
    // carry the answer given.
    h[index].Res = answer;
    Shown.push_back(h[index]);
    return index;
  });
}

// The presenter captured this object's address, so it has to be uninstalled before the object
// goes.
TScriptedAnswers::~TScriptedAnswers() { SetMessagePresenter(nullptr); }

extern char** environ;

TEnvVar::TEnvVar(const char* Name, const std::string& Value) : FName(Name) {
  const char* v = getenv(Name);
  FHad = v != nullptr;
  if (v) FOld = v;
  setenv(Name, Value.c_str(), 1);
}

TEnvVar::~TEnvVar() {
  if (FHad)
    setenv(FName.c_str(), FOld.c_str(), 1);
  else
    unsetenv(FName.c_str());
}

int RunProgramWith(const std::vector<std::string>& Args, std::string* Out, int TimeoutSeconds) {
  return RunExecutable(PLURIX_EXE, Args, Out, TimeoutSeconds);
}

int RunExecutable(const std::string& Program, const std::vector<std::string>& Args, std::string* Out,
                  int TimeoutSeconds) {
  // The name depends on the process id alone, so runs within one process must follow one another,
  // not overlap.
  std::string outFile = std::string(PLURIX_BINARY_DIR) + "/testtmp/run_" + std::to_string(getpid()) + ".out";
  fs::create_directories(fs::path(outFile).parent_path());
  std::vector<std::string> all{Program};
  all.insert(all.end(), Args.begin(), Args.end());
  // These pointers lead into the strings of all, which must stay unchanged until the spawn; the
  // null pointer marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child carries out these actions in order: standard output is opened on the file first,
  // then standard error becomes a duplicate of it, so both write to one file at a shared position.
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid;
  int rc = posix_spawn(&pid, Program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1000;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeoutSeconds);
  // Polling without blocking is what makes the deadline possible; a plain waitpid would last as
  // long as the child does.
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The killed child still has to be collected, or it would remain as a zombie.
      waitpid(pid, &status, 0);
      return -999;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (Out) {
    std::ifstream f(outFile, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    *Out = s.str();
  }
  fs::remove(outFile);
  // An exit code of 3 comes back as 3, an end by SIGKILL as -9; -999 and -1000 lie outside both
  // ranges.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -WTERMSIG(status);
}

// The caller owns the returned pid and collects the child with WaitProgram. The folder of OutFile
// must already exist, since it isn't created here.
int SpawnProgram(const std::vector<std::string>& Args, const std::string& OutFile) {
  std::vector<std::string> all{PLURIX_EXE};
  all.insert(all.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, PLURIX_EXE, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

int WaitProgram(int Pid, double TimeoutSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(TimeoutSeconds * 1000));
  int status = 0;
  for (;;) {
    pid_t w = waitpid(Pid, &status, WNOHANG);
    if (w == Pid) break;
    // waitpid fails when Pid is not a child of this process or was already collected, for instance
    // by an earlier call.
    if (w < 0) return -1000;
    if (std::chrono::steady_clock::now() > deadline) return -999;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -WTERMSIG(status);
}

TPrivateXServer::TPrivateXServer(bool TwoMonitors, bool OpenAccess) {
  const char* d = getenv("DISPLAY");
  FOldDisplay = d ? d : "";
  // The server picks a free display itself and writes its number to the pipe: two tests that
  // start servers at the same moment never collide.
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "no pipe for Xvfb";
    return;
  }
  FPid = fork();
  if (FPid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    if (OpenAccess)
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-noreset", "-nolisten", "tcp",
             "-ac", (char*)nullptr);
    else
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-noreset", "-nolisten",
             "tcp", (char*)nullptr);
    // Reached only when execlp fails. _exit ends the copy of the test process without running its
    // exit handlers or flushing its inherited buffers.
    _exit(127);
  }
  // The parent must give up its own write end: otherwise the read below would never see the end of
  // the pipe if the server died without writing a number.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  FNumber = number.empty() ? -1 : std::atoi(number.c_str());
  if (FNumber < 0) {
    ADD_FAILURE() << "Xvfb did not start";
    return;
  }
  setenv("DISPLAY", Name().c_str(), 1);
  if (TwoMonitors) {
    // The xrandr commands find the new server through DISPLAY, so it has to be set before them.
    // Each monitor is 640 pixels wide, the right one starting at x = 640.
    if (system("xrandr --setmonitor LEFT 640/170x720/190+0+0 screen >/dev/null 2>&1") != 0 ||
        system("xrandr --setmonitor RIGHT 640/170x720/190+640+0 none >/dev/null 2>&1") != 0)
      ADD_FAILURE() << "xrandr could not split the screen";
  }
}

TPrivateXServer::~TPrivateXServer() {
  // FPid is still -1 when the pipe or the fork failed, and kill with -1 would signal every process
  // this user may signal.
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  if (FOldDisplay.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", FOldDisplay.c_str(), 1);
}

void OpenTestSettings(const TTempDir& Dir, TTestGraphics Graphics) {
  std::string err;
  InitializePaths(err);
  // This comes after InitializePaths so that the built pictures have the last word on GraphDir;
  // with tgInstalled it stays as that call left it.
  if (Graphics == tgBuilt) GraphDir = std::string(PLURIX_BINARY_DIR) + "/Graphics/";
  MainIniFileName = Dir.File("test.ini");
  CreateMainIni();
}
