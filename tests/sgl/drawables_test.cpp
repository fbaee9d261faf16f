// The renderer's drawable table and state: size limits, slots, the working copy, errors,
// filling, colours and the world-to-pixel mapping.
#include <algorithm>
#include <utility>

#include "sgl_fixture.h"

using Drawables = SglTest;

TEST_F(Drawables, SizeLimits) {
  struct Case {
    int32_t w, h;
    int32_t result;  // -1 or the slot
    sglEErrorCode error;
  } cases[] = {
      {0, 10, -1, sglOpBadParameters},
      {10, 0, -1, sglOpBadParameters},
      {-5, 10, -1, sglOpBadParameters},
      {16384, 8193, -1, sglOpOutOfMemory},  // 134234112 pixels
      {46341, 46341, -1, sglOpOutOfMemory},  // the product passes 2^31
      {INT32_MAX, INT32_MAX, -1, sglOpOutOfMemory},
      {16384, 8192, 0, sglOpOk},  // exactly 2^27 pixels
  };
  for (const Case& c : cases) {
    sglError = sglOpBeginMissed;
    EXPECT_EQ(sglNewDrawable(c.w, c.h, nullptr), c.result) << c.w << " x " << c.h;
    EXPECT_EQ(sglError, c.error) << c.w << " x " << c.h;
  }
  EXPECT_EQ(sglDrawableCount, 1);  // failures take no slot
}

TEST_F(Drawables, NewDrawableState) {
  int32_t id = sglNewDrawable(7, 5, nullptr);
  const sglSDrawable& d = sglDrawables[size_t(id)];
  EXPECT_EQ(d._width, 7);
  EXPECT_EQ(d._height, 5);
  EXPECT_EQ(d._ByteX, 28);
  EXPECT_EQ(d._frameBufferSize, 140u);
  EXPECT_FALSE(d.Ext);
  EXPECT_NE(d._frameBuffer, nullptr);
  for (auto pair : {std::pair{d.MinG, d.MaxG}, std::pair{d.MinC, d.MaxC}, std::pair{d.MinB, d.MaxB}}) {
    EXPECT_EQ(pair.first, (TGraphicPos{0, 0}));
    EXPECT_EQ(pair.second, (TGraphicPos{6, 4}));
  }
  EXPECT_EQ(d.MinX, 0);
  EXPECT_EQ(d.MinY, 5);
  EXPECT_EQ(d.MaxX, 7);
  EXPECT_EQ(d.MaxY, 0);
  EXPECT_EQ(d.ATM, sglIdentity);
  EXPECT_EQ(d.ATeM, sglIdentity);
  EXPECT_EQ(d.Color.Value, 0x00FFFFFFu);
  EXPECT_TRUE(d.ShadeModel);
  EXPECT_EQ(d.AreaMode, 2);
  EXPECT_EQ(d.PointSize, 1.0);
  EXPECT_EQ(d.LineWidth, 1.0);
  EXPECT_EQ(d.MatrixMode, sglModelMatrix);
  EXPECT_FALSE(d.EnableClipping || d.EnableBlending || d.EnableTexturing);
  EXPECT_EQ(d.LastElement, sglNone);
  EXPECT_TRUE(d.Stack.empty());
}

TEST_F(Drawables, SlotsAreReusedAndTheTableGrowsByPowersOfTwo) {
  EXPECT_EQ(sglNewDrawable(4, 4, nullptr), 0);
  EXPECT_EQ(sglNewDrawable(4, 4, nullptr), 1);
  EXPECT_EQ(sglDrawables.size(), 8u);
  sglFreeDrawable(0);
  EXPECT_EQ(sglError, sglOpOk);
  EXPECT_EQ(sglDrawables[0]._width, 0);
  EXPECT_EQ(sglDrawableCount, 2);  // freeing never shrinks the count
  EXPECT_EQ(sglNewDrawable(4, 4, nullptr), 0);
  for (int i = 2; i < 9; ++i) EXPECT_EQ(sglNewDrawable(2, 2, nullptr), i);
  EXPECT_EQ(sglDrawableCount, 9);
  EXPECT_EQ(sglDrawables.size(), 16u);
  sglReleaseAll();
  EXPECT_EQ(sglDrawableCount, 0);
  EXPECT_TRUE(sglDrawables.empty());
  EXPECT_EQ(sglCurrentIndex, -1);
}

