// Speed of the software renderer beside cairo without antialiasing, drawing the same shapes
// into 1920 x 1080 pictures: random lines, filled twelve-sided polygons, cubic Bezier curves,
// and one whole frame of the Curves saver (fill plus one curve of each kind).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <random>
#include <vector>

#include "sgl/sgl.h"

namespace {

constexpr int kW = 1920, kH = 1080;

struct TPt {
  double X, Y;
  uint32_t C;  // 0x00RRGGBB
};

// The same shapes for both renderers, from a fixed seed.
std::vector<TPt> RandomPoints(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1);
  std::uniform_int_distribution<uint32_t> c(0, 0xFFFFFF);
  std::vector<TPt> p(n);
  for (TPt& q : p) q = TPt{double(x(gen)), double(y(gen)), c(gen)};
  return p;
}

// Regular twelve-sided polygons at random places, radius rmin..rmax pixels, each vertex its
// own colour.
std::vector<TPt> Polygons(size_t count, double rmin, double rmax) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> cx(0, kW), cy(0, kH), r(rmin, rmax), a(0, 2 * M_PI);
  std::uniform_int_distribution<uint32_t> c(0, 0xFFFFFF);
  std::vector<TPt> p;
  for (size_t i = 0; i < count; ++i) {
    double x = cx(gen), y = cy(gen), radius = r(gen), start = a(gen);
    for (int k = 0; k < 12; ++k) {
      double angle = start + k * 2 * M_PI / 12;
      p.push_back(TPt{x + radius * std::cos(angle), y + radius * std::sin(angle), c(gen)});
    }
  }
  return p;
}

// sglSetColor takes a platform colour, 0x00BBGGRR.
TColor PlatformColor(uint32_t rgb) { return TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)); }

// A drawable over a picture of our own, kept for the whole benchmark.
class TSglTarget {
 public:
  TSglTarget() : FPixels(size_t(kW) * kH, 0) {
    sglReleaseAll();
    FId = sglNewDrawable(kW, kH, &FPixels[size_t(kH - 1) * kW]);
    sglUseDrawable(FId);
  }
  ~TSglTarget() { sglReleaseAll(); }
  void Vertex(const TPt& p) {
    sglSetColor(PlatformColor(p.C));
    sglVertex2(p.X, kH - p.Y);
  }
  void Touch() { benchmark::DoNotOptimize(FPixels.data()); }
  int32_t Id() const { return FId; }
  uint32_t* Data() { return FPixels.data(); }

 private:
  std::vector<uint32_t> FPixels;
  int32_t FId;
};

class TCairoTarget {
 public:
  TCairoTarget() : FPixels(size_t(kW) * kH, 0) {
    FSurface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(FPixels.data()), CAIRO_FORMAT_RGB24,
                                                   kW, kH, kW * 4);
    Cr = cairo_create(FSurface);
    cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(Cr, 1.0);
  }
  ~TCairoTarget() {
    cairo_destroy(Cr);
    cairo_surface_destroy(FSurface);
  }
  void Color(uint32_t rgb) {
    cairo_set_source_rgb(Cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  }
  // Pixel centres, so that one-pixel hairlines land on whole pixels.
  void MoveTo(const TPt& p) { cairo_move_to(Cr, p.X + 0.5, p.Y + 0.5); }
  void LineTo(const TPt& p) { cairo_line_to(Cr, p.X + 0.5, p.Y + 0.5); }
  void Touch() {
    cairo_surface_flush(FSurface);
    benchmark::DoNotOptimize(FPixels.data());
  }
  cairo_t* Cr;

 private:
  std::vector<uint32_t> FPixels;
  cairo_surface_t* FSurface;
};

uint32_t Average(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int s = 0; s < 24; s += 8) r |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
  return r;
}

// 10 000 random lines, each end its own colour: ours step the colour along the line; cairo
// strokes each line as a hairline in the mean colour (it has no colour ramps for strokes).
const std::vector<TPt>& LinePoints() {
  static const std::vector<TPt> p = RandomPoints(20000, 1);
  return p;
}

void BM_Lines_Sgl(benchmark::State& state) {
  const auto& p = LinePoints();
  TSglTarget t;
  for (auto _ : state) {
    sglBegin(sglLines);
    for (const TPt& q : p) t.Vertex(q);
    sglEnd();
    t.Touch();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(p.size() / 2));
}
BENCHMARK(BM_Lines_Sgl)->Unit(benchmark::kMillisecond);

void BM_Lines_Cairo(benchmark::State& state) {
  const auto& p = LinePoints();
  TCairoTarget t;
  for (auto _ : state) {
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
      t.Color(Average(p[i].C, p[i + 1].C));
      t.MoveTo(p[i]);
      t.LineTo(p[i + 1]);
      cairo_stroke(t.Cr);
    }
    t.Touch();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(p.size() / 2));
}
BENCHMARK(BM_Lines_Cairo)->Unit(benchmark::kMillisecond);

// 1 000 filled twelve-sided polygons. Sizes are the benchmark's argument (radius range in
// pixels); the second argument 1 shades each polygon from its vertex colours, 0 fills it in
// one colour as cairo does.
std::vector<TPt> PolygonPoints(const benchmark::State& state) {
  std::vector<TPt> p = Polygons(1000, double(state.range(0)), double(state.range(1)));
  if (state.range(2) == 0)
    for (size_t i = 0; i < p.size(); ++i) p[i].C = p[i - i % 12].C;
  return p;
}

