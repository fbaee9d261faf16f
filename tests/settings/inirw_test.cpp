// The read-or-write family, the callback registry, the periodic save and the reload of files
// changed by other programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

#include "core/exceptions.h"
#include "options/file.h"
#include "options/filewatch.h"
#include "options/inifile.h"
#include "testsupport.h"

namespace {
// The UTF-8 byte order mark. Save puts it in front of the text, and dir.Read gives back the raw
// bytes, so an expected file content has to begin with it.
const std::string kMark = "\xEF\xBB\xBF";
// The one-byte base matches the uint8_t variables that the tests hand to RWEnum. The ordinals 0 to
// 2 are also the indexes into FruitNames, so both lists must keep the same order.
enum TFruit : uint8_t { frApple, frPear, frPlum };
const char* const FruitNames[] = {"frApple", "frPear", "frPlum"};
// The key comes from the type name without its leading "T": "TFruit" is stored under "Fruit". The
// 3 is the number of names, which makes 2 the last ordinal that is accepted.
const TEnumTypeInfo FruitInfo = {"TFruit", FruitNames, 3};

// Members are destroyed in reverse order, so ini goes first, while dir and answers still exist.
// That matters because destroying a TDIniFile saves a model that is still unsaved.
struct IniRWTest : ::testing::Test {
  TTempDir dir;
  TScriptedAnswers answers;
  std::string name = dir.File("s.ini");
  std::unique_ptr<TDIniFile> ini = std::make_unique<TDIniFile>(name);
  void SetUp() override { ClearMessageHistory(); }
};

// A component with settings of its own, as the program's windows have.
struct TComponent {
  // Must be set before the callback is registered, because RegisterRW calls RW(false) at once and
  // RW dereferences this pointer.
  TDIniFile* Ini = nullptr;
  std::string Section = "Comp";
  int32_t Value = 1;
  // One entry per call, holding its Save flag, so a test can check how often, in which direction
  // and in what order the component was called.
  std::vector<bool> Calls;
  // One routine serves both directions. With Save it writes Value to the model; without, it
  // replaces Value by the stored number, or leaves it as it is when the key is missing.
  void RW(bool Save) {
    Calls.push_back(Save);
    Ini->RWNum(Section, "Value", Value, Save);
  }
  // The binding holds this object's address, so the component must stay where it is while
  // registered. A second call yields an equal binding, which is how UnregisterRW finds the entry
  // again.
  TRWOptions Callback() { return BindRW<&TComponent::RW>(this); }
};

// Moves a file's write time so that the watch sees a change even within one clock tick.
void Touch(const std::string& Name, time_t Sec) {
  // Sets access and write time to the same whole second, so tests can pick times that surely
  // differ from the one recorded before.
  struct timespec t[2] = {{Sec, 0}, {Sec, 0}};
  utimensat(AT_FDCWD, Name.c_str(), t, 0);
}
}  // namespace

// Each variable starts with a value other than zero. The section does not exist, so a read that
// fell back to 0 or an empty string instead of the current value would show.
TEST_F(IniRWTest, ReadOrWriteKeepsTheCurrentValueAsDefault) {
  std::string s = "keep";
  bool b = true;
  int8_t i8 = -3;
  uint16_t u16 = 7;
  // Above the largest int32_t (2147483647), so going through 32-bit signed operations would turn
  // it negative.
  uint32_t u32 = 4000000000u;
  int64_t i64 = -5;
  float f = 0.25f;
  double d = 1.5;
  ini->RWString("S", "s", s, false);
  ini->RWBool("S", "b", b, false);
  ini->RWNum("S", "i8", i8, false);
  ini->RWNum("S", "u16", u16, false);
  ini->RWNum("S", "u32", u32, false);
  ini->RWNum("S", "i64", i64, false);
  ini->RWNum("S", "f", f, false);
  ini->RWNum("S", "d", d, false);
  EXPECT_EQ(s, "keep");
  EXPECT_TRUE(b);
  EXPECT_EQ(i8, -3);
  EXPECT_EQ(u16, 7);
  EXPECT_EQ(u32, 4000000000u);
  EXPECT_EQ(i64, -5);
  EXPECT_EQ(f, 0.25f);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(ini->SectionCount(), 0);  // reading adds nothing

  ini->RWNum("S", "u32", u32, true);  // through the 64-bit operations: no sign
  EXPECT_EQ(ini->ReadString("S", "u32", ""), "4000000000");
  // 300 is 256 + 44, and the low eight bits that fit an int8_t are 44.
  ini->WriteString("S", "i8", "300");  // narrow integers take the low bits
  ini->RWNum("S", "i8", i8, false);
  EXPECT_EQ(i8, 44);
  int8_t byteBool = 0;
  ini->WriteString("S", "bb", "5");
  // Any non-zero number counts as true, and true is held as -1, with all bits set. Writing turns
  // it back into "1", so the 5 does not survive a read followed by a write.
  ini->RWByteBool("S", "bb", byteBool, false);
  EXPECT_EQ(byteBool, -1);
  ini->RWByteBool("S", "bb", byteBool, true);
  EXPECT_EQ(ini->ReadString("S", "bb", ""), "1");
}

