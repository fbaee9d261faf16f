// Message functions, the history's answer modes and the message dialog's rules.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/platform.h"
#include "services/msgdlgmodel.h"
#include "testsupport.h"

namespace {
struct MessagesTest : ::testing::Test {
  void SetUp() override { ClearMessageHistory(); }
  void TearDown() override { ClearMessageHistory(); }
};
}  // namespace

TEST_F(MessagesTest, WithoutPresenterEverythingIsAnsweredMinusOne) {
  EXPECT_EQ(ShowMessageDialog("Select next action.", {}, 15, {"Run", "Cancel"}, mlConfirmation, false), -1);
  EXPECT_FALSE(ErrorRetry("disk full"));  // no answer never loops as a retry
  EXPECT_FALSE(IOErrorRetry("f.txt", "Error Code 5 - Input/output error"));
  EXPECT_EQ(Confirmation("Sure?", DlgButtonBit(mbYes) | DlgButtonBit(mbNo)), mbCancel);
  EXPECT_EQ(MessageHistory().size(), 4u);
}

TEST_F(MessagesTest, AnswerModes) {
  TScriptedAnswers a({0, 1, 1});
  // The first error is answered "Retry" with "Use Answer for All" down.
  int r = ShowMessageDialog("Cannot write.", {}, 0, {"&Retry", "&Ignore"}, mlError, true);
  EXPECT_EQ(r, 0);
  MessageHistory().back().Ignore = iaSame;
  GlobalIgnoreMode() = iaSame;
  // The same text, level and retry flag: answered from the history, nothing shown.
  EXPECT_EQ(ShowMessageDialog("Cannot write.", {}, 0, {"&Retry", "&Ignore"}, mlError, true), 0);
  EXPECT_EQ(a.Shown.size(), 1u);
  // A different text, or a different level, is shown.
  EXPECT_EQ(ShowMessageDialog("Cannot read.", {}, 0, {"&Retry", "&Ignore"}, mlError, true), 1);
  EXPECT_EQ(ShowMessageDialog("Cannot write.", {}, 0, {"OK", "No"}, mlWarning, false), 1);
  EXPECT_EQ(a.Shown.size(), 3u);
  // iaAll shows nothing at all.
  GlobalIgnoreMode() = iaAll;
  EXPECT_EQ(ShowMessageDialog("Anything", {}, 0, {"OK"}, mlInformation, false), -1);
  EXPECT_EQ(a.Shown.size(), 3u);
}

TEST_F(MessagesTest, MessagesRaisedWhileTheDialogIsOpenAreQueued) {
  int inner = 99;
  SetMessagePresenter([&](size_t index) {
    inner = ShowMessageDialog("second", {}, 0, {"OK"}, mlWarning, false);
    MessageHistory()[index].Res = 0;
    return index;
  });
  EXPECT_EQ(ShowMessageDialog("first", {}, 0, {"OK"}, mlWarning, false), 0);
  EXPECT_EQ(inner, -1);
  EXPECT_EQ(MessageHistory().size(), 2u);
  SetMessagePresenter(nullptr);
}

TEST_F(MessagesTest, PlaceholdersAndErrorTexts) {
  EXPECT_EQ(FormatMessageArgs("File %1 to %2, %3 %x 100%", {"a", "b"}), "File 'a' to 'b', %3 %x 100%");
  EXPECT_EQ(ErrorCodeText(2).rfind("Error Code 2 - ", 0), 0u);
  TScriptedAnswers a;
  Warning("Illegal %1 command line parameter.", {"x"});
  ASSERT_EQ(a.Shown.size(), 1u);
  EXPECT_EQ(a.Shown[0].Text, "Illegal %1 command line parameter.");
  EXPECT_EQ(a.Shown[0].Param, std::vector<std::string>{"x"});
  EXPECT_EQ(a.Shown[0].MsgType, mlWarning);
  EXPECT_EQ(a.Shown[0].Buttons, std::vector<std::string>{"OK"});
}

