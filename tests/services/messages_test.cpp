// Message functions, the history's answer modes and the message dialog's rules.
#include <gtest/gtest.h>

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
