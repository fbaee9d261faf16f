// Where the program finds its data, Install and Uninstall from a build tree and from an installed
// layout, and the installed layout itself (cmake --install under a prefix with spaces).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "options/paths.h"
#include "platform/platform.h"
#include "services/messages.h"
#include "shell/install.h"
#include "shell/xscreensaver.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {
// Each part is followed by a bar, so one comparison checks the texts, their order and their
// number: "a" and "b" give "a|b|".
std::string Joined(const std::vector<std::string>& Parts) {
  std::string r;
  for (const std::string& p : Parts) r += p + "|";
  return r;
}


// The path globals of a program at Exe with its data in Share; the user's folders in Dir's home.
void PlaceProgram(const TTempDir& Dir, const std::string& Exe, const std::string& Share) {
  // These are globals of the whole process and keep their values after a test, so a test that
  // installs has to set them first. WorkDir keeps its final slash: ".../tree/ssPlurix" gives
  // ".../tree/".
  ExeFileName = Exe;
  WorkDir = Exe.substr(0, Exe.rfind('/') + 1);
  ShareDir = Share;
  WinDir = Dir.File("home/.local/share/PlurixSaver/");
  SysDir = WinDir + "System/";
}

// Puts the parameters into each recorded message, so that tests compare the text a user would read
// and not the format.
std::vector<std::string> ShownTexts(const TScriptedAnswers& A) {
  std::vector<std::string> r;
  for (const TIgnore& m : A.Shown) r.push_back(FormatMessageArgs(m.Text, m.Param));
  return r;
}
}  // namespace

// Each folder tree stands for one outcome of the search: data beside the program, data only under
// share, data in both places, a share folder with one part missing, and no data at all.
TEST(DataFolder, BesideTheProgramFirstThenTheShareFolder) {
  TTempDir dir(false);
  for (const char* d : {"tree/Graphics", "tree/Languages", "my prefix/share/plurix-saver/Graphics",
                        "my prefix/share/plurix-saver/Languages", "both/bin/Graphics", "both/bin/Languages",
                        "both/share/plurix-saver/Graphics", "both/share/plurix-saver/Languages", "none/bin",
                        "half/share/plurix-saver/Graphics", "half/bin"})
    fs::create_directories(dir.File(d));
  // This bin folder holds no data, so the search has to go on to the share folder next to it.
  fs::create_directories(dir.File("my prefix/bin"));
  struct TCase {
    std::string Work, Folder;
    bool Installed;
    std::string Problem;  // a part of the message, "" for none
  };
  const std::string p = dir.Path();
  // With data in both places the program's own folder wins. The half case still selects the share
  // folder although Languages is absent, and reports the gap; with nothing found the result falls
  // back to the program's folder and is not marked as installed.
  const TCase cases[] = {
      {p + "tree/", p + "tree/", false, ""},
      {p + "my prefix/bin/", p + "my prefix/share/plurix-saver/", true, ""},
      {p + "both/bin/", p + "both/bin/", false, ""},
      {p + "half/bin/", p + "half/share/plurix-saver/", true, "Languages is missing"},
      {p + "none/bin/", p + "none/bin/", false, "was not found"},
  };
  for (const TCase& c : cases) {
    TDataFolder f = FindDataFolder(c.Work);
    EXPECT_EQ(f.Folder, c.Folder) << c.Work;
    EXPECT_EQ(f.Installed, c.Installed) << c.Work;
    std::string text = f.ProblemFormat.empty() ? "" : FormatMessageArgs(f.ProblemFormat, f.ProblemArgs);
    if (c.Problem.empty()) {
      EXPECT_EQ(text, "") << c.Work;
    } else {
      EXPECT_NE(text.find(c.Problem), std::string::npos) << text;
      // The message names both folders that were looked at.
      std::string prefix = c.Work.substr(0, c.Work.size() - 4);
      // Both cases with a problem end in "bin/", so cutting four characters leaves the prefix:
      // ".../half/bin/" becomes ".../half/".
      EXPECT_NE(text.find("Folders searched: '" + c.Work + "', '" + prefix + "share/plurix-saver/'."), std::string::npos)
          << text;
    }
  }
}

