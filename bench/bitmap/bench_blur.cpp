// BoxBlur and GBlur of radius 10 over a 1920 × 1080 frame beside the same blurs in pixman: two
// passes of its separable convolution filter (a row kernel, then a column kernel), edges padded.
// The box blur is first checked against the plain box mean on a small picture.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bitmap/dbitmap.h"

namespace {
constexpr int kW = 1920, kH = 1080, kRadius = 10;

void Noise(TDBitmap& B, int W, int H) {
  B.SetSize(W, H, clNone);
  uint32_t s = 3;
  auto* p = reinterpret_cast<uint32_t*>(B.GLData());
  for (size_t i = 0; i < size_t(W) * H; i++) {
    s = s * 1664525u + 1013904223u;
    p[i] = (s >> 8) | 0xFF000000u;
  }
}

// The mean of the (2R + 1)² box with edges repeated, rounded to nearest.
bool BoxMatchesPlainMean() {
  constexpr int W = 61, H = 37, R = 4;
  TDBitmap b, ref;
  Noise(b, W, H);
  ref.FromBitmap(b);
  b.BoxBlur(R);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      for (int k = 0; k < 24; k += 8) {
        uint32_t sum = 0;
        for (int j = -R; j <= R; j++)
          for (int i = -R; i <= R; i++)
            sum += (ref.GetPixelAddr(std::clamp(x + i, 0, W - 1), std::clamp(y + j, 0, H - 1))->Value >> k) & 255;
        // Two rounded passes: each within half a step of the exact mean.
        double exact = sum / double((2 * R + 1) * (2 * R + 1));
        if (std::fabs(double((b.GetPixelAddr(x, y)->Value >> k) & 255) - exact) > 1.0) return false;
      }
  return true;
}

void BM_BoxBlur(benchmark::State& st) {
  if (!BoxMatchesPlainMean()) {
    st.SkipWithError("differs from the plain box mean");
    return;
  }
  TDBitmap b;
  Noise(b, kW, kH);
  for (auto _ : st) {
    b.BoxBlur(kRadius);
    benchmark::ClobberMemory();
  }
  st.SetLabel("radius 10");
}
BENCHMARK(BM_BoxBlur)->Unit(benchmark::kMillisecond);

void BM_GBlur(benchmark::State& st) {
  TDBitmap b;
  Noise(b, kW, kH);
  for (auto _ : st) {
    b.GBlur(kRadius);
    benchmark::ClobberMemory();
  }
  st.SetLabel("radius 10 (deviation 5)");
}
BENCHMARK(BM_GBlur)->Unit(benchmark::kMillisecond);

// pixman's separable convolution parameters for a one-dimensional kernel along x or y.
std::vector<pixman_fixed_t> Kernel1D(const std::vector<double>& Taps, bool AlongX) {
  const int n = int(Taps.size());
  std::vector<pixman_fixed_t> p = {pixman_int_to_fixed(AlongX ? n : 1), pixman_int_to_fixed(AlongX ? 1 : n), 0, 0};
  std::vector<pixman_fixed_t> k;
  pixman_fixed_t total = 0;
  for (double t : Taps) k.push_back(pixman_double_to_fixed(t)), total += k.back();
  k[size_t(n / 2)] += pixman_fixed_1 - total;  // the rounding remainder onto the middle tap
  if (AlongX) {
    p.insert(p.end(), k.begin(), k.end());
    p.push_back(pixman_fixed_1);
  } else {
    p.push_back(pixman_fixed_1);
    p.insert(p.end(), k.begin(), k.end());
  }
  return p;
}

// Row pass into a scratch frame, column pass back.
void PixmanBlur(benchmark::State& st, const std::vector<double>& Taps) {
  TDBitmap frame, scratch;
  Noise(frame, kW, kH);
  scratch.SetSize(kW, kH, clBlack);
  auto* a = reinterpret_cast<uint32_t*>(frame.GLData());
  auto* b = reinterpret_cast<uint32_t*>(scratch.GLData());
  pixman_image_t* ia = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, a, kW * 4);
  pixman_image_t* ib = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, b, kW * 4);
  std::vector<pixman_fixed_t> across = Kernel1D(Taps, true), down = Kernel1D(Taps, false);
  pixman_image_set_repeat(ia, PIXMAN_REPEAT_PAD);
  pixman_image_set_repeat(ib, PIXMAN_REPEAT_PAD);
  for (auto _ : st) {
    pixman_image_set_filter(ia, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, across.data(), int(across.size()));
    pixman_image_composite32(PIXMAN_OP_SRC, ia, nullptr, ib, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_set_filter(ib, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, down.data(), int(down.size()));
    pixman_image_composite32(PIXMAN_OP_SRC, ib, nullptr, ia, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_set_filter(ib, PIXMAN_FILTER_NEAREST, nullptr, 0);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(ia);
  pixman_image_unref(ib);
}

void BM_PixmanBoxBlur(benchmark::State& st) {
  PixmanBlur(st, std::vector<double>(2 * kRadius + 1, 1.0 / (2 * kRadius + 1)));
  st.SetLabel("21 taps each way");
}
BENCHMARK(BM_PixmanBoxBlur)->Unit(benchmark::kMillisecond);

void BM_PixmanGaussBlur(benchmark::State& st) {
  // Deviation 5, taps out to three deviations.
  const double sigma = kRadius / 2.0;
  const int reach = int(std::ceil(3 * sigma));
  std::vector<double> taps;
  double total = 0;
  for (int i = -reach; i <= reach; i++) taps.push_back(std::exp(-i * i / (2 * sigma * sigma))), total += taps.back();
  for (double& t : taps) t /= total;
  PixmanBlur(st, taps);
  st.SetLabel("31 taps each way");
}
BENCHMARK(BM_PixmanGaussBlur)->Unit(benchmark::kMillisecond);
}  // namespace
