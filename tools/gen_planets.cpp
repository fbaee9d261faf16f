// Generates the ten body pictures of the Planets saver ("Sun.jpg" … "Pluto.jpg"): maps of
// longitude across and latitude down, seamless where the sphere closes. Run at build time:
// gen_planets <folder>.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bitmap/dbitmap.h"
#include "core/random.h"

namespace {
// Value noise whose lattice repeats every Period cells across, so a map wraps around the sphere.
class TNoise {
 public:
  explicit TNoise(uint32_t Seed) : FSeed(Seed) {}
  // Smooth noise in 0..1 at (X, Y) in lattice cells, repeating every Period cells in X.
  double At(double X, double Y, int Period) const {
    double fx = std::floor(X), fy = std::floor(Y);
    int ix = int(fx), iy = int(fy);
    double tx = Fade(X - fx), ty = Fade(Y - fy);
    double a = Lattice(ix, iy, Period), b = Lattice(ix + 1, iy, Period);
    double c = Lattice(ix, iy + 1, Period), d = Lattice(ix + 1, iy + 1, Period);
    return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
  }
  // Octaves of noise, each twice as fine and half as strong; U across 0..1, V down 0..1.
  double Fbm(double U, double V, int Cells, int Octaves) const {
    double sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < Octaves; ++o) {
      int period = Cells << o;
      sum += amp * At(U * period, V * period * 0.5, period);
      weight += amp;
      amp *= 0.5;
    }
    return sum / weight;
  }

 private:
  static double Fade(double t) { return t * t * (3 - 2 * t); }
  static double Mix(double a, double b, double t) { return a + (b - a) * t; }
  double Lattice(int X, int Y, int Period) const {
    X = ((X % Period) + Period) % Period;
    uint32_t h = uint32_t(X) * 0x8DA6B343u ^ uint32_t(Y) * 0xD8163841u ^ FSeed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0x1000000);
  }
  uint32_t FSeed;
};

struct TColorF {
  double R, G, B;
};
TColorF Mix(TColorF a, TColorF b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
TColorF Scale(TColorF a, double k) { return {a.R * k, a.G * k, a.B * k}; }

// A map under construction: colours per pixel, written out as one JPEG.
class TMap {
 public:
  TMap(int W, int H) : FW(W), FH(H) { FBmp.SetSize(W, H, clBlack); }
  int W() const { return FW; }
  int H() const { return FH; }
  // The colour at pixel (X, Y), X wrapping around.
  uint8_t* Pixel(int X, int Y) {
    X = ((X % FW) + FW) % FW;
    return reinterpret_cast<uint8_t*>(FBmp.GetPixelAddr(X, Y));
  }
  void Set(int X, int Y, TColorF C) {
    uint8_t* p = Pixel(X, Y);
    p[0] = Byte(C.B);
    p[1] = Byte(C.G);
    p[2] = Byte(C.R);
  }
  TColorF Get(int X, int Y) {
    uint8_t* p = Pixel(X, Y);
    return {double(p[2]), double(p[1]), double(p[0])};
  }
  // Fills every pixel from its longitude U (0..1) and latitude V (0 top .. 1 bottom).
  template <class F>
  void Fill(F Colour) {
    for (int y = 0; y < FH; ++y)
      for (int x = 0; x < FW; ++x) Set(x, y, Colour((x + 0.5) / FW, (y + 0.5) / FH));
  }
  bool Save(const std::string& File) {
    std::string name = File;
    int32_t quality = -90;
    return FBmp.SaveToFileEx(name, quality);
  }

 private:
  static uint8_t Byte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }
  int FW, FH;
  TDBitmap FBmp;
};

