// Frame timer arithmetic: schedule points, lags, the saver clock, frame rate and CPU shares.
#include "saverwindow/timer.h"

#include <algorithm>
#include <climits>

#include "core/exceptions.h"
#include "core/mathutil.h"
#include "platform/platform.h"
#include "services/messages.h"

// Runs every registered timer from one idle pass and tells the event loop how long it may sleep.
// Constructing a TDTimer puts it in the shared list; Loaded or SetEnabled starts it, and IdlePass
// then calls TimerStep on each, which fires OnTimer when the schedule point FOldTime plus
// FInterval12 is near or past. Each step lowers the shared NextTimerDue, from which IdlePass
// derives the wait. Times are in performance counter ticks, and CPU shares are in thousandths,
// measured over windows of at least one second.
int64_t TimerCPUUsage = 0;
int64_t ProcessCPUUsage = 0;

namespace {
std::vector<TDTimer*> timers;
bool idleExists = false;
bool appActive = true;
std::function<void()> wakeHook;
int64_t NowTime = 0;
int64_t NextTimerDue = INT64_MAX;
int64_t LastIdleEnd = 0, IdleSleep = 0, IdleWork = 0, IdleWork2 = 0, IdleSleep2 = 0;
// Where the process's processor time stood when the current measuring window began.
int64_t WindowStartCPU = -1;
}  // namespace

std::vector<TDTimer*>& TDIdleTimer::Timers() { return timers; }
bool TDIdleTimer::Exists() { return idleExists; }
void TDIdleTimer::SetApplicationActive(bool Active) {
  if (Active == appActive) return;
  // Set before the handlers run, so that one asking ApplicationActive sees the new state.
  appActive = Active;
  for (TDTimer* t : std::vector<TDTimer*>(timers)) t->Activated(Active);
}
bool TDIdleTimer::ApplicationActive() { return appActive; }
void TDIdleTimer::SetWakeHook(std::function<void()> Hook) { wakeHook = std::move(Hook); }
void TDIdleTimer::Wake() {
  if (wakeHook) wakeHook();
}

TDTimer::TDTimer() {
  if (!idleExists) {
    idleExists = true;
    LastIdleEnd = PerformanceCounter();
    WindowStartCPU = ProcessCPUTime();
  }
  timers.push_back(this);
  TimLeave = PerformanceCounter();
  UpdateInterval();
}

TDTimer::~TDTimer() {
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  Stop();
  // The next timer constructed then takes fresh starting points for the idle and CPU measurements.
  if (timers.empty()) idleExists = false;
}

void TDTimer::Loaded() {
  if (FEnabled) Start();
}

void TDTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (Value)
    Start();
  else
    Stop();
}

void TDTimer::SetInterval(uint32_t Value) {
  if (Value == FInterval) return;
  FInterval = Value <= 1 ? 1 : Value;
  UpdateInterval();
}

void TDTimer::SetEventStep(TEventStep Value) {
  if (Value == FEventStep) return;
  FEventStep = Value;
  UpdateInterval();
}

void TDTimer::SetActiveOnly(bool Value) {
  if (Value == FActiveOnly) return;
  FActiveOnly = Value;
  if (Value && FInitialized && !appActive) Suspend();
}

// Converts FInterval to ticks. At 10,000,000 ticks a second, an interval of 40 ms and a frequency
// of 25 per second both give 400,000. For esCPU the value is provisional, because TimerStep
// recomputes it from the handler's last run time.
void TDTimer::UpdateInterval() {
  int64_t f = PerformanceFrequency();
  switch (FEventStep) {
    case esInterval: FInterval12 = RoundDiv(int64_t(FInterval) * f, 1000); break;
    case esFrequency: FInterval12 = RoundDiv(f, int64_t(FInterval)); break;
    case esCPU: FInterval12 = FInterval; break;
  }
  // TimerStep divides by this, so it must stay positive.
  if (FInterval12 <= 0) FInterval12 = 1;
}

void TDTimer::Reset() {
  FFrameRate = FNowFrameRate = 0;
  FOldTime = FOldTime2 = 0;
  FLastLeaveTime = PerformanceCounter();
  TotalLags = TimerCount = 0;
  Clock = ElapsedTime = 0;
  LagCount = LagCount2 = 0;
  TimLeave = TimSleep = TimWork = CPUUsage = TimWork2 = TimSleep2 = CPUUsage2 = 0;
}

void TDTimer::Start() {
  Stop();
  Reset();
  // An active-only timer started while the application is inactive waits for Activated to resume
  // it.
  if (!(FActiveOnly && !appActive)) Resume();
  FInitialized = true;
  TDIdleTimer::Wake();
}

void TDTimer::Stop() {
  if (FInitialized) {
    Suspend();
    FInitialized = false;
  }
}

void TDTimer::Resume() {
  // Restarting the schedule from now keeps the pause from counting as lag.
  FOldTime = FOldTime2 = PerformanceCounter();
  FSuspended = false;
}

void TDTimer::Activated(bool Active) {
  if (Active) {
    DoActivate();
    if (FInitialized && FActiveOnly) {
      Resume();
      TDIdleTimer::Wake();
    }
  } else {
    DoDeactivate();
    if (FInitialized && FActiveOnly) Suspend();
  }
}

void TDTimer::DoActivate() {
  if (OnActivate) OnActivate(*this);
}
void TDTimer::DoDeactivate() {
  if (OnDeactivate) OnDeactivate(*this);
}