TEST_F(Drawables, InvalidIndexes) {
  sglNewDrawable(3, 3, nullptr);
  sglNewDrawable(3, 3, nullptr);
  sglFreeDrawable(1);
  struct Case {
    const char* what;
    void (*call)();
  } cases[] = {
      {"use past the count", [] { sglUseDrawable(2); }},
      {"use -2", [] { sglUseDrawable(-2); }},
      {"use a freed slot", [] { sglUseDrawable(1); }},
      {"free -1", [] { sglFreeDrawable(-1); }},
      {"free past the count", [] { sglFreeDrawable(2); }},
      {"resize past the count", [] { sglResizeDrawable(2, 3, 3, nullptr); }},
      {"resize -1", [] { sglResizeDrawable(-1, 3, 3, nullptr); }},
  };
  sglUseDrawable(0);
  for (const Case& c : cases) {
    sglError = sglOpOk;
    c.call();
    EXPECT_EQ(sglError, sglOpInvalidDrawable) << c.what;
    EXPECT_EQ(sglCurrentIndex, 0) << c.what;
  }
  // A resize past the size limits changes nothing.
  sglResizeDrawable(0, 0, 3, nullptr);
  EXPECT_EQ(sglError, sglOpBadParameters);
  sglResizeDrawable(0, 65536, 65536, nullptr);
  EXPECT_EQ(sglError, sglOpOutOfMemory);
  EXPECT_EQ(sglDrawables[0]._width, 3);
  EXPECT_EQ(sglCurrent._width, 3);
}

// The area filler's working memory belongs to its drawable: the working copy shares the table
// entry's, no two drawables share one, and it goes with its drawable whether that is current or
// not when freed.
TEST_F(Drawables, FillMemoryLivesAndGoesWithItsDrawable) {
  auto fillSquare = [this] {
    sglBegin(sglPolygon);
    for (auto [x, y] : {std::pair{1, 1}, {6, 1}, {6, 6}, {1, 6}}) V(x, y);
    sglEnd();
  };
  int32_t a = Make(8, 8);
  fillSquare();
  std::weak_ptr<sgl_detail::TFillScratch> first = sglCurrent.FillScratch;
  EXPECT_EQ(sglCurrent.FillScratch, sglDrawables[size_t(a)].FillScratch);
  int32_t b = Make(8, 8);
  fillSquare();
  EXPECT_GT(Lit(), 0);
  std::weak_ptr<sgl_detail::TFillScratch> second = sglCurrent.FillScratch;
  EXPECT_EQ(sglCurrent.FillScratch, sglDrawables[size_t(b)].FillScratch);
  EXPECT_NE(sglDrawables[size_t(a)].FillScratch, sglCurrent.FillScratch);
  sglFreeDrawable(a);  // not the current one
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(second.expired());
  sglReleaseAll();  // b is current
  EXPECT_TRUE(second.expired());
}

TEST_F(Drawables, UseMinusOneLeavesNoCurrentDrawable) {
  Make(4, 4);
  sglError = sglOpBadParameters;
  sglUseDrawable(-1);
  EXPECT_EQ(sglError, sglOpOk);
  EXPECT_EQ(sglCurrentIndex, -1);
  EXPECT_EQ(sglCurrent._frameBuffer, nullptr);
  // Every drawing operation now refuses.
  for (auto call : {+[] { sglFillBuffer(1, 2, 3, 4); }, +[] { sglSetColor(clRed); }, +[] { sglBegin(sglPoints); },
                    +[] { sglVertex2(1, 1); }, +[] { sglEnd(); }}) {
    sglError = sglOpOk;
    call();
    EXPECT_EQ(sglError, sglOpInvalidDrawable);
  }
  sglUseDrawable(-1);  // with none current as well
  EXPECT_EQ(sglError, sglOpOk);
}