// The lookup runs in a forked child because a process that gives up the administrator's identity
// cannot take it back, and the remaining tests still need it. The child sends its message through
// a pipe and reports its own failures by exit code.
TEST(DataFolder, UnreadableFolderIsNamedWithTheReason) {
  TTempDir dir(false);
  fs::create_directories(dir.File("p/share/plurix-saver/Graphics"));
  fs::create_directories(dir.File("p/share/plurix-saver/Languages"));
  fs::create_directories(dir.File("p/bin"));
  // With 0700 only the owner gets in, which is enough to shut out the child once it has become
  // another user.
  chmod(dir.File("p/share/plurix-saver/Languages").c_str(), 0700);
  for (fs::path q = dir.Path(); q.has_parent_path() && q != q.parent_path(); q = q.parent_path())
    ASSERT_EQ(access(q.c_str(), X_OK), 0);
  // Looked at by another user (the administrator reads everything), in a child process.
  int fds[2];
  // Created before the fork so that both processes hold its ends.
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The group has to change first: once the user id is no longer 0, the process may not change
    // its group. Exit code 2 marks a failure here.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    // For an ordinary user the child still owns the folder, so it takes its own access away. A
    // child that started as administrator is no longer the owner by now; the call fails without
    // effect and the 0700 from above does the work.
    if (getuid() != 0) chmod(dir.File("p/share/plurix-saver/Languages").c_str(), 0);
    TDataFolder f = FindDataFolder(dir.File("p/bin/"));
    std::string text = FormatMessageArgs(f.ProblemFormat, f.ProblemArgs);
    // The length is compared below, so a short write ends in exit code 3 and not in a puzzling
    // text mismatch. _exit skips destructors and exit handlers, which would otherwise clean up the
    // folder that the parent still uses.
    ssize_t n = write(fds[1], text.data(), text.size());
    _exit(n == ssize_t(text.size()) ? 0 : 3);
  }
  // The parent's copy of the writing end must be closed, or the read loop would never see the end
  // of the data and would hang.
  close(fds[1]);
  std::string text;
  char buf[512];
  // Reading comes before waitpid, so a child with much to write cannot block on a full pipe while
  // the parent waits for it.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Access is given back before the assertion, which may leave the test early, so that the folder
  // can still be removed.
  chmod(dir.File("p/share/plurix-saver/Languages").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The whole text is compared: the folder chosen, the part that failed, the system's reason and
  // both places searched, the program's own first.
  EXPECT_EQ(text, "The program's data folder '" + dir.File("p/share/plurix-saver/") +
                      "' cannot be used: Languages cannot be read (Permission denied). Folders searched: '" +
                      dir.File("p/bin/") + "', '" + dir.File("p/share/plurix-saver/") + "'.");
}

