// Points, lines and filled areas: element bookkeeping, clipping, colour stepping, Bresenham
// and the scan converter, mostly as small pictures where every pixel is fixed.
#include <cmath>
#include <set>

#include "sgl/raster.h"
#include "sgl_fixture.h"

using Raster = SglTest;
using Rows = std::vector<std::string>;

TEST_F(Raster, SinglePixelLineAndOutsideLine) {
  Make(10, 10);
  sglBegin(sglLines);
  V(5, 5);
  V(5, 5);
  V(-20, 3);  // wholly left of the picture
  V(-2, 8);
  V(3, 20);  // wholly below row 9
  V(8, 12);
  sglEnd();
  EXPECT_EQ(Lit(), 1);
  EXPECT_EQ(Pixel(5, 5), 0x00FFFFFFu);
}

TEST_F(Raster, BresenhamShapes) {
  Make(7, 4);
  sglBegin(sglLines);
  V(0, 0);  // x-major: both ends drawn
  V(5, 2);
  V(6, 3);  // y-major diagonal
  V(3, 0);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{"##.#...",
                             "..###..",
                             "....##.",
                             "......#"}));
}

TEST_F(Raster, OddLineVerticesAndStrips) {
  Make(6, 6);
  sglBegin(sglLines);
  V(0, 0);
  V(5, 0);
  V(0, 5);  // no partner: ignored
  sglEnd();
  EXPECT_EQ(Lit(), 6);

  Make(6, 6);
  sglBegin(sglLineStrip);
  V(0, 0);
  V(5, 0);
  V(5, 5);
  sglEnd();  // a strip does not close
  EXPECT_EQ(Picture(), (Rows{"######", ".....#", ".....#", ".....#", ".....#", ".....#"}));

  Make(6, 6);
  sglBegin(sglLineLoop);
  V(0, 0);
  V(5, 0);
  V(5, 5);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{"######", ".#...#", "..#..#", "...#.#", "....##", ".....#"}));
}

TEST_F(Raster, LineLoopOfOneVertexPlotsAtEnd) {
  Make(5, 5);
  sglBegin(sglLineLoop);
  V(2, 3);
  EXPECT_EQ(Lit(), 0);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{".....", ".....", ".....", "..#..", "....."}));
}

TEST_F(Raster, ColourRampOf255Steps) {
  Make(256, 1);
  sglBegin(sglLines);
  SetBGR(0, 0, 0);
  V(0, 0);
  SetBGR(255, 255, 255);
  V(255, 0);
  sglEnd();
  for (int x = 0; x < 256; ++x) ASSERT_EQ(Pixel(x, 0), uint32_t(x) * 0x010101u) << x;
}

// The steps come from a table of reciprocals for short lines and a division for long ones:
// every colour difference over every length up to past the table's end must give the quotient
// truncated towards zero.
TEST(ColourSteps, EqualTheTruncatedQuotient) {
  for (int32_t n = 1; n <= 4200; ++n)
    for (int32_t from : {0, 255, 17})
      for (int32_t to = 0; to < 256; ++to)
        ASSERT_EQ(sgl_detail::ColorStep(uint32_t(from), uint32_t(to), n), (to - from) * 65536 / n)
            << from << " " << to << " " << n;
  EXPECT_EQ(sgl_detail::ColorStep(0, 255, 134217727), 0);
}

