// The element state machine: sglBegin, sglVertex2 and sglEnd for every element type. Line-like
// elements draw as their vertices arrive; areas and curves collect world points.
#include <algorithm>
#include <cmath>

#include "sgl/raster.h"

using namespace sgl_detail;

namespace {

TGraphicPoint NoVertex() {
  TGraphicPoint p;
  p.Pos.X = sglNoVertex;
  return p;
}

bool IsSet(const TGraphicPoint& p) { return p.Pos.X != sglNoVertex; }

// Appends the world point (X, Y, W = 1) in the current colour; WP holds exactly Index points
// afterwards. A copy of a blank record costs a few vector moves; building one in place zeroes
// it with a string instruction that takes longer to start than the whole copy.
void Append(sglSDrawable& d, double X, double Y) {
  static const TWorldPoint blank{};
  if (d.WP.size() == size_t(d.Index))
    d.WP.push_back(blank);
  else
    d.WP.resize(size_t(d.Index) + 1);
  TWorldPoint& w = d.WP.back();
  w.Pos = TWorldPos{X, Y, 1, 0};
  w.Tex = d.TexturePoint;
  w.C = d.Color;
  ++d.Index;
}

}  // namespace

void sglBegin(sglEElementType ElementType) {
  if (!CurrentReady()) return;
  sglSDrawable& d = sglCurrent;
  if (ElementType >= sglElementTypeCount) {
    // Not an element: no element is open, so the vertices that follow are refused.
    d.LastElement = sglNone;
    sglError = sglOpBadParameters;
    return;
  }
  d.LastElement = ElementType;
  d.Index = 0;
  d.LG = NoVertex();
  d.SG = NoVertex();
  sglError = sglOpOk;
}

void sglVertex2(double X, double Y) {
  if (!CurrentReady()) return;
  sglError = sglOpOk;
  sglSDrawable& d = sglCurrent;
  if (d.LastElement == sglNone) {
    sglError = sglOpBadParameters;
    return;
  }
  // A vertex must map to a finite pixel position within reach; anything else is refused before
  // it is rounded to an Integer.
  TGraphicPoint g;
  g.C = d.Color;
  if (!std::isfinite(X) || !std::isfinite(Y) || !ToPixel(TMapper(d)(X, Y, 1), sglMaxCoordinate, g.Pos)) {
    sglError = sglOpBadParameters;
    return;
  }
  switch (d.LastElement) {
    case sglPoints:
      PlotPoint(g);
      break;
    case sglLines:
      if (!IsSet(d.LG)) {
        d.LG = g;
      } else {
        DrawLine(LineEndOf(d.LG), LineEndOf(g));
        d.LG = NoVertex();
      }
      break;
    case sglLineStrip:
    case sglLineLoop:
      if (IsSet(d.LG))
        DrawLine(LineEndOf(d.LG), LineEndOf(g));
      else
        d.SG = g;
      d.LG = g;
      break;
    case sglTriangles:
    case sglTriangleStrip:
    case sglTriangleFan:
      Append(d, X, Y);
      if (d.Index == 3) {
        FillPolygon(d.WP.data(), 3);
        if (d.LastElement == sglTriangles) {
          d.Index = 0;
        } else {
          if (d.LastElement == sglTriangleStrip) d.WP[0] = d.WP[1];
          d.WP[1] = d.WP[2];
          d.Index = 2;
        }
        d.WP.resize(size_t(d.Index));
      }
      break;
    case sglBezierCCurve:
      Append(d, X, Y);
      if (d.Index == 4) {
        DrawCubicBezier(d.WP.data());
        d.Index = 0;
        d.WP.clear();
      }
      break;
    default:  // polygon, general Bezier, Coons, Ferguson: drawn at sglEnd
      Append(d, X, Y);
      break;
  }
}

void sglEnd() {
  if (!CurrentReady()) return;
  sglSDrawable& d = sglCurrent;
  // sglBegin restarts Index without emptying WP: only the first Index points belong here.
  int32_t n = std::min(d.Index, int32_t(d.WP.size()));
  switch (d.LastElement) {
    case sglLineLoop:
      if (IsSet(d.LG)) DrawLine(LineEndOf(d.LG), LineEndOf(d.SG));
      break;
    case sglPolygon:
      FillPolygon(d.WP.data(), n);
      break;
    case sglBezierGCurve:
      DrawBezier(d.WP.data(), n);
      break;
    case sglCoonsSpline:
      DrawCoonsSpline(d.WP.data(), n);
      break;
    case sglFergusonCurve:
      DrawFergusonCurve(d.WP.data(), n);
      break;
    default:
      break;
  }
  d.LastElement = sglNone;
  d.WP.clear();
  d.LG = NoVertex();
  d.SG = NoVertex();
}