TEST_F(IniRWTest, MultilineStringsSurviveAndAMissingKeyReadsEmpty) {
  // Holds a line break, a tab and a backslash. A plain WriteString would turn the line break into
  // spaces; here each is stored as an escape, and the backslash is doubled so that it cannot be
  // taken for the start of one.
  std::string text = "line 1\r\nline\t2\\end";
  ini->RWMultilineString("S", "m", text, true);
  EXPECT_EQ(ini->ReadString("S", "m", ""), "line 1\\r\\nline\\t2\\\\end");
  std::string back;
  ini->RWMultilineString("S", "m", back, false);
  EXPECT_EQ(back, text);
  // Unlike RWString, which keeps the current value when the key is missing, the multiline form
  // overwrites it with an empty string.
  std::string current = "not a default";
  ini->RWMultilineString("S", "missing", current, false);
  EXPECT_EQ(current, "");
}

TEST_F(IniRWTest, EnumsByNameCaseOrdinal) {
  uint8_t v = frPear;
  ini->RWEnum("S", FruitInfo, v, true);
  EXPECT_EQ(ini->ReadString("S", "Fruit", ""), "frPear");
  struct Case {
    const char* text;
    uint8_t start, want;
  } cases[] = {
      {"frPlum", frApple, frPlum}, {"FRAPPLE", frPear, frApple}, {"2", frApple, frPlum},
      {"1,", frApple, frPear},     {"banana", frPear, frPear},    {"", frPlum, frPlum},
      {"9", frPear, frPear},  // outside the enumeration: unchanged
  };
  // Names match without regard to case, and a text that is no name is tried as an ordinal: "1,"
  // gives 1, since the integer rule skips commas. Where the value should change, start differs
  // from want; where the text is unusable, both are equal.
  for (const Case& c : cases) {
    ini->WriteString("S", "Fruit", c.text);
    uint8_t x = c.start;
    ini->RWEnum("S", FruitInfo, x, false);
    EXPECT_EQ(x, c.want) << c.text;
  }
}

TEST_F(IniRWTest, PointsDatesAndTheFunctionForms) {
  TPoint p{-12, 345};
  // Both coordinates share one key, as X, a semicolon and Y. On reading, each half is taken on its
  // own and falls back to its own current value.
  ini->RWPoint("S", "P", p, true);
  EXPECT_EQ(ini->ReadString("S", "P", ""), "-12;345");
  TPoint q{1, 1};
  ini->RWPoint("S", "P", q, false);
  EXPECT_EQ(q, (TPoint{-12, 345}));
  ini->WriteString("S", "P", "7");  // no ";": Y is empty, so it keeps its value
  ini->RWPoint("S", "P", q, false);
  EXPECT_EQ(q, (TPoint{7, 345}));

  // The function forms take the value to save, then the default, and return the result instead of
  // changing a variable. When reading, the value to save is ignored: "x" below has no effect, and
  // a missing key gives "def".
  EXPECT_EQ(ini->RWStringF("S", "sf", "saved", "def", true), "saved");
  EXPECT_EQ(ini->RWStringF("S", "sf", "x", "def", false), "saved");
  EXPECT_EQ(ini->RWStringF("S", "none", "x", "def", false), "def");
  EXPECT_EQ(ini->RWSGF("S", "sg", 12, 3, true), 12);
  EXPECT_EQ(ini->RWSGF("S", "sg", 0, 3, false), 12);
  // The key was not written, so the result is the default, true, and not the false passed as the
  // value to save.
  EXPECT_TRUE(ini->RWBGF("S", "bg", false, true, false));
  EXPECT_EQ(ini->RWFGF("S", "fg", 2.5L, 0, true), 2.5L);
  EXPECT_EQ(ini->ReadString("S", "fg", ""), "2.5");
  EXPECT_EQ(ini->RWFGF("S", "fg", 0, 1, false), 2.5L);

  // A date-time counts days, with the time as the fraction of a day: 0.25 × 24 hours is 06:00.
  double dt = 40561.25;  // 2011-01-18 06:00
  ini->RWDateTime("S", "dt", dt, true);
  EXPECT_EQ(ini->ReadString("S", "dt", ""), "2011-01-18 06:00:00");
  double back = 0;
  ini->RWDateTime("S", "dt", back, false);
  // The stored text has been through decimal fields, so the fraction may differ in its last bits.
  // 1e-9 of a day is less than a tenth of a millisecond.
  EXPECT_NEAR(back, dt, 1e-9);
}

