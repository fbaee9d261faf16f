// Picture codecs in memory: a round trip through every writer and reader, the BMP forms the
// complete decoder takes, the small own codecs, and malformed inputs of every type.
#include <gtest/gtest.h>
#include <gif_lib.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "bitmap/codec.h"
#include "bitmap/limits.h"
#include "bitmap_helpers.h"
#include "tests/pictures/pictures_test.h"
#include "testsupport.h"

namespace {
// A smooth picture (so lossy writers stay close) with a few sharp pixels.
void Smooth(TDBitmap& B, int W, int H) {
  // Red grows with x, green with y and blue with their sum, so each pixel gets its own colour. The
  // values stay inside their bytes: at width 37 the last column gives 36 * 255 / 37 = 248, and
  // blue stays below 127.
  B.SetSize(W, H, clBlack);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) SetRgb(B, x, y, uint32_t((x * 255 / W) | (y * 255 / H) << 8 | ((x + y) * 127 / (W + H)) << 16));
}
// The largest difference in a single colour byte over the whole picture. Both sides are read
// through Rgb, so pictures held in different byte orders compare by colour, and the fourth byte is
// ignored. The loops follow A's size, so B must be at least as large.
int MaxDiff(const TDBitmap& A, const TDBitmap& B) {
  int d = 0;
  for (int y = 0; y < A.Height(); y++)
    for (int x = 0; x < A.Width(); x++)
      for (int k = 0; k < 24; k += 8) d = std::max(d, std::abs(int((Rgb(A, x, y) >> k) & 255) - int((Rgb(B, x, y) >> k) & 255)));
  return d;
}
// The cast to char keeps the low eight bits, so 0x0102 becomes the bytes 02 01. Zero bytes are
// kept, because the string is built from a list of characters and not from a C string.
std::string Le16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// A BMP file: 14-byte file header, a 40-byte (or other) information header, palette, rows.
std::string BmpFile(int32_t w, int32_t h, uint16_t bits, uint32_t comp, const std::string& extra, const std::string& rows,
                    uint32_t hs = 40) {
  // These fields add up to 40 bytes. The number of colours used is left at 0 and lies at byte 14 +
  // 32 = 46 of the file, where a malformed case below overwrites it.
  std::string info = Le32(hs) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(bits) + Le32(comp) +
                     Le32(uint32_t(rows.size())) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  // A larger hs pads the header with zeros, a smaller one cuts it, so the real length agrees with
  // the size field written first.
  info.resize(hs, '\0');
  // The pixel offset counts the file header, the information header and the palette or bit fields.
  // A 24-bit file without a palette gets 54.
  uint32_t off = uint32_t(14 + info.size() + extra.size());
  return "BM" + Le32(uint32_t(off + rows.size())) + Le32(0) + Le32(off) + info + extra + rows;
}
// Each entry becomes four bytes, lowest first: 0x0000FF is stored as FF 00 00 00. The file reads
// them as blue, green, red, so that entry is blue and Rgb returns it as 0xFF0000.
std::string Pal(std::initializer_list<uint32_t> bgr) {
  std::string s;
  for (uint32_t c : bgr) s += Le32(c);
  return s;
}
bool Load(TDBitmap& B, const std::string& bytes, const std::string& ext) { return B.LoadFromMemory(bytes, ext); }
}  // namespace

TEST(Codecs, RoundTripThroughEveryWriterAndReader) {
  TScriptedAnswers quiet;
  // The tolerance is the difference allowed per colour byte. JPEG is lossy, and a GIF colour table
  // holds at most 256 entries while this picture has 37 * 23 = 851 different colours. The other
  // formats must return each colour exactly.
  struct Case { const char* ext; int tolerance; } cases[] = {
      {"bmp", 0}, {"png", 0}, {"ppm", 0}, {"tga", 0}, {"jpg", 6}, {"jpeg", 6}, {"jfif", 6}, {"gif", 24}};
  for (bool rb : {false, true}) {
    TDBitmap src;
    // The flag decides which stored byte Rgb takes as red, so it is set before any pixel is
    // written. The bitmap loaded below gets the same order before decoding.
    src.ChangeRB = rb;
    Smooth(src, 37, 23);
    for (auto& c : cases) {
      std::string bytes;
      // A negative quality is used without asking; a positive one would put the JPEG question.
      // SaveToMemory can write the value back, so each case starts with a fresh one.
      int32_t q = -95;
      ASSERT_TRUE(src.SaveToMemory(bytes, c.ext, q)) << c.ext;
      TDBitmap back;
      back.ChangeRB = rb;
      ASSERT_TRUE(Load(back, bytes, c.ext)) << c.ext;
      // The size is asserted first because MaxDiff walks src's width and height on both pictures.
      ASSERT_EQ(back.Width(), 37) << c.ext;
      ASSERT_EQ(back.Height(), 23) << c.ext;
      EXPECT_LE(MaxDiff(src, back), c.tolerance) << c.ext << (rb ? " R,G,B order" : "");
    }
  }
  // PNG keeps the transparent colour.
  TDBitmap t;
  Smooth(t, 5, 5);
  t.Transparent = true;
  // Blue reaches just 8 * 127 / 10 = 101 (0x65) in this picture, so no pixel has this colour. It
  // must therefore come back from what the PNG records about transparency, not from a pixel.
  t.TransparentColor = 0x00AABBCC;
  std::string png;
  int32_t q = 0;
  ASSERT_TRUE(t.SaveToMemory(png, "png", q));
  TDBitmap back;
  ASSERT_TRUE(Load(back, png, "png"));
  EXPECT_TRUE(back.Transparent);
  EXPECT_EQ(back.TransparentColor, 0x00AABBCC);
  // ICO and TIFF are read only; nothing is written for them.
  EXPECT_FALSE(t.SaveToMemory(png, "ico", q));
  EXPECT_FALSE(t.SaveToMemory(png, "tif", q));
}

