// The Labyrinth's maze and walker without any drawing: perfect mazes over many seeds, opened
// dead ends, the rebuilt maze with its corridor, double-clicks in a row, the walker's weights,
// its uniform pick when enclosed, and a long walk that keeps to the corridors.
#include <gtest/gtest.h>

#include <cmath>
#include <queue>

#include "core/random.h"
#include "savers/labyrinth.h"

namespace {
bool Open(const TLab& L, int R, int C) { return LabCell(L, R, C) == lfFloor; }

// Open cells of rows and columns Lo..Hi reached from (R, C) through open cells of that range.
int Reach(const TLab& L, int R, int C, int Lo, int Hi, TLab* Seen = nullptr) {
  TLab seen;
  seen.fill(lfFloor);
  std::queue<std::pair<int, int>> q;
  q.push({R, C});
  LabCell(seen, R, C) = lfWall;
  int n = 0;
  while (!q.empty()) {
    auto [r, c] = q.front();
    q.pop();
    ++n;
    for (int k = 0; k < 4; ++k) {
      int nr = r + DirRow[k], nc = c + DirCol[k];
      if (nr < Lo || nr > Hi || nc < Lo || nc > Hi || !Open(L, nr, nc) || LabCell(seen, nr, nc) == lfWall) continue;
      LabCell(seen, nr, nc) = lfWall;
      q.push({nr, nc});
    }
  }
  if (Seen) *Seen = seen;
  return n;
}

void ExpectRoomsAndBorders(const TLab& L, uint64_t Seed) {
  for (int r = 1; r <= 23; r += 2)
    for (int c = 1; c <= 23; c += 2) ASSERT_TRUE(Open(L, r, c)) << "seed " << Seed << " room " << r << "," << c;
  ASSERT_TRUE(Open(L, 1, 0)) << Seed;
  ASSERT_TRUE(Open(L, 23, 24)) << Seed;
  for (int i = 0; i < LabSize; ++i) {
    ASSERT_TRUE(Open(L, 25, i)) << Seed;
    ASSERT_TRUE(Open(L, i, 25)) << Seed;
  }
}

// A maze of walls with the cells listed open.
TLab Walls(std::initializer_list<std::pair<int, int>> OpenCells) {
  TLab L;
  L.fill(lfWall);
  for (auto [r, c] : OpenCells) LabCell(L, r, c) = lfFloor;
  return L;
}
}  // namespace

