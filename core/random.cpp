// xoshiro256** behind the program's Random functions.
#include "core/random.h"

#include <chrono>

namespace {
// Each thread draws from a generator of its own: a thread that prepares work ahead (seeded by
// whoever starts it) never disturbs the main thread's sequence, and no two threads share state.
// A thread that never seeds its generator gets one seeded as Randomize seeds at its first draw.
thread_local uint64_t s[4];
thread_local bool seeded = false;

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Next() {
  if (__builtin_expect(!seeded, 0)) Randomize();
  uint64_t result = rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}

struct AutoSeed {
  AutoSeed() { Randomize(); }
} autoSeed;
}  // namespace

void SetRandSeed(uint64_t seed) {
  seeded = true;
  // splitmix64 spreads one seed over the four words.
  for (auto& w : s) {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    w = z ^ (z >> 31);
  }
}

namespace {
bool seedLocked = false;
uint64_t lockedSeed = 0;
}  // namespace

void LockRandomSeed(bool Lock, uint64_t Seed) {
  seedLocked = Lock;
  lockedSeed = Seed;
  if (Lock) SetRandSeed(Seed);
}

void Randomize() {
  if (seedLocked) {
    SetRandSeed(lockedSeed);
    return;
  }
  // The thread's own address keeps two threads started in the same tick apart.
  SetRandSeed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^
              reinterpret_cast<uintptr_t>(&s));
}

int64_t Random64(int64_t n) {
  if (n <= 0) return 0;
  // Lemire's multiply-shift keeps the result unbiased enough for animation and tests.
  return int64_t((unsigned __int128)Next() * uint64_t(n) >> 64);
}

void Random64Fill(int64_t n, int64_t* Out, size_t Count) {
  for (size_t i = 0; i < Count; i++) Out[i] = Random64(n);
}

int32_t Random(int32_t n) { return int32_t(Random64(n)); }

double Random() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

int32_t RandomM(int32_t n) {
  if (n <= 0) return 0;
  return int32_t(Random64(2 * int64_t(n) + 1) - n);
}
