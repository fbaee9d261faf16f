// Resize beside libswscale's area scaler (accurate rounding), checked against the exact
// integer area average; LoadFromFileEx of picture files beside the bare libjpeg-turbo and libpng
// decodes of the same files into B, G, R, X rows, and of BMP files beside the bare read of the
// same file into memory.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "bitmap/dbitmap.h"

namespace {
// A photograph-like picture: smooth gradients with a little noise.
void Photo(TDBitmap& B, int W, int H) {
  B.SetSize(W, H, clNone);
  uint32_t s = 7;
  for (int y = 0; y < H; y++) {
    auto* p = reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, y));
    for (int x = 0; x < W; x++) {
      s = s * 1664525u + 1013904223u;
      uint32_t n = (s >> 28) & 7;
      p[x] = ((x * 255 / W + n) & 255) | (((y * 255 / H + n) & 255) << 8) | ((((x + y) * 255 / (W + H)) & 255) << 16);
    }
  }
}

// The exact area average of one target pixel, from the definition.
uint32_t ExactPixel(const TDBitmap& S, uint64_t NX, uint64_t NY, uint64_t i, uint64_t c) {
  uint64_t W = S.Width(), H = S.Height(), sum[3] = {0, 0, 0};
  for (uint64_t y = c * H / NY; y <= ((c + 1) * H - 1) / NY; y++)
    for (uint64_t x = i * W / NX; x <= ((i + 1) * W - 1) / NX; x++) {
      uint64_t ow = std::min((x + 1) * NX, (i + 1) * W) - std::max(x * NX, i * W);
      uint64_t oh = std::min((y + 1) * NY, (c + 1) * H) - std::max(y * NY, c * H);
      uint32_t p = S.GetPixelAddr(int(x), int(y))->Value;
      for (int k = 0; k < 3; k++) sum[k] += ((p >> (8 * k)) & 255) * ow * oh;
    }
  uint32_t r = 0;
  for (int k = 0; k < 3; k++) r |= uint32_t((2 * sum[k] + W * H) / (2 * W * H)) << (8 * k);
  return r;
}

void BM_Resize(benchmark::State& st) {
  int w = int(st.range(0)), h = int(st.range(1));
  TDBitmap src, dst;
  Photo(src, w, h);
  dst.Resize(1024, 768, &src);
  for (int y = 0; y < 768; y++)
    for (int x = 0; x < 1024; x++)
      if (dst.GetPixelAddr(x, y)->Value != ExactPixel(src, 1024, 768, uint64_t(x), uint64_t(y))) {
        st.SkipWithError("differs from the exact area average");
        return;
      }
  for (auto _ : st) {
    dst.Resize(1024, 768, &src);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Resize)->Args({4000, 3000})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_SwscaleArea(benchmark::State& st) {
  int w = int(st.range(0)), h = int(st.range(1));
  TDBitmap src, dst;
  Photo(src, w, h);
  dst.SetSize(1024, 768, clNone);
  SwsContext* ctx = sws_getContext(w, h, AV_PIX_FMT_BGRA, 1024, 768, AV_PIX_FMT_BGRA,
                                   SWS_AREA | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  // Top row first for both, as the store is addressed.
  const uint8_t* in[4] = {reinterpret_cast<const uint8_t*>(src.Data())};
  int inStride[4] = {-src.ByteX()};
  uint8_t* out[4] = {reinterpret_cast<uint8_t*>(dst.Data())};
  int outStride[4] = {-dst.ByteX()};
  for (auto _ : st) {
    sws_scale(ctx, in, inStride, 0, h, out, outStride);
    benchmark::ClobberMemory();
  }
  sws_freeContext(ctx);
}
BENCHMARK(BM_SwscaleArea)->Args({4000, 3000})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The two pictures as files in a private temporary folder, written once before any timing.
// A BMP file of 24 or 8 bits (a grey palette), rows bottom-up, written by hand: the program
// itself writes only 32 bits.
void WriteBmp(const std::string& Name, const TDBitmap& B, int Bits) {
  const uint32_t w = uint32_t(B.Width()), h = uint32_t(B.Height()), stride = (w * uint32_t(Bits) + 31) / 32 * 4;
  const uint32_t palette = Bits == 8 ? 1024 : 0, off = 54 + palette;
  std::string f(off + stride * h, '\0');
  auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; i++) f[at + i] = char(v >> (8 * i)); };
  f[0] = 'B', f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, off);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  f[26] = 1;
  f[28] = char(Bits);
  put32(34, stride * h);
  for (uint32_t i = 0; i < palette / 4; i++) put32(54 + 4 * i, i * 0x010101u);
  for (uint32_t r = 0; r < h; r++) {
    const auto* p = reinterpret_cast<const uint8_t*>(B.GetPixelAddr(0, int32_t(h - 1 - r)));
    char* d = f.data() + off + size_t(r) * stride;
    for (uint32_t x = 0; x < w; x++) {
      if (Bits == 8) {
        d[x] = char(p[4 * x + 1]);
      } else {
        d[3 * x] = char(p[4 * x]), d[3 * x + 1] = char(p[4 * x + 1]), d[3 * x + 2] = char(p[4 * x + 2]);
      }
    }
  }
  FILE* out = std::fopen(Name.c_str(), "wb");
  if (!out || std::fwrite(f.data(), 1, f.size(), out) != f.size() || std::fclose(out) != 0) std::abort();
}