TEST_F(IniRWTest, StringListsShrinkAndFileNamesReplace) {
  std::vector<std::string> five{"a", "b", "c", "d", "e"};
  ini->RWStrings("L", five, true);
  std::vector<std::string> two{"x", "y"};
  // Saving a shorter list must also remove Line2 to Line4 of the longer one; the ReadSection below
  // would show any leftovers.
  ini->RWStrings("L", two, true);
  std::vector<std::string> keys;
  ini->ReadSection("L", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"LineCount=2", "Line0=x", "Line1=y"}));
  std::vector<std::string> read{"kept"};
  ini->RWStrings("L", read, false);  // appends
  EXPECT_EQ(read, (std::vector<std::string>{"kept", "x", "y"}));

  std::vector<std::string> files{"/a b/c.jpg", "d.png"};
  // The second argument leaves no trace in the stored keys, which are "Count" and the bare
  // indexes. Reading with an empty string there finds the same list.
  ini->RWFileNames("F", "ignored", files, true);
  ini->ReadSection("F", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"Count=2", "0=/a b/c.jpg", "1=d.png"}));
  std::vector<std::string> loaded{"old"};
  ini->RWFileNames("F", "", loaded, false);  // replaces
  EXPECT_EQ(loaded, files);

  // A damaged count is held to the keys that exist; missing lines read as empty.
  ini->WriteString("F", "Count", "2000000000");
  ini->RWFileNames("F", "", loaded, false);
  // The section has three keys, Count, 0 and 1, so the count is cut to 3. Index 2 has no key and
  // adds an empty name, which makes three entries out of two files.
  EXPECT_EQ(loaded.size(), 3u);
  std::vector<std::string> three{"x", "y", "z"};
  ini->RWStrings("L", three, true);
  ini->DeleteValue("L", "Line1");
  read.clear();
  ini->RWStrings("L", read, false);
  // LineCount is still 3, so the deleted Line1 leaves an empty string in its place and "z" keeps
  // its index 2.
  EXPECT_EQ(read, (std::vector<std::string>{"x", "", "z"}));
  ini->WriteString("L", "LineCount", "2000000000");
  read.clear();
  ini->RWStrings("L", read, false);
  // LineCount, Line0 and Line2 are the three keys left, so the limit is 3 and Line2 is still
  // reached.
  EXPECT_EQ(read, (std::vector<std::string>{"x", "", "z"}));
}

