// The preview's bounce arithmetic and picture.
#include <gtest/gtest.h>

#include "core/appicon.h"
#include "shell/preview.h"

// The size is one more than the argument, 153 for 152. The 32-pixel icon moves over 0 to 152 - 32
// = 120 and starts halfway, at 60; vertically 0 to 80, from 40.
TEST(PreviewBounce, StartsCentredAndTurnsAtTheEdges) {
  TPreviewBounce b(152, 112);
  EXPECT_EQ(b.W, 153);
  EXPECT_EQ(b.X, 60);
  EXPECT_EQ(b.Y, 40);
  int minX = b.X, maxX = b.X, minY = b.Y, maxY = b.Y;
  // Enough steps to reach all four edges.
  for (int i = 0; i < 2000; ++i) {
    b.Step();
    minX = std::min(minX, b.X);
    maxX = std::max(maxX, b.X);
    minY = std::min(minY, b.Y);
    maxY = std::max(maxY, b.Y);
  }
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(maxX, 120);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxY, 80);
}

TEST(PreviewBounce, TinyWindowKeepsTheIconStill) {
  // Narrower than the icon, so X has no room to move.
  TPreviewBounce b(20, 200);
  int x = b.X;
  for (int i = 0; i < 500; ++i) b.Step();
  EXPECT_EQ(b.X, x);
  EXPECT_GE(b.Y, 0);
  EXPECT_LE(b.Y, b.H - 33);
}

TEST(PreviewFrame, BlackWithTheIcon) {
  TPreviewBounce b(152, 112);
  std::vector<uint32_t> px;
  DrawPreviewFrame(b, DrawApplicationIcon(32), px);
  ASSERT_EQ(px.size(), size_t(153 * 113));
  EXPECT_EQ(px[0], 0u);
  EXPECT_NE(px[size_t(40 + 16) * 153 + 60 + 16], 0u);  // the icon's centre
  // Column 100 lies beyond the icon's right edge at 60 + 32 = 92.
  EXPECT_EQ(px[size_t(40 + 16) * 153 + 60 + 40], 0u);  // right of the icon
}
