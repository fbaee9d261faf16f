// Generates the two wall pictures of the Labyrinth saver: "Brick.jpg" (a brick wall with
// mortar) and "AqFish.jpg" (aquarium water with fish). Both tile seamlessly. Run at build time:
// gen_maze <folder>.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bitmap/dbitmap.h"
#include "core/random.h"

namespace {
constexpr int Size = 256;

TColor Rgb(double R, double G, double B) {
  auto byte = [](double v) { return TColor(std::clamp(std::lround(v), 0L, 255L)); };
  return byte(R) | byte(G) << 8 | byte(B) << 16;
}

// The pixel bytes (B, G, R) at (X, Y), both wrapping around.
uint8_t* At(TDBitmap& B, int X, int Y) {
  X = ((X % B.Width()) + B.Width()) % B.Width();
  Y = ((Y % B.Height()) + B.Height()) % B.Height();
  return reinterpret_cast<uint8_t*>(B.GetPixelAddr(X, Y));
}
void Put(TDBitmap& B, int X, int Y, double R, double G, double Bl) {
  uint8_t* p = At(B, X, Y);
  auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
  p[0] = byte(Bl);
  p[1] = byte(G);
  p[2] = byte(R);
}

// Small grain noise, the same for the same pixel.
double Grain(int X, int Y, uint32_t Seed) {
  uint32_t h = uint32_t(X) * 0x8DA6B343u ^ uint32_t(Y) * 0xD8163841u ^ Seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return (h & 0xFFFF) / 65535.0 - 0.5;
}

// Eight courses of four bricks, every other course shifted by half a brick, in light mortar.
void Bricks(TDBitmap& B) {
  const int courseH = Size / 8, brickW = Size / 4, mortar = 3;
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      double g = Grain(x, y, 5);
      Put(B, x, y, 178 + 30 * g, 172 + 30 * g, 160 + 30 * g);
    }
  for (int course = 0; course < 8; ++course) {
    int shift = course % 2 ? brickW / 2 : 0;
    for (int b = 0; b < 4; ++b) {
      // Each brick its own shade of burnt red.
      double tone = 0.8 + 0.35 * Random(), hue = 20 * (Random() - 0.5);
      double R = 165 * tone + hue, G = 70 * tone - hue * 0.3, Bl = 50 * tone;
      int x0 = b * brickW + shift + mortar / 2 + 1, y0 = course * courseH + mortar / 2 + 1;
      int w = brickW - mortar, h = courseH - mortar;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Rounded edges: lighter along the top and left, darker along the bottom and right.
          double edge = 1;
          if (y < 2 || x < 2) edge = 1.15;
          if (y >= h - 2 || x >= w - 2) edge = 0.7;
          double g = Grain(x0 + x, y0 + y, 9) + 0.5 * Grain((x0 + x) / 3, (y0 + y) / 3, 13);
          double k = edge * (1 + 0.28 * g);
          Put(B, x0 + x, y0 + y, R * k, G * k, Bl * k);
        }
      // A few dark specks of burnt clay.
      for (int s = 0; s < 6; ++s) {
        int sx = x0 + 3 + Random(w - 6), sy = y0 + 3 + Random(h - 6);
        for (int d = 0; d < 3; ++d) {
          uint8_t* p = At(B, sx + d % 2, sy + d / 2);
          for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * 0.6);
        }
      }
    }
  }
}

enum TSwim : uint8_t { swLeft, swRight };

// One fish: an oval body, a forked tail, a fin, stripes and an eye.
void Fish(TDBitmap& B, double X, double Y, double Len, TSwim Way, TColor Body, TColor Stripe) {
  double dir = Way == swLeft ? -1 : 1, h = Len * 0.42;
  double tail[] = {X - dir * Len * 0.45, Y,          X - dir * Len * 0.78, Y - h * 0.55,
                   X - dir * Len * 0.68, Y,          X - dir * Len * 0.78, Y + h * 0.55};
  B.Polygon(tail, 4, Stripe, ef16);
  double fin[] = {X - dir * Len * 0.1, Y - h * 0.4, X + dir * Len * 0.12, Y - h * 0.85, X + dir * Len * 0.2,
                  Y - h * 0.35};
  B.Polygon(fin, 3, Stripe, ef16);
  B.Ellipse(X - Len * 0.5, Y - h / 2, X + Len * 0.5, Y + h / 2, clNone, ef16, 1.0, Body);
  for (double s : {-0.12, 0.12}) {
    double sx = X + dir * s * Len;
    B.Line(sx, Y - h * 0.42, sx - dir * Len * 0.04, Y + h * 0.42, Stripe, ef16, Len * 0.07);
  }
  double ex = X + dir * Len * 0.3, ey = Y - h * 0.1;
  B.Ellipse(ex - Len * 0.06, ey - Len * 0.06, ex + Len * 0.06, ey + Len * 0.06, clNone, ef16, 1.0, clWhite);
  B.Ellipse(ex - Len * 0.03, ey - Len * 0.03, ex + Len * 0.03, ey + Len * 0.03, clNone, ef16, 1.0, clBlack);
}