// Install then Uninstall from a build tree on a fresh home: whatever Install wrote goes again,
// folders the build does not ship (no Sounds) are passed over, and both messages appear.
TEST(InstallSaver, InstallThenUninstallFromABuildTreeLeavesNothingBehind) {
  struct TCase {
    bool XScreenSaver;  // XScreenSaver installed: Install writes a new ~/.xscreensaver
    bool UserEdits;     // the user changes that file before Uninstall: it stays, less our entry
  };
  // Edits without XScreenSaver are not a case, since Install then writes no list that a user could
  // change.
  for (const TCase c : {TCase{false, false}, TCase{true, false}, TCase{true, true}}) {
    SCOPED_TRACE(std::string(c.XScreenSaver ? "with" : "without") + " XScreenSaver" + (c.UserEdits ? ", edited" : ""));
    TTempDir dir;
    dir.Write("tree/ssPlurix", "program");
    dir.Write("tree/Graphics/Maze/Brick.jpg", "jpeg");
    dir.Write("tree/Languages/German.csv", "csv");
    dir.Write("xss/config/.keep", "");
    dir.Write("xss/bin/xscreensaver", "#!/bin/sh\n");
    chmod(dir.File("xss/bin/xscreensaver").c_str(), 0755);
    // PATH is replaced, not extended, so an XScreenSaver installed on the test machine cannot
    // influence the result.
    TEnvVar path("PATH", c.XScreenSaver ? dir.File("xss/bin") : dir.File("nowhere"));
    TEnvVar config("PLURIX_XSCREENSAVER_CONFIG", dir.File("xss/config"));
    // Program and data share one folder, as in a build tree, and this is the layout from which
    // Install copies.
    PlaceProgram(dir, dir.File("tree/ssPlurix"), dir.File("tree/"));
    const std::string prefs = dir.File("home/.xscreensaver");
    // Has to exist before Install runs, because the messages checked further down are the ones it
    // records.
    TScriptedAnswers answers;

    ASSERT_TRUE(InstallSaver());
    EXPECT_EQ(dir.Read("home/.local/share/PlurixSaver/System/ssPlurix.scr"), "program");
    EXPECT_EQ(dir.Read("home/.local/share/PlurixSaver/System/Graphics/Maze/Brick.jpg"), "jpeg");
    EXPECT_EQ(dir.Read("home/.local/share/PlurixSaver/System/Languages/German.csv"), "csv");
    EXPECT_FALSE(fs::exists(dir.File("home/.local/share/PlurixSaver/System/Sounds")));
    std::string value;
    EXPECT_TRUE(RegReadString(rrCurrentUser, "Control Panel\\Desktop\\", "SCRNSAVE.EXE", value));
    // The registered saver is the copy under the user's home, not the program in the build tree.
    EXPECT_EQ(value, SysDir + "ssPlurix.scr");
    EXPECT_EQ(fs::exists(prefs), c.XScreenSaver);
    EXPECT_EQ(fs::exists(dir.File("xss/config/ssPlurix.scr.xml")), c.XScreenSaver);
    // The stream is a temporary that closes at the end of the statement, so the line is on disk
    // before Uninstall reads the file.
    if (c.UserEdits) std::ofstream(prefs, std::ios::app) << "timeout:\t0:05:00\n";

    ASSERT_TRUE(UninstallSaver());
    EXPECT_FALSE(fs::exists(dir.File("home/.local/share/PlurixSaver"))) << "the data folder stays";
    EXPECT_FALSE(fs::exists(dir.File("xss/config/ssPlurix.scr.xml")));
    EXPECT_FALSE(RegValueExists(rrCurrentUser, "Control Panel\\Desktop\\", "SCRNSAVE.EXE"));
    // A list that holds nothing beyond what Install wrote is deleted; one with a user's line
    // stays.
    EXPECT_EQ(fs::exists(prefs), c.UserEdits);
    if (c.UserEdits) {
      std::string kept = dir.Read("home/.xscreensaver");
      EXPECT_NE(kept.find("timeout:\t0:05:00"), std::string::npos) << kept;
      EXPECT_EQ(kept.find("ssPlurix"), std::string::npos) << kept;
    }
    // Collected before the second Uninstall, so a message from that call does not enter the
    // comparison.
    std::vector<std::string> shown = ShownTexts(answers);
    EXPECT_EQ(Joined(shown), "Plurix Saver successfully installed.|Plurix Saver successfully uninstalled.|");

    // Uninstall again: nothing is there, nothing fails.
    EXPECT_TRUE(UninstallSaver());
    EXPECT_FALSE(fs::exists(dir.File("home/.local/share/PlurixSaver")));
  }
}