void PolygonSizes(benchmark::internal::Benchmark* b) {
  for (auto r : {std::pair{5, 25}, {10, 50}, {20, 100}})
    for (int shaded : {0, 1}) b->Args({r.first, r.second, shaded});
  b->ArgNames({"rmin", "rmax", "shaded"})->Unit(benchmark::kMillisecond);
}

void BM_Polygons_Sgl(benchmark::State& state) {
  const std::vector<TPt> p = PolygonPoints(state);
  TSglTarget t;
  for (auto _ : state) {
    for (size_t i = 0; i < p.size(); i += 12) {
      sglBegin(sglPolygon);
      for (size_t k = 0; k < 12; ++k) t.Vertex(p[i + k]);
      sglEnd();
    }
    t.Touch();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(p.size() / 12));
}
BENCHMARK(BM_Polygons_Sgl)->Apply(PolygonSizes);

void BM_Polygons_Cairo(benchmark::State& state) {
  const std::vector<TPt> p = PolygonPoints(state);
  TCairoTarget t;
  for (auto _ : state) {
    for (size_t i = 0; i < p.size(); i += 12) {
      t.Color(p[i].C);
      cairo_move_to(t.Cr, p[i].X, p[i].Y);
      for (size_t k = 1; k < 12; ++k) cairo_line_to(t.Cr, p[i + k].X, p[i + k].Y);
      cairo_close_path(t.Cr);
      cairo_fill(t.Cr);
    }
    t.Touch();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(p.size() / 12));
}
BENCHMARK(BM_Polygons_Cairo)->Apply(PolygonSizes);

// 2 000 cubic Bezier curves with control points anywhere in the picture.
const std::vector<TPt>& CurvePoints() {
  static const std::vector<TPt> p = RandomPoints(8000, 3);
  return p;
}

void BM_Beziers_Sgl(benchmark::State& state) {
  const auto& p = CurvePoints();
  TSglTarget t;
  for (auto _ : state) {
    sglBegin(sglBezierCCurve);
    for (const TPt& q : p) t.Vertex(q);
    sglEnd();
    t.Touch();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(p.size() / 4));
}
BENCHMARK(BM_Beziers_Sgl)->Unit(benchmark::kMillisecond);

void BM_Beziers_Cairo(benchmark::State& state) {
  const auto& p = CurvePoints();
  TCairoTarget t;
  for (auto _ : state) {
    for (size_t i = 0; i + 3 < p.size(); i += 4) {
      t.Color(Average(p[i].C, p[i + 3].C));
      t.MoveTo(p[i]);
      cairo_curve_to(t.Cr, p[i + 1].X + 0.5, p[i + 1].Y + 0.5, p[i + 2].X + 0.5, p[i + 2].Y + 0.5, p[i + 3].X + 0.5,
                     p[i + 3].Y + 0.5);
      cairo_stroke(t.Cr);
    }
    t.Touch();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(p.size() / 4));
}
BENCHMARK(BM_Beziers_Cairo)->Unit(benchmark::kMillisecond);

// One frame of the Curves saver at 1920 x 1080, as the saver makes it: select and size the
// drawable, fill black, then its four spectrum-coloured points as a general Bezier curve, a
// Coons spline and a Ferguson curve with tangents towards the middle (one curve of each kind).
void BM_CurvesFrame_Sgl(benchmark::State& state) {
  const TPt pts[4] = {{300, 200, 0xFF0000}, {1700, 150, 0x80FF00}, {1500, 950, 0x00FFFE}, {200, 800, 0x7E00FF}};
  TSglTarget t;
  for (auto _ : state) {
    sglUseDrawable(t.Id());
    sglResizeDrawable(t.Id(), kW, kH, &t.Data()[size_t(kH - 1) * kW]);
    sglFillBuffer(0, 0, 0, 0);
    for (sglEElementType type : {sglBezierGCurve, sglCoonsSpline}) {
      sglBegin(type);
      for (const TPt& q : pts) t.Vertex(q);
      sglEnd();
    }
    sglBegin(sglFergusonCurve);
    for (int i = 0; i < 4; ++i) {
      t.Vertex(pts[i]);
      double worldY = kH - pts[i].Y;
      if (i == 3)
        sglVertex2(0, 0);
      else
        sglVertex2((kW / 2 - pts[i].X) * 2, (kH / 2 - worldY) * 2);
    }
    sglEnd();
    t.Touch();
  }
}
BENCHMARK(BM_CurvesFrame_Sgl)->Unit(benchmark::kMillisecond);

// Cairo's nearest picture: clear to black and stroke three cubic curves through the points.
void BM_CurvesFrame_Cairo(benchmark::State& state) {
  const TPt pts[4] = {{300, 200, 0xFF0000}, {1700, 150, 0x80FF00}, {1500, 950, 0x00FFFE}, {200, 800, 0x7E00FF}};
  TCairoTarget t;
  for (auto _ : state) {
    cairo_set_source_rgb(t.Cr, 0, 0, 0);
    cairo_paint(t.Cr);
    for (int k = 0; k < 3; ++k) {
      t.Color(pts[k].C);
      t.MoveTo(pts[0]);
      cairo_curve_to(t.Cr, pts[1].X + k, pts[1].Y, pts[2].X, pts[2].Y + k, pts[3].X + 0.5, pts[3].Y + 0.5);
      cairo_stroke(t.Cr);
    }
    t.Touch();
  }
}
BENCHMARK(BM_CurvesFrame_Cairo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