TEST_F(IniRWTest, RegisterReadsAtOnceAndUnregisterWritesLast) {
  // Stored before registration, so that the read made by RegisterRW has something to replace the
  // initial 1 with.
  ini->WriteNum("Comp", "Value", int32_t(5));
  TComponent a, b;
  a.Ini = b.Ini = ini.get();
  b.Section = "Other";
  ini->RegisterRW(a.Callback());
  EXPECT_EQ(a.Value, 5);
  EXPECT_EQ(a.Calls, std::vector<bool>{false});
  ini->RegisterRW(b.Callback());
  ini->RegisterRW(TRWOptions{});  // no code: ignored
  EXPECT_EQ(ini->RegisteredCount(), 2);

  // Saving calls every routine in order with "save", then writes the file.
  a.Value = 6;
  ini->RWData(true);
  EXPECT_EQ(a.Calls, (std::vector<bool>{false, true}));
  // [Other] appears although b had nothing stored: its read at registration added no key, but the
  // saving pass wrote its current 1.
  EXPECT_EQ(dir.Read("s.ini"), kMark + "\r\n[Comp]\r\nValue=6\r\n\r\n[Other]\r\nValue=1\r\n");

  // Both share the code; unregistering b must remove b, not a.
  b.Value = 9;
  // Callback() builds a fresh binding, so the entry is found by comparing code and object, not by
  // identity. The final call with Save puts the 9 into the model before the entry goes.
  ini->UnregisterRW(b.Callback());
  EXPECT_EQ(b.Calls.back(), true);
  EXPECT_EQ(ini->ReadNum("Other", "Value", int32_t(0)), 9);
  EXPECT_EQ(ini->RegisteredCount(), 1);
  a.Value = 7;
  b.Calls.clear();
  ini->RWData(true);
  EXPECT_TRUE(b.Calls.empty());
  EXPECT_EQ(ini->ReadNum("Comp", "Value", int32_t(0)), 7);

  // Loading drops memory and lets every component read again from the file.
  dir.Write("s.ini", "[Comp]\nValue=42\n");
  // Reads the file anew, so what the model held before, including the 7 just saved, gives way to
  // the 42 written from outside.
  ini->RWData(false);
  EXPECT_EQ(a.Value, 42);
  // a is a local and dies before the fixture's ini, so its callback must be removed here.
  ini->UnregisterRW(a.Callback());
}

TEST_F(IniRWTest, PeriodicSaveRunsEverySixtySeconds) {
  TComponent a;
  a.Ini = ini.get();
  ini->RegisterRW(a.Callback());
  // Taken after the file object was made and the routine registered, so the 60 s may have begun
  // slightly earlier. The checks at 59 s and 61 s leave a second on either side for that gap.
  const int64_t start = TDFile::TimerNowMs();
  a.Value = 2;
  EXPECT_FALSE(ini->SaveIfDue(start + 59000));
  EXPECT_FALSE(FileExists(name));
  EXPECT_TRUE(ini->SaveIfDue(start + 61000));
  EXPECT_EQ(a.Calls, (std::vector<bool>{false, true}));
  EXPECT_EQ(dir.Read("s.ini"), kMark + "\r\n[Comp]\r\nValue=2\r\n");
  EXPECT_TRUE(IsFileWatched(ini.get()));
  // The next one is 60 s after this tick; an unchanged save leaves the file alone.
  Touch(name, 1000000000);
  // The interval counts from the tick passed in, not from the real clock: 61000 + 60000 = 121000,
  // so 120000 is still too early and 121000 is exactly due.
  EXPECT_FALSE(ini->SaveIfDue(start + 120000));
  EXPECT_TRUE(ini->SaveIfDue(start + 121000));
  struct stat st {};
  stat(name.c_str(), &st);
  // The text was the same, so the file was not rewritten and still has the time set by Touch. The
  // true returned above therefore means that the save was due, not that the file changed.
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  ini->StopTimer();
  EXPECT_FALSE(ini->SaveIfDue(start + 1000000));
  ini->UnregisterRW(a.Callback());
}

TEST_F(IniRWTest, FilesChangedOutsideAreOfferedForReloading) {
  // ini already exists, but it loads lazily, so the content written here is what the registration
  // below reads.
  dir.Write("s.ini", "[Comp]\nValue=1\n");
  TComponent a;
  a.Ini = ini.get();
  ini->RegisterRW(a.Callback());
  ASSERT_TRUE(IsFileWatched(ini.get()));

  ApplicationActivated();  // nothing changed: no question
  EXPECT_TRUE(answers.Shown.empty());

  auto changeOutside = [&](int value, time_t when) {
    dir.Write("s.ini", "[Comp]\nValue=" + std::to_string(value) + "\n");
    Touch(name, when);
  };
  changeOutside(2, 1500000000);
  // Answers are indexes into the question's buttons: 0 "&Yes", 1 "Yes to &All", 2 "&No", 3 "N&o to
  // All".
  answers.Answers = {2};  // "&No"
  ApplicationActivated();
  ASSERT_EQ(answers.Shown.size(), 1u);
  const TIgnore& q = answers.Shown[0];
  EXPECT_EQ(q.MsgType, mlConfirmation);
  EXPECT_EQ(q.Buttons, (std::vector<std::string>{"&Yes", "Yes to &All", "&No", "N&o to All"}));
  EXPECT_EQ(q.Text.find(name + "\nhas been modified "), 0u);
  EXPECT_NE(q.Text.find(" outside of the application\nReload it?"), std::string::npos);
  // The time is passed in nanoseconds since 1970. The cast comes before the multiplication so that
  // the product, 1.5e18, is computed in 64 bits.
  EXPECT_EQ(q.Text, FileChangedQuestion(name, int64_t(1500000000) * 1000000000));
  EXPECT_EQ(a.Value, 1);
  ApplicationActivated();  // the new time is known now: not asked again
  EXPECT_EQ(answers.Shown.size(), 1u);

  changeOutside(3, 1600000000);
  answers.Answers = {0};  // "&Yes"
  ApplicationActivated();
  EXPECT_EQ(answers.Shown.size(), 2u);
  EXPECT_EQ(a.Value, 3);

  // Our own saves are not reported as outside changes.
  a.Value = 4;
  // This save gives the file a new write time. The watch must take it over, or the next activation
  // would ask about the program's own change.
  ini->RWData(true);
  ApplicationActivated();
  EXPECT_EQ(answers.Shown.size(), 2u);
  ini->UnregisterRW(a.Callback());
}

