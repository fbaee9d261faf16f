// Scan-line filling of triangles and polygons: every edge waits until its upper row, is active
// down to the row before its lower end, and each row's active edges are paired into spans.
// FillPolygon builds the edges, then walks the rows: while exactly two edges are active it runs
// them in local variables (SolidRows for one colour, ShadedRows for several), any other row
// goes through GeneralRow.
#include <algorithm>
#include <memory>
#include <vector>

#include "sgl/raster.h"

namespace sgl_detail {

namespace {

// Pixel x of an edge that has stepped: (fixed x + 32768) div 65536, truncating as div does.
int32_t SteppedX(int64_t xl) { return int32_t((xl + 32768) / 65536); }

// A 16.16 colour accumulator read back, rounding half up (accumulators are never negative).
uint32_t ReadChannel(int32_t acc) { return uint32_t(acc + 32768) >> 16; }

int32_t UpperRow(const TLine& e) { return e.XYEnd - e.DXY; }

// Makes a waiting edge active on row y, k rows below its upper end. Stepping k times one row
// at a time gives exactly these sums, so rows above the clipping rectangle need not be walked.
void Activate(TLine& e, int32_t y) {
  int64_t k = int64_t(y) - UpperRow(e);
  e.Status = stIn;
  e.XL += k * e.DXL;
  e.CB += int32_t(k * e.DCB);
  e.CG += int32_t(k * e.DCG);
  e.CR += int32_t(k * e.DCR);
  e.CA += int32_t(k * e.DCA);
}

// One row down; the edge finishes on the row of its lower end.
void Step(TLine& e, int32_t y) {
  e.XL += e.DXL;
  e.CB += e.DCB;
  e.CG += e.DCG;
  e.CR += e.DCR;
  e.CA += e.DCA;
  if (y == e.XYEnd) e.Status = stUp;
}

// The pixel x of an active edge on row y: on its upper row the upper end itself (kept in GP),
// below it the stepped position.
int32_t CrossingX(const TLine& e, int32_t y) { return y == UpperRow(e) ? e.GP.Pos.X : SteppedX(e.XL); }

// The edge's colour on row y (on the upper row the accumulators still hold the upper end's).
TRGBA CrossingColor(const TLine& e) {
  return FromChannels(ReadChannel(e.CB), ReadChannel(e.CG), ReadChannel(e.CR), ReadChannel(e.CA));
}

// An active edge walked row by row in local variables, which the compiler keeps in registers.
struct TRunner {
  TRunner(const TLine& e, int32_t edge)
      : XL(e.XL), DXL(e.DXL), CB(e.CB), CG(e.CG), CR(e.CR), CA(e.CA), DCB(e.DCB), DCG(e.DCG), DCR(e.DCR),
        DCA(e.DCA), Upper(UpperRow(e)), UpperX(e.GP.Pos.X), Edge(edge) {}
  int32_t X(int32_t y) const { return y == Upper ? UpperX : SteppedX(XL); }
  TRGBA Color() const { return FromChannels(ReadChannel(CB), ReadChannel(CG), ReadChannel(CR), ReadChannel(CA)); }
  void Step() {
    XL += DXL;
    CB += DCB, CG += DCG, CR += DCR, CA += DCA;
  }
  void Store(TLine& e) const {
    e.XL = XL;
    e.CB = CB, e.CG = CG, e.CR = CR, e.CA = CA;
  }
  int64_t XL, DXL;
  int32_t CB, CG, CR, CA, DCB, DCG, DCR, DCA;
  int32_t Upper, UpperX, Edge;
};

// The filler's one sort, of keys that are distinct by construction: a row or an x in the upper
// half and an edge number in the lower, so that equal rows or xs keep the edges in polygon
// order. Insertion for the few edges of a polygon (the active edges of a row come nearly in
// order from the row before), the library sort for many.
int64_t EdgeKey(int32_t major, int32_t edge) { return int64_t(major) * 4294967296 + edge; }
int32_t KeyEdge(int64_t k) { return int32_t(k & 0xFFFFFFFF); }
int32_t KeyMajor(int64_t k) { return int32_t(k >> 32); }  // the shift rounds down, as the key was built

void SortKeys(std::vector<int64_t>& v) {
  if (v.size() > 32) {
    std::sort(v.begin(), v.end());
    return;
  }
  for (size_t i = 1; i < v.size(); ++i) {
    int64_t x = v[i];
    size_t j = i;
    for (; j > 0 && x < v[j - 1]; --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

// Sets up the edge from a to b in place (the records are large; copies of them cost).
void InitEdge(TLine& e, const TGraphicPoint& p, const TGraphicPoint& q) {
  const TGraphicPoint& a = p.Pos.Y < q.Pos.Y ? p : q;  // the upper end (smaller y) first
  const TGraphicPoint& b = p.Pos.Y < q.Pos.Y ? q : p;
  e.Status = stDown;
  e.DXY = b.Pos.Y - a.Pos.Y;
  e.XYEnd = b.Pos.Y;
  e.P = nullptr;
  e.DTX = e.DTY = 0;
  e.XL = int64_t(a.Pos.X) * 65536;
  // |dividend| < 2^47: the quotient of the two doubles truncates to the integer quotient (it
  // lies closer to the true one than the true one lies to the next integer), and a divide of
  // doubles costs a fraction of a 64-bit integer divide.
  e.DXL = int64_t(double((int64_t(b.Pos.X) - a.Pos.X) * 65536) / double(e.DXY));
  int32_t start[4], step[4] = {0, 0, 0, 0};
  bool shaded = a.C.Value != b.C.Value;
  for (int i = 0; i < 4; ++i) {
    start[i] = int32_t(Channel(a.C, i) << 16);
    if (shaded) step[i] = ColorStep(Channel(a.C, i), Channel(b.C, i), e.DXY);
  }
  e.CB = start[0], e.CG = start[1], e.CR = start[2], e.CA = start[3];
  e.DCB = step[0], e.DCG = step[1], e.DCR = step[2], e.DCA = step[3];
  e.GP = a;
}

// Where the spans go. A span is drawn as DrawLine draws it; one that lies inside the clipping
// rectangle (its row always does) skips the clipping and the memory test.
struct TSpanTarget {
  explicit TSpanTarget(const sglSDrawable& d)
      : Drawable(d), Base(d._frameBuffer), ByteX(d._ByteX), Left(d.MinB.X), Right(d.MaxB.X), InMemory(ClipInMemory(d)) {}
  // The span from (xl, y) to (xr, y), xl <= xr.
  void operator()(int32_t y, int32_t xl, TRGBA cl, int32_t xr, TRGBA cr) const {
    if (InMemory && xl >= Left && xr <= Right) {
      MarkDrawn(Drawable, xl, y, xr, y);
      HorizontalRun(Base + (int64_t(4) * xl + int64_t(ByteX) * y), xr - xl, cl, cr);
    } else {
      DrawLine(xl, y, cl, xr, y, cr);
    }
  }
  const sglSDrawable& Drawable;
  uint8_t* Base;
  int32_t ByteX, Left, Right;
  bool InMemory;
};

// The x of an active edge alone, for areas of one colour.
struct TEdgeX {
  TEdgeX(const TLine& e, int32_t edge)
      : XL(e.XL), DXL(e.DXL), Upper(UpperRow(e)), UpperX(e.GP.Pos.X), End(e.XYEnd), Edge(edge) {}
  int32_t X(int32_t y) const { return y == Upper ? UpperX : SteppedX(XL); }
  int64_t XL, DXL;
  int32_t Upper, UpperX, End, Edge;
};

// Rows of an area of colour c while exactly two edges are active, when the clipping rectangle
// lies in the pixel memory; from row y, at most down to row last. With one colour the order of
// the two crossings does not matter, and DrawLine's clipping comes down to narrowing the span
// to the rectangle: the colour mixed at a cut is that colour again, and so is the average of a
// one-pixel span. Where edges end on the row where as many others start (the vertices of a
// convex area), the new ones take their places without leaving the loop. Answers the last row
// drawn, with the edge records, active and next as the row-by-row walk would leave them there.
int32_t SolidRows(const TSpanTarget& t, std::vector<TLine>& edges, std::vector<int32_t>& active,
                  const std::vector<int32_t>& waiting, size_t& next, int32_t y, int32_t last, uint32_t c) {
  TEdgeX a(edges[size_t(active[0])], active[0]), b(edges[size_t(active[1])], active[1]);
  auto nextStart = [&] { return next < waiting.size() ? UpperRow(edges[size_t(waiting[next])]) : INT32_MAX; };
  // The next row where an edge ends or starts.
  int32_t change = std::min({a.End, b.End, nextStart()});
  uint8_t* row = t.Base + int64_t(t.ByteX) * y;
  for (;;) {
    int32_t xa = a.X(y), xb = b.X(y);
    int32_t lo = std::max(std::min(xa, xb), t.Left), hi = std::min(std::max(xa, xb), t.Right);
    if (lo <= hi) {
      MarkDrawn(t.Drawable, lo, y, hi, y);
      FillRun(row + int64_t(4) * lo, hi - lo + 1, c);
    }
    if (y >= last) break;
    int32_t y1 = y + 1;
    if (y1 == change) {
      bool endA = a.End == y1, endB = b.End == y1;
      // The edges starting on the next row (none of them ends there: every edge covers a row).
      size_t starting = 0;
      while (next + starting < waiting.size() && UpperRow(edges[size_t(waiting[next + starting])]) == y1) ++starting;
      if (starting != size_t(endA) + size_t(endB)) break;  // the count of active edges changes
      if (endA) {
        edges[size_t(a.Edge)].Status = stUp;
        edges[size_t(waiting[next])].Status = stIn;
        a = TEdgeX(edges[size_t(waiting[next])], waiting[next]);
        a.XL -= a.DXL;  // stepped below, onto its upper row
        ++next;
      }
      if (endB) {
        edges[size_t(b.Edge)].Status = stUp;
        edges[size_t(waiting[next])].Status = stIn;
        b = TEdgeX(edges[size_t(waiting[next])], waiting[next]);
        b.XL -= b.DXL;
        ++next;
      }
      change = std::min({a.End, b.End, nextStart()});
    }
    y = y1;
    row += t.ByteX;
    a.XL += a.DXL;
    b.XL += b.DXL;
  }
  // Steps of one colour leave the colour accumulators where they are.
  edges[size_t(a.Edge)].XL = a.XL;
  edges[size_t(b.Edge)].XL = b.XL;
  active[0] = a.Edge;
  active[1] = b.Edge;
  return y;
}

// The rows an area covers inside the clipping rectangle, and whether it has one colour.
struct TArea {
  int32_t First = 0, Last = -1;
  bool Uniform = true;  // one colour: no colour steps anywhere
  uint32_t Color = 0;
};

// Maps the N >= 2 vertices to pixels, sets up the edges between them in s.Edges and lists them
// by upper row, in polygon order among equals, in s.Waiting. Answers false when nothing is to
// be drawn: a vertex that cannot be a pixel (sglOpBadParameters), only horizontal edges, or no
// row inside the clipping rectangle.
bool BuildEdges(const sglSDrawable& d, const TWorldPoint* P, int32_t N, TFillScratch& s, TArea& area) {
  std::vector<TGraphicPoint>& pts = s.Points;
  pts.resize(size_t(N));
  TMapper map(d);
  for (int32_t i = 0; i < N; ++i) {
    if (!ToPixel(map(P[i].Pos.X, P[i].Pos.Y, P[i].Pos.W), kInnerLimit, pts[size_t(i)].Pos)) {
      sglError = sglOpBadParameters;
      return false;
    }
    pts[size_t(i)].C = P[i].C;
    area.Uniform = area.Uniform && P[i].C.Value == P[0].C.Value;
  }
  area.Color = pts[0].C.Value;
  // The records are written over in place: InitEdge sets every field.
  std::vector<TLine>& edges = s.Edges;
  if (edges.size() < size_t(N)) edges.resize(size_t(N));
  size_t edgeCount = 0;
  int32_t top = INT32_MAX, bottom = INT32_MIN;
  for (int32_t i = 0; i < N; ++i) {
    const TGraphicPoint& a = pts[size_t(i)];
    const TGraphicPoint& b = pts[size_t(i + 1 < N ? i + 1 : 0)];
    if (a.Pos.Y == b.Pos.Y) continue;  // horizontal edges add nothing
    TLine& e = edges[edgeCount++];
    InitEdge(e, a, b);
    top = std::min(top, UpperRow(e));
    bottom = std::max(bottom, e.XYEnd);
  }
  if (edgeCount == 0) return false;
  // Rows outside the clipping rectangle would only give spans that clip away.
  area.First = std::max(top, d.MinB.Y);
  area.Last = std::min(bottom - 1, d.MaxB.Y);
  if (area.First > area.Last) return false;
  s.Keys.clear();
  for (size_t i = 0; i < edgeCount; ++i) s.Keys.push_back(EdgeKey(UpperRow(edges[i]), int32_t(i)));
  SortKeys(s.Keys);
  s.Waiting.clear();
  for (int64_t k : s.Keys) s.Waiting.push_back(KeyEdge(k));
  return true;
}

// Brings the active edges down to row y (below the first row): those that finish leave.
void StepActive(std::vector<TLine>& edges, std::vector<int32_t>& active, int32_t y) {
  size_t kept = 0;
  for (int32_t i : active) {
    Step(edges[size_t(i)], y);
    if (edges[size_t(i)].Status == stIn) active[kept++] = i;
  }
  active.resize(kept);
}

// Makes the waiting edges that start on or above row y active on it; those that finished
// above it (above the clipping rectangle) are done at once.
void ActivateStarting(std::vector<TLine>& edges, std::vector<int32_t>& active, const std::vector<int32_t>& waiting,
                      size_t& next, int32_t y) {
  for (; next < waiting.size() && UpperRow(edges[size_t(waiting[next])]) <= y; ++next) {
    TLine& e = edges[size_t(waiting[next])];
    if (e.XYEnd <= y) {
      e.Status = stUp;
      continue;
    }
    Activate(e, y);
    active.push_back(waiting[next]);
  }
}

// Rows of an area of several colours while exactly two edges are active, walked in local
// variables until one of them ends or another edge starts, from row y at most down to row
// last. Answers the last row drawn, with the two edge records as the row-by-row walk would
// leave them there.
int32_t ShadedRows(const TSpanTarget& span, std::vector<TLine>& edges, const std::vector<int32_t>& active,
                   const std::vector<int32_t>& waiting, size_t next, int32_t y, int32_t last) {
  int32_t upcoming = next < waiting.size() ? UpperRow(edges[size_t(waiting[next])]) : INT32_MAX;
  int32_t end = std::min({edges[size_t(active[0])].XYEnd, edges[size_t(active[1])].XYEnd, upcoming, last + 1});
  TRunner a(edges[size_t(active[0])], active[0]), b(edges[size_t(active[1])], active[1]);
  for (;;) {
    int32_t xa = a.X(y), xb = b.X(y);
    // The span runs from the smaller x; at the same x, from the edge earlier in the polygon.
    if (xb < xa || (xb == xa && b.Edge < a.Edge))
      span(y, xb, b.Color(), xa, a.Color());
    else
      span(y, xa, a.Color(), xb, b.Color());
    if (y + 1 >= end) break;
    ++y;
    a.Step();
    b.Step();
  }
  a.Store(edges[size_t(a.Edge)]);
  b.Store(edges[size_t(b.Edge)]);
  return y;
}

// Row y of any number of active edges: their crossings in ascending x, edges at the same x in
// polygon order (as a stable sort of the edges in polygon order would leave them), paired into
// spans. The active edges are left in that order, which the next row's sort finds nearly kept.
void GeneralRow(const TSpanTarget& span, std::vector<TLine>& edges, std::vector<int32_t>& active,
                std::vector<int64_t>& keys, int32_t y) {
  keys.clear();
  for (int32_t i : active) keys.push_back(EdgeKey(CrossingX(edges[size_t(i)], y), i));
  SortKeys(keys);
  for (size_t i = 0; i < keys.size(); ++i) active[i] = KeyEdge(keys[i]);
  for (size_t i = 0; i + 1 < keys.size(); i += 2)
    span(y, KeyMajor(keys[i]), CrossingColor(edges[size_t(active[i])]), KeyMajor(keys[i + 1]),
         CrossingColor(edges[size_t(active[i + 1])]));
}

}  // namespace

void FillPolygon(const TWorldPoint* P, int32_t N) {
  sglSDrawable& d = sglCurrent;
  if (N < 2) return;  // a single point gives only a horizontal edge
  if (!d.FillScratch) d.FillScratch = std::make_shared<TFillScratch>();  // a drawable made elsewhere
  TFillScratch& s = *d.FillScratch;
  TArea area;
  if (!BuildEdges(d, P, N, s, area)) return;
  const TSpanTarget span(d);
  s.Active.clear();
  size_t next = 0;
  for (int32_t y = area.First; y <= area.Last; ++y) {
    if (y > area.First) StepActive(s.Edges, s.Active, y);
    ActivateStarting(s.Edges, s.Active, s.Waiting, next, y);
    if (s.Active.size() != 2) {
      GeneralRow(span, s.Edges, s.Active, s.Keys, y);
      continue;
    }
    // The usual case (every convex polygon): two edges walked in local variables until one of
    // them ends or another one starts.
    if (area.Uniform && span.InMemory)
      y = SolidRows(span, s.Edges, s.Active, s.Waiting, next, y, area.Last, area.Color);
    else
      y = ShadedRows(span, s.Edges, s.Active, s.Waiting, next, y, area.Last);
  }
}

}  // namespace sgl_detail