// From a package's layout Install copies nothing: it adds the installed hack to XScreenSaver's
// list (by name where XScreenSaver finds this program by that name) and Uninstall takes it out;
// the settings description belongs to the package and stays.
TEST(InstallSaver, InstalledLayoutRegistersTheHackWithoutCopying) {
  // One entry ended by "\n\" and a blank line that closes the list. Uninstall must give back
  // exactly these bytes, so the layout of the text matters.
  const std::string userPrefs = "mode:\t\trandom\nprograms:\t\\\n\t\t\t\tmaze --root\t\\n\\\n\n";
  for (bool onPath : {true, false}) {
    SCOPED_TRACE(onPath ? "bin on PATH" : "bin not on PATH");
    TTempDir dir;
    const std::string prefix = dir.File("my prefix/");
    dir.Write("my prefix/bin/ssPlurix", "program");
    chmod((prefix + "bin/ssPlurix").c_str(), 0755);
    fs::create_directories(prefix + "share/plurix-saver/Graphics");
    fs::create_directories(prefix + "share/plurix-saver/Languages");
    fs::create_directories(prefix + "libexec/xscreensaver");
    // The target is relative to the link's own folder: two steps up from libexec/xscreensaver is
    // the prefix.
    fs::create_symlink("../../bin/ssPlurix", prefix + "libexec/xscreensaver/ssPlurix");
    dir.Write("my prefix/share/xscreensaver/config/ssPlurix.xml", "<screensaver/>");
    dir.Write("home/.xscreensaver", userPrefs);
    // The second PATH leaves out the prefix, so the bare name would not lead XScreenSaver to this
    // program.
    TEnvVar path("PATH", onPath ? prefix + "bin:/usr/bin:/bin" : std::string("/usr/bin:/bin"));
    TEnvVar config("PLURIX_XSCREENSAVER_CONFIG", prefix + "share/xscreensaver/config");
    PlaceProgram(dir, prefix + "bin/ssPlurix", prefix + "share/plurix-saver/");
    // Checked first because the rest depends on it: in any other layout Install would copy the
    // program.
    ASSERT_TRUE(RunsFromInstalledLayout());
    const std::string hack = prefix + "libexec/xscreensaver/ssPlurix";
    EXPECT_EQ(InstalledHackFile(), hack);
    TScriptedAnswers answers;

    ASSERT_TRUE(InstallSaver());
    EXPECT_FALSE(fs::exists(dir.File("home/.local/share/PlurixSaver"))) << "Install copied the program";
    std::string listed = dir.Read("home/.xscreensaver");
    // Off the PATH the entry holds the full path, in quotes because the prefix contains a space.
    std::string word = onPath ? std::string("ssPlurix") : "'" + hack + "'";
    EXPECT_NE(listed.find("\"Plurix Saver\"  " + word + " --root\t\\n"), std::string::npos) << listed;
    // Reading the entry back removes the quotes again, so this yields the plain path that
    // Uninstall has to recognise.
    EXPECT_EQ(ProgramListEntryProgram(listed.substr(listed.find("\"Plurix Saver\""))), onPath ? "ssPlurix" : hack);
    std::string value;
    EXPECT_TRUE(RegReadString(rrCurrentUser, "Control Panel\\Desktop\\", "SCRNSAVE.EXE", value));
    // The stored saver is the full path in both cases; only the list entry depends on PATH.
    EXPECT_EQ(value, hack);

    ASSERT_TRUE(UninstallSaver());
    EXPECT_EQ(dir.Read("home/.xscreensaver"), userPrefs);
    EXPECT_EQ(dir.Read("my prefix/share/xscreensaver/config/ssPlurix.xml"), "<screensaver/>");
    EXPECT_TRUE(fs::exists(prefix + "bin/ssPlurix"));
    EXPECT_FALSE(RegValueExists(rrCurrentUser, "Control Panel\\Desktop\\", "SCRNSAVE.EXE"));
    EXPECT_EQ(Joined(ShownTexts(answers)), "Plurix Saver successfully installed.|Plurix Saver successfully uninstalled.|");
  }
}

// The bare name is used only where the first match on PATH is this very program, reached directly
// or through its link. Otherwise the entry needs the full path, or XScreenSaver would start
// something else or nothing.
TEST(InstallSaver, HackCommandWordFollowsWhatXScreenSaverFinds) {
  TTempDir dir;
  dir.Write("a/bin/ssPlurix", "program");
  dir.Write("other/ssPlurix", "another program");
  chmod(dir.File("a/bin/ssPlurix").c_str(), 0755);
  // Both files are executable, so the other program is a real candidate in a PATH search and not
  // one passed over for its mode.
  chmod(dir.File("other/ssPlurix").c_str(), 0755);
  fs::create_directories(dir.File("a/libexec/xscreensaver"));
  fs::create_symlink("../../bin/ssPlurix", dir.File("a/libexec/xscreensaver/ssPlurix"));
  const std::string hack = dir.File("a/libexec/xscreensaver/ssPlurix");
  struct TCase {
    std::string Path, Word;
  };
  // In the second case the link comes first and leads to the same program, so the other one behind
  // it does not matter. The third case reverses that order, and the last has no match at all.
  const TCase cases[] = {
      {dir.File("a/bin"), "ssPlurix"},
      {dir.File("a/libexec/xscreensaver") + ":" + dir.File("other"), "ssPlurix"},
      // Another program of the same name comes first on PATH: the entry names ours by its path.
      {dir.File("other") + ":" + dir.File("a/bin"), hack},
      {dir.File("nowhere"), hack},
  };
  for (const TCase& c : cases) {
    TEnvVar path("PATH", c.Path);
    // The expected word goes through ShellWord too, since the temporary folder's path may need
    // quoting.
    EXPECT_EQ(InstalledHackCommandWord(hack), ShellWord(c.Word)) << c.Path;
  }
}

