// The Labyrinth's maze generators (a perfect maze, the rebuilt maze with its border corridor,
// opening dead ends) and its walker with the weighted choice of the next heading.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/random.h"
#include "savers/labyrinth.h"

namespace {
bool InRange(int V, int Lo, int Hi) { return V >= Lo && V <= Hi; }
void Open(TLab& Lab, int Row, int Col) { LabCell(Lab, Row, Col) = lfFloor; }
}  // namespace

void DirectionVector(TDirection D, int& DRow, int& DCol) {
  switch (D) {
    case diLeft: DRow = -1, DCol = 0; break;
    case diBottom: DRow = 0, DCol = 1; break;
    case diRight: DRow = 1, DCol = 0; break;
    case diTop: DRow = 0, DCol = -1; break;
    default: DRow = 0, DCol = 0; break;
  }
}

void BuildMaze(TLab& Lab) {
  for (int r = 0; r <= 24; ++r)
    for (int c = 0; c <= 24; ++c) LabCell(Lab, r, c) = lfWall;
  Open(Lab, 1, 0);
  Open(Lab, 1, 1);
  int r = 1, c = 1, sr = 2, sc = 2, n = 143;
  while (n > 0) {
    int d = Random(4);
    bool carved = false;
    for (int t = 0; t < 4 && !carved; ++t) {
      int dd = (d + t) % 4, tr = r + 2 * DirRow[dd], tc = c + 2 * DirCol[dd];
      if (!InRange(tr, 0, 24) || !InRange(tc, 0, 24) || LabCell(Lab, tr, tc) != lfWall) continue;
      Open(Lab, r + DirRow[dd], c + DirCol[dd]);
      Open(Lab, tr, tc);
      if (--n == 0) Open(Lab, 23, 24);
      r = tr, c = tc;
      carved = true;
    }
    if (carved) continue;
    // A serpentine scan over the rooms to another open one (there is always the first room).
    do {
      r += sr;
      if (!InRange(r, 0, 24)) {
        r -= sr;
        c += sc;
        sr = -sr;
        if (!InRange(c, 0, 24)) {
          c -= sc;
          sc = -sc;
        }
      }
    } while (LabCell(Lab, r, c) != lfFloor);
  }
}

void RebuildMaze(TLab& Lab) {
  Lab.fill(lfWall);
  for (int i = 0; i < LabSize; ++i) {
    Open(Lab, 25, i);
    Open(Lab, i, 25);
  }
  Open(Lab, 1, 0);
  Open(Lab, 1, 1);
  int r = 1, c = 1, sr = 2, sc = 2, n = 143;
  while (n > 0) {
    int d = Random(4);
    bool carved = false;
    if (LabCell(Lab, r, c) == lfFloor)
      for (int t = 0; t < 4 && !carved; ++t) {
        int dd = (d + t) % 4, tr = r + 2 * DirRow[dd], tc = c + 2 * DirCol[dd];
        if (!InRange(tr, 1, 25) || !InRange(tc, 1, 25) || LabCell(Lab, tr, tc) != lfWall) continue;
        Open(Lab, r + DirRow[dd], c + DirCol[dd]);
        Open(Lab, tr, tc);
        --n;
        r = tr, c = tc;
        carved = true;
      }
    if (carved) continue;
    // One scan step; the scan sweeps all odd positions, the corridor included, back and forth.
    if (InRange(r + sr, 0, 25)) {
      r += sr;
    } else {
      sr = -sr;
      if (InRange(c + sc, 0, 25))
        c += sc;
      else
        sc = -sc;
    }
  }
  Open(Lab, 23, 24);
}

void OpenDeadEnds(TLab& Lab) {
  for (int c = 1; c <= 24; ++c)
    for (int r = 1; r <= 24; ++r) {
      if (LabCell(Lab, r, c) != lfFloor) continue;
      int walls = 0;
      for (int k = 0; k < 4; ++k) walls += LabCell(Lab, r + DirRow[k], c + DirCol[k]) == lfWall;
      if (walls < 3) continue;
      int d = Random(4);
      for (int t = 0; t < 4; ++t) {
        int dd = (d + t) % 4, nr = r + DirRow[dd], nc = c + DirCol[dd];
        if (InRange(nr, 1, 23) && InRange(nc, 1, 23) && LabCell(Lab, nr, nc) == lfWall) {
          Open(Lab, nr, nc);
          break;
        }
      }
    }
}

int WeightedRandom(const int32_t (&Weights)[4]) {
  int64_t sum = 0;
  for (int32_t w : Weights) sum += w;
  if (sum <= 0) return Random(4);
  int64_t r = Random64(sum), run = 0;
  for (int k = 0; k < 4; ++k) {
    run += Weights[k];
    if (run > r) return k;
  }
  return 3;
}

void ChoiceWeights(const TLab& Lab, int32_t Row, int32_t Col, TDirection Heading, int32_t (&Weights)[4]) {
  int32_t free[4];
  for (int k = 0; k < 4; ++k) {
    int dr, dc;
    DirectionVector(TDirection((Heading + k) % 4), dr, dc);
    // Cells outside rows and columns 0..24 count as blocked.
    int64_t r = Row, c = Col;
    int32_t n = 0;
    while (true) {
      r += dr, c += dc;
      if (r < 0 || r > 24 || c < 0 || c > 24 || LabCell(Lab, int(r), int(c)) != lfFloor) break;
      ++n;
    }
    free[k] = n;
  }
  Weights[0] = 12 * std::min(free[0], 4);
  Weights[1] = 8 * std::min(free[1], 4);
  Weights[3] = 8 * std::min(free[3], 4);
  // Back only at a dead end.
  Weights[2] = Weights[0] > 0 || Weights[1] > 0 || Weights[3] > 0 ? 0 : free[2];
}

// ---- Walker ------------------------------------------------------------------------------------

namespace {
// The nearest integer (half to even) as a cell coordinate; far-away positions are held at the
// int range, which is outside the grid all the same.
int32_t RoundCell(double V) {
  double r = std::nearbyint(V);
  if (!(r > -2e9)) return -2000000000;
  if (r > 2e9) return 2000000000;
  return int32_t(r);
}
}  // namespace

TObj::TObj() { Initialize(); }

void TObj::Initialize() {
  Pos = {1.0, 0.0};
  Direction = diTop;
  Angle = 0;
}

void TObj::Step(TSaver*) {
  int dr, dc;
  DirectionVector(Direction, dr, dc);
  Pos.X = Pos.X + dr / 5.0;
  Pos.Y = Pos.Y + dc / 5.0;
  int32_t cx = RoundCell(Pos.X), cy = RoundCell(Pos.Y);
  // The fractional part keeps the sign of the number: a negative one counts as below.
  double fx = Pos.X - std::trunc(Pos.X), fy = Pos.Y - std::trunc(Pos.Y);
  if ((cx != lbx || cy != lby) && fx < 0.2 && fy < 0.2) {
    ChooseDirection();
    lbx = cx;
    lby = cy;
  }
}

void TObj::ChooseDirection() {
  if (!Lab) return;
  int32_t w[4];
  ChoiceWeights(*Lab, RoundCell(Pos.X), RoundCell(Pos.Y), Direction, w);
  Direction = TDirection((Direction + WeightedRandom(w)) % 4);
}