TEST_F(IniRWTest, YesToAllAndNoToAllCoverTheRestOfThePass) {
  std::vector<std::unique_ptr<TDIniFile>> files;
  // Sized once and not grown afterwards, since the callbacks registered below keep the addresses
  // of the elements.
  std::vector<TComponent> comps(3);
  for (int i = 0; i < 3; ++i) {
    const std::string n = dir.File("f" + std::to_string(i) + ".ini");
    dir.Write("f" + std::to_string(i) + ".ini", "[Comp]\nValue=1\n");
    files.push_back(std::make_unique<TDIniFile>(n));
    comps[size_t(i)].Ini = files.back().get();
  }
  // The files are offered in this order, which the answers below rely on: f0 gets the first one.
  for (int i = 0; i < 3; ++i) files[size_t(i)]->RegisterRW(comps[size_t(i)].Callback());
  auto changeAll = [&](int value, time_t when) {
    for (int i = 0; i < 3; ++i) {
      dir.Write("f" + std::to_string(i) + ".ini", "[Comp]\nValue=" + std::to_string(value) + "\n");
      Touch(dir.File("f" + std::to_string(i) + ".ini"), when);
    }
  };
  changeAll(2, 1500000000);
  answers.Answers = {1};  // "Yes to &All" at the first file
  ApplicationActivated();
  EXPECT_EQ(answers.Shown.size(), 1u);
  for (auto& c : comps) EXPECT_EQ(c.Value, 2);

  changeAll(3, 1600000000);
  // f0 is reloaded; "N&o to All" at f1 ends the pass. Two questions on top of the earlier one make
  // the 3 checked below.
  answers.Answers = {0, 3};  // "&Yes", then "N&o to All"
  ApplicationActivated();
  EXPECT_EQ(answers.Shown.size(), 3u);
  EXPECT_EQ(comps[0].Value, 3);
  EXPECT_EQ(comps[1].Value, 2);
  EXPECT_EQ(comps[2].Value, 2);
  // The third file was never reached: the next activation asks about it.
  answers.Answers = {0};
  ApplicationActivated();
  // Only f2 is asked about. The refusal at f1 recorded its new time, as a plain "&No" does.
  EXPECT_EQ(answers.Shown.size(), 4u);
  EXPECT_EQ(comps[2].Value, 3);
  for (int i = 0; i < 3; ++i) files[size_t(i)]->UnregisterRW(comps[size_t(i)].Callback());
}

TEST_F(IniRWTest, ActivationsDuringAPassCauseOneMorePass) {
  dir.Write("s.ini", "[Comp]\nValue=1\n");
  int reloads = 0;
  TDIniFile* file = ini.get();
  struct TReloader {
    TDIniFile* Ini;
    int* Reloads;
    std::string Name;
    void RW(bool Save) {
      // Unregistering calls the routine with Save, which must neither count as a reload nor touch
      // the file.
      if (Save) return;
      Ini->ReadNum("Comp", "Value", int32_t(0));
      // The first call is the read made by RegisterRW and does nothing more. Activations start
      // with the second call, which is the first real reload.
      if (++*Reloads > 1) {
        // Activations that arrive while the question is open or the file reloads.
        ApplicationActivated();
        ApplicationActivated();
        ApplicationActivated();
        // The counter is part of the time, so each reload leaves a time different from the last
        // and the file looks changed again.
        struct timespec t[2] = {{1700000000 + *Reloads, 0}, {1700000000 + *Reloads, 0}};
        utimensat(AT_FDCWD, Name.c_str(), t, 0);
      }
    }
  } reloader{file, &reloads, name};
  ini->RegisterRW(BindRW<&TReloader::RW>(&reloader));
  Touch(name, 1500000000);
  // More answers than the two questions expected, so a surplus pass would show up in the counts
  // below.
  answers.Answers = {0, 0, 0, 0};
  ApplicationActivated();
  // The first pass reloads and changes the file again; one more pass reloads once more and
  // its own change waits for the next activation.
  EXPECT_EQ(answers.Shown.size(), 2u);
  // One read at registration, one in the first pass and one in the extra pass. The three
  // activations made during a reload merge into a single further pass, and those made during that
  // pass start no other.
  EXPECT_EQ(reloads, 3);
  ini->UnregisterRW(BindRW<&TReloader::RW>(&reloader));
}

