// The Lines, Cube and Triangle savers: one wandering five-point curve with its trail and two
// growing angles, drawn as a coloured loop, a tumbling cube or two spinning tetrahedra.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "savers/saver.h"

struct TLinePoint {
  float Pos[3];    // X, Y, Z, kept inside [-5, 5] after every step
  float Speed[3];  // velocity along X, Y, Z
};

struct TLineCurve {
  TLinePoint Points[5];
  TRGBA Color;  // A is not used
};

// Curves[0] is the live curve, Curves[1..7] its shapes and colours of the previous 1..7 steps.
inline constexpr int LineCurveCount = 8;
inline constexpr int LinePointCount = 5;
// The box the live curve wanders in: each coordinate stays within [-LineBound, LineBound].
inline constexpr float LineBound = 5.0f;

// k × ElapsedTime / PerformanceFrequency, the frame's share of a rate of k per second. The
// product is formed exactly (as the 64-bit integer product would be) but cannot wrap around.
long double FrameShare(int64_t k, int64_t ElapsedTime);

// The step the three savers share: angles, hue counter, trail shift and the random walk of the
// live curve (15 random draws: point by point, X, Y, Z within each point).
void StepLineCurves(int64_t ElapsedTime, int32_t& SpectrumC, TLineCurve (&Curves)[LineCurveCount],
                    float& LookAngleX, float& LookAngleY);

class TLinesSaver : public TSaver {
 public:
  TLinesSaver();
  void Initialize() override;
  void Step() override;
  void Draw() override;
  // The loops' sides, as Draw places them, projected.
  bool FrameExtent(std::vector<TRect>& Areas) override;
  bool KnowsFrameExtent() const override { return true; }

  int32_t SpectrumC = 0;
  TLineCurve Curves[LineCurveCount] = {};
  float LookAngleX = 0;
  float LookAngleY = 0;

 private:
  // The loops the last Draw drew and the viewer it drew them for: on a frame that still shows
  // them, drawing them again in black takes them away, which leaves what a clear leaves at a
  // fraction of its cost to a software driver.
  TLineCurve FDrawn[LineCurveCount] = {};
  float FDrawnViewer[5] = {};
  bool FDrawnValid = false;
  void DrawLoops(const TLineCurve (&Loops)[LineCurveCount], bool Black) const;
};

class TCubeSaver : public TSaver {
 public:
  TCubeSaver();
  void Step() override;
  void Draw() override;

  float LookAngleX = 0;
  float LookAngleY = 0;
  TLineCurve Curves[LineCurveCount] = {};
  int32_t SpectrumC = 0;
};

class TTriangleSaver : public TSaver {
 public:
  TTriangleSaver() = default;
  void Step() override;
  void Draw() override;

  int32_t SpectrumC = 0;
  TLineCurve Curves[LineCurveCount] = {};
  float LookAngleX = 0;
  float LookAngleY = 0;
};

// The unit cube of the Cube saver, also walled round the Ball saver's room and drawn for each
// of the Elements saver's cubes: corners ±1, six faces in drawing order, corners in vertex
// order, each normal pointing towards the centre.
struct TCubeFace {
  float Normal[3];
  int8_t Corners[4][3];
};
extern const TCubeFace CubeFaces[6];
// The fixed colour of a corner of the Cube saver's cube (R, G, B).
TRGBA CubeCornerColor(const int8_t (&Corner)[3]);
