// Frame timer arithmetic with a fake performance counter.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "saverwindow/timer.h"

namespace {
struct TimerTest : ::testing::Test {
  int64_t now = 1000000;
  void SetUp() override { SetPerformanceCounterSource([this] { return now; }, 1000); }
  void TearDown() override {
    SetPerformanceCounterSource(nullptr, 0);
    TDIdleTimer::SetApplicationActive(true);
  }
};
}  // namespace

TEST_F(TimerTest, IntervalKindsAndMinimum) {
  TDTimer t;
  t.SetInterval(0);
  EXPECT_EQ(t.Interval(), 1u);
  t.SetEventStep(esFrequency);
  EXPECT_EQ(t.Interval12(), 1000);  // 1 Hz: one second
  t.SetInterval(40);
  EXPECT_EQ(t.Interval12(), 25);
  t.SetEventStep(esInterval);
  EXPECT_EQ(t.Interval12(), 40);
  t.SetInterval(1);
  EXPECT_EQ(t.Interval12(), 1);
}

TEST_F(TimerTest, TicksClockAndFrameRate) {
  TDTimer t;
  t.SetInterval(40);
  int ticks = 0;
  t.OnTimer = [&](TDTimer&) { ++ticks; };
  t.Loaded();
  EXPECT_EQ(TDIdleTimer::IdlePass(), 20);  // half of 40 ms to the first tick
  now += 19;
  TDIdleTimer::IdlePass();
  EXPECT_EQ(ticks, 0);
  now += 1;  // 20 ms early is due
  TDIdleTimer::IdlePass();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(t.LagCount, 1u);
  EXPECT_EQ(t.Clock, 20 + 40);  // elapsed since the schedule point plus the advance
  EXPECT_EQ(t.FrameRate(), 0);
  for (int i = 0; i < 60; ++i) {
    now += 40;
    TDIdleTimer::IdlePass();
  }
  EXPECT_EQ(t.FrameRate(), 25000);  // after one second: 25 ticks per second
  EXPECT_EQ(t.TotalLags + t.LagCount2, 0u);
  // Disable and enable: the measurements start again.
  t.SetEnabled(false);
  EXPECT_EQ(TDIdleTimer::IdlePass(), -1);  // nothing enabled: idle processing is done
  t.SetEnabled(true);
  EXPECT_EQ(t.FrameRate(), 0);
  EXPECT_EQ(t.Clock, 0);
}

TEST_F(TimerTest, SlowHandlerCountsLags) {
  TDTimer t;
  t.SetInterval(100);
  bool slow = false;
  t.OnTimer = [&](TDTimer&) {
    if (slow) now += 350;  // 3.5 periods
  };
  t.Loaded();
  now += 100;
  TDIdleTimer::IdlePass();
  slow = true;
  now += 100;
  TDIdleTimer::IdlePass();  // takes 350
  slow = false;
  TDIdleTimer::IdlePass();
  EXPECT_GE(t.LagCount, 3u);
  EXPECT_LE(t.LagCount, 4u);
  EXPECT_EQ(t.TotalLags, t.LagCount - 1);
  for (int i = 0; i < 12; ++i) {
    now += 100;
    TDIdleTimer::IdlePass();
  }
  EXPECT_EQ(t.LagCount2, 2u);  // the window of one second reported the dropped periods
}

TEST_F(TimerTest, ActiveOnlyPausesAndResumesWithFreshSchedule) {
  TDTimer t;
  t.SetInterval(10);
  int ticks = 0;
  t.OnTimer = [&](TDTimer&) { ++ticks; };
  t.Loaded();
  TDIdleTimer::SetApplicationActive(false);
  t.SetActiveOnly(true);  // inactive application: paused at once
  now += 1000;
  EXPECT_EQ(TDIdleTimer::IdlePass(), -1);
  EXPECT_EQ(ticks, 0);
  TDIdleTimer::SetApplicationActive(true);
  TDIdleTimer::IdlePass();
  EXPECT_EQ(ticks, 0);  // the schedule point is the moment of activation
  now += 10;
  TDIdleTimer::IdlePass();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(t.LagCount, 1u);
}

TEST_F(TimerTest, HandlerErrorsAreLoggedAndTheTimerGoesOn) {
  TDTimer t;
  t.SetInterval(10);
  int calls = 0;
  t.OnTimer = [&](TDTimer&) {
    ++calls;
    throw std::runtime_error("boom");
  };
  t.Loaded();
  for (int i = 0; i < 3; ++i) {
    now += 10;
    TDIdleTimer::IdlePass();
  }
  EXPECT_EQ(calls, 3);
}

TEST_F(TimerTest, CpuShareSetsThePeriodFromTheWork) {
  TDTimer t;
  t.SetEventStep(esCPU);
  t.SetInterval(40);
  t.OnTimer = [&](TDTimer&) { now += 4; };  // 4 ticks of work
  t.Loaded();
  for (int i = 0; i < 5; ++i) {
    now += 20;
    TDIdleTimer::IdlePass();
  }
  EXPECT_EQ(t.Interval12(), 10);  // 100 × 4 / 40
}