namespace {
// Keeps the lines the program logs.
struct TCapturedLog : TLogger {
  std::vector<std::pair<std::string, TMessageLevel>> Lines;
  void Add(const std::string& Line, TMessageLevel Level) override { Lines.emplace_back(Line, Level); }
  // Drops the number and forwards to the form above, so Lines holds the messages of both.
  void Add(double, const std::string& Line, TMessageLevel Level) override { Add(Line, Level); }
  // Accepts every level, so that code asking first does not leave out the debug lines that the
  // tests look for.
  bool WouldLog(TMessageLevel) const override { return true; }
  TMessageLevel LoggingLevel() const override { return mlDebug; }
  void SetLoggingLevel(TMessageLevel) override {}
};
}  // namespace

TEST_F(IniRWTest, AFailingReloadIsLoggedAndThePassGoesOn) {
  TCapturedLog log;
  TLogger* previous = MainLog;
  MainLog = &log;
  dir.Write("a.ini", "[S]\n");
  dir.Write("b.ini", "[S]\n");
  int reloadsOfB = 0;
  // The first argument only identifies the watch for UnwatchFile, so the address of any distinct
  // object will do.
  WatchFile(&log, dir.File("a.ini"), [] { throw Exception("cannot reload"); });
  WatchFile(&reloadsOfB, dir.File("b.ini"), [&] { ++reloadsOfB; });
  Touch(dir.File("a.ini"), 1500000000);
  Touch(dir.File("b.ini"), 1500000000);
  // Given at a.ini, it covers b.ini too. The reload of a.ini then throws, and b.ini must still be
  // reloaded in the same pass.
  answers.Answers = {1};  // "Yes to &All"
  ApplicationActivated();
  UnwatchFile(&log);
  UnwatchFile(&reloadsOfB);
  // MainLog is global and log is a local, so the old logger has to be back before the test ends.
  MainLog = previous;
  EXPECT_EQ(reloadsOfB, 1);
  bool logged = false;
  for (auto& [line, level] : log.Lines)
    logged |= level == mlFatalError && line.find("cannot reload") == 0;
  EXPECT_TRUE(logged);
  // Registration is logged at debug level with the routine's number.
  MainLog = &log;
  TComponent c;
  c.Ini = ini.get();
  ini->RegisterRW(c.Callback());
  ini->UnregisterRW(c.Callback());
  MainLog = previous;
  int registry = 0;
  for (auto& [line, level] : log.Lines)
    registry += level == mlDebug && (line.rfind("RegisterRW ", 0) == 0 || line.rfind("UnregisterRW ", 0) == 0);
  EXPECT_EQ(registry, 2);
}