// The rules for the quality argument: 0 means the default of 90, a negative number is used as its
// absolute value without asking, and a positive number is the starting value of a question whose
// answer is written back.
TEST(Codecs, JpegQualityRules) {
  TDBitmap b;
  Smooth(b, 64, 64);
  std::vector<int> asked;
  // The callback is shared state that outlives this scope, and it holds a reference to the local
  // list. It has to be taken out again before the test ends.
  SetJpegQualityQuestion([&](const std::string& caption, int32_t lo, int32_t hi, int32_t def, int32_t& v) {
    EXPECT_EQ(caption, "JPEG Quality");
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(def, 90);
    asked.push_back(v);
    if (v == 33) return false;  // cancel
    v = 10;
    return true;
  });
  std::string q0, q90, q10, out;
  int32_t q = 0;
  ASSERT_TRUE(b.SaveToMemory(q0, "jpg", q));
  EXPECT_EQ(q, 90);
  q = -90;
  ASSERT_TRUE(b.SaveToMemory(q90, "jpg", q));
  // Equal bytes show that 0 and -90 lead to the same encoding.
  EXPECT_EQ(q0, q90);
  q = 70;
  ASSERT_TRUE(b.SaveToMemory(q10, "jpg", q));
  EXPECT_EQ(q, 10);
  EXPECT_LT(q10.size(), q90.size());
  q = 33;
  EXPECT_FALSE(b.SaveToMemory(out, "jpg", q));
  EXPECT_TRUE(out.empty());
  // Just the two positive values reached the question; 0 and -90 went through without it.
  EXPECT_EQ(asked, (std::vector<int>{70, 33}));
  // This drops the reference to the local list and also sets up the last check, where a positive
  // quality finds nobody to answer.
  SetJpegQualityQuestion(nullptr);
  q = 50;  // nobody to ask: nothing is written
  EXPECT_FALSE(b.SaveToMemory(out, "jpg", q));
}