TEST_F(Drawables, UnchangedSizeKeepsThePixelMemory) {
  std::vector<uint32_t> a(12), b(12), c(6 * 2);
  // Buffer is the top row of a bottom-up picture: the memory starts two rows below it.
  int32_t id = sglNewDrawable(4, 3, &a[8]);
  EXPECT_TRUE(sglDrawables[size_t(id)].Ext);
  EXPECT_EQ(sglDrawables[size_t(id)]._frameBuffer, reinterpret_cast<uint8_t*>(a.data()));
  sglResizeDrawable(id, 4, 3, &b[8]);
  EXPECT_EQ(sglError, sglOpOk);
  EXPECT_EQ(sglDrawables[size_t(id)]._frameBuffer, reinterpret_cast<uint8_t*>(a.data()));
  sglResizeDrawable(id, 6, 2, &c[6]);
  EXPECT_EQ(sglDrawables[size_t(id)]._frameBuffer, reinterpret_cast<uint8_t*>(c.data()));
  EXPECT_EQ(sglDrawables[size_t(id)].MaxB, (TGraphicPos{5, 1}));
  // From the caller's memory to its own and back: its own is released (the leak checker sees it).
  sglResizeDrawable(id, 5, 5, nullptr);
  EXPECT_FALSE(sglDrawables[size_t(id)].Ext);
  sglResizeDrawable(id, 4, 3, &a[8]);
  EXPECT_EQ(sglDrawables[size_t(id)]._frameBuffer, reinterpret_cast<uint8_t*>(a.data()));
  sglFreeDrawable(id);
  EXPECT_EQ(a.size(), 12u);  // the caller's memory is left alone
}

TEST_F(Drawables, CallersBottomUpPicture) {
  std::vector<uint32_t> mem(5 * 3, 0);
  int32_t id = sglNewDrawable(5, 3, &mem[2 * 5]);
  sglUseDrawable(id);
  sglBegin(sglPoints);
  sglVertex2(1, 1);  // world y = 1: the top row, which is the buffer's first row
  sglVertex2(3, 3);  // world y = 3: pixel row 0, lowest in memory
  sglEnd();
  std::vector<uint32_t> want(15, 0);
  want[2 * 5 + 1] = 0x00FFFFFF;
  want[0 * 5 + 3] = 0x00FFFFFF;
  EXPECT_EQ(mem, want);
}

TEST_F(Drawables, FillBufferByteOrder) {
  Make(3, 2);
  sglError = sglOpBadParameters;
  sglFillBuffer(255, 0, 0, 0);
  EXPECT_EQ(sglError, sglOpBadParameters);  // a successful fill leaves the error alone
  const uint8_t* p = sglCurrent._frameBuffer;
  for (uint32_t i = 0; i < sglCurrent._frameBufferSize; i += 4) {
    EXPECT_EQ(p[i], 0);
    EXPECT_EQ(p[i + 1], 0);
    EXPECT_EQ(p[i + 2], 255);
    EXPECT_EQ(p[i + 3], 0);
  }
  sglFillBuffer(1, 2, 3, 4);
  EXPECT_EQ(Pixel(2, 1), 0x04010203u);
}

TEST_F(Drawables, SetColorResolvesAndKeepsAlpha) {
  Make(2, 2);
  sglCurrent.Color.Value = 0x7F000000;
  struct Case {
    TColor in;
    uint32_t out;
  } cases[] = {{0x00332211, 0x7F112233}, {clBtnFace, 0x7FF0F0F0}, {clNone, 0x7F000000}, {clRed, 0x7FFF0000}};
  for (const Case& c : cases) {
    sglSetColor(c.in);
    EXPECT_EQ(sglCurrent.Color.Value, c.out) << std::hex << c.in;
  }
}

TEST_F(Drawables, WorldToPixelOn100x50) {
  Make(100, 50);
  struct Case {
    double x, y;
    double sx, sy;
  } cases[] = {{10, 1, 10, 49}, {10, 50, 10, 0}, {100, 25, 100, 25}, {0, 0, 0, 50}, {2.5, 49.5, 2.5, 0.5}};
  for (const Case& c : cases) {
    TScreenPos s = WorldToScreen(TWorldPos{c.x, c.y, 1, 0});
    EXPECT_DOUBLE_EQ(s.X, c.sx);
    EXPECT_DOUBLE_EQ(s.Y, c.sy);
  }
  sglBegin(sglPoints);
  sglVertex2(10, 1);
  sglVertex2(10, 50);
  sglVertex2(100, 25);  // column 100 lies outside the clipping rectangle
  sglVertex2(0.5, 25);  // 0.5 rounds to the even 0
  sglEnd();
  EXPECT_NE(Pixel(10, 49), 0u);
  EXPECT_NE(Pixel(10, 0), 0u);
  EXPECT_NE(Pixel(0, 25), 0u);
  EXPECT_EQ(Lit(), 3);
}