TEST(Maze, DirectionVectors) {
  int dr, dc;
  const int expect[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
  for (int d = 0; d < 4; ++d) {
    DirectionVector(TDirection(d), dr, dc);
    EXPECT_EQ(dr, expect[d][0]);
    EXPECT_EQ(dc, expect[d][1]);
  }
  DirectionVector(TDirection(7), dr, dc);
  EXPECT_EQ(dr, 0);
  EXPECT_EQ(dc, 0);
}

TEST(Maze, BuildMazeIsPerfectForManySeeds) {
  for (uint64_t seed = 0; seed < 600; ++seed) {
    SetRandSeed(seed);
    TLab L;
    L.fill(lfFloor);
    BuildMaze(L);
    ExpectRoomsAndBorders(L, seed);
    int open = 0, links = 0;
    for (int r = 0; r <= 24; ++r)
      for (int c = 0; c <= 24; ++c) {
        if (!Open(L, r, c)) continue;
        ++open;
        links += r < 24 && Open(L, r + 1, c);
        links += c < 24 && Open(L, r, c + 1);
        if (r % 2 == 0 && c % 2 == 0) ADD_FAILURE() << "seed " << seed << ": pillar " << r << "," << c << " open";
        if ((r == 24 || c == 24) && !(r == 23 && c == 24)) ADD_FAILURE() << "seed " << seed << ": border open";
      }
    // Entrance, 144 rooms, 143 passages, exit; connected with one link fewer than cells: a tree,
    // so every room is reached from the entrance along exactly one path.
    ASSERT_EQ(open, 289) << seed;
    ASSERT_EQ(Reach(L, 1, 0, 0, 24), open) << seed;
    ASSERT_EQ(links, open - 1) << seed;
  }
}

TEST(Maze, OpenDeadEndsLeavesDeadEndsOnlyAgainstTheBorder) {
  int opened = 0;
  for (uint64_t seed = 0; seed < 300; ++seed) {
    SetRandSeed(seed);
    TLab L;
    L.fill(lfFloor);
    BuildMaze(L);
    TLab before = L;
    OpenDeadEnds(L);
    ExpectRoomsAndBorders(L, seed);
    for (int i = 0; i < int(L.size()); ++i) {
      ASSERT_FALSE(before[size_t(i)] == lfFloor && L[size_t(i)] == lfWall);  // nothing closed
      opened += before[size_t(i)] != L[size_t(i)];
    }
    for (int r = 1; r <= 23; ++r)
      for (int c = 1; c <= 23; ++c) {
        if (!Open(L, r, c)) continue;
        int walls = 0;
        bool innerWall = false;
        for (int k = 0; k < 4; ++k) {
          int nr = r + DirRow[k], nc = c + DirCol[k];
          if (Open(L, nr, nc)) continue;
          ++walls;
          innerWall |= nr != 0 && nr != 24 && nc != 0 && nc != 24;
        }
        ASSERT_FALSE(walls >= 3 && innerWall) << "seed " << seed << " dead end " << r << "," << c;
      }
  }
  EXPECT_GT(opened, 300 * 10);  // a maze has dozens of dead ends
}

TEST(Maze, RebuildMazeEndsOpensEveryRoomAndKeepsItsCorridor) {
  int cutOff = 0;
  for (uint64_t seed = 0; seed < 2000; ++seed) {
    SetRandSeed(seed);
    TLab L;
    L.fill(lfWall);
    RebuildMaze(L);
    ExpectRoomsAndBorders(L, seed);
    for (int r = 0; r <= 24; r += 2)
      for (int c = 0; c <= 24; c += 2) ASSERT_FALSE(Open(L, r, c)) << seed;
    // Rooms carved from the corridor hang on it and the exit, not on the entrance, unless the
    // first tree reaches the exit.
    TLab seen;
    Reach(L, 1, 0, 0, 25, &seen);
    bool all = true;
    for (int r = 1; r <= 23; r += 2)
      for (int c = 1; c <= 23; c += 2) all &= LabCell(seen, r, c) == lfWall;
    cutOff += !all;
  }
  EXPECT_GT(cutOff, 0);
}

TEST(Maze, ThousandsOfDoubleClicksKeepAValidMaze) {
  SetRandSeed(5);
  TLab L;
  L.fill(lfFloor);
  BuildMaze(L);
  for (int click = 0; click < 4000; ++click) {
    if (click % 2 == 0)
      OpenDeadEnds(L);
    else
      RebuildMaze(L);
    ExpectRoomsAndBorders(L, uint64_t(click));
  }
}

TEST(Walker, WeightsByFreeCells) {
  struct Case {
    const char* What;
    TLab Lab;
    int Row, Col;
    TDirection Heading;
    int32_t W[4];  // straight on, turn to heading + 1, back, turn to heading + 3
  } cases[] = {
      {"corridor with side openings of one cell",
       Walls({{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}, {4, 3}, {6, 3}}), 5, 3, diBottom,
       {48, 8, 0, 8}},
      {"two cells ahead", Walls({{5, 2}, {5, 3}, {5, 4}, {5, 5}}), 5, 3, diBottom, {24, 0, 0, 0}},
      {"one turn of three cells", Walls({{5, 2}, {5, 3}, {6, 3}, {7, 3}, {8, 3}}), 5, 3, diBottom, {0, 24, 0, 0}},
      {"dead end: back, not capped", Walls({{5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}, {5, 10}}), 5,
       10, diBottom, {0, 0, 7, 0}},
      {"enclosed", Walls({{5, 3}}), 5, 3, diLeft, {0, 0, 0, 0}},
      {"outside the grid is blocked", Walls({{0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}), 0, 5, diBottom,
       {48, 0, 0, 0}},
      {"the corridor of row 25 is not walked", Walls({{24, 3}, {25, 3}}), 24, 3, diRight, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    int32_t w[4];
    ChoiceWeights(c.Lab, c.Row, c.Col, c.Heading, w);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w[k], c.W[k]) << c.What << " k=" << k;
  }
}

TEST(Walker, WeightedAndUniformPicks) {
  SetRandSeed(11);
  const int n = 64000;
  int counts[4] = {};
  const int32_t corridor[4] = {48, 8, 0, 8};
  for (int i = 0; i < n; ++i) ++counts[WeightedRandom(corridor)];
  EXPECT_NEAR(counts[0], n * 48 / 64, 600);
  EXPECT_NEAR(counts[1], n * 8 / 64, 400);
  EXPECT_EQ(counts[2], 0);
  EXPECT_NEAR(counts[3], n * 8 / 64, 400);
  // An enclosed walker turns uniformly.
  TLab L = Walls({{5, 3}});
  TObj o;
  o.Lab = &L;
  o.Pos = {5, 3};
  int turns[4] = {};
  for (int i = 0; i < n; ++i) {
    TDirection before = o.Direction;
    o.ChooseDirection();
    ++turns[(o.Direction - before + 4) % 4];
  }
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(turns[k], n / 4, 600) << k;
}

TEST(Walker, TurnsBackInAtTheEntrance) {
  SetRandSeed(3);
  TLab L;
  L.fill(lfFloor);
  BuildMaze(L);
  TObj o;
  o.Lab = &L;
  EXPECT_EQ(o.Pos.X, 1.0);
  EXPECT_EQ(o.Pos.Y, 0.0);
  EXPECT_EQ(o.Direction, diTop);
  EXPECT_EQ(o.lbx, 0);
  EXPECT_EQ(o.lby, 0);
  o.Step(nullptr);
  EXPECT_DOUBLE_EQ(o.Pos.Y, -0.2);  // a fifth of a cell out of the grid
  EXPECT_EQ(o.Direction, diBottom);  // the only way: back into the maze
  EXPECT_EQ(o.lbx, 1);
  EXPECT_EQ(o.lby, 0);
  // Initialize puts it back but keeps the cell of the last choice.
  o.Initialize();
  EXPECT_EQ(o.lbx, 1);
  EXPECT_EQ(o.Direction, diTop);
}

TEST(Walker, LongWalkKeepsToTheCorridorsAndNeverReadsOutside) {
  for (uint64_t seed = 0; seed < 4; ++seed) {
    SetRandSeed(seed);
    TLab L;
    L.fill(lfFloor);
    BuildMaze(L);
    if (seed % 2) OpenDeadEnds(L);
    TObj o;
    o.Lab = &L;
    for (int n = 0; n < 250000; ++n) {
      o.Step(nullptr);
      int cx = int(std::nearbyint(o.Pos.X)), cy = int(std::nearbyint(o.Pos.Y));
      ASSERT_TRUE(cx >= -1 && cx <= 25 && cy >= -1 && cy <= 25) << seed << " " << n;
      if (cx >= 0 && cx <= 24 && cy >= 0 && cy <= 24) {
        ASSERT_TRUE(Open(L, cx, cy)) << seed << " step " << n;
      }
    }
  }
  // Standing far outside, a choice sees only blocked cells.
  TLab L = Walls({});
  TObj o;
  o.Lab = &L;
  o.Pos = {-40, 70};
  o.ChooseDirection();
  o.Pos = {1e300, -1e300};
  o.Step(nullptr);
  EXPECT_TRUE(std::isfinite(o.Pos.X));
}
