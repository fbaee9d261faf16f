// The program's running time in milliseconds, advanced from the system tick count.
#pragma once
#include <cstdint>
#include <functional>

// Milliseconds the program has run (32-bit, wraps).
extern uint32_t ProgramTime;

// Advances ProgramTime by the tick count elapsed since the previous call (wrap-around difference).
// When MaxStep is not 0 and the step is at least twice MaxStep, the lag is reported and the
// step is cut to MaxStep.
void UpdateProgramTime(uint32_t MaxStep);

// The millisecond tick source (CLOCK_MONOTONIC, 32-bit) and its replacement for tests.
uint32_t GetTickCount();
void SetTickSource(std::function<uint32_t()> source);  // empty restores the system clock
// Where a time lag is reported (the log installs itself here); text is "Time Lag <ms>".
void SetTimeLagReporter(std::function<void(uint32_t step)> reporter);