TEST_F(MessagesTest, DialogModelChoosesMovesAndCloses) {
  for (const char* t : {"one", "two", "three"}) {
    TIgnore r;
    r.Text = t;
    r.MsgType = mlError;
    r.Buttons = {"OK", "Cancel"};
    MessageHistory().push_back(r);
  }
  TMessageDialogModel m(2, 0);
  m.Choose(1, false);
  EXPECT_EQ(MessageHistory()[2].Res, 1);
  EXPECT_EQ(m.Current(), 0u);  // first unanswered
  EXPECT_FALSE(m.Closed());
  m.UseForAll = true;
  m.Choose(0, true);  // Shift held: never show
  EXPECT_EQ(MessageHistory()[0].Ignore, iaAll);
  EXPECT_EQ(GlobalIgnoreMode(), iaAll);
  EXPECT_EQ(m.Current(), 1u);
  m.UseForAll = false;
  m.Choose(0, false);
  EXPECT_TRUE(m.Closed());
  m.Select(99, 0);
  EXPECT_EQ(m.Current(), 2u);
  EXPECT_EQ(TMessageDialogModel::UseForAllCaption(true), "Never Show");
  EXPECT_EQ(TMessageDialogModel::CloseProgramCaption(false), "Close Program");
}

TEST_F(MessagesTest, DialogModelTimeOutAndStop) {
  TIgnore r;
  r.TimeLeft = 5;
  MessageHistory().push_back(r);
  TMessageDialogModel m(0, 1000);
  EXPECT_EQ(m.SecondsLeft(1000), 5);
  EXPECT_EQ(m.SecondsLeft(2500), 4);
  EXPECT_FALSE(m.Tick(5999));
  EXPECT_TRUE(m.Tick(6000));  // five seconds: closed, unanswered
  EXPECT_EQ(MessageHistory()[0].Res, -1);
  TMessageDialogModel n(0, 0);
  n.StopTimer();
  EXPECT_EQ(n.SecondsLeft(100000), -1);
  EXPECT_FALSE(n.Tick(100000));
  TMessageDialogModel k(0, 0);
  k.ClickForm();
  EXPECT_EQ(k.SecondsLeft(1), -1);
}

TEST_F(MessagesTest, FileErrorQuestionsCloseByThemselvesAsIgnore) {
  // Nobody may be at the keyboard: each file error's message or question closes after at most a
  // minute, and a question that closed unanswered counts as Ignore.
  TScriptedAnswers a({-1, -1, -1});
  EXPECT_FALSE(IOErrorRetry("/x/file", "Error Code 5 - Input/output error"));
  EXPECT_FALSE(ErrorRetry("Cannot go on"));
  IOErrorMessage("/x/file", "Not a regular file (a FIFO)");
  ASSERT_EQ(a.Shown.size(), 3u);
  for (const TIgnore& r : a.Shown) {
    EXPECT_GT(r.TimeLeft, 0) << r.Text;
    EXPECT_LE(r.TimeLeft, 60) << r.Text;
  }
  TMessageDialogModel m(0, 0);
  EXPECT_TRUE(m.Tick(60000));
  EXPECT_EQ(MessageHistory()[0].Res, -1);
}

TEST_F(MessagesTest, DialogSegmentsHighlightArguments) {
  TIgnore r;
  r.Text = "Copy %1 to %2 (%3)";
  r.Param = {"a", "b"};
  auto s = TMessageDialogModel::Segments(r);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[1].Text, "'a'");
  EXPECT_EQ(s[1].Arg, 0);
  EXPECT_EQ(s[3].Arg, 1);
  EXPECT_EQ(s[4].Text, " (%3)");
  EXPECT_NE(TMessageDialogModel::ArgumentColor(0), TMessageDialogModel::ArgumentColor(1));
}

