// The hack arguments, the XScreenSaver program list edits, the settings description and the
// idle watcher's decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>

#include "shell/daemon.h"
#include "shell/hackargs.h"
#include "shell/xscreensaver.h"
#include "testsupport.h"

TEST(HackArgs, FormsOfTheContract) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Env;
    bool Active;
    TWindowHandle Window;
    bool Root;
    int32_t Saver;
    std::vector<std::string> Rest;
    bool Error;
  };
  const TCase cases[] = {
      {{"-root"}, "", true, 0, true, -1, {}, false},
      {{"--root"}, "", true, 0, true, -1, {}, false},
      {{"-window-id", "4194311"}, "", true, 4194311, false, -1, {}, false},
      {{"--window-id", "0x400007"}, "", true, 0x400007, false, -1, {}, false},
      {{"--window-id=0X400007"}, "", true, 0x400007, false, -1, {}, false},
      // The settings preview passes both; the window id wins.
      {{"--root", "--window-id", "0x2a"}, "", true, 0x2a, true, -1, {}, false},
      {{"--root"}, "0x1234", true, 0x1234, true, -1, {}, false},
      {{}, "0x1234", true, 0x1234, false, -1, {}, false},
      {{"--window-id", "77"}, "0x1234", true, 77, false, -1, {}, false},
      {{"--root", "--saver", "Clock", "/Log=Debug"}, "", true, 0, true, 13, {"/Log=Debug"}, false},
      {{"--root", "--saver=smLabirinth"}, "", true, 0, true, 8, {}, false},
      // A program switch beside the variable: the program is not a hack then.
      {{"/s"}, "0x1234", false, 0, false, -1, {"/s"}, false},
      // Without a window the settings arguments are left to the program.
      {{"--saver", "Clock"}, "", false, 0, false, -1, {"--saver", "Clock"}, false},
      {{"/c"}, "", false, 0, false, -1, {"/c"}, false},
      {{"--window-id"}, "", true, 0, false, -1, {}, true},
      {{"--window-id", "0x"}, "", true, 0, false, -1, {}, true},
      {{"--window-id", "12abc"}, "", true, 0, false, -1, {}, true},
      {{"--window-id", "0"}, "", true, 0, false, -1, {}, true},
      {{"--window-id", "0xFFFFFFFFFFFF"}, "", true, 0, false, -1, {}, true},
      {{"--root", "--saver", "Nothing"}, "", true, 0, true, -1, {}, true},
      {{"--root", "--speed", "0"}, "", true, 0, true, -1, {}, true},
      {{}, "garbage", true, 0, false, -1, {}, true},
  };
  for (const TCase& c : cases) {
    std::string label = c.Env;
    for (auto& a : c.Args) label += " " + a;
    THackRequest r = ScanHackArguments(c.Args, c.Env);
    EXPECT_EQ(r.Active, c.Active) << label;
    EXPECT_EQ(r.Window, c.Window) << label;
    EXPECT_EQ(r.Root, c.Root) << label;
    EXPECT_EQ(r.Saver, c.Saver) << label;
    EXPECT_EQ(r.Rest, c.Rest) << label;
    EXPECT_EQ(!r.Error.empty(), c.Error) << label << ": " << r.Error;
  }
  THackRequest r = ScanHackArguments({"--root", "--speed", "25", "--no-fps", "--date-time", "--no-run-time"}, "");
  EXPECT_EQ(r.Speed, 25);
  // The stored speed, milliseconds between ticks, as the frames per second the dialog shows.
  const struct {
    int32_t Ms, Fps;
  } rates[] = {{40, 25}, {1000, 1}, {333, 3}, {143, 7}, {17, 59}, {1, 1000}, {0, 1}, {-5, 1}};
  for (const auto& c : rates) EXPECT_EQ(FrameRateOfTickInterval(c.Ms), c.Fps) << c.Ms;
  EXPECT_EQ(r.ViewFPS, 0);
  EXPECT_EQ(r.ViewDateAndTime, 1);
  EXPECT_EQ(r.ViewRunTime, 0);
}

namespace {
// As XScreenSaver writes its preferences: one entry per line, each ended by "\n\", the list
// closed by a blank line.
const std::string kPrefs =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\tone\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "  - GL: \t\t\t\tsuperquadrics --root\t\t\t\\n\\\n"
    "\t\t\t\t\"Qix (solid)\"  qix -root -solid\t\\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n";
const std::string kProgram = "/home/u/.local/share/PlurixSaver/System/ssPlurix.scr";
const std::string kEntry = "\t\t\t\t\"Plurix Saver\"  " + kProgram + " --root";
}  // namespace

