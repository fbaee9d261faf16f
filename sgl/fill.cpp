// Scan-line filling of triangles and polygons: every edge waits until its upper row, is active
// down to the row before its lower end, and each row's active edges are paired into spans.
#include <algorithm>
#include <vector>

#include "sgl/raster.h"

namespace sgl_detail {

namespace {

// Pixel x of an edge that has stepped: (fixed x + 32768) div 65536, truncating as div does.
int32_t SteppedX(int64_t xl) { return int32_t((xl + 32768) / 65536); }

// A 16.16 colour accumulator read back, rounding half up (accumulators are never negative).
uint32_t ReadChannel(int32_t acc) { return uint32_t(acc + 32768) >> 16; }

int32_t UpperRow(const TLine& e) { return e.XYEnd - e.DXY; }

void ReadColor(TLine& e) { e.GP.C = FromChannels(ReadChannel(e.CB), ReadChannel(e.CG), ReadChannel(e.CR), ReadChannel(e.CA)); }

// Makes a waiting edge active on row y, k rows below its upper end. Stepping k times one row
// at a time gives exactly these sums, so rows above the clipping rectangle need not be walked.
void Activate(TLine& e, int32_t y) {
  int64_t k = int64_t(y) - UpperRow(e);
  e.Status = stIn;
  if (k == 0) return;  // GP still holds the upper end itself
  e.XL += k * e.DXL;
  e.CB += int32_t(k * e.DCB);
  e.CG += int32_t(k * e.DCG);
  e.CR += int32_t(k * e.DCR);
  e.CA += int32_t(k * e.DCA);
  e.GP.Pos = TGraphicPos{SteppedX(e.XL), y};
  ReadColor(e);
}

void Step(TLine& e) {
  e.XL += e.DXL;
  e.CB += e.DCB;
  e.CG += e.DCG;
  e.CR += e.DCR;
  e.CA += e.DCA;
  e.GP.Pos = TGraphicPos{SteppedX(e.XL), e.GP.Pos.Y + 1};
  ReadColor(e);
  if (e.GP.Pos.Y == e.XYEnd) e.Status = stUp;
}

TLine MakeEdge(TGraphicPoint a, TGraphicPoint b) {
  if (a.Pos.Y > b.Pos.Y) std::swap(a, b);
  TLine e;
  e.Status = stDown;
  e.DXY = b.Pos.Y - a.Pos.Y;
  e.XYEnd = b.Pos.Y;
  e.XL = int64_t(a.Pos.X) * 65536;
  e.DXL = (int64_t(b.Pos.X) - a.Pos.X) * 65536 / e.DXY;
  auto start = [&](int i) { return int32_t(Channel(a.C, i) << 16); };
  auto step = [&](int i) { return (int32_t(Channel(b.C, i)) - int32_t(Channel(a.C, i))) * 65536 / e.DXY; };
  e.CB = start(0), e.CG = start(1), e.CR = start(2), e.CA = start(3);
  e.DCB = step(0), e.DCG = step(1), e.DCR = step(2), e.DCA = step(3);
  e.GP = a;
  return e;
}

}  // namespace

void FillPolygon(const TWorldPoint* P, int32_t N) {
  const sglSDrawable& d = sglCurrent;
  // Scratch kept between calls: the renderer runs on one thread.
  static std::vector<TGraphicPoint> pts;
  static std::vector<TLine> edges;
  static std::vector<int32_t> waiting, active;
  if (N < 2) return;  // a single point gives only a horizontal edge
  pts.resize(size_t(N));
  for (int32_t i = 0; i < N; ++i) {
    if (!ToPixel(WorldToScreen(P[i].Pos), kInnerLimit, pts[size_t(i)].Pos)) {
      sglError = sglOpBadParameters;
      return;
    }
    pts[size_t(i)].C = P[i].C;
  }
  edges.clear();
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (int32_t i = 0; i < N; ++i) {
    const TGraphicPoint& a = pts[size_t(i)];
    const TGraphicPoint& b = pts[size_t((i + 1) % N)];
    if (a.Pos.Y == b.Pos.Y) continue;  // horizontal edges add nothing
    edges.push_back(MakeEdge(a, b));
    top = std::min(top, UpperRow(edges.back()));
    bottom = std::max(bottom, edges.back().XYEnd);
  }
  if (edges.empty()) return;
  // Rows outside the clipping rectangle would only give spans that clip away.
  int32_t first = std::max(top, d.MinB.Y), last = std::min(bottom - 1, d.MaxB.Y);
  if (first > last) return;

  waiting.resize(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) waiting[i] = int32_t(i);
  std::stable_sort(waiting.begin(), waiting.end(),
                   [](int32_t a, int32_t b) { return UpperRow(edges[size_t(a)]) < UpperRow(edges[size_t(b)]); });
  active.clear();
  size_t next = 0;
  for (int32_t y = first; y <= last; ++y) {
    if (y > first) {
      size_t kept = 0;
      for (int32_t i : active) {
        Step(edges[size_t(i)]);
        if (edges[size_t(i)].Status == stIn) active[kept++] = i;
      }
      active.resize(kept);
    }
    for (; next < waiting.size() && UpperRow(edges[size_t(waiting[next])]) <= y; ++next) {
      TLine& e = edges[size_t(waiting[next])];
      if (e.XYEnd <= y) {
        e.Status = stUp;  // finished above the clipping rectangle
        continue;
      }
      Activate(e, y);
      active.push_back(waiting[next]);
    }
    // Ascending x; edges at the same x keep their polygon order, as a stable sort of the edges
    // in polygon order would leave them. The list is nearly sorted from the row before.
    auto before = [](int32_t a, int32_t b) {
      int32_t xa = edges[size_t(a)].GP.Pos.X, xb = edges[size_t(b)].GP.Pos.X;
      return xa < xb || (xa == xb && a < b);
    };
    for (size_t i = 1; i < active.size(); ++i) {
      int32_t v = active[i];
      size_t j = i;
      for (; j > 0 && before(v, active[j - 1]); --j) active[j] = active[j - 1];
      active[j] = v;
    }
    for (size_t i = 0; i + 1 < active.size(); i += 2)
      DrawLine(edges[size_t(active[i])].GP, edges[size_t(active[i + 1])].GP);
  }
}

}  // namespace sgl_detail
