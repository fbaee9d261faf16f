// Hostile settings places met by the full-screen saver on a display: a question that nobody
// answers does not keep a handed-over /Exit waiting, and a settings folder that cannot be
// written is reported once, with the file kept.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testsupport.h"

extern char** environ;

namespace {
const std::string kConfig = "home/.config/Plurix/PlurixSaver/";

bool WaitForSocket(const TTempDir& Dir) {
  for (int i = 0; i < 1500; ++i) {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(Dir.File("run/PlurixSaver"), ec))
      if (e.path().extension() == ".sock") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Starts the program as the user nobody (for whom a read-only folder really is read-only).
pid_t SpawnAsNobody(const std::vector<std::string>& Args) {
  std::vector<std::string> all{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", PLURIX_EXE};
  all.insert(all.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, all[0].c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int Count(const std::string& Text, const std::string& Part) {
  int n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(HostileFilesX11, AHandedOverExitEndsTheSaverWhileAQuestionIsOpen) {
  TTempDir dir;
  TPrivateXServer x;
  // A FIFO at the settings place: the saver starts, tells about it in a dialog nobody answers.
  dir.Write(kConfig + "keep", "");
  ASSERT_EQ(mkfifo(dir.File(kConfig + "PlurixSaver.ini").c_str(), 0600), 0);
  const int first = SpawnProgram({"/s"});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForSocket(dir));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunProgramWith({"/Exit"}), 1);
  EXPECT_EQ(WaitProgram(first, 20), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 15) << "the question held the handed-over /Exit";
  const std::string log = dir.Read(kConfig + "Log/PlurixSaver.log");
  EXPECT_EQ(Count(log, "The settings file is not a regular file (a FIFO)"), 1) << log;
}

TEST(HostileFilesX11, AReadOnlySettingsFolderInFullScreenModeIsReportedOnce) {
  TTempDir dir;
  TPrivateXServer x(false, true);
  const std::string settings = kConfig + "PlurixSaver.ini";
  const std::string kept = "\xEF\xBB\xBF\r\n[Statistics]\r\nRunCount=7\r\n";
  dir.Write(settings, kept);
  dir.Write(kConfig + "Log/keep", "");
  ASSERT_EQ(system(("chown -R nobody:nogroup '" + dir.Path() + "'").c_str()), 0);
  ASSERT_EQ(chmod(dir.File(kConfig).c_str(), 0555), 0);
  const pid_t first = SpawnAsNobody({"/s"});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForSocket(dir));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(kill(first, SIGTERM), 0);  // the session ends: the windows close and save
  int status = 0;
  for (int i = 0; i < 1000 && waitpid(first, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  chmod(dir.File(kConfig).c_str(), 0755);
  EXPECT_EQ(dir.Read(settings), kept);
  const std::string log = dir.Read(kConfig + "Log/PlurixSaver.log");
  EXPECT_EQ(Count(log, "\tE\tThe settings could not be saved ('Permission denied')"), 1) << log;
}
