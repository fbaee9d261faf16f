// What a picture holds: its distinct colours with their counts, and colours sampled between
// pixel centres.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "bitmap/dbitmap.h"

namespace {
// Reads pixels without changing them. Histogram and ColorCount share one counting pass over the
// clip window, CountColours, keyed by the low 24 bits as stored; Histogram then converts the keys
// to platform colours and sorts them, while ColorCount needs just the table's size. GetMixedColor
// ignores the clip window and blends four neighbouring pixels of the picture.
uint32_t* RowOf(const TDBitmap& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetPixelAddr(0, Y)); }

// The stored colour bytes as a platform colour 0x00BBGGRR.
TColor ToPlatform(const TDBitmap& B, uint32_t V) {
  V &= 0x00FFFFFFu;
  // Without ChangeRB the outer bytes trade places: stored 0x112233 becomes 0x332211.
  return TColor(B.ChangeRB ? V : (V & 0x00FF00u) | (V >> 16) | ((V & 255) << 16));
}

// Counts the colours of the clip window until more than Limit are seen; false then.
bool CountColours(const TDBitmap& B, int32_t MinX, int32_t MinY, int32_t MaxX, int32_t MaxY, size_t Limit,
                  std::unordered_map<uint32_t, int64_t>& Counts) {
  Counts.reserve(std::min<size_t>(Limit + 1, 1 << 16));
  for (int32_t y = MinY; y <= MaxY; y++) {
    const uint32_t* p = RowOf(B, y);
    // No masked pixel can equal this, so each row's first pixel goes through the table and sets
    // lastCount before it is dereferenced.
    uint32_t last = ~0u;
    int64_t* lastCount = nullptr;
    for (int32_t x = MinX; x <= MaxX; x++) {
      uint32_t v = p[x] & 0x00FFFFFFu;
      // Runs of one colour are common; they skip the table.
      if (v == last) {
        ++*lastCount;
        continue;
      }
      auto [it, added] = Counts.try_emplace(v, 0);
      // The colour that breaks the limit is already inserted, so the table then holds Limit + 1
      // entries.
      if (added && Counts.size() > Limit) return false;
      ++it->second;
      last = v;
      // Stays valid while the table grows: rehashing an unordered_map does not move its elements.
      lastCount = &it->second;
    }
  }
  return true;
}
}  // namespace

bool TDBitmap::Histogram(std::vector<TColorCount>& Result, int32_t Limit) const {
  Result.clear();
  int32_t minX, minY, maxX, maxY;
  if (!ClipBox(minX, minY, maxX, maxY)) return true;
  std::unordered_map<uint32_t, int64_t> counts;
  if (!CountColours(*this, minX, minY, maxX, maxY, size_t(std::max(Limit, 0)), counts)) return false;
  Result.reserve(counts.size());
  for (auto& [v, n] : counts) Result.push_back({ToPlatform(*this, v), n});
  // Most frequent first; equal counts go by colour value, so the order does not depend on the hash
  // table.
  std::sort(Result.begin(), Result.end(), [](const TColorCount& a, const TColorCount& b) {
    return a.Count != b.Count ? a.Count > b.Count : a.Color < b.Color;
  });
  return true;
}

int32_t TDBitmap::ColorCount(int32_t Limit) const {
  int32_t minX, minY, maxX, maxY;
  if (Limit <= 0 || !ClipBox(minX, minY, maxX, maxY)) return 0;
  std::unordered_map<uint32_t, int64_t> counts;
  CountColours(*this, minX, minY, maxX, maxY, size_t(Limit), counts);
  // Cuts off the extra entry left by a stopped count, so a result equal to Limit means "Limit or
  // more".
  return int32_t(std::min<size_t>(counts.size(), size_t(Limit)));
}

TColor TDBitmap::GetMixedColor(double X, double Y) const {
  if (!FData || !std::isfinite(X) || !std::isfinite(Y)) return clNone;
  X = std::clamp(X, 0.0, double(FWidth - 1));
  Y = std::clamp(Y, 0.0, double(FHeight - 1));
  const int32_t x0 = int32_t(X), y0 = int32_t(Y);
  // In the last column or row the neighbour is the pixel itself, which keeps the reads inside the
  // picture.
  const int32_t x1 = std::min(x0 + 1, FWidth - 1), y1 = std::min(y0 + 1, FHeight - 1);
  const double fx = X - x0, fy = Y - y0;
  const uint32_t a = RowOf(*this, y0)[x0], b = RowOf(*this, y0)[x1], c = RowOf(*this, y1)[x0], d = RowOf(*this, y1)[x1];
  uint32_t out = 0;
  for (int k = 0; k < 24; k += 8) {
    double top = ((a >> k) & 255) * (1 - fx) + ((b >> k) & 255) * fx;
    double bottom = ((c >> k) & 255) * (1 - fx) + ((d >> k) & 255) * fx;
    out |= uint32_t(std::lround(top * (1 - fy) + bottom * fy)) << k;
  }
  return ToPlatform(*this, out);
}