// A bowl-shaped crater at (CX, CY) pixels with Radius pixels (north-south), stretched across
// towards the poles as the map stretches the sphere: a darker floor, a bright rim, a soft shadow.
void Crater(TMap& M, double CX, double CY, double Radius, double Depth) {
  double lat = (CY / M.H() - 0.5) * M_PI;
  double stretch = 1 / std::max(std::cos(lat), 0.15);
  int x0 = int(std::floor(CX - Radius * 1.3 * stretch)), x1 = int(std::ceil(CX + Radius * 1.3 * stretch));
  int y0 = std::max(0, int(std::floor(CY - Radius * 1.3))), y1 = std::min(M.H() - 1, int(std::ceil(CY + Radius * 1.3)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double dx = (x - CX) / stretch, dy = y - CY;
      double d = std::sqrt(dx * dx + dy * dy) / Radius;
      if (d > 1.3) continue;
      double k;
      if (d < 0.85) {
        // The floor, lit from the upper left: its lower right half a little brighter.
        k = 1 - Depth * (0.55 + 0.25 * (-dx - dy) / (Radius * 1.2));
      } else if (d < 1.05) {
        k = 1 + Depth * 0.45 * (1 - std::fabs(d - 0.95) / 0.1);
      } else {
        k = 1 + Depth * 0.12 * (1.3 - d) / 0.25;
      }
      M.Set(x, y, Scale(M.Get(x, y), k));
    }
}

void Craters(TMap& M, int Count, double MinR, double MaxR, double Depth) {
  for (int i = 0; i < Count; ++i) {
    // Many small ones, few large ones.
    double t = Random();
    double r = MinR + (MaxR - MinR) * t * t * t;
    Crater(M, Random() * M.W(), M.H() * (0.08 + 0.84 * Random()), r, Depth * (0.6 + 0.4 * Random()));
  }
}

// Horizontal bands of a gas giant: Palette colours by latitude, bent by turbulence.
template <int N>
TColorF Bands(const TNoise& Noise, double U, double V, const TColorF (&Palette)[N], double Count, double Swirl) {
  double turbulence = Noise.Fbm(U, V, 6, 5) - 0.5;
  double v = V + Swirl * turbulence;
  double band = 0.5 + 0.5 * std::sin(v * Count * M_PI * 2 + 3 * Noise.Fbm(U, V * 0.2, 2, 3));
  double pick = std::fmod(std::fabs(v * Count * 0.5 + 0.3 * Noise.Fbm(U, V, 3, 2)), 1.0) * (N - 1);
  int i = std::min(int(pick), N - 2);
  TColorF c = Mix(Palette[i], Palette[i + 1], pick - i);
  double fine = Noise.Fbm(U * 4, V, 16, 3) - 0.5;
  return Scale(c, 0.85 + 0.2 * band + 0.15 * fine);
}

// An oval storm at longitude U0, latitude V0 with half-sizes A (across) and B (down).
TColorF Storm(TColorF Base, double U, double V, double U0, double V0, double A, double B, TColorF Colour) {
  double du = std::remainder(U - U0, 1.0) / A, dv = (V - V0) / B;
  double d = std::sqrt(du * du + dv * dv);
  if (d >= 1) return Base;
  double ring = 0.7 + 0.3 * std::cos(d * 9);
  return Mix(Base, Scale(Colour, ring), std::min(1.0, (1 - d) * 3));
}

void Sun(TMap& M) {
  TNoise n(11);
  const TColorF deep{225, 70, 5}, hot{255, 185, 30}, white{255, 250, 190};
  M.Fill([&](double u, double v) {
    double g = n.Fbm(u, v, 16, 4);                       // granulation
    double large = n.Fbm(u + 0.37, v, 4, 3);             // brighter and darker regions
    TColorF c = Mix(deep, hot, (g - 0.3) * 2.2 + (large - 0.5));
    if (g > 0.68) c = Mix(c, white, (g - 0.68) * 4);
    return c;
  });
  // A few dark spots near the equator.
  for (int i = 0; i < 5; ++i) Crater(M, Random() * M.W(), M.H() * (0.35 + 0.3 * Random()), 2 + 3 * Random(), 0.8);
}

void Rock(TMap& M, uint32_t Seed, TColorF Dark, TColorF Light, int CraterCount, double MaxR) {
  TNoise n(Seed);
  M.Fill([&](double u, double v) {
    double h = n.Fbm(u, v, 4, 6);
    double speckle = n.Fbm(u * 3, v, 32, 2) - 0.5;
    return Scale(Mix(Dark, Light, (h - 0.3) * 2.2), 1 + 0.25 * speckle);
  });
  Craters(M, CraterCount, 1.5, MaxR, 0.5);
}

void Venus(TMap& M) {
  TNoise n(23);
  const TColorF pal[] = {{205, 170, 110}, {235, 210, 160}, {220, 190, 130}, {240, 225, 180}};
  M.Fill([&](double u, double v) { return Bands(n, u, v, pal, 3, 0.25); });
}

void Earth(TMap& M) {
  TNoise land(31), cloud(37);
  const TColorF deepSea{10, 40, 120}, shallow{30, 110, 180}, green{40, 120, 45}, forest{25, 85, 35},
      desert{175, 150, 95}, ice{235, 240, 245}, white{250, 250, 250};
  M.Fill([&](double u, double v) {
    double lat = std::fabs(v - 0.5) * 2;  // 0 equator .. 1 pole
    double h = land.Fbm(u, v, 3, 6);
    TColorF c;
    if (h < 0.52) {
      c = Mix(deepSea, shallow, (h - 0.3) / 0.22);
    } else {
      double dry = land.Fbm(u + 0.5, v, 5, 3);
      c = Mix(green, forest, (h - 0.52) * 6);
      // Deserts lie around the tropics.
      if (lat > 0.2 && lat < 0.5) c = Mix(c, desert, (dry - 0.45) * 4);
    }
    if (lat > 0.82 + 0.06 * (h - 0.5)) c = ice;
    double cl = cloud.Fbm(u, v, 5, 5);
    return Mix(c, white, (cl - 0.55) * 3);
  });
}

void Mars(TMap& M) {
  Rock(M, 41, {120, 45, 20}, {215, 110, 60}, 140, 9);
  TNoise n(43);
  for (int y = 0; y < M.H(); ++y)
    for (int x = 0; x < M.W(); ++x) {
      double v = (y + 0.5) / M.H(), lat = std::fabs(v - 0.5) * 2;
      if (lat > 0.9 + 0.05 * (n.Fbm(double(x) / M.W(), v, 8, 2) - 0.5)) M.Set(x, y, {240, 235, 230});
    }
}

void Jupiter(TMap& M) {
  TNoise n(53);
  const TColorF pal[] = {{235, 220, 190}, {185, 130, 85}, {225, 195, 150}, {160, 105, 70}, {240, 230, 205}};
  M.Fill([&](double u, double v) {
    TColorF c = Bands(n, u, v, pal, 7, 0.05);
    return Storm(c, u, v, 0.3, 0.64, 0.07, 0.045, {205, 90, 55});
  });
}

void Saturn(TMap& M) {
  TNoise n(61);
  const TColorF pal[] = {{225, 205, 150}, {200, 175, 120}, {235, 220, 170}, {190, 160, 105}};
  M.Fill([&](double u, double v) { return Bands(n, u, v, pal, 6, 0.03); });
}

void Uranus(TMap& M) {
  TNoise n(71);
  const TColorF pal[] = {{150, 215, 225}, {170, 225, 232}, {140, 205, 220}};
  M.Fill([&](double u, double v) { return Bands(n, u, v, pal, 4, 0.02); });
}

void Neptune(TMap& M) {
  TNoise n(79);
  const TColorF pal[] = {{45, 80, 190}, {65, 110, 215}, {35, 65, 165}, {80, 130, 225}};
  M.Fill([&](double u, double v) {
    TColorF c = Bands(n, u, v, pal, 5, 0.06);
    c = Storm(c, u, v, 0.6, 0.62, 0.05, 0.03, {25, 40, 110});
    double streak = n.Fbm(u * 2, v * 8, 4, 3);
    return Mix(c, TColorF{235, 240, 255}, (streak - 0.72) * 4);
  });
}

void Pluto(TMap& M) {
  Rock(M, 89, {120, 95, 75}, {215, 190, 160}, 80, 6);
  // The bright plain of frozen nitrogen.
  TNoise n(97);
  for (int y = 0; y < M.H(); ++y)
    for (int x = 0; x < M.W(); ++x) {
      double u = (x + 0.5) / M.W(), v = (y + 0.5) / M.H();
      double du = std::remainder(u - 0.55, 1.0) / 0.12, dv = (v - 0.55) / 0.2;
      double d = std::sqrt(du * du + dv * dv) + 0.3 * (n.Fbm(u, v, 6, 3) - 0.5);
      if (d < 1) M.Set(x, y, Mix(M.Get(x, y), {245, 235, 220}, (1 - d) * 3));
    }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_planets <folder>\n");
    return 2;
  }
  SetRandSeed(20240611);
  struct TBody {
    const char* Name;
    int W, H;
    void (*Paint)(TMap&);
  };
  const TBody bodies[] = {
      {"Sun", 256, 128, Sun},
      {"Mercury", 512, 256, [](TMap& m) { Rock(m, 3, {70, 68, 66}, {175, 170, 165}, 420, 14); }},
      {"Venus", 512, 256, Venus},
      {"Earth", 512, 256, Earth},
      {"Mars", 512, 256, Mars},
      {"Jupiter", 512, 256, Jupiter},
      {"Saturn", 512, 256, Saturn},
      {"Uran", 512, 256, Uranus},
      {"Neptune", 512, 256, Neptune},
      {"Pluto", 512, 256, Pluto},
  };
  for (const TBody& b : bodies) {
    TMap map(b.W, b.H);
    b.Paint(map);
    std::string file = std::string(argv[1]) + "/" + b.Name + ".jpg";
    if (!map.Save(file)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
