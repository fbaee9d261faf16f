// Picture files through the file layer: the missing-file question, a name without extension,
// pictures whose name does not say their type, and a save and load of every written type.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "bitmap/dbitmap.h"
#include "bitmap_helpers.h"
#include "tests/pictures/pictures_test.h"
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
    b.ChangeRB = true;  // loading keeps the OpenGL byte order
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
  dir.Write("noext", "P5 1 1 255\na");
  EXPECT_FALSE(b.LoadFromFileEx(dir.File("noext")));  // "Picture format not supported." inside
  EXPECT_TRUE(b.Empty());
  std::string out = dir.File("x.webp");
  int32_t q = 0;
  b.Sample(4, 4);
  EXPECT_FALSE(b.SaveToFileEx(out, q));
  EXPECT_NE(answers.Shown.back().Text.find("Picture format not supported."), std::string::npos);
  EXPECT_FALSE(b.SaveToClipboard());  // no display in this suite
}

TEST(PictureFiles, TheContentDecidesWhereTheNameDoesNot) {
  TTempDir dir;
  TScriptedAnswers answers;
  TCapturedLog log;
  TDBitmap src;
  src.Sample(21, 13);
  std::string png = dir.File("p.png");
  int32_t q = 0;
  ASSERT_TRUE(src.SaveToFileEx(png, q));
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* name : {"photo.jpg", "photo.bmp", "photo.data", "photo"}) {
    dir.Write(name, bytes);
    TDBitmap b;
    ASSERT_TRUE(b.LoadFromFileEx(dir.File(name))) << name;
    EXPECT_EQ(Rgb(b, 10, 2), Rgb(src, 10, 2)) << name;
  }
  EXPECT_TRUE(answers.Shown.empty());
  // What the log says, above the file layer's own notes.
  auto said = [&] {
    std::vector<std::string> r;
    for (auto& [line, level] : log.Lines)
      if (level >= mlWarning) r.push_back(line);
    return r;
  };
  EXPECT_TRUE(said().empty());
  // Nothing matches: the message of today for each case, a question only where the bitmap
  // reader always asked one.
  struct Case { const char* name; std::string bytes; const char* shown; const char* logged; } cases[] = {
      {"junk.bmp", std::string(300, 'Z'), "File is not bitmap.", "File is not bitmap.: "},
      {"huge.bmp", [&] { std::string f = "BM" + std::string(52, '\0'); f[14] = 40, f[18] = f[19] = f[22] = f[23] = '\xFF', f[28] = 24; return f; }(),
       "Picture is too large.", "Picture is too large.: "},
      {"junk.png", bytes.substr(0, 30), nullptr, "PNG: "},
      {"junk.data", std::string(300, 'Z'), nullptr, "Picture format not supported."},
  };
  for (auto& c : cases) {
    dir.Write(c.name, c.bytes);
    answers.Shown.clear();
    log.Lines.clear();
    TDBitmap b;
    EXPECT_FALSE(b.LoadFromFileEx(dir.File(c.name))) << c.name;
    EXPECT_TRUE(b.Empty());
    if (c.shown) {
      ASSERT_EQ(answers.Shown.size(), 1u) << c.name;
      EXPECT_EQ(answers.Shown[0].Text.rfind(c.shown, 0), 0u) << answers.Shown[0].Text;
    } else {
      EXPECT_TRUE(answers.Shown.empty()) << c.name;
    }
    ASSERT_EQ(said().size(), 1u) << c.name;
    EXPECT_EQ(said()[0].rfind(c.logged, 0), 0u) << said()[0];
  }
}