// Horizontal runs of every length up to well past the widths the row loops take at a time, in
// both directions: each pixel is the first end's colour plus k steps, read back rounding half
// up, with the first end's alpha.
TEST_F(Raster, HorizontalRampsOfEveryLength) {
  Make(64, 2);
  const uint32_t from = 0x7F10F003, to = 0x01FF0AC8;
  for (int32_t n = 1; n < 64; ++n)
    for (bool leftwards : {false, true}) {
      sglFillBuffer(0, 0, 0, 0);
      sglBegin(sglLines);
      sglCurrent.Color.Value = from;
      V(leftwards ? n : 0, 1);
      sglCurrent.Color.Value = to;
      V(leftwards ? 0 : n, 1);
      sglEnd();
      for (int32_t k = 0; k <= n; ++k) {
        uint32_t want = from & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
          int32_t a = int32_t((from >> (8 * c)) & 0xFF), b = int32_t((to >> (8 * c)) & 0xFF);
          want |= uint32_t((a * 65536 + k * ((b - a) * 65536 / n) + 32768) >> 16) << (8 * c);
        }
        ASSERT_EQ(Pixel(leftwards ? n - k : k, 1), want) << n << (leftwards ? " leftwards, pixel " : ", pixel ") << k;
      }
      ASSERT_EQ(Lit(), n + 1) << n;
    }
}

TEST_F(Raster, ColourStepsAndAlphaOfTheFirstEnd) {
  Make(4, 1);
  sglBegin(sglLines);
  sglCurrent.Color.Value = 0x11000000;  // alpha of the first end
  V(0, 0);
  sglCurrent.Color.Value = 0x22000064;  // blue 100
  V(3, 0);
  sglEnd();
  // (100 * 65536) div 3 per step, read back rounding half up: 0, 33, 67, 100.
  EXPECT_EQ(Pixel(0, 0), 0x11000000u);
  EXPECT_EQ(Pixel(1, 0), 0x11000021u);
  EXPECT_EQ(Pixel(2, 0), 0x11000043u);
  EXPECT_EQ(Pixel(3, 0), 0x11000064u);
  // A one-pixel line takes the average of its ends, alpha included, rounded down.
  sglBegin(sglLines);
  sglCurrent.Color.Value = 0x11000001;
  V(1, 0);
  sglCurrent.Color.Value = 0x22000004;
  V(1, 0);
  sglEnd();
  EXPECT_EQ(Pixel(1, 0), 0x19000002u);
}

// A cut end takes the colour of its point on the line; the left cut truncates.
TEST_F(Raster, ClippedEndMixesColours) {
  Make(8, 5);
  sglBegin(sglLines);
  SetBGR(0, 0, 0);
  V(-5, 2);
  SetBGR(100, 0, 0);
  V(5, 2);
  sglEnd();
  // Cut at x = 0, half the line left: colour 50, then steps of 10.
  uint32_t want[] = {50, 60, 70, 80, 90, 100, 0, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 2), want[x]) << x;
}

// Below row 0 the cut rounds to the nearest; past the last row it truncates.
TEST_F(Raster, ClipCutRounding) {
  Make(5, 4);
  sglBegin(sglLines);
  V(0, -3);  // reaches row 0 at x = 1.5: rounded to 2
  V(3, 3);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{"..#..", "..#..", "...#.", "...#."}));

  Make(5, 4);
  sglBegin(sglLines);
  V(0, 0);  // reaches row 3 at x = 1.5: truncated to 1
  V(3, 6);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{"#....", "#....", ".#...", ".#..."}));
}

TEST_F(Raster, PointsInsideTheClippingRectangleOnly) {
  Make(4, 3);
  sglBegin(sglPoints);
  for (auto [x, y] : {std::pair{0, 0}, {3, 2}, {-1, 0}, {4, 1}, {1, -1}, {2, 3}, {1, 1}}) V(x, y);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{"#...", ".#..", "...#"}));
}

// Filling: spans from edge to edge, both ends included; the row of the largest y stays empty.
TEST_F(Raster, FilledRectangleAndTriangle) {
  Make(7, 6);
  sglBegin(sglPolygon);
  V(1, 1);
  V(5, 1);
  V(5, 4);
  V(1, 4);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{".......", ".#####.", ".#####.", ".#####.", ".......", "......."}));

  Make(8, 8);
  sglBegin(sglTriangles);
  V(0, 0);
  V(6, 0);
  V(0, 6);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{"#######.", "######..", "#####...", "####....", "###.....", "##......",
                             "........", "........"}));
}