TEST(XScreenSaverList, AddAndRemoveKeepEverythingElse) {
  struct TCase {
    const char* Name;
    std::string Before;
    std::string Added;  // "" when the file must be left alone
  };
  const TCase cases[] = {
      {"written by XScreenSaver", kPrefs,
       "# XScreenSaver Preferences File\ntimeout:\t0:10:00\nmode:\t\tone\n"
       "programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
       "  - GL: \t\t\t\tsuperquadrics --root\t\t\t\\n\\\n\t\t\t\t\"Qix (solid)\"  qix -root -solid\t\\n\\\n" +
           kEntry + "\t\\n\\\n\n\npointerHysteresis:\t10\n"},
      {"last entry without continuation", "programs: \\\n  maze --root \\n\\\n  qix --root \\n\nlock: False\n",
       "programs: \\\n  maze --root \\n\\\n  qix --root \\n\\\n" + kEntry + "\t\\n\nlock: False\n"},
      {"one line, CR LF", "*programs:  maze --root\r\n",
       "*programs:  maze --root \\n\\\r\n" + kEntry + "\t\\n\r\n"},
      {"empty list at the end of the file", "programs:", "programs:\t\\\n" + kEntry + "\t\\n\n"},
  };
  for (const TCase& c : cases) {
    TProgramListEdit add = AddProgramListEntry(c.Before, "Plurix Saver", kProgram + " --root");
    ASSERT_EQ(add.Result, plChanged) << c.Name << ": " << add.Error;
    EXPECT_EQ(add.Text, c.Added) << c.Name;
    // Every entry is still read the same, ours last.
    EXPECT_EQ(AddProgramListEntry(add.Text, "Plurix Saver", kProgram + " --root").Result, plUnchanged) << c.Name;
    TProgramListEdit removed = RemoveProgramListEntries(add.Text, kProgram);
    ASSERT_EQ(removed.Result, plChanged) << c.Name;
    EXPECT_EQ(RemoveProgramListEntries(removed.Text, kProgram).Result, plUnchanged) << c.Name;
    if (std::string(c.Name) == "written by XScreenSaver") {
      EXPECT_EQ(removed.Text, c.Before);
    }
  }
}

TEST(XScreenSaverList, MalformedFilesAreNotChanged) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"no list", "timeout: 0:10:00\nlock: False\n"},
      {"two lists", "programs: maze --root\nprograms: qix --root\n"},
      {"unterminated continuation", "timeout: 1\nprograms: \\\n  maze --root \\n\\\n  qix --root \\n\\"},
      {"binary", std::string("programs: maze\0 --root\n", 23)},
      {"huge", "programs: \\\n" + std::string(5 * 1024 * 1024, 'x') + "\n"},
      {"commented list", "! programs: maze --root\n# programs: qix\n"},
  };
  for (const auto& [name, text] : cases) {
    TProgramListEdit add = AddProgramListEntry(text, "Plurix Saver", kProgram + " --root");
    EXPECT_EQ(add.Result, plMalformed) << name;
    EXPECT_FALSE(add.Error.empty()) << name;
    EXPECT_EQ(RemoveProgramListEntries(text, kProgram).Result, plMalformed) << name;
  }
}

TEST(XScreenSaverList, EntryProgramsAndShellWords) {
  const std::pair<std::string, std::string> entries[] = {
      {"\t\t\t\tmaze --root\t\t\\n\\", "maze"},
      {"  - GL: \t\tsuperquadrics --root\t\\n\\", "superquadrics"},
      {"\"Qix (solid)\"  qix -root -solid \\n\\", "qix"},
      {"- default: \"A b\" '/opt/my saver/x' --root \\n", "/opt/my saver/x"},
      {"", ""},
      {"   \\", ""},
  };
  for (const auto& [line, program] : entries) EXPECT_EQ(ProgramListEntryProgram(line), program) << line;
  EXPECT_EQ(ShellWord("/usr/bin/ssPlurix.scr"), "/usr/bin/ssPlurix.scr");
  EXPECT_EQ(ShellWord("/home/a b/it's"), "'/home/a b/it'\\''s'");
  // A path with quotes and spaces goes in and comes out as the same program.
  std::string odd = "/home/a b/it's/ssPlurix.scr";
  TProgramListEdit add = AddProgramListEntry(kPrefs, "Plurix Saver", ShellWord(odd) + " --root");
  ASSERT_EQ(add.Result, plChanged);
  EXPECT_EQ(RemoveProgramListEntries(add.Text, odd).Text, kPrefs);
}

