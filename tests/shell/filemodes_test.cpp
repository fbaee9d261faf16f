// Modes of the files the program creates: pictures and the log follow the umask; the settings
// file, the usage list, autostart entries and XScreenSaver's list are never writable by group or
// others; a rewrite keeps the mode a file already has.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "options/file.h"
#include "options/inifile.h"
#include "platform/platform.h"
#include "savers/filelist.h"
#include "shell/daemon.h"
#include "shell/xscreensaver.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {
// The umask for the lifetime of the object; children started meanwhile inherit it.
class TUmask {
 public:
  // umask() returns the mask it replaces, so one call both sets the new value and saves the old
  // one. The mask belongs to the whole process, hence the restore in the destructor.
  explicit TUmask(mode_t Mask) : FOld(umask(Mask)) {}
  ~TUmask() { umask(FOld); }

 private:
  mode_t FOld;
};

// lstat reports on a link itself, not on its target. A missing file gives 0xFFFF, which no real
// mode can equal because those are cut to 07777, so the comparison fails instead of matching by
// chance.
unsigned ModeOf(const std::string& File) {
  struct stat st;
  return lstat(File.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xFFFFu;
}

// Modes are compared as text so that a failure prints them the way chmod takes them: 420 becomes
// "0644".
std::string Octal(unsigned Mode) {
  char b[16];
  snprintf(b, sizeof b, "%04o", Mode);
  return b;
}

}  // namespace

TEST(FileModes, EveryFileTheProgramCreatesUnderUmask022And077) {
  for (mode_t mask : {mode_t(022), mode_t(077)}) {
    TTempDir dir;
    // Declared after the folder, so it is destroyed first and the old mask is back before the
    // folder's own cleanup. Everything below, child processes included, runs under the tested
    // mask.
    TUmask u(mask);
    // Mask 022 gives 0666 & ~022 = 0644 and mask 077 gives 0600. The owner mode also drops the
    // group and world write bits, which would matter under a mask such as 002: 0664 against 0644.
    const unsigned shared = 0666 & ~unsigned(mask), owner = shared & ~0022u;
    std::string out;
    // A PNG output name gets the frame number, so c.png is looked for as c_00001.png below, while
    // the GIF keeps its name.
    ASSERT_EQ(RunProgramWith({"-Render=Clock,frames=1,size=32x24,out=" + dir.File("c.png")}, &out, 120), 0) << out;
    ASSERT_EQ(RunProgramWith({"-Render=Clock,frames=2,size=32x24,out=" + dir.File("a.gif")}, &out, 120), 0) << out;
    const std::string config = dir.File("home/.config/Plurix/PlurixSaver/");

    // A fake XScreenSaver on the path, so that registering writes a new list file.
    fs::create_directories(dir.File("bin"));
    dir.Write("bin/xscreensaver", "#!/bin/sh\n");
    fs::permissions(dir.File("bin/xscreensaver"), fs::perms::owner_all);
    // The fake's folder goes first so that it is found before a real installation. The null check
    // is needed because a std::string cannot be built from a null pointer.
    TEnvVar path("PATH", dir.File("bin") + ":" + (getenv("PATH") ? getenv("PATH") : ""));
    RegisterWithXScreenSaver(dir.File("ssPlurix"));

    ReadDaemonOptions();
    // DaemonParams is global, so the old number is put back once the change has been handled.
    // Setting it to 1 is what makes the autostart file appear.
    const int32_t was = DaemonParams[dmStartWithSession].Num;
    DaemonParams[dmStartWithSession].Num = 1;
    DaemonOptionChanged(dmStartWithSession);
    DaemonParams[dmStartWithSession].Num = was;

    ASSERT_TRUE(RegCreateKey(rrCurrentUser, RegRunKey));
    ASSERT_TRUE(RegWriteString(rrCurrentUser, RegRunKey, "ModeTest", "/bin/true"));

    TFileList list;
    list.ReadDatabase(dir.File("FileList.csv"));
    list.SaveDatabase();

    TDIniFile ini(dir.File("settings.ini"));
    ini.WriteString("S", "K", "v");
    ASSERT_TRUE(ini.Save());

    struct TCase {
      std::string File;
      unsigned Mode;
    } cases[] = {
        {dir.File("c_00001.png"), shared},
        {dir.File("a.gif"), shared},
        {config + "Log/PlurixSaver.log", shared},
        {config + "PlurixSaver.ini", owner},
        {dir.File("settings.ini"), owner},
        {dir.File("FileList.csv"), owner},
        {dir.File("home/.xscreensaver"), owner},
        {DaemonAutostartFile(), owner},
        {dir.File("home/.config/autostart/ModeTest.desktop"), owner},
    };
    for (const TCase& c : cases)
      EXPECT_EQ(Octal(ModeOf(c.File)), Octal(c.Mode)) << c.File << " under umask " << Octal(mask);
    RegDeleteValue(rrCurrentUser, RegRunKey, "ModeTest");
  }
}

// The umask is 022 throughout, yet 0666 survives under fsFollowUmask: an existing file's mode
// counts, not the mask. With fsOwnerWritesOnly 0666 becomes 0666 & ~022 = 0644, while 0640 and
// 0600 have no such bits to lose.
TEST(FileModes, ARewriteKeepsTheModeButSettingsLoseGroupAndWorldWrite) {
  TTempDir dir;
  TUmask u(022);
  struct TCase {
    TFileSharing Sharing;
    unsigned Before, After;
  } cases[] = {
      {fsFollowUmask, 0640, 0640},
      {fsFollowUmask, 0666, 0666},
      {fsOwnerWritesOnly, 0640, 0640},
      {fsOwnerWritesOnly, 0666, 0644},
      {fsOwnerWritesOnly, 0600, 0600},
  };
  for (const TCase& c : cases) {
    const std::string f = dir.File("r.txt");
    dir.Write("r.txt", "old");
    // chmod ignores the umask, so this really sets 0666, which creating the file under 022 could
    // not do.
    ASSERT_EQ(chmod(f.c_str(), c.Before), 0);
    // The text carries the starting mode, so reading it back proves that this pass wrote the file.
    ASSERT_TRUE(WriteStringToFile(f, "new " + Octal(c.Before), false, fcAnsi, c.Sharing));
    EXPECT_EQ(dir.Read("r.txt"), "new " + Octal(c.Before));
    EXPECT_EQ(Octal(ModeOf(f)), Octal(c.After)) << "from " << Octal(c.Before) << " sharing " << int(c.Sharing);
  }
}