TEST_F(IniRWTest, AnUnreadableValueKeepsItsDefaultAndIsReportedOnce) {
  TCapturedLog log;
  TLogger* previous = MainLog;
  MainLog = &log;
  // A failing ASSERT in the loop below leaves the test at once. The destructor then still puts the
  // old logger back, and it runs before log is destroyed because it was declared later.
  struct TRestore {
    TLogger* Log;
    ~TRestore() { MainLog = Log; }
  } restore{previous};
  // Each read runs twice: the second run must neither change the value nor warn again.
  struct Case {
    const char* key;
    const char* text;
    std::function<bool()> read;  // reads the key, true when the value is still its default
  };
  bool b = true;
  int32_t i32 = 40;
  uint32_t u32 = 7;
  int64_t i64 = -5;
  float f = 0.25f;
  double d = 1.5, date = 40000, time = 0.5, dt = 40561.25;
  uint8_t fruit = frPear;
  TPoint p{3, 4};
  // Some texts are well formed but out of range: "1e99" exceeds a float's maximum of about 3.4e38,
  // and "25:00:00" is past the end of a day. Several entries share time or dt, which works because
  // no read may change them.
  const Case cases[] = {
      {"b", "yes", [&] { ini->RWBool("S", "b", b, false); return b; }},
      {"i32", "banana", [&] { ini->RWNum("S", "i32", i32, false); return i32 == 40; }},
      {"u32", "-", [&] { ini->RWNum("S", "u32", u32, false); return u32 == 7; }},
      {"i64", "  ", [&] { ini->RWNum("S", "i64", i64, false); return i64 == -5; }},
      {"f", "1e99", [&] { ini->RWNum("S", "f", f, false); return f == 0.25f; }},
      {"d", "??", [&] { ini->RWNum("S", "d", d, false); return d == 1.5; }},
      {"date", "31.13.2020", [&] { ini->RWDate("S", "date", date, false); return date == 40000; }},
      {"time", "12:xx", [&] { ini->RWTime("S", "time", time, false); return time == 0.5; }},
      {"day", "25:00:00", [&] { ini->RWTime("S", "day", time, false); return time == 0.5; }},
      {"dt1", "1.1.99999", [&] { ini->RWDateTime("S", "dt1", dt, false); return dt == 40561.25; }},
      {"dt2", "0.0.0", [&] { ini->RWDateTime("S", "dt2", dt, false); return dt == 40561.25; }},
      {"dt3", "2020-13-01", [&] { ini->RWDateTime("S", "dt3", dt, false); return dt == 40561.25; }},
      {"dt4", "12:00:00 99:99", [&] { ini->RWDateTime("S", "dt4", dt, false); return dt == 40561.25; }},
      {"Fruit", "banana", [&] { ini->RWEnum("S", FruitInfo, fruit, false); return fruit == frPear; }},
      {"P", "x;y", [&] { ini->RWPoint("S", "P", p, false); return p == TPoint{3, 4}; }},
      {"sg", "none", [&] { return ini->RWSGF("S", "sg", 0, 9, false) == 9; }},
      {"fg", "x1", [&] { return ini->RWFGF("S", "fg", 0, 2.5L, false) == 2.5L; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ini->WriteString("S", c.key, c.text);
    const size_t before = log.Lines.size();
    EXPECT_TRUE(c.read());
    EXPECT_TRUE(c.read());
    // An ASSERT, because the lines below look at the last log entry and would examine the wrong
    // one if no warning had been added.
    ASSERT_EQ(log.Lines.size(), before + 1) << "one warning per value";
    const auto& [line, level] = log.Lines.back();
    EXPECT_EQ(level, mlWarning);
    EXPECT_NE(line.find(std::string("[S] ") + c.key + "=\"" + c.text + "\""), std::string::npos) << line;
  }
  // Control characters of a damaged file reach the log escaped.
  ini->WriteString("S", "raw", std::string("\x1b[2J\x07", 5));
  ini->RWNum("S", "raw", i32, false);
  EXPECT_NE(log.Lines.back().first.find("raw=\"\\e[2J\\a\""), std::string::npos) << log.Lines.back().first;

  // A component whose reading raises does not stop registration nor the reading of others.
  struct TThrowing {
    static void RW(void*, bool Save) {
      if (!Save) throw Exception("broken reader");
    }
  };
  TComponent after;
  after.Ini = ini.get();
  ini->WriteString("Comp", "Value", "8");
  // The entry stays registered although its first read raised; the reload below calls it again.
  EXPECT_NO_THROW(ini->RegisterRW({TThrowing::RW, nullptr}));
  ini->RegisterRW(after.Callback());
  // RWData(false) reads from the file, so the 8 has to be there and not only in the model.
  ASSERT_TRUE(ini->Save());
  // Reset so that the 8 expected below can only come from the reload, not from the registration.
  after.Value = 1;
  EXPECT_NO_THROW(ini->RWData(false));
  EXPECT_EQ(after.Value, 8);
  MainLog = previous;
  int reported = 0;
  for (auto& [line, level] : log.Lines) reported += level == mlWarning && line.find("broken reader") != std::string::npos;
  // One report from the registration and one from the reload. Unlike an unreadable value, a
  // routine that raises is reported at each of these calls.
  EXPECT_EQ(reported, 2);
}
