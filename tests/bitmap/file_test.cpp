// Picture files through the file layer: the own BMP reader, the missing-file question, a name
// without extension, and a save and load of every written type.
#include <gtest/gtest.h>

#include "bitmap/dbitmap.h"
#include "bitmap_helpers.h"
#include "testsupport.h"

TEST(PictureFiles, SaveAndLoadEveryWrittenType) {
  TTempDir dir;
  TScriptedAnswers quiet;
  TDBitmap src;
  src.Sample(21, 13);
  for (const char* ext : {"bmp", "png", "ppm", "tga", "jpg", "gif"}) {
    std::string name = dir.File(std::string("p.") + ext);
    int32_t q = -100;
    ASSERT_TRUE(src.SaveToFileEx(name, q)) << ext;
    TDBitmap b;
    b.ChangeRB = true;  // loading keeps the OpenGL byte order, the own BMP reader included
    ASSERT_TRUE(b.LoadFromFileEx(name)) << ext;
    EXPECT_EQ(b.Width(), 21);
    EXPECT_EQ(b.Height(), 13);
    uint32_t c = Rgb(b, 10, 2);  // red, within what lossy writers change
    EXPECT_GT(c & 0xFF, 0xC0u) << ext;
    EXPECT_LT((c >> 8) & 0xFF, 0x40u) << ext;
    EXPECT_LT(c >> 16, 0x40u) << ext;
  }
}

TEST(PictureFiles, ErrorsAreReported) {
  TTempDir dir;
  TScriptedAnswers answers({0, 1});  // Retry once, then Ignore
  TDBitmap b;
  EXPECT_FALSE(b.LoadFromFileEx(dir.File("missing.png")));
  ASSERT_EQ(answers.Shown.size(), 2u);
  EXPECT_NE(answers.Shown[0].Text.find("Error Code 2 - No such file or directory"), std::string::npos);
  dir.Write("short.bmp", std::string("BM") + std::string(51, '\0'));
  EXPECT_FALSE(b.LoadFromFileEx(dir.File("short.bmp")));
  EXPECT_NE(answers.Shown.back().Text.find("File is truncated."), std::string::npos);
  dir.Write("noext", "P6 1 1 255\nabc");
  EXPECT_FALSE(b.LoadFromFileEx(dir.File("noext")));  // "Picture format not supported." inside
  EXPECT_TRUE(b.Empty());
  std::string out = dir.File("x.webp");
  int32_t q = 0;
  b.Sample(4, 4);
  EXPECT_FALSE(b.SaveToFileEx(out, q));
  EXPECT_NE(answers.Shown.back().Text.find("Picture format not supported."), std::string::npos);
  EXPECT_FALSE(b.SaveToClipboard());  // no display in this suite
}