TEST_F(Drawables, DegenerateWorldWindow) {
  Make(4, 4);
  sglCurrent.MaxX = sglCurrent.MinX;
  TScreenPos s = WorldToScreen(TWorldPos{3, 3, 1, 0});
  EXPECT_EQ(sglError, sglOpBeginMissed);
  EXPECT_EQ(s.X, 0);
  EXPECT_EQ(s.Y, 0);
}

// The working copy is the live state; the table entry catches up when another drawable is
// made current, and a resize of the current drawable reloads the copy from the entry.
TEST_F(Drawables, WorkingCopyLifecycle) {
  int32_t a = Make(4, 4);
  int32_t b = sglNewDrawable(4, 4, nullptr);
  sglSetColor(clRed);
  EXPECT_EQ(sglDrawables[size_t(a)].Color.Value, 0x00FFFFFFu);  // stale until written back
  sglUseDrawable(b);
  EXPECT_EQ(sglDrawables[size_t(a)].Color.Value, 0x00FF0000u);
  EXPECT_EQ(sglCurrent.Color.Value, 0x00FFFFFFu);
  sglUseDrawable(a);
  EXPECT_EQ(sglCurrent.Color.Value, 0x00FF0000u);

  sglSetColor(clBlue);
  sglResizeDrawable(a, 4, 4, nullptr);  // unchanged size: nothing but the reload
  EXPECT_EQ(sglCurrent.Color.Value, 0x00FF0000u);
  sglResizeDrawable(a, 6, 3, nullptr);  // new size: white again, new memory
  EXPECT_EQ(sglCurrent.Color.Value, 0x00FFFFFFu);
  EXPECT_EQ(sglCurrent._frameBuffer, sglDrawables[size_t(a)]._frameBuffer);
  EXPECT_EQ(sglCurrent._width, 6);

  sglFreeDrawable(a);
  EXPECT_EQ(sglCurrentIndex, -1);
  EXPECT_EQ(sglCurrent._frameBuffer, nullptr);
}

TEST_F(Drawables, ErrorResets) {
  Make(4, 4);
  sglVertex2(1, 1);  // outside sglBegin/sglEnd
  EXPECT_EQ(sglError, sglOpBadParameters);
  sglEnd();
  EXPECT_EQ(sglError, sglOpBadParameters);  // a successful end leaves it
  sglSetColor(clRed);
  EXPECT_EQ(sglError, sglOpBadParameters);
  sglBegin(sglPoints);
  EXPECT_EQ(sglError, sglOpOk);
  sglError = sglOpOutOfMemory;
  sglVertex2(1, 1);
  EXPECT_EQ(sglError, sglOpOk);
  sglEnd();
  sglVertex2(1, 1);  // a vertex after sglEnd
  EXPECT_EQ(sglError, sglOpBadParameters);
}

TEST_F(Drawables, NameTables) {
  EXPECT_STREQ(sglElementNames[sglNone], "");
  EXPECT_STREQ(sglElementNames[sglTriangleFan], "TriangleFan");
  EXPECT_STREQ(sglElementNames[sglFergusonCurve], "FergusonCurve");
  EXPECT_STREQ(sglErrorMessages[sglOpOk], "Ok");
  EXPECT_STREQ(sglErrorMessages[sglOpOutOfMemory], "Out of Memory");
  EXPECT_STREQ(sglErrorMessages[sglOpBeginMissed], "Begin Missed");
}

