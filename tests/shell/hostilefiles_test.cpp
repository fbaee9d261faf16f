// Damaged and hostile files at the program's own places, met by the program as a user starts
// it (headless): unreadable settings values, files that are not regular files, planted links, a
// damaged usage line, a settings folder that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace {
const std::string kConfig = "home/.config/Plurix/PlurixSaver/";
const std::string kSettings = kConfig + "PlurixSaver.ini";
const std::string kLog = kConfig + "Log/PlurixSaver.log";

struct TBadValue {
  const char* Section;
  const char* Key;
  const char* Text;
  const char* Saved;  // what the program writes back (the default), or null when it writes nothing
};

// Every kind of typed key the program reads: a date, integers, colours, Booleans, combos, times,
// an enumeration and a window position.
const TBadValue kBadValues[] = {
    {"Options", "LastUpdate", "31.13.2020", "LastUpdate=\r\n"},
    {"Global Options", "CheckForUpdateDaysPeriod", "banana", "CheckForUpdateDaysPeriod=14\r\n"},
    {"Global Options", "WindowBackgroundColor", "#ff00ff", "WindowBackgroundColor=-2147483633\r\n"},
    {"Global Options", "ShowSplashScreenWhenApplicationStarts", "yes",
     "ShowSplashScreenWhenApplicationStarts=1\r\n"},
    {"Display Options", "StartupSaver", "banana", nullptr},
    {"Display Options", "TimerEvent", "1e99", nullptr},
    {"Display Options", "ShadeModel", "??", nullptr},
    {"Display Options", "Speed", "fast", nullptr},
    {"Display Options", "FullScreen", "maybe", nullptr},
    {"Display Options", "ShutdownMonitorTime", "later", nullptr},
    {"fMain", "SaverMode", "banana", nullptr},
    {"fMain", "Left", "left", nullptr},
    {"Pictures Options", "ChangeType", "sideways", nullptr},
    {"Pictures Options", "DisplayTime", "x", nullptr},
};

std::string BadSettings() {
  std::string text, section;
  for (const TBadValue& v : kBadValues) {
    if (section != v.Section) text += std::string("[") + (section = v.Section) + "]\r\n";
    text += std::string(v.Key) + "=" + v.Text + "\r\n";
  }
  return text;
}

// The warning's line in the log: level W, naming the section, the key and the text.
bool Logged(const std::string& Log, const TBadValue& V) {
  const std::string text = std::string("[") + V.Section + "] " + V.Key + "=\"" + V.Text + "\" cannot be read";
  const size_t at = Log.find(text);
  if (at == std::string::npos) return false;
  const size_t start = Log.rfind('\n', at);
  return Log.substr(start == std::string::npos ? 0 : start, at - start).find("\tW\t") != std::string::npos;
}
}  // namespace

TEST(HostileFiles, UnreadableSettingsValuesGiveTheirDefaultsAndOneWarningInEveryMode) {
  TTempDir dir;
  struct Run {
    std::vector<std::string> Args;
    int Code;
    bool ReadsWindowSettings;
  } runs[] = {
      {{"/s"}, 0, false},
      {{"/Exit"}, 0, false},
      {{"-Render=Pictures,frames=1,size=16x12,out=" + dir.File("r/p.png")}, 0, true},
      {{"-Daemon"}, 1, false},  // no display: it says so and ends
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.Args[0]);
    // The picture folder's setting names a FIFO: nothing is opened there, the sample shows.
    unlink(dir.File("fifo").c_str());
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::string settings = BadSettings();
    const std::string pictures = "[Pictures Options]\r\n";
    settings.insert(settings.find(pictures) + pictures.size(), "PicturesDirectory=" + dir.File("fifo") + "\r\n");
    dir.Write(kSettings, settings);
    unlink(dir.File(kLog).c_str());
    std::string out;
    EXPECT_EQ(RunProgramWith(r.Args, &out), r.Code) << out;
    EXPECT_EQ(out.find("terminate"), std::string::npos) << out;
    const std::string log = dir.Read(kLog);
    const std::string saved = dir.Read(kSettings);
    if (r.ReadsWindowSettings)
      EXPECT_NE(log.find("\tW\tThe picture folder \"" + dir.File("fifo") + "\" is not a folder"), std::string::npos)
          << log;
    for (const TBadValue& v : kBadValues) {
      const bool read = v.Saved || r.ReadsWindowSettings;
      if (!read) continue;
      EXPECT_TRUE(Logged(log, v)) << v.Section << "/" << v.Key << "\n" << log;
      const std::string line = std::string("[") + v.Section + "] " + v.Key + "=\"" + v.Text + "\"";
      size_t first = log.find(line);
      EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "warned twice: " << line;
      if (v.Saved) EXPECT_NE(saved.find(v.Saved), std::string::npos) << v.Key << "\n" << saved;
    }
  }
}

TEST(HostileFiles, AFifoOrAFolderAtTheSettingsPlaceIsRefusedAndLeftAsItIs) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    TTempDir dir;
    dir.Write(kConfig + "keep", "");
    const std::string place = dir.File(kSettings);
    ASSERT_EQ(fifo ? mkfifo(place.c_str(), 0600) : mkdir(place.c_str(), 0700), 0);
    for (const char* mode : {"/s", "/Exit"}) {
      std::string out;
      EXPECT_EQ(RunProgramWith({mode}, &out, 20), 0) << mode << "\n" << out;
    }
    struct stat st;
    ASSERT_EQ(lstat(place.c_str(), &st), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    const std::string log = dir.Read(kLog);
    const std::string kind = fifo ? "(a FIFO)" : "(a folder)";
    EXPECT_NE(log.find("\tE\tThe settings file is not a regular file " + kind + "; the defaults are used"),
              std::string::npos)
        << log;
  }
}

TEST(HostileFiles, LinksPlantedAtTheRenderOutputAndTheLogAreNeverFollowed) {
  TTempDir dir;
  // A shared folder, as /tmp is: anyone may put links there.
  const std::string shared = dir.File("shared/");
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  dir.Write("victim", "precious");
  for (const char* name : {"shot_00001.png", "anim.gif"})
    ASSERT_EQ(symlink(dir.File("victim").c_str(), (shared + name).c_str()), 0);
  // The log's place holds a link too.
  dir.Write(kConfig + "Log/keep", "");
  ASSERT_EQ(symlink(dir.File("victim").c_str(), dir.File(kLog).c_str()), 0);

  for (const char* out : {"shot.png", "anim.gif"}) {
    std::string text;
    EXPECT_EQ(RunProgramWith({std::string("-Render=Clock,frames=1,size=16x12,out=") + shared + out}, &text), 0)
        << text;
  }
  EXPECT_EQ(dir.Read("victim"), "precious");
  for (const char* name : {"shot_00001.png", "anim.gif"}) {
    struct stat st;
    ASSERT_EQ(lstat((shared + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name << ": the link itself is replaced by the new file";
    EXPECT_GT(st.st_size, 20) << name;
  }
  const std::string header = dir.Read("shared/shot_00001.png").substr(1, 3);
  EXPECT_EQ(header, "PNG");
  EXPECT_EQ(dir.Read("shared/anim.gif").substr(0, 3), "GIF");
  struct stat st;
  ASSERT_EQ(lstat(dir.File(kLog).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const std::string log = dir.Read(kConfig + "Log/PlurixSaver1.log");
  EXPECT_NE(log.find("holds a link, which is not followed"), std::string::npos) << log;
  EXPECT_NE(log.find("Rendered 1 frames of"), std::string::npos) << log;
}