namespace {
// A presenter that works as the dialog does (its model), choosing the scripted caption for each
// record it shows, and recording the order in which records were shown.
struct TModelDialog {
  std::deque<int> Answers;
  std::vector<std::string> Shown;
  explicit TModelDialog(std::deque<int> A) : Answers(std::move(A)) {
    SetMessagePresenter([this](size_t index) {
      TMessageDialogModel m(index, 0);
      while (!m.Closed() && !Answers.empty()) {
        Shown.push_back(m.Record().Text);
        m.Choose(Answers.front(), false);
        Answers.pop_front();
      }
      return m.Current();
    });
  }
  ~TModelDialog() { SetMessagePresenter(nullptr); }
};
}  // namespace

TEST_F(MessagesTest, AQuestionGetsItsOwnAnswerNotThatOfAnEarlierNotice) {
  // The help was shown before any dialog existed; the question that follows is cancelled and
  // the dialog then shows the help, answered "OK" (index 0, which would read as "Run").
  Information("Parameter\tDescription");
  TModelDialog dialog({3, 0});
  EXPECT_EQ(ShowMessageDialog("Select next action.", {}, 15, {"Run", "Install", "Uninstall", "Cancel"},
                              mlConfirmation, false),
            3);
  EXPECT_EQ(dialog.Shown, (std::vector<std::string>{"Select next action.", "Parameter\tDescription"}));
}

TEST_F(MessagesTest, MessagesMadeBeforeAnyDialogAreShownFirstAndOnce) {
  Warning("Illegal %1 command line parameter.", {"foo"});
  Information("Parameter\tDescription");
  TModelDialog dialog({0, 0, 3});
  ShowWaitingMessages();
  EXPECT_EQ(dialog.Shown, (std::vector<std::string>{"Illegal %1 command line parameter.", "Parameter\tDescription"}));
  ShowWaitingMessages();  // nothing waits any more
  EXPECT_EQ(dialog.Shown.size(), 2u);
  EXPECT_EQ(ShowMessageDialog("Select next action.", {}, 15, {"Run", "Cancel"}, mlConfirmation, false), 3);
  EXPECT_EQ(dialog.Shown.size(), 3u);
  // With "Never Show" in force nothing is shown, nothing is taken as waiting either.
  ClearMessageHistory();
  SetMessagePresenter(nullptr);
  Warning("again");
  GlobalIgnoreMode() = iaAll;
  TModelDialog quiet({0});
  ShowWaitingMessages();
  EXPECT_TRUE(quiet.Shown.empty());
}

namespace {
struct TRecordingLog : TLogger {
  struct TLine {
    double Time;
    std::string Text;
    TMessageLevel Level;
  };
  std::vector<TLine> Lines;
  void Add(const std::string& Line, TMessageLevel Level) override { Add(1e9, Line, Level); }
  void Add(double LogTime, const std::string& Line, TMessageLevel Level) override {
    Lines.push_back({LogTime, Line, Level});
  }
  bool WouldLog(TMessageLevel) const override { return true; }
  TMessageLevel LoggingLevel() const override { return mlDebug; }
  void SetLoggingLevel(TMessageLevel) override {}
};
}  // namespace

TEST_F(MessagesTest, LinesBeforeTheLogReachItWithTheirTime) {
  LogAdd("dropped: nobody asked to keep it", mlWarning);
  KeepLogLinesUntilLogStarts();
  Warning("Illegal %1 command line parameter.", {"foo"});
  const double before = NowLocalDateTime();
  TRecordingLog log;
  AttachMainLog(&log);
  LogAdd("after", mlInformation);
  AttachMainLog(nullptr);
  LogAdd("no log again: dropped", mlWarning);
  AttachMainLog(&log);
  AttachMainLog(nullptr);
  ASSERT_EQ(log.Lines.size(), 2u);
  EXPECT_EQ(log.Lines[0].Text, "Illegal 'foo' command line parameter.");
  EXPECT_EQ(log.Lines[0].Level, mlWarning);
  EXPECT_LE(log.Lines[0].Time, before);
  EXPECT_EQ(log.Lines[1].Text, "after");
}