struct TFiles {
  std::string Dir, Jpeg12M, Png1080, Bmp[3];  // 32, 24 and 8 bits, 1920 × 1080
  TFiles() {
    char dir[] = "/tmp/plurix-bench-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    Dir = dir;
    Jpeg12M = Dir + "/photo12mp.jpg";
    Png1080 = Dir + "/frame1080.png";
    TDBitmap b;
    Photo(b, 4000, 3000);
    int32_t q = -90;
    if (!b.SaveToFileEx(Jpeg12M, q)) std::abort();
    Photo(b, 1920, 1080);
    if (!b.SaveToFileEx(Png1080, q)) std::abort();
    for (int i = 0; i < 3; i++) Bmp[i] = Dir + "/frame1080_" + std::to_string(i == 0 ? 32 : i == 1 ? 24 : 8) + ".bmp";
    if (!b.SaveToFileEx(Bmp[0], q)) std::abort();
    WriteBmp(Bmp[1], b, 24);
    WriteBmp(Bmp[2], b, 8);
  }
  ~TFiles() {
    std::remove(Jpeg12M.c_str());
    std::remove(Png1080.c_str());
    for (auto& n : Bmp) std::remove(n.c_str());
    rmdir(Dir.c_str());
  }
};
TFiles& Files() {
  static TFiles f;
  return f;
}

void BM_LoadFromFileExJpeg12MP(benchmark::State& st) {
  const std::string& name = Files().Jpeg12M;
  TDBitmap b;
  // One load before timing, as the bare decode's rows are allocated before it: the store's pages
  // are faulted in once, and each timed load reuses them.
  b.LoadFromFileEx(name);
  for (auto _ : st) {
    b.LoadFromFileEx(name);
    benchmark::ClobberMemory();
  }
  if (b.Width() != 4000 || b.Height() != 3000) st.SkipWithError("not loaded");
}
BENCHMARK(BM_LoadFromFileExJpeg12MP)->Unit(benchmark::kMillisecond);

// The same file decoded by libjpeg-turbo alone into B, G, R, X rows.
void BM_BareLibjpegTurbo(benchmark::State& st) {
  const std::string& name = Files().Jpeg12M;
  std::vector<uint8_t> pixels(size_t(4000) * 3000 * 4);
  std::vector<JSAMPROW> rows(3000);
  for (int y = 0; y < 3000; y++) rows[size_t(y)] = &pixels[size_t(y) * 4000 * 4];
  for (auto _ : st) {
    FILE* f = std::fopen(name.c_str(), "rb");
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) jpeg_read_scanlines(&c, &rows[c.output_scanline], c.output_height - c.output_scanline);
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareLibjpegTurbo)->Unit(benchmark::kMillisecond);

void BM_LoadFromFileExPng1080p(benchmark::State& st) {
  const std::string& name = Files().Png1080;
  TDBitmap b;
  // One load before timing, as the bare decode's rows are allocated before it: the store's pages
  // are faulted in once, and each timed load reuses them.
  b.LoadFromFileEx(name);
  for (auto _ : st) {
    b.LoadFromFileEx(name);
    benchmark::ClobberMemory();
  }
  if (b.Width() != 1920 || b.Height() != 1080) st.SkipWithError("not loaded");
}
BENCHMARK(BM_LoadFromFileExPng1080p)->Unit(benchmark::kMillisecond);

// The same file decoded by libpng alone into B, G, R, X rows.
void BM_BareLibpng(benchmark::State& st) {
  const std::string& name = Files().Png1080;
  std::vector<uint8_t> pixels(size_t(1920) * 1080 * 4);
  std::vector<png_bytep> rows(1080);
  for (int y = 0; y < 1080; y++) rows[size_t(y)] = &pixels[size_t(y) * 1920 * 4];
  for (auto _ : st) {
    FILE* f = std::fopen(name.c_str(), "rb");
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) break;
    png_init_io(p, f);
    png_read_info(p, info);
    png_set_bgr(p);
    png_set_filler(p, 0, PNG_FILLER_AFTER);
    png_read_update_info(p, info);
    png_read_image(p, rows.data());
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    std::fclose(f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond);

// LoadFromFileEx of a 1920 × 1080 BMP of 32, 24 or 8 bits (argument 0, 1, 2).
void BM_LoadFromFileExBmp1080p(benchmark::State& st) {
  const std::string& name = Files().Bmp[st.range(0)];
  TDBitmap b;
  b.LoadFromFileEx(name);  // the store's pages faulted in once, as for the other loads
  for (auto _ : st) {
    b.LoadFromFileEx(name);
    benchmark::ClobberMemory();
  }
  if (b.Width() != 1920 || b.Height() != 1080) st.SkipWithError("not loaded");
}
BENCHMARK(BM_LoadFromFileExBmp1080p)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The peer of the BMP loads: the same file read whole into a buffer kept between reads.
void BM_BareReadBmp1080p(benchmark::State& st) {
  const std::string& name = Files().Bmp[st.range(0)];
  std::vector<char> bytes(size_t(1920) * 1080 * 4 + 2048);
  for (auto _ : st) {
    FILE* f = std::fopen(name.c_str(), "rb");
    size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareReadBmp1080p)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Files();  // the pictures are written before anything is timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