TEST(XScreenSaverList, NewFileTakesTheSystemDefaults) {
  std::string defaults = "! comment\n*programs:\t\\\n\t\tmaze --root\t\\n\\\n- GL:\tgears --root\t\\n\n\n*hacks.x.name: X\n";
  std::string file = NewProgramListFile(defaults, "Plurix Saver", "/p/ssPlurix.scr --root");
  EXPECT_NE(file.find("programs:\t\\\n\t\tmaze --root\t\\n\\\n- GL:\tgears --root\t\\n\\\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"Plurix Saver\"  /p/ssPlurix.scr --root\t\\n\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("hacks.x.name"), std::string::npos);
  // Without defaults the list holds the program alone.
  std::string alone = NewProgramListFile("", "Plurix Saver", "/p/ssPlurix.scr --root");
  EXPECT_EQ(ProgramListEntryProgram(alone.substr(alone.find("\t\t\t\t\"Plurix"))), "/p/ssPlurix.scr");
}

TEST(XScreenSaverList, SettingsDescriptionListsEverySaverAndTheOverlay) {
  std::string xml = HackConfigurationXml("ssPlurix.scr");
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find("<screensaver name=\"ssPlurix.scr\" _label=\"Plurix Saver\">"), std::string::npos);
  for (const char* saver : {"Blank", "Fader", "Curves", "Lines", "Cube", "Triangle", "Stars", "Planets",
                            "Labirinth", "Ball", "Elements", "TV", "Pictures", "Clock"}) {
    EXPECT_NE(xml.find(std::string("arg-set=\"--saver ") + saver + "\""), std::string::npos) << saver;
    // What the dialog passes is what the program reads.
    EXPECT_GE(ScanHackArguments({"--root", "--saver", saver}, "").Saver, 0) << saver;
  }
  for (const char* arg : {"--speed %", "--no-fps", "--no-date-time", "--no-run-time"})
    EXPECT_NE(xml.find(arg), std::string::npos) << arg;
  // The slider counts frames per second: the window's tick of 40 ms is 25 of them.
  EXPECT_NE(xml.find("_label=\"Frames per second\""), std::string::npos);
  EXPECT_NE(xml.find("default=\"25\""), std::string::npos);
  EXPECT_NE(xml.find("</screensaver>"), std::string::npos);
}

TEST(XScreenSaverList, InstallAndUninstallOnDisk) {
  TTempDir dir;
  dir.Write("config/.keep", "");
  setenv("PLURIX_XSCREENSAVER_CONFIG", dir.File("config").c_str(), 1);
  dir.Write("home/.xscreensaver", kPrefs);
  std::string program = dir.File(".local/share/PlurixSaver/System/ssPlurix.scr");
  TScriptedAnswers quiet;
  RegisterWithXScreenSaver(program);
  for (auto& m : quiet.Shown) ADD_FAILURE() << m.Text;
  std::string after = dir.Read("home/.xscreensaver");
  EXPECT_NE(after.find("\"Plurix Saver\"  " + program + " --root"), std::string::npos) << after;
  EXPECT_NE(dir.Read("config/ssPlurix.scr.xml").find("<screensaver"), std::string::npos);
  RegisterWithXScreenSaver(program);  // a second install adds nothing
  EXPECT_EQ(dir.Read("home/.xscreensaver"), after);
  UnregisterFromXScreenSaver(program);
  EXPECT_EQ(dir.Read("home/.xscreensaver"), kPrefs);
  EXPECT_FALSE(std::ifstream(dir.File("config/ssPlurix.scr.xml")).good());

  // A broken list is reported and left byte for byte.
  TScriptedAnswers answers({0, 0});
  const std::string broken = "programs: \\\n  maze --root \\n\\";
  dir.Write("home/.xscreensaver", broken);
  RegisterWithXScreenSaver(program);
  UnregisterFromXScreenSaver(program);
  EXPECT_EQ(dir.Read("home/.xscreensaver"), broken);
  ASSERT_EQ(answers.Shown.size(), 2u);
  unsetenv("PLURIX_XSCREENSAVER_CONFIG");
}

TEST(IdleWatcher, StartsOnceWhenIdleAndWaitsForActivity) {
  std::deque<uint32_t> idle;
  bool running = false, fullScreen = false, canStart = true;
  int starts = 0;
  int64_t now = 0;
  TIdleWatcher w({[&](uint32_t& Ms) {
                    if (idle.empty()) return false;
                    Ms = idle.front();
                    idle.pop_front();
                    return true;
                  },
                  [&] { return fullScreen; },
                  [&] {
                    if (!canStart) return false;
                    ++starts;
                    running = true;
                    return true;
                  },
                  [&] { return running; }, [&] { return now; }});
  w.IdleTimeMs = 60000;
  struct TStep {
    int64_t Now;
    uint32_t Idle;
    bool Running, FullScreen, CanStart;
    int Starts;
    int32_t Wait;
  };
  const TStep steps[] = {
      {0, 1000, false, false, true, 0, 5000},           // far from the time: at most five seconds
      {58950, 59950, false, false, true, 0, 100},       // close: looks again about when it is due
      {59000, 60000, false, true, true, 0, 1000},       // a full-screen window in front: no start
      {60000, 61000, false, false, false, 0, 1000},     // the start failed: tried again next time
      {61000, 62000, false, false, true, 1, 1000},      // started
      {62000, 0, true, false, true, 1, 1000},           // running: nothing more
      {63000, 64000, false, false, true, 1, 1000},      // ended without the user: no new start
      {64000, 3000, false, false, true, 1, 5000},       // the user was back
      {130000, 69000, false, false, true, 2, 1000},     // idle again: a new start
      {131000, 0, true, false, true, 2, 1000},          // running
      // The key that closed the saver came while it ran; when the watcher looks again the idle
      // time is already over, but it started again since the last look: a new start.
      {300000, 61000, false, false, true, 3, 1000},
  };
  for (const TStep& s : steps) {
    now = s.Now;
    running = s.Running;
    fullScreen = s.FullScreen;
    canStart = s.CanStart;
    if (!s.Running) idle.push_back(s.Idle);
    int32_t wait = w.Poll();
    EXPECT_EQ(starts, s.Starts) << s.Now;
    EXPECT_EQ(wait, s.Wait) << s.Now;
  }
  // With full-screen windows allowed, one in front does not hold the saver back.
  w.SkipWhenFullScreen = false;
  running = false;
  fullScreen = true;
  now = 400000;
  idle = {100};
  w.Poll();
  now = 470000;
  idle = {70100};
  w.Poll();
  EXPECT_EQ(starts, 4);
  // The idle time cannot be read: -1.
  running = false;
  EXPECT_EQ(w.Poll(), -1);
}

TEST(IdleWatcher, SaverEnvironmentCarriesTheMarksOnce) {
  const std::vector<std::string> inherited{"HOME=/h", "PLURIX_SAVER_UNATTENDED=0", "PLURIX_SAVER_END_ON_INPUT=1",
                                           "PLURIX_SAVER_END_ON_INPUTX=keep", "DISPLAY=:5"};
  for (bool end : {true, false}) {
    std::vector<std::string> env = SaverEnvironment(inherited, end);
    auto count = [&](const std::string& Prefix) {
      return std::count_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(Prefix, 0) == 0; });
    };
    EXPECT_EQ(count("PLURIX_SAVER_UNATTENDED="), 1);
    EXPECT_EQ(count("PLURIX_SAVER_END_ON_INPUT="), 1);
    EXPECT_NE(std::find(env.begin(), env.end(), "PLURIX_SAVER_UNATTENDED=1"), env.end());
    EXPECT_NE(std::find(env.begin(), env.end(), end ? "PLURIX_SAVER_END_ON_INPUT=1" : "PLURIX_SAVER_END_ON_INPUT=0"),
              env.end());
    for (const char* kept : {"HOME=/h", "PLURIX_SAVER_END_ON_INPUTX=keep", "DISPLAY=:5"})
      EXPECT_NE(std::find(env.begin(), env.end(), kept), env.end()) << kept;
  }
  // The option is on unless the settings say otherwise, and ending needs a saver to end.
  ReadDaemonOptions();
  EXPECT_NE(DaemonParams[dmEndOnInput].Num, 0);
  EXPECT_EQ(DaemonOptions[dmEndOnInput].Name, "EndOnInput");
  EXPECT_FALSE(EndSaverOnUserInput());
}