// The drawn area is exactly the box of the pixels that drawing lit, for every kind of element,
// also where the element reaches past the drawable's edges; a reset empties it.
TEST_F(Drawables, DrawnAreaIsTheBoxOfThePixelsDrawn) {
  struct TCase {
    const char* What;
    sglEElementType Kind;
    std::vector<std::pair<double, double>> Points;
  } cases[] = {
      {"point", sglPoints, {{7, 9}}},
      {"steep line", sglLines, {{3, 2}, {6, 30}}},
      {"line leaving the drawable", sglLines, {{20, 10}, {90, -15}}},
      {"loop", sglLineLoop, {{5, 5}, {30, 8}, {12, 25}}},
      {"filled triangle", sglTriangles, {{10, 4}, {40, 12}, {18, 33}}},
      {"polygon over the left edge", sglPolygon, {{-10, 3}, {15, 6}, {9, 20}, {-4, 28}}},
      {"Bezier curve", sglBezierCCurve, {{4, 30}, {20, -10}, {35, 40}, {45, 8}}},
      {"Coons spline", sglCoonsSpline, {{4, 30}, {20, 2}, {35, 34}, {45, 8}}},
  };
  Make(48, 36);
  for (const TCase& c : cases) {
    sglFillBuffer(0, 0, 0, 0);
    sglResetDrawnArea();
    int32_t x0, y0, x1, y1;
    EXPECT_FALSE(sglGetDrawnArea(x0, y0, x1, y1)) << c.What;
    SetBGR(255, 255, 255);
    sglBegin(c.Kind);
    for (auto [x, y] : c.Points) V(x, y);
    sglEnd();
    int32_t lx0 = FW, ly0 = FH, lx1 = -1, ly1 = -1;
    for (int32_t y = 0; y < FH; ++y)
      for (int32_t x = 0; x < FW; ++x)
        if (Pixel(x, y)) lx0 = std::min(lx0, x), ly0 = std::min(ly0, y), lx1 = std::max(lx1, x), ly1 = std::max(ly1, y);
    ASSERT_GE(lx1, 0) << c.What << ": nothing drawn";
    ASSERT_TRUE(sglGetDrawnArea(x0, y0, x1, y1)) << c.What;
    EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>{lx0, ly0, lx1, ly1})) << c.What;
    // 36 rows make bands of one row each: every band holds its row's lit columns.
    for (int32_t y = 0; y < FH; ++y) {
      int32_t rx0 = FW, rx1 = -1;
      for (int32_t x = 0; x < FW; ++x)
        if (Pixel(x, y)) rx0 = std::min(rx0, x), rx1 = std::max(rx1, x);
      const bool drawn = sglGetDrawnBand(y, x0, y0, x1, y1);
      ASSERT_EQ(drawn, rx1 >= 0) << c.What << ", row " << y;
      if (!drawn) continue;
      // Areas are exact; a line's band may reach up to two pixels past its pixels (the rounding
      // of its steps, kept on the safe side).
      const int32_t slack = c.Kind >= sglTriangles && c.Kind <= sglPolygon ? 0 : 2;
      EXPECT_EQ(y0, y) << c.What;
      EXPECT_EQ(y1, y) << c.What;
      EXPECT_LE(x0, rx0) << c.What << ", row " << y;
      EXPECT_GE(x0, rx0 - slack) << c.What << ", row " << y;
      EXPECT_GE(x1, rx1) << c.What << ", row " << y;
      EXPECT_LE(x1, rx1 + slack) << c.What << ", row " << y;
    }
  }
  sglFillBuffer(0, 0, 0, 0);
  int32_t x0, y0, x1, y1;
  ASSERT_TRUE(sglGetDrawnArea(x0, y0, x1, y1));
  EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>{0, 0, FW - 1, FH - 1}));
  EXPECT_FALSE(sglGetDrawnBand(FH, x0, y0, x1, y1)) << "bands past the last row stay empty";
  // Taller drawables share the 64 bands out: 100 rows give bands of two rows.
  Make(10, 100);
  sglResetDrawnArea();
  sglBegin(sglPoints);
  V(3, 41);  // pixel row 41, in band 20 (rows 40 and 41)
  sglEnd();
  ASSERT_TRUE(sglGetDrawnBand(20, x0, y0, x1, y1));
  EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>{3, 41, 3, 41}));
  EXPECT_FALSE(sglGetDrawnBand(21, x0, y0, x1, y1));
}