// The whole installed layout under a prefix with spaces, made by cmake --install from this build:
// the program finds its data under share/, and without it says so once.
TEST(InstalledLayout, RunsUnderAPrefixWithSpacesAndMissesItsDataAloud) {
  TTempDir dir;
  const std::string prefix = dir.File("a prefix/with spaces");
  // The single quotes keep the spaces in the prefix from splitting the argument. All output goes
  // to a file, which is shown if the command fails.
  std::string cmd = "cmake --install '" + std::string(PLURIX_BINARY_DIR) + "' --prefix '" + prefix + "' >'" +
                    dir.File("install.txt") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.Read("install.txt");
  const std::string bin = prefix + "/bin/ssPlurix";
  for (const std::string f :
       {"/share/plurix-saver/Graphics/Maze/Brick.jpg", "/share/plurix-saver/Graphics/Planets/Earth.jpg",
        "/share/plurix-saver/Languages", "/share/xscreensaver/config/ssPlurix.xml",
        "/share/applications/example.plurix.PlurixSaver.desktop",
        "/share/metainfo/example.plurix.PlurixSaver.metainfo.xml", "/share/man/man1/ssPlurix.1.gz",
        "/share/icons/hicolor/16x16/apps/example.plurix.PlurixSaver.png",
        "/share/icons/hicolor/256x256/apps/example.plurix.PlurixSaver.png", "/share/doc/plurix-saver/copyright"})
    EXPECT_TRUE(fs::exists(prefix + f)) << f;
  // Checks the link's text, which must be relative so that the tree still works after being moved.
  // The next check follows the link and confirms that it reaches the program.
  EXPECT_EQ(fs::read_symlink(prefix + "/libexec/xscreensaver/ssPlurix"), "../../bin/ssPlurix");
  EXPECT_TRUE(fs::equivalent(prefix + "/libexec/xscreensaver/ssPlurix", bin));
  EXPECT_NE(dir.Read("a prefix/with spaces/share/xscreensaver/config/ssPlurix.xml").find("<screensaver name=\"ssPlurix\""),
            std::string::npos);
  // The 256-pixel icon is a 256 x 256 PNG with an alpha channel (colour type 6).
  std::string png = dir.Read("a prefix/with spaces/share/icons/hicolor/256x256/apps/example.plurix.PlurixSaver.png");
  // The bytes read below go up to index 25, so a shorter file has to stop the test here.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // A PNG stores its width in bytes 16 to 19, highest first, so the last two give 1 * 256 + 0 =
  // 256. The casts matter where char is signed. Byte 25 is the colour type.
  EXPECT_EQ(uint8_t(png[18]) * 256 + uint8_t(png[19]), 256);
  EXPECT_EQ(png[25], 6);

  const std::string log = dir.File("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log");
  std::string out;
  ASSERT_EQ(RunExecutable(bin, {"-Render=Labirinth,frames=2,size=64x48,out=" + dir.File("l.png")}, &out, 300), 0)
      << out;
  EXPECT_TRUE(fs::exists(dir.File("l_00002.png")));
  // With its data in place the program has no reason to mention data, so the bare word is enough
  // to catch a complaint.
  EXPECT_EQ(out.find("data"), std::string::npos) << out;
  EXPECT_EQ(dir.Read("home/.config/Plurix/PlurixSaver/Log/PlurixSaver.log").find("No picture loaded"), std::string::npos);

  // Moving the folder away leaves the rest of the installation intact, so the next run differs
  // only in the missing data. It must still succeed: missing pictures do not stop a render.
  fs::rename(prefix + "/share/plurix-saver", dir.File("moved"));
  ASSERT_EQ(RunExecutable(bin, {"-Render=Labirinth,frames=1,size=64x48,out=" + dir.File("m.png")}, &out, 300), 0)
      << out;
  const std::string message = "The program's data (its Graphics and Languages folders) was not found. Folders searched: '" +
                              prefix + "/bin/', '" + prefix + "/share/plurix-saver/'.";
  size_t at = out.find(message);
  EXPECT_NE(at, std::string::npos) << out;
  // The message itself contains these words, so the search for a repeat starts just behind its
  // first occurrence.
  EXPECT_EQ(out.find("was not found", at + message.size()), std::string::npos) << "said more than once: " << out;
  // One message, not one more per missing picture.
  EXPECT_EQ(out.find("[Error]"), std::string::npos) << out;
  std::ifstream logFile(log);
  // The extra parentheses keep this from being parsed as a function declaration. The stream buffer
  // iterators copy every byte, white space included.
  std::string logText((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(logText.find(message), std::string::npos);
}
