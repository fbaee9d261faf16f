// Points and lines: clipping, 16.16 colour stepping and Bresenham with both ends drawn.
// Horizontal runs (every span of a filled area) are written many pixels at a time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sgl/clip.h"
#include "sgl/raster.h"

namespace sgl_detail {

namespace {

// Exact division by multiplication for the colour steps of lines up to kReciprocals - 1 pixels
// long: for 0 <= a < 2^24 and 2^(l-1) < n <= 2^l, (a * ceil(2^(24+l) / n)) >> (24 + l) equals
// a div n (the rounded-up multiplier adds less than a * 2^l / (n * 2^(24+l)) < 1/n to a / n,
// too little to reach the next integer). A divide costs a dozen multiplies, and a curve draws
// many short lines.
constexpr int32_t kReciprocals = 2048;

struct TReciprocal {
  uint32_t Multiplier;
  uint32_t Shift;
};

constexpr std::array<TReciprocal, kReciprocals> MakeReciprocals() {
  std::array<TReciprocal, kReciprocals> r{};
  for (uint32_t n = 1; n < uint32_t(kReciprocals); ++n) {
    uint32_t l = 0;
    while ((1u << l) < n) ++l;
    uint64_t s = 24 + l;
    r[n] = TReciprocal{uint32_t(((uint64_t(1) << s) + n - 1) / n), uint32_t(s)};
  }
  return r;
}

constexpr std::array<TReciprocal, kReciprocals> Reciprocals = MakeReciprocals();

// The quotient of a signed a (|a| < 2^24) by n, truncated towards zero, from n's reciprocal.
// The sign is taken off and put back without a branch: it goes either way at random.
inline int32_t DivideBy(int32_t a, const TReciprocal& r) {
  int32_t sign = a >> 31;
  uint32_t magnitude = uint32_t((a ^ sign) - sign);
  int32_t q = int32_t((uint64_t(magnitude) * r.Multiplier) >> r.Shift);
  return (q ^ sign) - sign;
}

}  // namespace

int32_t ColorStep(uint32_t from, uint32_t to, int32_t n) {
  int32_t a = (int32_t(to) - int32_t(from)) * 65536;
  if (n < kReciprocals) return DivideBy(a, Reciprocals[size_t(n)]);
  return a / n;
}

namespace {

// Colour accumulators of a line: 16.16 per channel with the rounding half already added, so
// the pixel byte is the accumulator shifted down. They stay within 0 .. 256 * 65536.
struct TColorSteps {
  int32_t B, G, R;     // values at the first pixel
  int32_t SB, SG, SR;  // change per pixel
  uint32_t Alpha;      // byte 3 of every pixel, already in place
};

inline TColorSteps MakeSteps(TRGBA from, TRGBA to, int32_t n) {
  TColorSteps s;
  s.B = int32_t(Channel(from, 0) << 16) + 32768;
  s.G = int32_t(Channel(from, 1) << 16) + 32768;
  s.R = int32_t(Channel(from, 2) << 16) + 32768;
  int32_t db = (int32_t(Channel(to, 0)) - int32_t(Channel(from, 0))) * 65536;
  int32_t dg = (int32_t(Channel(to, 1)) - int32_t(Channel(from, 1))) * 65536;
  int32_t dr = (int32_t(Channel(to, 2)) - int32_t(Channel(from, 2))) * 65536;
  if (n < kReciprocals) {
    const TReciprocal& r = Reciprocals[size_t(n)];
    s.SB = DivideBy(db, r), s.SG = DivideBy(dg, r), s.SR = DivideBy(dr, r);
  } else {
    s.SB = db / n, s.SG = dg / n, s.SR = dr / n;
  }
  s.Alpha = Channel(from, 3) << 24;
  return s;
}

inline uint32_t Word(int32_t b, int32_t g, int32_t r, uint32_t alpha) {
  return uint32_t(b >> 16) | (uint32_t(g >> 16) << 8) | (uint32_t(r >> 16) << 16) | alpha;
}

// The colour of a line being stepped: the three accumulators and the alpha byte. On x86-64
// the four channels sit in one SSE2 register (alpha as a channel that never steps), so a pixel
// costs an add and a pack instead of a dozen scalar operations.
#if defined(__SSE2__)
class TColorAcc {
 public:
  explicit TColorAcc(const TColorSteps& c)
      : FV(_mm_setr_epi32(c.B, c.G, c.R, int32_t(c.Alpha >> 8) + 32768)), FS(_mm_setr_epi32(c.SB, c.SG, c.SR, 0)) {}
  uint32_t Word() const {
    __m128i v = _mm_srli_epi32(FV, 16);
    v = _mm_packs_epi32(v, v);
    v = _mm_packus_epi16(v, v);
    return uint32_t(_mm_cvtsi128_si32(v));
  }
  void Step() { FV = _mm_add_epi32(FV, FS); }

