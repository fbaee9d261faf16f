// Helpers shared by the test programs: private temporary folders with the XDG roots redirected
// into them, and scripted answers for the message dialog.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "services/messages.h"

// A fresh folder under the build tree, removed at destruction. With RedirectHome the HOME and
// XDG_* variables point into it for the lifetime of the object, so nothing touches the real home.
class TTempDir {
 public:
  explicit TTempDir(bool RedirectHome = true);
  ~TTempDir();
  const std::string& Path() const { return FPath; }  // ends with "/"
  std::string File(const std::string& Name) const { return FPath + Name; }
  void Write(const std::string& Name, const std::string& Bytes) const;
  std::string Read(const std::string& Name) const;

 private:
  std::string FPath;
  std::vector<std::pair<std::string, std::string>> FSaved;
  bool FRedirect;
};

// An environment variable set for the lifetime of the object, then restored.
class TEnvVar {
 public:
  TEnvVar(const char* Name, const std::string& Value);
  ~TEnvVar();
  TEnvVar(const TEnvVar&) = delete;
  TEnvVar& operator=(const TEnvVar&) = delete;

 private:
  std::string FName, FOld;
  bool FHad = false;
};

// Installs a presenter that answers each shown message with the next scripted index
// (-1 when the script is used up) and records every record it was shown.
class TScriptedAnswers {
 public:
  explicit TScriptedAnswers(std::deque<int> Answers = {});
  ~TScriptedAnswers();
  std::deque<int> Answers;
  std::vector<TIgnore> Shown;
};

// Starts the program in the background (output discarded unless OutFile is given); returns its pid.
int SpawnProgram(const std::vector<std::string>& Args, const std::string& OutFile = "/dev/null");
// Waits for a started program; its exit code, -signal, or -999 when it did not end in time
// (it is then left running).
int WaitProgram(int Pid, double TimeoutSeconds);

// Runs the program built beside the tests with arguments; returns its exit code, output in Out.
int RunProgramWith(const std::vector<std::string>& Args, std::string* Out = nullptr, int TimeoutSeconds = 60);
// The same for another program, by its path.
int RunExecutable(const std::string& Program, const std::vector<std::string>& Args, std::string* Out = nullptr,
                  int TimeoutSeconds = 60);

// A private X server (Xvfb) for tests that must not disturb others: DISPLAY points at it for the
// lifetime of the object. TwoMonitors splits its 1280 x 720 screen into two monitors side by
// side; OpenAccess lets every local user connect (a test peer running as another user).
class TPrivateXServer {
 public:
  explicit TPrivateXServer(bool TwoMonitors = false, bool OpenAccess = false);
  ~TPrivateXServer();
  TPrivateXServer(const TPrivateXServer&) = delete;
  TPrivateXServer& operator=(const TPrivateXServer&) = delete;
  int Number() const { return FNumber; }
  std::string Name() const { return ":" + std::to_string(FNumber); }

 private:
  int FNumber = 0;
  int FPid = -1;
  std::string FOldDisplay;
};

// Paths and a settings file ("test.ini" in Dir) for tests that create saver windows; the
// pictures the build generates are used with tgBuilt. FreeMainIni ends it.
enum TTestGraphics { tgInstalled, tgBuilt };
void OpenTestSettings(const TTempDir& Dir, TTestGraphics Graphics = tgInstalled);
