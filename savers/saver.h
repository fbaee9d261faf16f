// TSaver: the base of the fourteen savers — the camera, the frame clock, the per-frame OpenGL
// set-up driven by the display options, and the information overlay — and the mode factory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "savers/registration.h"
#include "savers/saverform.h"
#include "savers/savermode.h"

// Shared lights and materials (R G B A or X Y Z W); X, Y, Z of the position and spot direction
// are overwritten before each use.
extern float LightAmbient[4], LightDiffuse[4], LightSpecular[4], LightSpotDirection[4], LightPosition[4];
extern const float MaterialColor[4], MaterialSpecular[4], MaterialBlack[4], MaterialWhite[4];

class TSaver {
 public:
  // The base constructor: the viewer at (0, 0, 15) looking towards (0, 0, -1).
  TSaver();
  virtual ~TSaver();
  TSaver(const TSaver&) = delete;
  TSaver& operator=(const TSaver&) = delete;

  virtual void Initialize() {}
  virtual void Step() = 0;
  virtual void SetCamera();
  virtual void Draw() = 0;
  virtual void DoubleClick() {}
  // True while the saver's own picture (the overlay aside) is the same on every tick.
  virtual bool StillPicture() { return false; }
  // True when the saver draws over its last frame instead of painting every pixel again: the
  // overlay then clears the areas of the lines it drew before, or a shorter line would leave the
  // end of a longer one behind.
  virtual bool KeepsFrame() const { return false; }
  // The parts of the back bitmap (top left origin, Right and Bottom exclusive) that the last Draw
  // changed, for a saver drawing into the bitmap that keeps track of them; none when nothing
  // changed. False: anything may have changed. The window then sends only those parts.
  virtual bool ChangedAreas(std::vector<TRect>& Areas) const { return false; }
  // For a still picture drawn before, under overlay lines that are still as many: the window
  // areas (top left origin) where a line now reads or stands differently, each covering the
  // line's old and new box. False when the whole frame has to be painted again; true with no
  // areas when a paint now would show exactly what the last one drew, and the window skips the
  // tick's paint (it still paints when uncovered, resized or otherwise invalidated).
  bool ChangedInfoAreas(std::vector<TRect>& Areas);

  // One complete frame: OpenGL set-up from the display options, Draw, the overlay.
  void DrawAll();
  // For an OpenGL saver, asked with its context current and the projection and viewport set as
  // its next Draw has them: window areas (top left origin, exclusive ends, which may overlap)
  // outside which that Draw leaves the frame black; false when it may draw anywhere.
  virtual bool FrameExtent(std::vector<TRect>& Areas) { return false; }
  // Whether FrameExtent may know the areas.
  virtual bool KnowsFrameExtent() const { return false; }
  // Whether the saver may draw its frames straight into window pixels (DrawAllInto).
  virtual bool DrawsInto() const { return false; }
  // The frame drawn straight into Height rows of Width window pixels (B, G, R words), the top row
  // at Rows and each next one Stride bytes on, instead of into the back bitmap: a window's shared
  // picture, then sent without a copy. HoldsLastFrame: the rows show the last frame, for a saver
  // that draws over it. False, with nothing drawn, where the saver cannot or overlay lines are
  // shown; the frame is then drawn into the back bitmap as usual.
  bool DrawAllInto(uint32_t* Rows, ptrdiff_t Stride, int32_t Width, int32_t Height, bool HoldsLastFrame);
  float UserLen(float X, float Y, float Z) const;
  void LookTo(float X, float Y, float Z);
  // The frame timer of the owning window, to read.
  const TDTimer& GetTimer() const;
  // One line of overlay text at pixel X, Y (top left); BackColor clNone: no box.
  void DrawInfoText(int X, int Y, const std::string& Text, TColor TextColor, TColor BackColor);
  // The lines of the overlay as they would be drawn now (label and value, position), for tests.
  struct TInfoLine {
    std::string Text;
    int X, Y;
    bool operator==(const TInfoLine&) const = default;
  };
  std::vector<TInfoLine> InfoLines();

  TSaverForm* FParentForm = nullptr;
  // The overlay lines the last DrawInfo drew; not valid before the first one.
  std::vector<TInfoLine> FDrawnInfo;
  bool FDrawnInfoValid = false;
  bool Mode2D = false;
  int64_t Clock = 0;
  int64_t ElapsedTime = 0;
  float UserX = 0, UserY = 0, UserZ = 0, UserAngleXZ = 0, UserAngleY = 0;
  std::string Info;

 protected:
  void DrawInfo();
  // The viewer's look (position, angles), multiplied onto the current matrix as DrawAll does
  // onto the projection.
  void LookFromViewer() const;
  // The look from a place (X, Y, Z, AngleXZ, AngleY, as the viewer's) onto the current matrix.
  static void LookFrom(const float (&Place)[5]);
  // Window areas (top left origin, exclusive ends, inside the viewport) that together cover Count
  // line segments given in object coordinates (Segments[i][0] to Segments[i][1]) under Modelview
  // and the projection and viewport as DrawAll sets them for Draw: each segment clipped at the
  // near plane and cut into pieces of at most 32 pixels, each piece's box widened by two pixels
  // each side for the rasteriser's rounding. None when no segment shows; the whole viewport when
  // a segment's projection cannot be trusted.
  std::vector<TRect> ProjectedSegmentsAreas(const float (*Segments)[2][3], int Count,
                                            const double (&Modelview)[16]) const;
  // DrawAllInto's picture, for a saver whose DrawsInto may be true.
  virtual bool DrawInto(uint32_t* Rows, ptrdiff_t Stride, int32_t Width, int32_t Height, bool HoldsLastFrame) {
    return false;
  }
};

// A coloured tetrahedron in the current matrices (Triangle and Labyrinth savers).
void DrawTetrahedron();
// The viewer spotlight on GL_LIGHT0 along the viewing direction of a saver.
void SetViewerSpotlight(const TSaver& Saver);
// The same for any light (an OpenGL light name) and cone.
void SetSpotlight(const TSaver& Saver, unsigned Light, float Cutoff);

// The local date and time (days since 30 December 1899) the savers and the overlay show: the
// system's, unless a source is set (the renderer simulates one). Empty restores the system's.
void SetSaverDateTimeSource(std::function<double()> Source);
bool SaverDateTimeSimulated();
double SaverDateTime();