// Four edges cross the lower rows: spans pair the 1st with the 2nd and the 3rd with the 4th.
TEST_F(Raster, ConcavePolygon) {
  Make(7, 5);
  sglBegin(sglPolygon);
  for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {6, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}) V(x, y);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{"#######", "#######", "###.###", "###.###", "......."}));
}

TEST_F(Raster, FlatTriangleDrawsNothing) {
  Make(8, 4);
  sglBegin(sglTriangles);
  V(0, 2);
  V(7, 2);
  V(3, 2);
  sglEnd();
  EXPECT_EQ(Lit(), 0);
}

TEST_F(Raster, FillInterpolatesColours) {
  Make(6, 3);
  sglBegin(sglPolygon);
  SetBGR(0, 0, 0);
  V(0, 0);
  SetBGR(250, 0, 0);
  V(5, 0);
  V(5, 3);
  SetBGR(0, 0, 0);
  V(0, 3);
  sglEnd();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Pixel(x, y), uint32_t(50 * x)) << x << "," << y;
}

TEST_F(Raster, FillCoveringMoreThanThePicture) {
  Make(10, 10);
  sglBegin(sglTriangles);
  V(-1000, -1000);
  V(3000, -1000);
  V(-1000, 3000);
  sglEnd();
  EXPECT_EQ(Lit(), 100);
}

// A strip fills (1,2,3), (2,3,4), (3,4,5) and a fan (1,2,3), (1,3,4), (1,4,5): the same
// words as those triangles drawn one by one, colours included.
TEST_F(Raster, StripAndFanTriangles) {
  const double pts[5][2] = {{1, 1}, {14, 2}, {3, 9}, {12, 12}, {2, 15}};
  auto vertex = [&](int i) {
    SetBGR(uint8_t(40 * (i + 1)), uint8_t(200 - 30 * i), uint8_t(17 * i));
    V(pts[i][0], pts[i][1]);
  };
  struct Case {
    sglEElementType type;
    int tris[3][3];
  } cases[] = {{sglTriangleStrip, {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}},
               {sglTriangleFan, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}}};
  for (const Case& c : cases) {
    Make(16, 16);
    sglBegin(c.type);
    for (int i = 0; i < 5; ++i) vertex(i);
    sglEnd();
    std::vector<uint32_t> got = Words();
    Make(16, 16);
    sglBegin(sglTriangles);
    for (auto& t : c.tris)
      for (int i : t) vertex(i);
    sglEnd();
    EXPECT_EQ(got, Words()) << sglElementNames[c.type];
    EXPECT_GT(Lit(), 100);
  }
}

TEST_F(Raster, ElementTypesOutsideTheTableAreRefused) {
  Make(4, 4);
  sglBegin(sglEElementType(13));
  EXPECT_EQ(sglError, sglOpBadParameters);
  V(1, 1);
  EXPECT_EQ(sglError, sglOpBadParameters);
  sglBegin(sglEElementType(255));
  V(1, 1);
  sglEnd();
  EXPECT_EQ(Lit(), 0);
}

// Vertices that are not finite, or map beyond the coordinate limit, are refused without
// touching the element; the element goes on with the next good vertex.
TEST_F(Raster, UnusableVerticesAreRefused) {
  const double bad[] = {NAN, INFINITY, -INFINITY, 1e300, -1e12, 3e8};
  Make(6, 6);
  for (double b : bad) {
    sglBegin(sglLines);
    V(0, 0);
    sglVertex2(b, 2);
    EXPECT_EQ(sglError, sglOpBadParameters) << b;
    sglVertex2(2, b);
    EXPECT_EQ(sglError, sglOpBadParameters) << b;
    V(5, 0);
    EXPECT_EQ(sglError, sglOpOk);
    sglEnd();
  }
  EXPECT_EQ(Picture()[0], "######");
  EXPECT_EQ(Lit(), 6);
}

