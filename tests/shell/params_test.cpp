// Command-line splitting and matching.
#include <gtest/gtest.h>

#include "options/file.h"
#include "shell/params.h"
#include "testsupport.h"

namespace {
// Handlers for c, a, p, --number and s append "name=value" to calls, and warnings collect in
// answers.Shown, so a test feeds in a command line and compares both lists. The registry outlives
// a test, so it is cleared before and after each one.
struct ParamsTest : ::testing::Test {
  std::vector<std::string> calls;
  TScriptedAnswers answers;
  TTempDir dir;
  void SetUp() override {
    ClearParams();
    for (const char* n : {"c", "a", "p", "--number", "s"})
      RegisterParam(n, std::string("d-") + n, [this, n](const std::string& v) { calls.push_back(std::string(n) + "=" + v); });
  }
  // The handlers capture this, so they must be gone before the fixture is destroyed.
  void TearDown() override {
    ClearParams();
    DeferParamNames({});
  }
  std::vector<std::string> Warnings() {
    std::vector<std::string> w;
    for (auto& r : answers.Shown) w.push_back(FormatMessageArgs(r.Text, r.Param));
    return w;
  }
};
}  // namespace

// A name matches as a prefix and the rest is its value: /settings gives s "ettings". A leading "="
// is dropped but ":" is kept. A bare number goes to --number, yet "/12" is illegal and a lone "1"
// is skipped as a single character.
TEST_F(ParamsTest, SplittingAndMatchingTable) {
  struct Case {
    std::string line;
    std::vector<std::string> calls;
    std::vector<std::string> warnings;
  } cases[] = {
      {"prog", {}, {}},
      {"prog s", {}, {}},  // single character: skipped
      {"prog /s", {"s="}, {}},
      {"prog -S", {"s="}, {}},
      {"prog /p 1234", {"p=", "--number=1234"}, {}},
      {"prog 1", {}, {}},
      {"prog 12", {"--number=12"}, {}},
      {"prog /12", {}, {"Illegal '12' command line parameter."}},
      {"prog \"/p\"", {"p="}, {}},
      {"prog /c:1234", {"c=:1234"}, {}},
      {"prog /settings", {"s=ettings"}, {}},
      {"prog -abc", {"a=bc"}, {}},
      {"prog /s=\"x y\"", {"s=x y"}, {}},
      {"\"C:/a b/prog\" /s", {"s="}, {}},
      {"prog    /s  ", {"s="}, {}},
      {"prog /x", {}, {"Illegal 'x' command line parameter."}},
      {"prog \"", {}, {}},
      {"prog \"\"\"", {}, {"Illegal '\"' command line parameter."}},
      {"prog / -", {}, {}},
      {"prog \"unbalanced /s", {}, {"Illegal 'unbalanced /s' command line parameter."}},
  };
  for (auto& c : cases) {
    // Both lists accumulate, so each row starts with them empty.
    calls.clear();
    answers.Shown.clear();
    ReadCommandLine(c.line);
    EXPECT_EQ(calls, c.calls) << c.line;
    EXPECT_EQ(Warnings(), c.warnings) << c.line;
  }
}

TEST_F(ParamsTest, FileKindAndHandlerFailures) {
  RegisterParam("--file", "file", [this](const std::string& v) { calls.push_back("file=" + v); });
  RegisterParam("boom", "fails", [](const std::string&) { throw std::runtime_error("bad value"); });
  dir.Write("pic.png", "x");
  ProcessParam(dir.File("pic.png"));
  EXPECT_EQ(calls, std::vector<std::string>{"file=" + dir.File("pic.png")});
  ProcessParam("nothing.png");
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0], "Command line file '" + FileWorkDir() + "nothing.png' not found.");
  // Drops the missing-file warning, which would otherwise fail the check below.
  answers.Shown.clear();
  ProcessParam("/boom");  // logged at fatal-error level, never shown
  EXPECT_TRUE(answers.Shown.empty());
}

TEST_F(ParamsTest, HelpListsEveryParameterInOrder) {
  // Registering a name again adds a second entry instead of replacing the first, so s is listed
  // twice.
  RegisterParam("s", "again", nullptr);
  std::string help = ParamsHelpText();
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(help.rfind("Parameter\tDescription\n" + std::string(78, '-') + "\n", 0), 0u);
  EXPECT_NE(help.find("c\t\td-c\na\t\td-a\np\t\td-p\n--number\t\td---number\ns\t\td-s\ns\t\tagain\n."),
            std::string::npos);
  // Spaces are taken out of a name when it is registered.
  RegisterParam("With Space", "x", nullptr);
  EXPECT_EQ(RegisteredParams().back().Name, "WithSpace");
}

// Deferred names match as prefixes too: /Helpme stays quiet because of Help, while /Other is
// reported.
TEST_F(ParamsTest, DeferredNamesAreNotReported) {
  DeferParamNames({"Log", "Help"});
  ReadCommandLine("prog /Log=Debug /Helpme /Other");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Illegal 'Other' command line parameter."});
  RegisterParam("Log", "level", [this](const std::string& v) { calls.push_back("Log=" + v); });
  // The list limits this reading to Log, so /s leaves no entry in calls.
  ReadCommandLine("prog /Log=Debug /s", {"Log"});
  EXPECT_EQ(calls, std::vector<std::string>{"Log=Debug"});
}

TEST_F(ParamsTest, HostileCommandLinesNeverCrash) {
  std::string big(1 << 20, 'q');
  ReadCommandLine("prog /" + big);
  // The explicit length of 14 keeps the embedded null and the x after it; without it the string
  // would end at 12 bytes.
  ReadCommandLine(std::string("prog \xff\xfe /\x80\x81 \0x", 14));
  ReadCommandLine("prog " + std::string(5000, ' ') + "\"" + std::string(5000, '"'));
  EXPECT_GE(answers.Shown.size(), 2u);
}

TEST(JoinCommandLine, QuotesArgumentsWithSpaces) {
  // The empty last argument must come out as a pair of quotes, or it would be lost when the line
  // is split again.
  const char* argv[] = {"/usr/bin/ssPlurix", "/s", "a b", ""};
  EXPECT_EQ(JoinCommandLine(4, const_cast<char**>(argv)), "/usr/bin/ssPlurix /s \"a b\" \"\"");
}

TEST_F(ParamsTest, ReadingTheProcessCommandLineAgainWarnsOnce) {
  SetProcessCommandLine("prog /foo /s");
  for (int window = 0; window < 3; ++window) ReadCommandLine(ProcessCommandLine());
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Illegal 'foo' command line parameter."});
  EXPECT_EQ(calls, (std::vector<std::string>{"s=", "s=", "s="}));  // the handlers run every time
  // Another command line is warned about in full; a handed-over one afresh.
  ReadCommandLine("prog /bar /foo");
  // One earlier warning plus two: foo counts again because the line is a different one.
  EXPECT_EQ(Warnings().size(), 3u);
  ForgetCommandLineWarnings();
  ReadCommandLine(ProcessCommandLine());
  // Once forgotten, foo in the process command line is reported again, 3 + 1.
  EXPECT_EQ(Warnings().size(), 4u);
  // The process command line is shared by the whole program, so it is reset for later tests.
  SetProcessCommandLine("");
}
