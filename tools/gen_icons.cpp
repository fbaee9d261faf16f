// Generates the application icon for the desktop's icon theme: one PNG with an alpha channel per
// size, drawn at that size (not scaled). Run at build time:
// gen_icons <hicolor folder> <icon name> <size>...  writes <folder>/<size>x<size>/apps/<name>.png.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/appicon.h"

namespace {
bool WritePng(const std::string& File, int Size, const std::vector<uint32_t>& Argb) {
  FILE* f = std::fopen(File.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // Declared before setjmp, so a jump back from libpng does not skip its destructor.
  std::vector<png_byte> row(size_t(Size) * 4);
  // libpng reports an error by jumping back here with a nonzero value, which leads to the else
  // branch; the cleanup below runs either way.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(Size), png_uint_32(Size), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < Size; ++y) {
      for (int x = 0; x < Size; ++x) {
        uint32_t p = Argb[size_t(y) * size_t(Size) + size_t(x)];
        png_byte* o = &row[size_t(x) * 4];
        // From packed ARGB to the byte order R, G, B, A: 0x80FF4000 becomes FF 40 00 80.
        o[0] = png_byte(p >> 16);
        o[1] = png_byte(p >> 8);
        o[2] = png_byte(p);
        o[3] = png_byte(p >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Closing can still fail while buffered data is written out, so its result counts. It stands
  // first so that the file is closed even when ok is false.
  return std::fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: gen_icons <hicolor folder> <icon name> <size>...\n");
    return 2;
  }
  const std::string root = argv[1], name = argv[2];
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    // atoi turns text that is no number into 0, which this range refuses as well. Icons of earlier
    // sizes are already written by then.
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "gen_icons: size %s out of range\n", argv[i]);
      return 2;
    }
    std::string dir = root + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    // The error code is not looked at: without the folder, opening the file in WritePng fails and
    // is reported below.
    std::filesystem::create_directories(dir, ec);
    if (!WritePng(dir + "/" + name + ".png", size, DrawApplicationIcon(size))) {
      std::fprintf(stderr, "gen_icons: cannot write %s/%s.png\n", dir.c_str(), name.c_str());
      return 1;
    }
  }
  return 0;
}