TEST_F(Raster, FarButAcceptedVerticesClip) {
  Make(8, 8);
  sglBegin(sglLines);
  V(-2e8, 4);  // a horizontal line through the picture
  V(2e8, 4);
  sglEnd();
  sglBegin(sglPolygon);
  V(-2e8, -2e8);
  V(2e8, -2e8);
  V(2e8, 2);
  V(-2e8, 2);
  sglEnd();
  EXPECT_EQ(Picture(), (Rows{"########", "########", "........", "........", "########", "........",
                             "........", "........"}));
}

// Everything drawn at and past the borders lands inside the picture: the words around a
// caller's buffer stay as they were.
TEST_F(Raster, NothingLandsOutsideTheCallersBuffer) {
  const int w = 7, h = 5, guard = 64;
  std::vector<uint32_t> mem(size_t(guard + w * h + guard), 0xA5A5A5A5u);
  uint32_t* pixels = &mem[guard];
  FW = w, FH = h;
  sglUseDrawable(sglNewDrawable(w, h, pixels + (h - 1) * w));
  sglFillBuffer(0, 0, 0, 0);
  const double far[] = {-1, 0, 3, 6, 7, 8, -1e6, 1e6, 2.5e8};
  for (sglEElementType type : {sglPoints, sglLines, sglLineLoop, sglTriangleFan, sglPolygon, sglBezierGCurve,
                               sglCoonsSpline, sglFergusonCurve}) {
    sglBegin(type);
    for (double x : far)
      for (double y : far) {
        SetBGR(uint8_t(x), uint8_t(y), 200);
        V(x, y);
      }
    sglEnd();
  }
  EXPECT_GT(Lit(), 0);
  for (int i = 0; i < guard; ++i) {
    ASSERT_EQ(mem[size_t(i)], 0xA5A5A5A5u) << i;
    ASSERT_EQ(mem[size_t(guard + w * h + i)], 0xA5A5A5A5u) << i;
  }
}

// A caller's pixels may start anywhere, not only on a word boundary: filled areas of one and
// of many colours, long and short spans, lines and curves give the same words either way.
TEST_F(Raster, CallersBufferOffAWordBoundary) {
  const int w = 90, h = 40;
  auto draw = [&](uint8_t* pixels) {
    sglReleaseAll();
    FW = w, FH = h;
    sglUseDrawable(sglNewDrawable(w, h, pixels + 4 * (h - 1) * w));
    sglFillBuffer(1, 2, 3, 4);
    SetBGR(10, 20, 30);
    sglBegin(sglPolygon);  // one colour, spans from 1 to 90 pixels, clipped at both sides
    for (auto [x, y] : {std::pair{-20.0, 1.0}, {110.0, 2.0}, {60.0, 38.0}, {45.0, 20.0}}) V(x, y);
    sglEnd();
    sglBegin(sglTriangleFan);  // colours stepped along every span
    for (auto [x, y] : {std::pair{2.0, 30.0}, {85.0, 33.0}, {40.0, 5.0}}) {
      SetBGR(uint8_t(3 * x), uint8_t(200 - 4 * y), 77);
      V(x, y);
    }
    sglEnd();
    sglBegin(sglBezierCCurve);
    for (auto [x, y] : {std::pair{0.0, 39.0}, {30.0, -30.0}, {70.0, 80.0}, {89.0, 0.0}}) V(x, y);
    sglEnd();
    return Words();
  };
  std::vector<uint8_t> mem(size_t(4 * w * h + 8));
  const std::vector<uint32_t> aligned = draw(mem.data() + (4 - reinterpret_cast<uintptr_t>(mem.data()) % 4) % 4);
  EXPECT_GT(std::set<uint32_t>(aligned.begin(), aligned.end()).size(), 100u);  // shaded, not blank
  for (int shift = 1; shift < 4; ++shift) {
    uint8_t* base = mem.data() + (4 - reinterpret_cast<uintptr_t>(mem.data()) % 4) % 4 + shift;
    EXPECT_EQ(draw(base), aligned) << shift;
  }
}
