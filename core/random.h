// The program's random generator, one per thread: seeded from the clock at its first use,
// seedable by tests and by whoever starts a thread that must draw reproducibly. Every function
// here works on the calling thread's generator.
#pragma once
#include <cstddef>
#include <cstdint>

// Uniform integer in [0, n); 0 when n <= 0.
int32_t Random(int32_t n);
// Uniform 64-bit integer in [0, n); 0 when n <= 0.
int64_t Random64(int64_t n);
// Count draws of Random64(n) in a row, into Out.
void Random64Fill(int64_t n, int64_t* Out, size_t Count);
// Uniform floating-point value in [0, 1).
double Random();
// Uniform integer in [-n, n].
int32_t RandomM(int32_t n);
// Seeds the generator from the clock.
void Randomize();
// Seeds the generator with a fixed value (tests, reproducible renders).
void SetRandSeed(uint64_t seed);
// While locked, Randomize seeds with the fixed value instead of the clock (reproducible renders).
void LockRandomSeed(bool Lock, uint64_t Seed);