// Exceptions end here, so a failing handler is logged and the timers after it still get their
// step.
void TDTimer::DoTimer() {
  if (!OnTimer) return;
  try {
    OnTimer(*this);
  } catch (const std::exception& e) {
    LogAdd(std::string(e.what()) + " in class \"TDTimer\"", mlFatalError);
  } catch (...) {
    LogAdd("Unknown exception in class \"TDTimer\"", mlFatalError);
  }
}

void TDTimer::TimerStep() {
  // A stopped timer, or one suspended while it runs only when active, is skipped.
  if (!FEnabled || !FInitialized || (FSuspended && FActiveOnly)) return;
  const int64_t f = PerformanceFrequency();
  NowTime = PerformanceCounter();
  TimSleep = NowTime - TimLeave;
  ElapsedTime = NowTime - FOldTime;
  if (FEventStep == esCPU) {
    if (FInterval == 0) FInterval = 1;
    // FInterval is a percentage here: a handler that took 2 ms with an FInterval of 25 gets a
    // period of 8 ms.
    FInterval12 = std::max<int64_t>(1, RoundDiv(100 * TimWork, int64_t(FInterval)));
  }
  // Firing may come up to 20 ms early. FOldTime then lies ahead of now, and the ElapsedTime > 0
  // test holds the next firing back until that point has passed.
  if (ElapsedTime > 0 && ElapsedTime + RoundDiv(f * 40, 2000) >= FInterval12) {
    ++FNowFrameRate;
    if (NowTime - FOldTime2 >= f) {
      int64_t d = NowTime - FOldTime2;
      // In thousandths of a frame per second: 60 firings in exactly one second give 60000.
      FFrameRate = d == 0 ? 2147483647 : int32_t(RoundDiv(int64_t(FNowFrameRate) * f * 1000, d));
      FNowFrameRate = 0;
      FOldTime2 = NowTime;
    }
    // With a 10 ms interval and 35 ms elapsed, LagCount is 3, two lags are added to TotalLags and
    // FOldTime moves 30 ms. Moving by whole intervals, not to now, keeps the remaining 5 ms and so
    // the average rate.
    int64_t lags = ElapsedTime / FInterval12;
    LagCount = uint32_t(std::clamp<int64_t>(lags, 1, UINT32_MAX));
    if (LagCount > 1) TotalLags += LagCount - 1;
    int64_t s = int64_t(LagCount) * FInterval12;
    FOldTime += s;
    // Adds both the elapsed time and the scheduled step, so Clock advances by about two units per
    // tick.
    Clock += ElapsedTime + s;
    // From here on, and so in the handler, ElapsedTime is the time since the previous firing, not
    // since the schedule point.
    ElapsedTime = NowTime - FLastLeaveTime;
    FLastLeaveTime = NowTime;
    DoTimer();
    TimLeave = PerformanceCounter();
    TimWork = TimLeave - NowTime;
    NowTime = TimLeave;
    if (TimWork + TimSleep > 0) CPUUsage = RoundDiv(1000 * TimWork, TimWork + TimSleep);
    TimWork2 += TimWork;
    TimSleep2 += TimSleep;
    if (TimWork2 + TimSleep2 >= f) {
      CPUUsage2 = RoundDiv(1000 * TimWork2, TimWork2 + TimSleep2);
      LagCount2 = TotalLags;
      TotalLags = 0;
      TimWork2 = TimSleep2 = 0;
    }
    ++TimerCount;
  }
  // Ticks left until the next schedule point, negative when overdue; computed even when nothing
  // fired.
  int64_t d = FOldTime + FInterval12 - NowTime;
  if (d < NextTimerDue) NextTimerDue = d;
}

// Returns the milliseconds to wait before the next pass: 0 for at once, -1 when no timer is
// running.
int32_t TDIdleTimer::IdlePass() {
  const int64_t f = PerformanceFrequency();
  NextTimerDue = INT64_MAX;
  int64_t t0 = PerformanceCounter();
  IdleSleep = t0 - LastIdleEnd;
  // A handler may destroy timers; walk a copy and skip the ones that are gone.
  std::vector<TDTimer*> list = timers;
  for (TDTimer* t : list)
    if (std::find(timers.begin(), timers.end(), t) != timers.end()) t->TimerStep();
  int64_t t1 = PerformanceCounter();
  LastIdleEnd = t1;
  IdleWork = t1 - t0;
  IdleWork2 += IdleWork;
  IdleSleep2 += IdleSleep;
  if (WindowStartCPU < 0) WindowStartCPU = ProcessCPUTime();
  if (IdleWork2 + IdleSleep2 >= f) {
    TimerCPUUsage = RoundDiv(1000 * IdleWork2, IdleWork2 + IdleSleep2);
    const int64_t cpu = ProcessCPUTime();
    // Under a simulated clock (frames rendered to files) the real processor time would make two
    // renders of the same settings differ: the timer's own share, measured on that clock, stands in.
    ProcessCPUUsage = PerformanceCounterSimulated()
                          ? TimerCPUUsage
                          : std::max<int64_t>(0, RoundDiv(1000 * (cpu - WindowStartCPU), IdleWork2 + IdleSleep2));
    WindowStartCPU = cpu;
    IdleWork2 = IdleSleep2 = 0;
  }
  if (NextTimerDue == INT64_MAX) return -1;
  // Half the remaining time in milliseconds: 60 ms left gives 30, and more than 80 ms is capped at
  // 40. The wide product keeps a distant due time from overflowing.
  int64_t w = NextTimerDue <= 0 ? 0 : int64_t((__int128)NextTimerDue * 500 / f);
  if (w <= 1) return 0;
  return int32_t(std::min<int64_t>(w, 40));
}