// Blue-green water with rippling light, sand, swaying weed, bubbles and a shoal of fish.
void Aquarium(TDBitmap& B) {
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      double u = 2 * M_PI * x / Size, v = 2 * M_PI * y / Size;
      double depth = double(y) / Size;
      // Caustics: bright where two wavy patterns cross their zero lines.
      double a = std::sin(3 * u + 1.7 * std::sin(2 * v)) + std::sin(2 * v + 1.3 * std::sin(3 * u));
      double b = std::sin(4 * u - 1.1 * std::sin(3 * v + 1)) + std::sin(3 * v + 0.9 * std::sin(2 * u));
      double light = std::pow(std::max(0.0, 1 - std::fabs(a) * 0.9), 3) + std::pow(std::max(0.0, 1 - std::fabs(b)), 3);
      double r = 20 + 25 * (1 - depth), g = 120 + 70 * (1 - depth), bl = 150 + 60 * (1 - depth);
      Put(B, x, y, r + 90 * light * (1 - depth * 0.6), g + 60 * light, bl + 40 * light);
    }
  // Sand along the bottom, gently waved.
  for (int x = 0; x < Size; ++x) {
    int top = Size - 26 + int(std::lround(5 * std::sin(2 * M_PI * x / Size * 3)));
    for (int y = top; y < Size; ++y) {
      double g = Grain(x, y, 21);
      Put(B, x, y, 205 + 40 * g, 180 + 40 * g, 120 + 30 * g);
    }
  }
  // Weed: green ribbons swaying as they rise.
  for (int w = 0; w < 5; ++w) {
    double x0 = 20 + w * 50 + 12 * Random(), height = 90 + 70 * Random(), phase = 6 * Random();
    TColor green = Rgb(30 + 30 * Random(), 120 + 60 * Random(), 50);
    for (int i = 0; i < int(height); ++i) {
      double y = Size - 20 - i, t = i / height;
      double x = x0 + 8 * t * std::sin(phase + t * 7);
      double width = 7 * (1 - t) + 1.5;
      B.Line(x - width / 2, y, x + width / 2, y, green, ef16, 1.5);
    }
  }
  // Bubbles rising in two strings.
  for (int s = 0; s < 2; ++s) {
    double bx = 60 + 140 * s;
    for (int i = 0; i < 7; ++i) {
      double by = 200 - i * 26 - 8 * Random(), r = 2.5 + i * 0.5;
      double x = bx + 5 * std::sin(i * 1.3);
      B.Ellipse(x - r, by - r, x + r, by + r, Rgb(220, 245, 255), ef16, 1.2, clNone);
    }
  }
  struct TFishDef {
    double X, Y, Len;
    TSwim Way;
    TColor Body, Stripe;
  } fish[] = {
      {70, 60, 58, swRight, Rgb(255, 130, 20), clWhite},
      {180, 95, 48, swLeft, Rgb(250, 215, 30), Rgb(30, 40, 120)},
      {110, 150, 40, swRight, Rgb(230, 60, 60), Rgb(255, 230, 230)},
      {205, 185, 34, swLeft, Rgb(60, 110, 230), Rgb(250, 220, 40)},
      {40, 125, 30, swLeft, Rgb(255, 170, 60), Rgb(90, 40, 10)},
  };
  for (const TFishDef& f : fish) Fish(B, f.X, f.Y, f.Len, f.Way, f.Body, f.Stripe);
}

bool Save(TDBitmap& B, const std::string& File) {
  std::string name = File;
  int32_t quality = -90;
  if (B.SaveToFileEx(name, quality)) return true;
  std::fprintf(stderr, "cannot write %s\n", File.c_str());
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_maze <folder>\n");
    return 2;
  }
  SetRandSeed(7031);
  const std::string folder = argv[1];
  TDBitmap brick, aquarium;
  brick.SetSize(Size, Size, clBlack);
  aquarium.SetSize(Size, Size, clBlack);
  Bricks(brick);
  Aquarium(aquarium);
  return Save(brick, folder + "/Brick.jpg") && Save(aquarium, folder + "/AqFish.jpg") ? 0 : 1;
}
