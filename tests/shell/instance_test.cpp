// A later instance whose command line the running one does not take (it holds the lock but
// never answers) warns and ends as a second instance does, instead of running beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>

#include "platform/instance.h"
#include "testsupport.h"

TEST(SingleInstance, AnInstanceThatDoesNotAnswerEndsTheSecondWithOne) {
  TTempDir dir;
  // The first instance as the second one finds it: its lock held, no one listening.
  const std::string folder = dir.File("run/PlurixSaver/");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  char exe[PATH_MAX];
  ASSERT_NE(realpath(PLURIX_EXE, exe), nullptr);
  const std::string lock = folder + "instance-" + InstanceKeyForPath(exe) + ".lock";
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunProgramWith({"/c"}, &out), 1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NE(out.find("does not answer"), std::string::npos) << out;
  const std::string log = dir.Read("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log");
  EXPECT_NE(log.find("\tW\tAnother instance of the program is running but does not answer"), std::string::npos)
      << log;
  EXPECT_LT(seconds, 60);  // about 2 s of trying, then the end
  close(fd);
}
