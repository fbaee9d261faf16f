// Effects in Bmp over a 1920 × 1080 frame beside memcpy of the same frame and pixman's OVER
// with a solid mask; generated fills beside pixman_fill. Every fast result is checked bit for
// bit against the plain per-byte rules or pattern formulas first.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "bitmap/dbitmap.h"
#include "bitmap/effectmath.h"
#include "bitmap/effects.h"
#include "bitmap/generate_rows.h"
#include "core/random.h"

namespace {
constexpr int kW = 1920, kH = 1080;

void Noise(TDBitmap& B, uint32_t Seed) {
  B.SetSize(kW, kH, clNone);
  uint32_t s = Seed;
  auto* p = reinterpret_cast<uint32_t*>(B.GLData());
  for (size_t i = 0; i < size_t(kW) * kH; i++) {
    s = s * 1664525u + 1013904223u;
    p[i] = s ^ (s >> 13);
  }
}

struct TFrames {
  TDBitmap Src, Dst, Work;
  TFrames() {
    Noise(Src, 1);
    Noise(Dst, 2);
    Work.FromBitmap(Dst);
  }
};
TFrames& Frames() {
  static TFrames f;
  return f;
}

// The copy the row tables must equal, written per byte.
bool CheckBmp(TEffect E) {
  TFrames& f = Frames();
  f.Work.FromBitmap(f.Dst);
  f.Work.Bmp(0, 0, &f.Src, E);
  const auto* d = reinterpret_cast<const uint32_t*>(f.Dst.GLData());
  const auto* s = reinterpret_cast<const uint32_t*>(f.Src.GLData());
  const auto* w = reinterpret_cast<const uint32_t*>(f.Work.GLData());
  for (size_t i = 0; i < size_t(kW) * kH; i++)
    if (w[i] != EffectPixelRef(E, d[i], s[i], erDown, ntSource)) return false;
  return true;
}

void BM_Memcpy(benchmark::State& st) {
  TFrames& f = Frames();
  for (auto _ : st) {
    std::memcpy(f.Work.GLData(), f.Src.GLData(), size_t(f.Src.DataSize()));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * f.Src.DataSize());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// memcpy and the effects also run on frames that come from main memory, as the program's frames
// often do once other work has used the cache between two frames: sixteen pairs of frames, 265 MB,
// are taken in turn, so each pass finds its pair evicted by the fifteen before it.
struct TColdFrames {
  static constexpr int kPairs = 16;
  TDBitmap Src[kPairs], Work[kPairs];
  int Next = 0;
  TColdFrames() {
    for (int k = 0; k < kPairs; k++) {
      Noise(Src[k], uint32_t(3 + 2 * k));
      Noise(Work[k], uint32_t(4 + 2 * k));
    }
  }
  int Take() { return Next = (Next + 1) % kPairs; }
};
TColdFrames& ColdFrames() {
  static TColdFrames f;
  return f;
}

void BM_MemcpyCold(benchmark::State& st) {
  TColdFrames& f = ColdFrames();
  for (auto _ : st) {
    int k = f.Take();
    std::memcpy(f.Work[k].GLData(), f.Src[k].GLData(), size_t(f.Src[k].DataSize()));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * f.Src[0].DataSize());
}
BENCHMARK(BM_MemcpyCold)->Unit(benchmark::kMicrosecond);

// Effect E in Bmp over one pair of frames a pass: always the same pair, or (Cold) the next of the
// sixteen pairs; through the AVX2 rows where the machine has them, or (Plain) through the rows every
// x86-64 machine runs.
void BmpEffect(benchmark::State& st, bool Plain, bool Cold) {
  TEffect e = TEffect(st.range(0));
  st.SetLabel(EffectNames[e]);
  UsePlainCopyRows(Plain);
  if (!CheckBmp(e)) {
    UsePlainCopyRows(false);
    st.SkipWithError("differs from the plain rules");
    return;
  }
  TFrames& f = Frames();
  TColdFrames* cold = Cold ? &ColdFrames() : nullptr;
  for (auto _ : st) {
    if (cold) {
      int k = cold->Take();
      cold->Work[k].Bmp(0, 0, &cold->Src[k], e);
    } else {
      f.Work.Bmp(0, 0, &f.Src, e);
    }
    benchmark::ClobberMemory();
  }
  UsePlainCopyRows(false);
  st.SetBytesProcessed(st.iterations() * f.Src.DataSize());
}
void BM_BmpEffect(benchmark::State& st) { BmpEffect(st, false, false); }
void BM_BmpEffectPlainX86_64(benchmark::State& st) { BmpEffect(st, true, false); }
void BM_BmpEffectCold(benchmark::State& st) { BmpEffect(st, false, true); }
void BM_BmpEffectPlainX86_64Cold(benchmark::State& st) { BmpEffect(st, true, true); }
BENCHMARK(BM_BmpEffect)->DenseRange(0, EffectCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BmpEffectPlainX86_64)->DenseRange(0, EffectCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BmpEffectCold)->DenseRange(0, EffectCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BmpEffectPlainX86_64Cold)->DenseRange(0, EffectCount - 1)->Unit(benchmark::kMicrosecond);

// pixman's OVER of the source through a solid mask of weight n/16: the same blend it would do.
void BM_PixmanOverSolidMask(benchmark::State& st) {
  int n = int(st.range(0));
  TFrames& f = Frames();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(f.Src.GLData()), kW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(f.Work.GLData()), kW * 4);
  pixman_color_t c = {0, 0, 0, uint16_t(n * 65535 / 16)};
  pixman_image_t* mask = pixman_image_create_solid_fill(&c);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  st.SetBytesProcessed(st.iterations() * f.Src.DataSize());
}
BENCHMARK(BM_PixmanOverSolidMask)->DenseRange(1, 15)->Unit(benchmark::kMicrosecond);

void BM_PixmanFill(benchmark::State& st) {
  TFrames& f = Frames();
  for (auto _ : st) {
    pixman_fill(reinterpret_cast<uint32_t*>(f.Work.GLData()), kW, 32, 0, 0, kW, kH, 0x00336699);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * f.Src.DataSize());
}
BENCHMARK(BM_PixmanFill)->Unit(benchmark::kMicrosecond);

// The fills measured below against their plain formulas (phase 0, whole frame, ef16): the
// spectrum exactly, gfFade2x exactly from the same draws of the program's generator, the
// per-pixel dithered fade between the quotient and one more in every byte.
bool CheckFill(TGenFunc G, const TColor (&C)[4], TDBitmap& B) {
  const auto* p = reinterpret_cast<const uint32_t*>(B.GLData());  // bottom row first
  auto at = [&](int64_t x, int64_t y) { return p[size_t(kH - 1 - y) * kW + size_t(x)]; };
  auto byte = [](uint32_t v, int k) { return int64_t(v >> (8 * k) & 255); };
  uint32_t c[4];
  for (int j = 0; j < 4; j++) c[j] = B.ColorToRGBStack(C[j]).Value;
  const int64_t W = kW, H = kH, Wm = W - 1, Hm = H - 1;
  if (G == gfSpecHorz) {
    auto t = [](int64_t i) -> uint32_t {
      int64_t seg = i / 256, v = i % 256;
      return seg == 0 || seg == 5 || seg == 6 ? 255 : seg == 1 || seg == 7 ? uint32_t(255 - v) : seg == 4 ? uint32_t(v) : 0;
    };
    for (int64_t y = 0; y < H; y++)
      for (int64_t x = 0; x < W; x++) {
        int64_t i = x * 1536 / W;
        if (at(x, y) != (t(i) | t(i + 1024) << 8 | t(i + 512) << 16)) return false;
      }
  } else if (G == gfFade2x) {
    SetRandSeed(1);
    std::vector<uint32_t> col(kW), row(kH);
    for (int64_t x = 0; x < W; x++)
      for (int k = 0; k < 3; k++) col[size_t(x)] |= uint32_t(((Wm - x) * byte(c[0], k) + x * byte(c[1], k) + Random64(Wm)) / Wm) << (8 * k);
    for (int64_t y = 0; y < H; y++)
      for (int k = 0; k < 3; k++) row[size_t(y)] |= uint32_t(((Hm - y) * byte(c[2], k) + y * byte(c[3], k) + Random64(Hm)) / Hm) << (8 * k);
    for (int64_t y = 0; y < H; y++)
      for (int64_t x = 0; x < W; x++) {
        uint32_t want = 0;
        for (int k = 0; k < 3; k++) want |= uint32_t((byte(col[size_t(x)], k) + byte(row[size_t(y)], k)) / 2) << (8 * k);
        if (at(x, y) != want) return false;
      }
  } else if (G == gfFadeHorz) {
    for (int64_t y = 0; y < H; y++)
      for (int64_t x = 0; x < W; x++) {
        if (at(x, y) >> 24) return false;
        for (int k = 0; k < 3; k++) {
          int64_t q = ((Wm - x) * byte(c[0], k) + x * byte(c[1], k)) / Wm, v = byte(at(x, y), k);
          if (v != q && v != q + 1) return false;
        }
      }
  }
  return true;
}

void BM_GenerateRGB(benchmark::State& st) {
  TGenFunc g = TGenFunc(st.range(0));
  st.SetLabel(GenFuncNames[g]);
  TFrames& f = Frames();
  TColor c[4] = {0x102030, 0xF0E0D0, 0x00FF00, 0xFF00FF};
  SetRandSeed(1);
  f.Work.GenerateRGB(g, c, ef16);
  if (!CheckFill(g, c, f.Work)) {
    st.SkipWithError("differs from the plain formulas");
    return;
  }
  for (auto _ : st) {
    f.Work.GenerateRGB(g, c, ef16);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * f.Src.DataSize());
}
BENCHMARK(BM_GenerateRGB)->Arg(gfSpecHorz)->Arg(gfFade2x)->Arg(gfFadeHorz)->Unit(benchmark::kMicrosecond);

// The same fills through the rows every x86-64 machine runs (no AVX2).
void BM_GenerateRGBPlainX86_64(benchmark::State& st) {
  UsePlainGeneratedRows(true);
  BM_GenerateRGB(st);
  UsePlainGeneratedRows(false);
}
BENCHMARK(BM_GenerateRGBPlainX86_64)->Arg(gfSpecHorz)->Arg(gfFade2x)->Arg(gfFadeHorz)->Unit(benchmark::kMicrosecond);
}  // namespace
