// ProgramTime bookkeeping with replaceable tick source for tests.
#include "core/programtime.h"

#include <time.h>

// Accumulates milliseconds from differences between successive tick readings, so the absolute tick
// value never enters ProgramTime. The first update, and the first after a source change, only
// records a baseline in lastTick and adds nothing.
uint32_t ProgramTime = 0;

namespace {
std::function<uint32_t()> tickSource;
std::function<void(uint32_t)> lagReporter;
bool started = false;
uint32_t lastTick = 0;
}  // namespace

uint32_t GetTickCount() {
  if (tickSource) return tickSource();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void SetTickSource(std::function<uint32_t()> source) {
  tickSource = std::move(source);
  started = false;
}

void SetTimeLagReporter(std::function<void(uint32_t)> reporter) { lagReporter = std::move(reporter); }

void UpdateProgramTime(uint32_t MaxStep) {
  uint32_t now = GetTickCount();
  if (!started) {
    started = true;
    lastTick = now;
    return;
  }
  uint32_t step = now - lastTick;
  lastTick = now;
  // With MaxStep 40, a step of 79 counts whole, while 80 is reported and counts as 40.
  if (MaxStep != 0 && uint64_t(step) >= 2 * uint64_t(MaxStep)) {
    if (lagReporter) lagReporter(step);
    step = MaxStep;
  }
  ProgramTime += step;
}