TEST_F(MessagesTest, CloseProgramOnlyWhereEndingIsAnAnswer) {
  const std::pair<TMessageLevel, bool> cases[] = {{mlConfirmation, false}, {mlDebug, false},      {mlInformation, false},
                                                  {mlWarning, true},       {mlError, true},       {mlFatalError, true},
                                                  {mlNone, false}};
  for (auto [level, offered] : cases) {
    TIgnore r;
    r.MsgType = level;
    EXPECT_EQ(TMessageDialogModel::OffersCloseProgram(r), offered) << MessageLevelNames[level];
  }
}

namespace {
// Every character 10 units wide, bold ones 12.
int Units(const std::string& Text, bool Bold) { return int(Text.size()) * (Bold ? 12 : 10); }

std::vector<TMessageDialogModel::TSegment> Plain(const std::string& Text) { return {{Text, -1}}; }
}  // namespace

TEST_F(MessagesTest, TextLayoutTablesInColumnsAndLongLinesWrapped) {
  // The parameter help: a column for the names, one for the descriptions past the widest name.
  auto words = TMessageDialogModel::LayoutText(
      Plain("Parameter\tDescription\nc\t\tConfiguration\n--number\t\tPreview window handle\nRender\t\tRenders a "
            "saver to files: Render=<saver>[,frames=N][,size=WxH]"),
      400, Units);
  std::map<int, std::vector<TMessageDialogModel::TPlacedWord>> lines;
  for (auto& w : words) {
    EXPECT_EQ(w.Text.find('\t'), std::string::npos);
    EXPECT_LE(w.X + Units(w.Text.substr(0, w.Text.find_last_not_of(' ') + 1), false), 400) << w.Text;
    lines[w.Line].push_back(w);
  }
  const int column = 90 + 20;  // "Parameter" is the widest first cell, then two spaces' gap
  EXPECT_EQ(lines[0][1].Text, "Description");
  EXPECT_EQ(lines[0][1].X, column);
  EXPECT_EQ(lines[1][1].X, column);  // a run of TABs is one
  EXPECT_EQ(lines[2][1].X, column);
  EXPECT_EQ(lines[3][1].X, column);
  // The long description wraps, and its next lines stay in the column; the word without a
  // space is cut where it reaches the edge.
  ASSERT_GE(lines.size(), 5u);
  for (size_t l = 4; l < lines.size(); ++l) EXPECT_EQ(lines[int(l)][0].X, column) << l;
  EXPECT_GT(TMessageDialogModel::NaturalWidth(Plain("a\tb\nParameter\tDescription"), Units), 400 / 2);
  EXPECT_EQ(TMessageDialogModel::NaturalWidth(Plain("Parameter\tDescription"), Units), column + 110);

  // Without TABs: plain wrapping at spaces, arguments measured bold.
  std::vector<TMessageDialogModel::TSegment> seg = {{"Cannot open ", -1}, {"'/a/very/long/name'", 0}, {" now", -1}};
  words = TMessageDialogModel::LayoutText(seg, 200, Units);
  for (auto& w : words) EXPECT_LE(w.X + Units(w.Text, w.Arg >= 0) - (w.Text.back() == ' ' ? 10 : 0), 200) << w.Text;
  EXPECT_EQ(words.front().Line, 0);
  EXPECT_GT(words.back().Line, 0);
}

// The sound library is opened by the first system sound, not at start: a run that plays none
// never maps it. Silent or not (no sound device here), the sound is asked of it.
TEST(SystemSounds, TheSoundLibraryLoadsWithTheFirstSound) {
  auto mapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find("libcanberra.so") != std::string::npos) return true;
    return false;
  };
  ASSERT_FALSE(mapped());
  EXPECT_FALSE(PlaySystemSound("NoSuchSound"));  // a name without a sound loads nothing
  EXPECT_FALSE(mapped());
  PlaySystemSound("SystemQuestion");
  EXPECT_TRUE(mapped());
}
