// TDTimer: the high-resolution frame timer polled from the application's idle processing, with
// its frame rate, lag counting, saver clock and CPU usage. TDIdleTimer polls all of them.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

enum TEventStep : uint8_t { esInterval, esFrequency, esCPU };
inline constexpr const char* EventStepNames[] = {"Interval", "Frequency", "CPU"};

class TDTimer {
 public:
  TDTimer();
  virtual ~TDTimer();
  TDTimer(const TDTimer&) = delete;
  TDTimer& operator=(const TDTimer&) = delete;

  // Starts the timer when it is enabled (what loading a form does).
  void Loaded();

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t Value);
  TEventStep EventStep() const { return FEventStep; }
  void SetEventStep(TEventStep Value);
  bool ActiveOnly() const { return FActiveOnly; }
  void SetActiveOnly(bool Value);
  void Reset();

  std::function<void(TDTimer&)> OnTimer;
  std::function<void(TDTimer&)> OnActivate;
  std::function<void(TDTimer&)> OnDeactivate;

  int32_t FrameRate() const { return FFrameRate; }  // thousandths of hertz
  int64_t Interval12() const { return FInterval12; }
  bool Started() const { return FInitialized; }
  bool Suspended() const { return FSuspended; }

  uint32_t TotalLags = 0;
  uint32_t TimerCount = 0;
  int64_t Clock = 0;
  int64_t ElapsedTime = 0;
  uint32_t LagCount = 0;
  uint32_t LagCount2 = 0;
  int64_t TimLeave = 0, TimSleep = 0, TimWork = 0, CPUUsage = 0, TimWork2 = 0, TimSleep2 = 0, CPUUsage2 = 0;

  // Called by the idle pass.
  void TimerStep();
  void Activated(bool Active);

 protected:
  virtual void DoActivate();
  virtual void DoDeactivate();
  virtual void DoTimer();

 private:
  void Start();
  void Stop();
  void Suspend() { FSuspended = true; }
  void Resume();
  void UpdateInterval();

  bool FActiveOnly = false;
  bool FEnabled = true;
  bool FSuspended = false;
  int32_t FFrameRate = 0;
  bool FInitialized = false;
  TEventStep FEventStep = esInterval;
  uint32_t FInterval = 1000;
  int64_t FInterval12 = 1;
  int32_t FNowFrameRate = 0;
  int64_t FOldTime = 0, FOldTime2 = 0;
  int64_t FLastLeaveTime = 0;
};

// The process-wide poller; exists while at least one timer exists.
class TDIdleTimer {
 public:
  // One idle pass: polls every timer. Returns -1 when no timer is enabled (idle processing is
  // done: wait for events), else the milliseconds the loop may wait before the next pass
  // (0 = call again at once).
  static int32_t IdlePass();
  static std::vector<TDTimer*>& Timers();
  static bool Exists();
  // The application's active state, for timers with ActiveOnly.
  static void SetApplicationActive(bool Active);
  static bool ApplicationActive();
  // Asked to run the idle pass again soon (a timer was started): the event loop installs this.
  static void SetWakeHook(std::function<void()> Hook);
  static void Wake();
};

// Share of wall time spent in all timer handlers over the last second, in thousandths.
extern int64_t TimerCPUUsage;
// The process's own processor time (every thread, the OpenGL driver's included) as a share of
// the wall time over the same window, in thousandths of one core. Unlike TimerCPUUsage it
// counts work done outside the timer handlers too: the hack's off-screen frames, a driver's
// threads.
extern int64_t ProcessCPUUsage;
