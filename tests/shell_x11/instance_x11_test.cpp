// The single-instance guard with real processes: hand-over and exit code 1, a hundred
// simultaneous starts, recovery after a killed instance, and refusal of other users.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testsupport.h"

namespace {
// The waits allow for a sanitizer build beside the hundred-starts test, which keeps both cores
// busy for more than a minute.
// Waits until the first instance is listening.
bool WaitForSocket(const TTempDir& dir) {
  for (int i = 0; i < 1500; ++i) {  // up to 30 s: sanitizer builds start slowly under load
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir.File("run/PlurixSaver"), ec))
      if (e.path().extension() == ".sock") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}
}  // namespace

TEST(SingleInstanceX11, SecondInstanceHandsOverAndExitsWithOne) {
  TTempDir dir;
  int first = SpawnProgram({"/c"});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForSocket(dir));
  EXPECT_EQ(RunProgramWith({"/c"}), 1);
  EXPECT_EQ(WaitProgram(first, 0.5), -999);  // still running
  EXPECT_EQ(RunProgramWith({"/Exit"}), 1);    // handed over: the first instance exits
  EXPECT_EQ(WaitProgram(first, 60), 0);
}

TEST(SingleInstanceX11, HundredSimultaneousStartsLeaveOne) {
  TTempDir dir;
  std::vector<int> pids;
  for (int i = 0; i < 100; ++i) pids.push_back(SpawnProgram({"/c"}));
  int handedOver = 0, running = -1;
  for (int pid : pids) {
    int rc = WaitProgram(pid, 60);
    if (rc == 1) ++handedOver;
    else if (rc == -999) running = pid;
  }
  // The one left running may only be found after the others ended: check again briefly.
  EXPECT_EQ(handedOver, 99);
  ASSERT_GT(running, 0);
  EXPECT_EQ(RunProgramWith({"/Exit"}), 1);
  EXPECT_EQ(WaitProgram(running, 60), 0);
}

TEST(SingleInstanceX11, KilledInstanceIsRecovered) {
  TTempDir dir;
  int first = SpawnProgram({"/c"});
  ASSERT_TRUE(WaitForSocket(dir));
  kill(first, SIGKILL);
  WaitProgram(first, 10);
  int second = SpawnProgram({"/c"});  // the socket file is still there, the lock is free
  EXPECT_EQ(WaitProgram(second, 2), -999);
  EXPECT_EQ(RunProgramWith({"/Exit"}), 1);
  EXPECT_EQ(WaitProgram(second, 60), 0);
}

TEST(SingleInstanceX11, CommandLinesFromOtherUsersAreRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TTempDir dir;
  int first = SpawnProgram({"/c"});
  ASSERT_TRUE(WaitForSocket(dir));
  std::string sock;
  for (auto& e : std::filesystem::directory_iterator(dir.File("run/PlurixSaver")))
    if (e.path().extension() == ".sock") sock = e.path().string();
  // Open the way for the other user; only the peer check stands between it and the instance.
  for (std::string p = dir.Path(); ; ) {
    chmod(p.c_str(), 0755);
    if (p.size() <= 1) break;
    p = std::filesystem::path(p).parent_path().string();
    if (p == "/") break;
  }
  chmod(dir.File("run").c_str(), 0755);
  chmod(dir.File("run/PlurixSaver").c_str(), 0755);
  chmod(sock.c_str(), 0666);
  std::string cmd = "setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 -c \"import socket;"
                    "s=socket.socket(socket.AF_UNIX);s.connect('" + sock + "');s.sendall(b'prog /Exit');s.close()\"";
  EXPECT_EQ(system(cmd.c_str()), 0);
  EXPECT_EQ(WaitProgram(first, 1.5), -999);  // refused: still running
  EXPECT_EQ(RunProgramWith({"/Exit"}), 1);
  EXPECT_EQ(WaitProgram(first, 60), 0);
}