TEST(BmpDecoder, FormsOfTheFormat) {
  TScriptedAnswers quiet;
  TDBitmap b;
  // 4 bits, odd width 3: the last pixel is the high nibble of the second byte.
  ASSERT_TRUE(Load(b, BmpFile(3, 1, 4, 0, Pal({0x0000FF, 0x00FF00, 0xFF0000}), std::string("\x01\x20\0\0", 4)), "bmp"));
  // The row bytes 01 20 hold the indices 0, 1 and 2, one per nibble with the high nibble first.
  // The two zero bytes fill the row to a multiple of four.
  EXPECT_EQ(Rgb(b, 0, 0), 0xFF0000u);  // palette entry 0 holds B = FF: blue
  EXPECT_EQ(Rgb(b, 1, 0), 0x00FF00u);
  EXPECT_EQ(Rgb(b, 2, 0), 0x000000FFu);
  // 1 bit, two rows bottom-up.
  ASSERT_TRUE(Load(b, BmpFile(2, 2, 1, 0, Pal({0x000000, 0xFFFFFF}), std::string("\x80\0\0\0\x40\0\0\0", 8)), "bmp"));
  // The first row in the file is the bottom one. Its byte 0x80 sets the leftmost pixel, at (0, 1),
  // and the 0x40 of the next row sets the second pixel of the top row, at (1, 0).
  EXPECT_EQ(Rgb(b, 0, 1), 0xFFFFFFu);
  EXPECT_EQ(Rgb(b, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(Rgb(b, 0, 0), 0u);
  // Top-down 24 bits.
  ASSERT_TRUE(Load(b, BmpFile(1, -2, 24, 0, "", std::string("\x01\x02\x03\0\x04\x05\x06\0", 8)), "bmp"));
  // The negative height puts the first file row at y = 0. Its bytes 01 02 03 are blue, green, red,
  // which read as 0x010203 in 0x00BBGGRR form; the fourth byte is padding.
  EXPECT_EQ(Rgb(b, 0, 0), 0x010203u);
  EXPECT_EQ(Rgb(b, 0, 1), 0x040506u);
  // 16 bits, 5-6-5 bit fields: pure green.
  ASSERT_TRUE(Load(b, BmpFile(2, 1, 16, 3, Le32(0xF800) + Le32(0x07E0) + Le32(0x001F), std::string("\xE0\x07\x1F\x00", 4)), "bmp"));
  // The first pixel is 0x07E0, all six green bits, and the second is 0x001F, all five blue bits.
  // Full fields of either width must widen to 255.
  EXPECT_EQ(Rgb(b, 0, 0), 0x00FF00u);
  EXPECT_EQ(Rgb(b, 1, 0), 0xFF0000u);
  // 16 bits without fields: 5-5-5.
  ASSERT_TRUE(Load(b, BmpFile(1, 1, 16, 0, "", std::string("\x00\x7C\0\0", 4)), "bmp"));
  // The pixel is 0x7C00: the upper five of the fifteen bits are set, which is full red.
  EXPECT_EQ(Rgb(b, 0, 0), 0x0000FFu);
  // The old 12-byte core header with three-byte palette entries.
  std::string core = "BM" + Le32(0) + Le32(0) + Le32(14 + 12 + 6) + Le32(12) + Le16(2) + Le16(1) + Le16(1) + Le16(8) +
                     std::string("\x10\x20\x30\x40\x50\x60", 6) + std::string("\x01\x00\0\0", 4);
  ASSERT_TRUE(Load(b, core, "bmp"));
  // Index 1 selects the second triple, 40 50 60. Reading the palette in steps of four bytes would
  // give another colour.
  EXPECT_EQ(Rgb(b, 0, 0), 0x405060u);
  // Run-length coding, 8 bits: a run, a literal, end of line, a delta, end of picture.
  std::string rle8 = std::string("\x03\x01", 2) + std::string("\x00\x03\x02\x01\x02\x00", 6) + std::string("\x00\x00", 2) +
                     std::string("\x00\x02\x02\x00", 4) + std::string("\x01\x02\x00\x01", 4);
  ASSERT_TRUE(Load(b, BmpFile(6, 2, 8, 1, Pal({0, 0x0000FF, 0x00FF00}), rle8), "bmp"));
  EXPECT_EQ(b.Width(), 6);
  // The bottom row decodes to the indices 1 1 1 2 1 2: the pair 03 01 is a run of three, then 00
  // 03 announces three literal bytes, followed by one zero byte that keeps the data at an even
  // length.
  EXPECT_EQ(Rgb(b, 0, 1), 0xFF0000u);  // bottom row: the run of index 1 (B=FF)
  EXPECT_EQ(Rgb(b, 3, 1), 0x00FF00u);  // the literal 2
  EXPECT_EQ(Rgb(b, 4, 1), 0xFF0000u);
  EXPECT_EQ(Rgb(b, 2, 0), 0x00FF00u);  // after the delta of 2 to the right, a run of 2 in the top row
  EXPECT_EQ(Rgb(b, 0, 0), 0xFFFFFFu);  // skipped pixels stay white
  // Run-length coding, 4 bits: alternating nibbles.
  ASSERT_TRUE(Load(b, BmpFile(3, 1, 4, 2, Pal({0, 0xFFFFFF}), std::string("\x03\x10\x00\x01", 4)), "bmp"));
  // The run 03 10 covers three pixels that take the nibbles 1, 0, 1 in turn.
  EXPECT_EQ(Rgb(b, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Rgb(b, 1, 0), 0u);
  EXPECT_EQ(Rgb(b, 2, 0), 0xFFFFFFu);
}

TEST(BmpDecoder, MalformedFilesAreSafe) {
  TScriptedAnswers quiet;
  // Two rows of 6 bytes, each padded to 8, behind 54 bytes of headers make 70 bytes. The 53-byte
  // case below therefore stops one byte short of the headers.
  std::string good = BmpFile(2, 2, 24, 0, "", std::string(16, '\x7F'));
  // Impossible headers must be refused, while damage confined to palette or pixel data still gives
  // a picture. Two cases patch the header: bytes 46 and 47 claim 65535 palette colours, and bytes
  // 10 and 11 move the pixel offset to 0x7F7F = 32639 in a file of 58 bytes.
  struct Case { const char* name; std::string bytes; bool loads; } cases[] = {
      {"53 bytes", good.substr(0, 53), false},
      {"not BM", "XY" + good.substr(2), false},
      {"zero width", BmpFile(0, 5, 24, 0, "", ""), false},
      {"huge claimed size", BmpFile(60000, 60000, 24, 0, "", std::string(16, '\0')), false},
      {"negative width", BmpFile(-4, 2, 24, 0, "", std::string(16, '\0')), false},
      {"height INT_MIN", BmpFile(2, INT32_MIN, 24, 0, "", std::string(16, '\0')), false},
      {"rows cut short", good.substr(0, good.size() - 5), true},
      {"palette index past the table", BmpFile(2, 1, 8, 0, Pal({0xFFFFFF}), std::string("\x00\xFF\0\0", 4)), true},
      {"palette count overflowing", [] { auto f = BmpFile(1, 1, 8, 0, Pal({1, 2}), std::string(4, '\x01')); f[46] = '\xFF'; f[47] = '\xFF'; return f; }(), true},
      {"RLE run past the row", BmpFile(2, 2, 8, 1, Pal({0, 0xFF}), std::string("\xFF\x01\xFF\x01\x00\x01", 6)), true},
      {"RLE delta past the picture", BmpFile(2, 2, 8, 1, Pal({0, 0xFF}), std::string("\x00\x02\xFF\xFF\x05\x01", 6)), true},
      {"RLE literal past the data", BmpFile(2, 2, 8, 1, Pal({0}), std::string("\x00\x40\x01", 3)), true},
      {"RLE top-down", BmpFile(2, -2, 8, 1, Pal({0}), std::string("\x00\x01", 2)), false},
      {"offset past the end", [] { auto f = BmpFile(1, 1, 24, 0, "", std::string(4, '\0')); f[10] = '\x7F'; f[11] = '\x7F'; return f; }(), false},
      {"header size absurd", BmpFile(1, 1, 24, 0, "", std::string(4, '\0'), 40) .replace(14, 4, Le32(0x7FFFFFFF)), false},
      {"bit count 7", BmpFile(1, 1, 7, 0, "", std::string(4, '\0')), false},
      {"embedded PNG", BmpFile(1, 1, 0, 5, "", std::string(4, '\0')), false},
  };
  for (auto& c : cases) {
    TDBitmap b;
    // Set to a known value so that the check below shows a load, successful or refused, leaves the
    // byte order as the caller chose it.
    b.ChangeRB = true;
    EXPECT_EQ(Load(b, c.bytes, "bmp"), c.loads) << c.name;
    if (!c.loads) EXPECT_TRUE(b.Empty()) << c.name;
    EXPECT_TRUE(b.ChangeRB) << c.name;
  }
}

TEST(BmpDecoder, CommonFiles) {
  TScriptedAnswers quiet;
  TDBitmap b;
  // 4 bits with an odd width: the last high nibble.
  ASSERT_TRUE(Load(b, BmpFile(3, 1, 4, 0, Pal({0x0000FF, 0x00FF00, 0xFF0000}), std::string("\x01\x20\0\0", 4)), "bmp"));
  EXPECT_EQ(Rgb(b, 2, 0), 0x0000FFu);
  EXPECT_EQ(Rgb(b, 1, 0), 0x00FF00u);
  // 32 bits go straight into the store, whatever size the file header claims.
  std::string px = Le32(0x00112233) + Le32(0x00445566);
  ASSERT_TRUE(Load(b, BmpFile(2, 1, 32, 0, "", px), "bmp"));
  // Px reads the stored word without converting it, so this checks that the file's four bytes
  // arrive in their own order.
  EXPECT_EQ(Px(b, 1, 0), 0x00445566u);
  std::string lying = BmpFile(2, 1, 32, 0, "", px);
  // Bytes 2 to 5 hold the file size. The real file has 54 + 8 = 62 bytes, so the decoder must go
  // by the data it was given and not by this field.
  lying.replace(2, 4, Le32(1000000));
  ASSERT_TRUE(Load(b, lying, "bmp"));
  EXPECT_EQ(Px(b, 0, 0), 0x00112233u);
  // Shorter than the common headers: the oldest form (12-byte header) still has room.
  std::string core = "BM" + Le32(30) + Le32(0) + Le32(26) + Le32(12) + Le16(1) + Le16(1) + Le16(1) + Le16(24) + "\x10\x20\x30" + '\0';
  ASSERT_TRUE(Load(b, core, "bmp"));
  EXPECT_EQ(Rgb(b, 0, 0), 0x102030u);
  // Header faults of the common files are the file's (a file load shows them); the other forms' are not.
  for (auto& [bytes, fileFault] : std::vector<std::pair<std::string, bool>>{
           {std::string(53, 'B'), true},
           {"XY" + BmpFile(2, 2, 24, 0, "", std::string(16, '\0')).substr(2), true},
           {BmpFile(60000, 60000, 24, 0, "", std::string(16, '\0')), true},
           {BmpFile(60000, 60000, 1, 0, "", std::string(16, '\0')), false},
           {BmpFile(2, 2, 24, 0, "", std::string(16, '\0'), 124).replace(18, 4, Le32(60000)), false}}) {
    try {
      // The decoder is called directly because LoadFromMemory turns a failure into false, which
      // would hide the exception's type.
      BmpCodec.Decode(bytes, b);
      ADD_FAILURE() << "decoded";
    } catch (const EPictureError& e) {
      // Catching by reference keeps the real type, so the cast gives null exactly when the
      // exception is not an EPictureFileError.
      EXPECT_EQ(dynamic_cast<const EPictureFileError*>(&e) != nullptr, fileFault) << e.what();
    }
  }
}

TEST(CodecsByContent, SignaturesNameTheirCodec) {
  TDBitmap src;
  Smooth(src, 9, 7);
  // The quality is negative so that no JPEG question comes up. The check inside is an EXPECT
  // because an ASSERT returns without a value, which a lambda returning a string does not allow.
  auto written = [&](const char* Ext) {
    std::string bytes;
    int32_t q = -90;
    EXPECT_TRUE(src.SaveToMemory(bytes, Ext, q)) << Ext;
    return bytes;
  };
  // Eight zero bytes, the 17-character mark and a closing zero: 26 bytes. A TGA is recognised by
  // this ending, so the same picture without it is expected to match no codec.
  const std::string footer = std::string(8, '\0') + "TRUEVISION-XFILE." + '\0';
  struct Case { const char* name; std::string bytes; const char* codec; } cases[] = {
      {"bmp", written("bmp"), "BMP"},
      {"jpg", written("jpg"), "JPEG"},
      {"gif", written("gif"), "GIF"},
      {"png", written("png"), "PNG"},
      {"ppm P6", written("ppm"), "PPM"},
      {"ppm P3", "P3\n1 1 255 0 0 0", "PPM"},
      {"tga with footer", written("tga") + footer, "TGA"},
      {"tiff II", std::string("II*\0\x08\0\0\0", 8), "TIFF"},
      {"tiff MM", std::string("MM\0*\0\0\0\x08", 8), "TIFF"},
      {"ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x68\4\0\0\x16\0\0\0", 22), "ICO"},
      {"cur", std::string("\0\0\2\0\1\0\x10\x10\0\0\1\0\x20\0\x68\4\0\0\x16\0\0\0", 22), "ICO"},
      {"no icon in the directory", std::string("\0\0\1\0\0\0", 6) + std::string(16, '\0'), nullptr},
      {"tga without footer", written("tga"), nullptr},
      {"ppm P5 (not read)", "P5 1 1 255 x", nullptr},
      {"empty", "", nullptr},
      {"one byte", "B", nullptr},
      {"text", "hello, world", nullptr},
  };
  for (auto& c : cases) {
    const TPictureCodec* found = PictureCodecByContent(c.bytes);
    // A missing codec is turned into the word "none" so that one comparison covers both outcomes.
    // The std::string makes it compare characters and not pointers.
    EXPECT_EQ(found ? found->Name : "none", std::string(c.codec ? c.codec : "none")) << c.name;
  }
}

TEST(CodecsByContent, AFileTheExtensionsDecoderRefusesIsReadByItsContent) {
  TCapturedLog log;
  TDBitmap src;
  Smooth(src, 9, 7);
  std::string png;
  int32_t q = 0;
  ASSERT_TRUE(src.SaveToMemory(png, "png", q));
  for (const char* ext : {"jpg", "bmp", "tga", "xyz", ""}) {
    TDBitmap b;
    b.ChangeRB = true;
    ASSERT_TRUE(Load(b, png, ext)) << ext;
    EXPECT_EQ(MaxDiff(src, b), 0) << ext;
  }
  // A refusal by the extension's decoder that is followed by a successful read must leave no
  // message.
  EXPECT_TRUE(log.Lines.empty());
  // Nothing matches: the extension decoder's own message, or the unknown type's.
  struct Case { const char* ext; std::string bytes; const char* message; } cases[] = {
      {"png", png.substr(0, 30), "PNG: "},
      {"png", std::string(300, 'Z'), "Picture format not supported."},
      {"bmp", std::string(300, 'Z'), "File is not bitmap."},
      {"jpg", "BMxxxx", "JPEG: "},  // a broken bitmap after the refusal: still the JPEG message
      {"xyz", std::string(300, 'Z'), "Picture format not supported."},
  };
  for (auto& c : cases) {
    log.Lines.clear();
    TDBitmap b;
    EXPECT_FALSE(Load(b, c.bytes, c.ext)) << c.ext;
    EXPECT_TRUE(b.Empty());
    // One message is expected even when several decoders have tried the bytes. The assertion also
    // guards the access to the first line below.
    ASSERT_EQ(log.Lines.size(), 1u) << c.ext;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test;
    // what follows "PNG: " or "JPEG: " is left open.
    EXPECT_EQ(log.Lines[0].first.rfind(c.message, 0), 0u) << c.ext << ": " << log.Lines[0].first;
  }
}

TEST(Codecs, TheTypeListsComeFromTheTable) {
  // Every codec but the icons' is offered for picture folders, in the table's order.
  EXPECT_EQ(ListedPictureExtensions(),
            (std::vector<std::string>{"bmp", "jpg", "jpeg", "jfif", "gif", "png", "ppm", "tga", "tif", "tiff"}));
  std::vector<std::string> listed;
  for (auto& c : PictureCodecs())
    if (c.Listed) listed.insert(listed.end(), c.Extensions.begin(), c.Extensions.end());
  // The literal list above pins names and order; this one, built from the Listed flags, ties the
  // function to the codec table. A new listed codec needs the literal list changed too.
  EXPECT_EQ(ListedPictureExtensions(), listed);
  std::vector<std::string> written, names;
  WrittenPictureTypes(written, names);
  EXPECT_EQ(written, (std::vector<std::string>{"bmp", "jpg", "jpeg", "jfif", "gif", "png", "ppm", "tga"}));
  EXPECT_EQ(names, (std::vector<std::string>{"Bitmap", "JPEG", "JPEG", "JPEG", "GIF", "PNG", "Portable Pixmap", "Targa"}));
  // The two lists run in parallel, one name per extension, and each extension must lead back to a
  // codec that can write. TIFF is listed for reading but is missing here.
  for (size_t i = 0; i < written.size(); i++) {
    const TPictureCodec* c = FindPictureCodec(written[i]);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->Encode, nullptr);
    EXPECT_EQ(names[i], c->Description);
  }
}

TEST(SmallCodecs, PpmAndTga) {
  TScriptedAnswers quiet;
  TDBitmap b;
  ASSERT_TRUE(Load(b, "P3\n# a comment\n2 1\n# another\n255\n255 0 0  0 0 255\n", "ppm"));
  EXPECT_EQ(Rgb(b, 0, 0), 0x0000FFu);
  EXPECT_EQ(Rgb(b, 1, 0), 0xFF0000u);
  ASSERT_TRUE(Load(b, std::string("P6 1 1 65535\n\x80\x00\xFF\xFF\x00\x00", 19), "ppm"));  // two bytes per sample
  // With a maximum above 255 each sample takes two bytes, high byte first: 80 00, FF FF, 00 00
  // become red 80, green FF, blue 00.
  EXPECT_EQ(Rgb(b, 0, 0), 0x00FF80u);
  ASSERT_TRUE(Load(b, "P3 1 1 0 0 1 5", "ppm"));  // a maximum of 0 is taken as 1
  // With the maximum taken as 1, the samples 0, 1, 5 become 0, 255 and, after clipping, 255:
  // everything but red.
  EXPECT_EQ(Rgb(b, 0, 0), 0xFFFFFFu - 0xFF);
  ASSERT_TRUE(Load(b, "P3 2 2 15 15 15 15", "ppm"));  // samples end early: the rest stays black
  EXPECT_EQ(Rgb(b, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Rgb(b, 1, 1), 0u);
  EXPECT_FALSE(Load(b, "P5 1 1 255 x", "ppm"));
  EXPECT_FALSE(Load(b, "P6 999999 999999 255\n", "ppm"));
  EXPECT_FALSE(Load(b, "P6 1", "ppm"));

  auto tga = [](uint8_t type, uint8_t depth, uint8_t desc, uint16_t w, uint16_t h, const std::string& body) {
    std::string s(18, '\0');
    // The first byte gives the length of the image id and must agree with the single "I" put
    // before the body. A decoder that did not skip that byte would read all pixel data one byte
    // off.
    s[0] = 1, s[2] = char(type), s[12] = char(w), s[13] = char(w >> 8), s[14] = char(h), s[15] = char(h >> 8);
    s[16] = char(depth), s[17] = char(desc);
    return s + "I" + body;  // one byte of image id
  };
  // The high bit of 0x82 marks a run and the low seven bits plus one give its length: 2 + 1 = 3
  // pixels.
  ASSERT_TRUE(Load(b, tga(10, 24, 0x20, 3, 1, std::string("\x82\x01\x02\x03", 4)), "tga"));  // run of 3, top-down
  EXPECT_EQ(Px(b, 2, 0), 0x00030201u);
  ASSERT_TRUE(Load(b, tga(2, 32, 0, 1, 2, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)), "tga"));  // bottom-up
  // Descriptor 0 stores the bottom row first, so the first four bytes land at y = 1. The fourth
  // byte is kept as well.
  EXPECT_EQ(Px(b, 0, 1), 0x04030201u);
  EXPECT_EQ(Px(b, 0, 0), 0x08070605u);
  ASSERT_TRUE(Load(b, tga(10, 24, 0, 2, 1, std::string("\xFF\x01\x02\x03", 4)), "tga"));  // a run past the picture is cut
  ASSERT_TRUE(Load(b, tga(2, 24, 0x10, 2, 1, std::string("\x01\x01\x01\x02\x02\x02", 6)), "tga"));  // right to left
  // The first pixel in the file belongs at the right edge, so x = 0 holds the second one.
  EXPECT_EQ(Px(b, 0, 0), 0x00020202u);
  // A colour-mapped, a 16-bit and a grey file are refused. The bitmap still holds the picture from
  // the load before, so the check for emptiness also shows that a refusal drops old contents.
  for (auto bad : {tga(1, 24, 0, 1, 1, "abc"), tga(2, 16, 0, 1, 1, "ab"), tga(3, 8, 0, 1, 1, "a")}) {
    EXPECT_FALSE(Load(b, bad, "tga"));
    EXPECT_TRUE(b.Empty());
  }
  EXPECT_FALSE(Load(b, tga(2, 24, 0, 65535, 65535, "abc"), "tga"));  // far more pixels than bytes
}

TEST(SmallCodecs, IconsWithMaskAndPng) {
  // A 2 × 2 icon: 24-bit colour rows, then the AND mask (top-right pixel transparent).
  std::string colour = std::string("\x00\x00\xFF\x00\x00\xFF\0\0", 8) + std::string("\x00\xFF\x00\x00\xFF\x00\0\0", 8);
  // Mask rows are stored bottom-up like the colour rows and padded to four bytes. The second row's
  // 0x40 is its second pixel, at (1, 0).
  std::string mask = std::string("\x00\0\0\0", 4) + std::string("\x40\0\0\0", 4);
  // The height is 4 for a picture of 2 rows because an icon's header counts the colour rows and
  // the mask rows together.
  std::string dib = Le32(40) + Le32(2) + Le32(4) + Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + colour + mask;
  // The picture data starts at 22: six bytes of directory header and one entry of 16 bytes. The
  // data size is 40 + 16 + 8 = 64.
  std::string ico = Le16(0) + Le16(1) + Le16(1) + std::string("\x02\x02\0\0", 4) + Le16(1) + Le16(24) + Le32(uint32_t(dib.size())) + Le32(22) + dib;
  TDBitmap b;
  ASSERT_TRUE(Load(b, ico, "ico"));
  EXPECT_TRUE(b.Transparent);
  EXPECT_EQ(b.TransparentColor, 0x818283);
  EXPECT_EQ(Rgb(b, 0, 1), 0x0000FFu);  // bottom row red
  EXPECT_EQ(Rgb(b, 1, 0), 0x818283u);  // masked
  EXPECT_EQ(Rgb(b, 0, 0), 0x00FF00u);
  // A PNG entry with alpha.
  TDBitmap p;
  p.SetSize(3, 3, clBlue);
  p.Transparent = true;
  p.TransparentColor = clBlue;
  std::string png;
  int32_t q = 0;
  ASSERT_TRUE(p.SaveToMemory(png, "png", q));
  // Here the entry's data is a whole PNG file instead of a bitmap header with rows.
  std::string ico2 = Le16(0) + Le16(1) + Le16(1) + std::string("\x03\x03\0\0", 4) + Le16(1) + Le16(32) + Le32(uint32_t(png.size())) + Le32(22) + png;
  ASSERT_TRUE(Load(b, ico2, "ico"));
  EXPECT_EQ(b.Width(), 3);
  EXPECT_TRUE(b.Transparent);
  // In turn: a cut directory entry, a directory with no entries, picture data that ends inside its
  // header (40 - 22 = 18 bytes), and an unknown resource type 7.
  for (auto bad : {ico.substr(0, 10), Le16(0) + Le16(1) + Le16(0), ico.substr(0, 40), Le16(0) + Le16(7) + Le16(1) + ico.substr(6)}) {
    EXPECT_FALSE(Load(b, bad, "ico"));
    EXPECT_TRUE(b.Empty());
  }
}

TEST(LibraryCodecs, GifTransparencyAndTiff) {
  TTempDir dir;
  // A GIF with a transparent index written through giflib directly.
  {
    int err;
    std::string out;
    // giflib passes each block to this function, which finds the string through UserData. It must
    // return the number of bytes taken, since giflib treats a smaller count as a write error.
    GifFileType* g = EGifOpen(&out, [](GifFileType* f, const GifByteType* d, int n) {
      static_cast<std::string*>(f->UserData)->append(reinterpret_cast<const char*>(d), size_t(n));
      return n;
    }, &err);
    ColorMapObject* map = GifMakeMapObject(2, nullptr);
    map->Colors[0] = {10, 20, 30};
    map->Colors[1] = {200, 100, 50};
    EGifPutScreenDesc(g, 4, 3, 8, 0, map);
    GraphicsControlBlock gcb{0, false, 0, 0};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // This bit says that the transparent index counts. The extension applies to the image that
    // follows, so it has to be written before the image description.
    ext[0] |= 1;  // transparent index 0
    EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(g, 0, 0, 4, 3, false, nullptr);
    GifPixelType rows[3][4] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}};
    for (auto& r : rows) EGifPutLine(g, r, 4);
    // Closing writes the end of the file and frees g, so the string is complete from here on. The
    // colour map is still the test's to free.
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
    TDBitmap b;
    ASSERT_TRUE(Load(b, out, "gif"));
    EXPECT_TRUE(b.Transparent);
    // Palette entry 0 is red 10, green 20, blue 30, which is 0x1E140A in 0x00BBGGRR form.
    EXPECT_EQ(b.TransparentColor, 0x1E140A);  // the corners' colour
    EXPECT_EQ(Rgb(b, 1, 1), 0x3264C8u);
    EXPECT_FALSE(Load(b, out.substr(0, 20), "gif"));
    EXPECT_FALSE(Load(b, "GIF89a", "gif"));
  }
  // A TIFF written by libtiff.
  {
    std::string name = dir.File("t.tif");
    TIFF* t = TIFFOpen(name.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    uint8_t r0[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255}, r1[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    TIFFWriteScanline(t, r0, 0, 0);
    TIFFWriteScanline(t, r1, 1, 0);
    // Closing writes the directory with the tags, so the file can be read back as a whole only
    // after this call.
    TIFFClose(t);
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    TDBitmap b;
    ASSERT_TRUE(Load(b, bytes, "tiff"));
    ASSERT_EQ(b.Width(), 3);
    EXPECT_EQ(Rgb(b, 0, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(b, 2, 0), 0xFF0000u);
    // The second row's middle pixel is red 4, green 5, blue 6.
    EXPECT_EQ(Rgb(b, 1, 1), 0x060504u);
    EXPECT_FALSE(Load(b, bytes.substr(0, 12), "tif"));
    EXPECT_FALSE(Load(b, "II*\0garbage", "tif"));
  }
}

TEST(LibraryCodecs, DamagedJpegAndPng) {
  TDBitmap src;
  Smooth(src, 200, 120);
  std::string jpg, png;
  int32_t q = -80;
  ASSERT_TRUE(src.SaveToMemory(jpg, "jpg", q));
  ASSERT_TRUE(src.SaveToMemory(png, "png", q));
  TDBitmap b;
  EXPECT_TRUE(Load(b, jpg.substr(0, jpg.size() * 3 / 4), "jpg"));  // the library fills the missing part
  EXPECT_EQ(b.Width(), 200);
  EXPECT_FALSE(Load(b, jpg.substr(0, 30), "jpg"));
  EXPECT_FALSE(Load(b, "\xFF\xD8 not a jpeg", "jpg"));
  EXPECT_TRUE(Load(b, png.substr(0, png.size() - 40), "png"));  // rows it did not reach are white
  EXPECT_FALSE(Load(b, png.substr(0, 30), "png"));
  std::string bad = png;
  // The signature (8 bytes) and the first chunk (25) end at 33, so byte 40 is the last letter of
  // the next chunk's type. That letter is covered by the chunk's checksum.
  bad[40] ^= 0x55;  // a damaged chunk
  EXPECT_FALSE(Load(b, bad, "png"));
  EXPECT_TRUE(b.Empty());
  // Dropping the first byte breaks the PNG signature, so neither the extension nor the content
  // names a codec.
  EXPECT_FALSE(Load(b, png.substr(1), "xyz"));  // without its signature, an unknown type
  EXPECT_FALSE(Load(b, png.substr(1), ""));
}

TEST(Limits, CapsApplyBeforeAllocation) {
  // The limits are shared by the whole program, so they are kept here and put back for the tests
  // that follow.
  TPictureLimits saved = PictureLimits();
  SetPictureLimits({1000, 100});
  TDBitmap src;
  Smooth(src, 40, 40);  // 1600 pixels: over the cap
  std::string png;
  int32_t q = 0;
  ASSERT_TRUE(src.SaveToMemory(png, "png", q));
  TDBitmap b;
  EXPECT_FALSE(Load(b, png, "png"));
  SetPictureLimits(saved);
  // The same bytes now load, which shows that the refusal came from the cap and not from the file.
  EXPECT_TRUE(Load(b, png, "png"));
  EXPECT_THROW(CheckPictureSize(0, 5, 100, 1), EPictureError);
  EXPECT_THROW(CheckPictureSize(70000, 1, 1 << 30, 1), EPictureError);
  // This call and the next differ in the last argument alone: with 8, a claim of 25,000,000 pixels
  // is refused against the 10 given, and with 0 it passes.
  EXPECT_THROW(CheckPictureSize(5000, 5000, 10, 8), EPictureError);
  EXPECT_NO_THROW(CheckPictureSize(5000, 5000, 10, 0));
}
