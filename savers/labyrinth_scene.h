// The Labyrinth's cells as cached geometry: the faces a maze can show, kept until the maze
// changes, drawn per frame in a few vertex-array batches instead of block by block.
#pragma once
#include <cstdint>
#include <vector>

#include "savers/labyrinth.h"

class TMazeScene {
 public:
  // Draws the floor and wall blocks of the saver's maze. With the depth test on and the viewer
  // above the walls this gives the picture of the block-by-block loop: faces between two walls,
  // faces turned away when face culling is on and blocks outside the view make no pixel there
  // either.
  void Draw(const TLabirinthSaver& Saver, const uint8_t (&WallRGB)[3]);

  // What the last Draw sent (tests and benchmarks).
  struct TStats {
    int32_t Floors = 0, Sides = 0, Tops = 0;
  };
  const TStats& LastStats() const { return FStats; }
  int64_t Draws() const { return FDraws; }

 private:
  // One quad: four vertices of x, y, z, normal x, y, z, s, t.
  struct TQuad {
    float V[4][8];
  };
  struct TBlock {
    int16_t Row, Col;
    uint32_t FirstSide;  // into FSides
    uint8_t SideCount;
  };
  void Build(const TLab& Lab);

  TLab FBuiltFrom{};
  bool FBuilt = false;
  std::vector<TQuad> FSides;  // the side faces that touch no other wall, by block
  std::vector<float> FSideFacing;  // per side face: the plane (normal x, y, z, offset) it faces out of
  std::vector<TQuad> FTops;   // one per block
  std::vector<TQuad> FFloors;
  std::vector<TBlock> FBlocks;
  std::vector<uint32_t> FFloorCells;  // row·26 + column of each floor quad
  // Per frame: vertex indices of the quads to draw.
  std::vector<uint32_t> FSideIndex[4], FTopIndex, FFloorIndex;
  TStats FStats;
  int64_t FDraws = 0;
};
