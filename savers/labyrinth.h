// The Labyrinth saver: a random maze on a 26 × 26 grid built as textured wall blocks, a walker
// (a tetrahedron) wandering its corridors, and a camera circling above one corner.
#pragma once
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>

#include "core/types.h"
#include "savers/saver.h"

class TDBitmap;
class TMazeScene;

enum TLField : uint8_t { lfFloor = 0, lfWall = 1 };
inline constexpr int LabSize = 26;
// Cell (r, c), row r and column c both 0..25, is element r·26 + c.
using TLab = std::array<TLField, LabSize * LabSize>;
using PLab = TLab*;
inline TLField& LabCell(TLab& Lab, int Row, int Col) {
  assert(Row >= 0 && Row < LabSize && Col >= 0 && Col < LabSize);
  return Lab[size_t(Row * LabSize + Col)];
}
inline TLField LabCell(const TLab& Lab, int Row, int Col) {
  assert(Row >= 0 && Row < LabSize && Col >= 0 && Col < LabSize);
  return Lab[size_t(Row * LabSize + Col)];
}

enum TDirection : uint8_t { diLeft = 0, diBottom = 1, diRight = 2, diTop = 3 };
// The step (row, column) of a heading; (0, 0) for any other value.
void DirectionVector(TDirection D, int& DRow, int& DCol);
// The row and column steps of directions 0..3 as the maze generators use them.
inline constexpr int DirRow[4] = {0, -1, 0, 1};
inline constexpr int DirCol[4] = {-1, 0, 1, 0};
inline constexpr const char* MazeTextureNames[2] = {"Brick", "AqFish"};

// A position in cells: X along rows, Y along columns.
struct TPos {
  double X = 0, Y = 0;
};

// A perfect maze on the 12 × 12 rooms at odd rows and columns 1..23, entrance (1, 0), exit
// (23, 24); row 25 and column 25 are left as they are.
void BuildMaze(TLab& Lab);
// A new maze over the whole grid: row 25 and column 25 form an open corridor that rooms can
// also be carved from.
void RebuildMaze(TLab& Lab);
// Opens one wall of every dead end inside the border (cells later in the scan see the walls
// already opened).
void OpenDeadEnds(TLab& Lab);
// Index k with probability Weights[k] / sum; uniform over 0..3 when the sum is not positive.
int WeightedRandom(const int32_t (&Weights)[4]);
// The weights of the headings Heading + k (mod 4) for a walker on cell (Row, Col): k = 0
// straight on, 1 and 3 the turns, 2 back (only at a dead end).
void ChoiceWeights(const TLab& Lab, int32_t Row, int32_t Col, TDirection Heading, int32_t (&Weights)[4]);

// The walker.
class TObj {
 public:
  TObj();  // runs Initialize
  void Initialize();
  // One move of a fifth of a cell (once per frame); the owner is passed along but not used.
  void Step(TSaver* S);
  // Picks the next heading at the current cell.
  void ChooseDirection();

  TPos Pos;
  int32_t lbx = 0, lby = 0;  // the cell of the last choice; not reset by Initialize
  TDirection Direction = diTop;
  double Angle = 0;
  PLab Lab = nullptr;
};

// How the saver sends the cells to OpenGL: the cached scene (same picture, far fewer calls)
// whenever the depth test decides visibility, or always block by block.
enum TCellDrawing : uint8_t { cdCached, cdImmediate };

class TLabirinthSaver : public TSaver {
 public:
  TLabirinthSaver();
  ~TLabirinthSaver() override;
  void Initialize() override;
  void Step() override;
  void SetCamera() override;
  void Draw() override;
  void DoubleClick() override;

  // The hue index of the walls at a clock: 2 steps per second, a cycle of 1529.
  static int64_t WallColorIndex(int64_t Clock, int64_t Frequency);
  // The wall colour at a clock: the hue halfway to grey, then lighter.
  static TColor WallColor(int64_t Clock, int64_t Frequency);
  // The texture detail level 0..3 of a wall block whose centre is D away from the viewer.
  static int DetailLevel(float D);

  void BuildMaze() { ::BuildMaze(Lab); }
  void RebuildMaze() { ::RebuildMaze(Lab); }
  void OpenDeadEnds() { ::OpenDeadEnds(Lab); }

  std::unique_ptr<TDBitmap> Bricks[2];
  unsigned int TexLab[8] = {};  // picture p at detail level k is name 4·p + k
  TLab Lab;
  std::unique_ptr<TObj> Obj;
  int32_t ClickMode = 0;
  bool TexturesInitialized = false;
  TCellDrawing CellDrawing = cdCached;
  // The cached cells (tests and benchmarks look at what it sent).
  const TMazeScene& Scene() const { return *FScene; }

 private:
  void InitializeTextures();
  void SetLamp();
  // The floor and wall blocks one by one, in the order column, then row.
  void DrawCellsImmediate(const uint8_t (&WallRGB)[3]);
  std::unique_ptr<TMazeScene> FScene;
};