 private:
  __m128i FV, FS;
};
#else
class TColorAcc {
 public:
  explicit TColorAcc(const TColorSteps& c) : F(c) {}
  uint32_t Word() const { return sgl_detail::Word(F.B, F.G, F.R, F.Alpha); }
  void Step() { F.B += F.SB, F.G += F.SG, F.R += F.SR; }

 private:
  TColorSteps F;
};
#endif

// The row loops, built for plain x86-64 and again for AVX2 (twice the pixels per step); the
// better one is picked when the program loads.
#if defined(__x86_64__)
#define SGL_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SGL_ROW_CLONES
#endif

// Count pixels rightwards from p; the colour starts at (b, g, r) and changes by (sb, sg, sr).
// Eight pixels a step, each lane one pixel's accumulators. The accumulators lie in 0 .. 2^24,
// so a pixel is (b >> 16) | ((g >> 8) & 0xFF00) | (r & 0xFF0000) | alpha: the bytes are picked
// out where they belong instead of shifted down and back up.
SGL_ROW_CLONES void Run(uint8_t* p, int32_t count, int32_t b, int32_t g, int32_t r, int32_t sb, int32_t sg,
                        int32_t sr, uint32_t alpha) {
  typedef int32_t TLanes __attribute__((vector_size(32)));
  if (count >= 8) {
    const TLanes lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const TLanes b0 = b + lane * sb, g0 = g + lane * sg, r0 = r + lane * sr;
    const int32_t a = int32_t(alpha);
    TLanes vb = b0, vg = g0, vr = r0;
    const int32_t eb = 8 * sb, eg = 8 * sg, er = 8 * sr;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
      TLanes w = (vb >> 16) | ((vg >> 8) & 0xFF00) | (vr & 0xFF0000) | a;
      std::memcpy(p + 4 * i, &w, sizeof w);
      vb += eb, vg += eg, vr += er;
    }
    if (i < count) {
      // The last eight pixels again, overlapping the ones before: pixel k is the first pixel's
      // accumulators plus k steps, however it is reached.
      int32_t k = count - 8;
      vb = b0 + k * sb, vg = g0 + k * sg, vr = r0 + k * sr;
      TLanes w = (vb >> 16) | ((vg >> 8) & 0xFF00) | (vr & 0xFF0000) | a;
      std::memcpy(p + 4 * k, &w, sizeof w);
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    StorePixel(p + 4 * i, Word(b, g, r, alpha));
    b += sb;
    g += sg;
    r += sr;
  }
}

// A horizontal line of n + 1 pixels from lx towards rx on row y.
void HorizontalLine(const sglSDrawable& d, int32_t lx, int32_t rx, int32_t y, const TColorSteps& c,
                    int32_t n, bool checked) {
  int32_t b = c.B, g = c.G, r = c.R, sb = c.SB, sg = c.SG, sr = c.SR, x0 = lx;
  if (rx < lx) {
    // Walk the same pixels from the left: pixel i from L has the colour of step i.
    b += n * sb, g += n * sg, r += n * sr;
    sb = -sb, sg = -sg, sr = -sr;
    x0 = rx;
  }
  if (checked) {
    for (int32_t i = 0; i <= n; ++i, b += sb, g += sg, r += sr)
      PutPixel(d, int64_t(x0) + i, y, Word(b, g, r, c.Alpha));
  } else if ((sb | sg | sr) == 0) {
    FillRun(d._frameBuffer + PixelOffset(d, x0, y), n + 1, Word(b, g, r, c.Alpha));
  } else {
    Run(d._frameBuffer + PixelOffset(d, x0, y), n + 1, b, g, r, sb, sg, sr, c.Alpha);
  }
}

// Bresenham along the major axis with every pixel tested against the pixel memory.
template <bool XMajor>
void CheckedBresenham(const sglSDrawable& d, int32_t ax, int32_t ay, int32_t zx, int32_t zy, TColorAcc c) {
  int32_t dx = std::abs(zx - ax), dy = std::abs(zy - ay);
  int32_t sx = zx >= ax ? 1 : -1, sy = zy >= ay ? 1 : -1;
  int32_t major = XMajor ? dx : dy, minor = XMajor ? dy : dx;
  int32_t e = 2 * minor - major;
  int64_t x = ax, y = ay;
  for (int32_t i = 0;; ++i) {
    PutPixel(d, x, y, c.Word());
    if (i == major) break;
    (XMajor ? x : y) += XMajor ? sx : sy;
    c.Step();
    if (e < 0) {
      e += 2 * minor;
    } else {
      (XMajor ? y : x) += XMajor ? sy : sx;
      e += 2 * minor - 2 * major;
    }
  }
}

// The same where the caller has shown the whole line lies in the pixel memory, from p over
// major + 1 pixels. Both the error and the address take one of two precomputed values, picked
// by the error's sign with conditional moves: the error then depends on itself through two
// instructions a pixel instead of five, and the minor step, which goes either way at random on
// a slanted line, costs no mispredicted branch.
void Bresenham(uint8_t* p, int32_t major, int32_t minor, int64_t stepMajor, int64_t stepMinor, TColorAcc c) {
  const int32_t stay = 2 * minor, move = 2 * minor - 2 * major;
  const int64_t diagonal = stepMajor + stepMinor;
  int32_t e = 2 * minor - major;
  for (int32_t left = major;; --left) {
    StorePixel(p, c.Word());
    if (left == 0) break;
    c.Step();
    int32_t eStay = e + stay, eMove = e + move;
    int64_t next = stepMajor;
#if defined(__x86_64__) && defined(__GNUC__)
    // The compiler turns a choice between two values into a branch here, whatever it is told.
    asm("testl %[e], %[e]\n\t"
        "cmovnsl %[eMove], %[eStay]\n\t"
        "cmovnsq %[diagonal], %[next]"
        : [eStay] "+r"(eStay), [next] "+r"(next)
        : [e] "r"(e), [eMove] "r"(eMove), [diagonal] "r"(diagonal)
        : "cc");
#else
    if (e >= 0) eStay = eMove, next = diagonal;
#endif
    p += next;
    e = eStay;
  }
}

}  // namespace

static_assert(sizeof(wchar_t) == 4);

void FillLongRun(uint8_t* p, int32_t count, uint32_t v) {
  std::wmemset(reinterpret_cast<wchar_t*>(p), wchar_t(v), size_t(count));
}

void HorizontalRun(uint8_t* p, int32_t n, TRGBA lc, TRGBA rc) {
  if (n == 0) {
    StorePixel(p, AverageColor(lc, rc).Value);
  } else if (lc.Value == rc.Value) {
    FillRun(p, n + 1, lc.Value);  // no channel steps: every pixel is the first end's colour
  } else {
    TColorSteps c = MakeSteps(lc, rc, n);
    Run(p, n + 1, c.B, c.G, c.R, c.SB, c.SG, c.SR, c.Alpha);
  }
}

void PlotPoint(const TGraphicPoint& P) {
  const sglSDrawable& d = sglCurrent;
  if (!InsideClip(d, P.Pos.X, P.Pos.Y)) return;
  MarkDrawn(d, P.Pos.X, P.Pos.Y, P.Pos.X, P.Pos.Y);
  PutPixel(d, P.Pos.X, P.Pos.Y, P.C.Value);
}

bool ClipInMemory(const sglSDrawable& d) {
  return d.MinB.X <= d.MaxB.X && d.MinB.Y <= d.MaxB.Y && PixelOffset(d, d.MinB.X, d.MinB.Y) >= 0 &&
         PixelOffset(d, d.MaxB.X, d.MaxB.Y) >= 0;
}

void DrawLineInside(const sglSDrawable& d, int32_t lx, int32_t ly, TRGBA lc, int32_t rx, int32_t ry, TRGBA rc) {
  int32_t dx = std::abs(rx - lx), dy = std::abs(ry - ly);
  int32_t n = dy < dx ? dx : dy;
  MarkLine(d, lx, ly, rx, ry);
  uint8_t* p = d._frameBuffer + (int64_t(4) * lx + int64_t(d._ByteX) * ly);
  if (n == 0) {
    StorePixel(p, AverageColor(lc, rc).Value);
    return;
  }
  TColorSteps c = MakeSteps(lc, rc, n);
  if (dy == 0) {
    HorizontalLine(d, lx, rx, ly, c, n, false);
    return;
  }
  int64_t stepX = rx >= lx ? 4 : -4, stepY = ry >= ly ? int64_t(d._ByteX) : -int64_t(d._ByteX);
  // The axes are exchanged by selecting values rather than by two calls: which axis is the
  // major one is as random as the line's direction, and a mispredicted branch per line costs
  // as much as a few pixels.
  bool xMajor = dy < dx;
  int64_t stepMajor = xMajor ? stepX : stepY, stepMinor = xMajor ? stepY : stepX;
  Bresenham(p, n, xMajor ? dy : dx, stepMajor, stepMinor, TColorAcc(c));
}

void DrawLine(int32_t lx, int32_t ly, TRGBA lc, int32_t rx, int32_t ry, TRGBA rc) {
  const sglSDrawable& d = sglCurrent;
  if ((Outcode(lx, ly, d.MinB, d.MaxB) | Outcode(rx, ry, d.MinB, d.MaxB)) != 0) {
    TLineEnd L{lx, ly, lc}, R{rx, ry, rc};
    if (!ClipLine(L, R, d.MinB, d.MaxB)) return;
    lx = L.X, ly = L.Y, lc = L.C, rx = R.X, ry = R.Y, rc = R.C;
  }
  // Addresses grow with x and y, so the line's pixels lie in memory when the two corners of
  // its bounding box do; then the per-pixel test can go.
  if (PixelOffset(d, std::min(lx, rx), std::min(ly, ry)) >= 0 && PixelOffset(d, std::max(lx, rx), std::max(ly, ry)) >= 0) {
    DrawLineInside(d, lx, ly, lc, rx, ry, rc);
    return;
  }
  MarkLine(d, lx, ly, rx, ry);
  int32_t dx = std::abs(rx - lx), dy = std::abs(ry - ly);
  int32_t n = dy < dx ? dx : dy;
  if (n == 0) {
    PutPixel(d, lx, ly, AverageColor(lc, rc).Value);
    return;
  }
  TColorSteps c = MakeSteps(lc, rc, n);
  if (dy == 0)
    HorizontalLine(d, lx, rx, ly, c, n, true);
  else if (dy < dx)
    CheckedBresenham<true>(d, lx, ly, rx, ry, TColorAcc(c));
  else
    CheckedBresenham<false>(d, lx, ly, rx, ry, TColorAcc(c));
}

void DrawLineF(TScreenPos A, TScreenPos B, TRGBA CA, TRGBA CB) {
  if (!FitsPixel(A.X, kInnerLimit) || !FitsPixel(A.Y, kInnerLimit) || !FitsPixel(B.X, kInnerLimit) ||
      !FitsPixel(B.Y, kInnerLimit))
    return;
  DrawLine(int32_t(RoundEven(A.X)), int32_t(RoundEven(A.Y)), CA, int32_t(RoundEven(B.X)), int32_t(RoundEven(B.Y)), CB);
}

}  // namespace sgl_detail
