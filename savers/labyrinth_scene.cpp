// The Labyrinth's cached cells. Building keeps, per maze, the floor quads, the wall tops and
// those side faces that do not lie against another wall (those are inside the wall mass and
// hidden from a viewer above the walls). Each frame drops blocks outside the view and, when
// OpenGL culls back faces anyway, the faces turned away, sorts the side faces by detail level
// and sends everything in one vertex-array batch per texture.
#include "savers/labyrinth_scene.h"

#include <GL/gl.h>

#include <cmath>

namespace {
// Corners of the four side faces of a block centred at the origin, with their outward normals,
// in the order and winding of the block-by-block drawing.
struct TSide {
  int DRow, DCol;  // the neighbour cell this face looks at
  float Normal[3];
  float Corner[4][3];
};
constexpr TSide Sides[4] = {
    {0, 1, {0, 0, 1}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
    {0, -1, {0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}},
    {-1, 0, {-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    {1, 0, {1, 0, 0}, {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}},
};
constexpr float TexCoord[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The six planes of the view volume from the projection matrix (the camera lives there; the
// model-view matrix is the identity), normalised, inside where a·x + b·y + c·z + d >= 0.
struct TFrustum {
  float P[6][4];
  void FromProjection() {
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    auto row = [&](int i, int j) { return m[j * 4 + i]; };
    for (int k = 0; k < 6; ++k) {
      int axis = k / 2;
      float sign = k % 2 ? -1.0f : 1.0f;
      for (int j = 0; j < 4; ++j) P[k][j] = row(3, j) + sign * row(axis, j);
      float len = std::sqrt(P[k][0] * P[k][0] + P[k][1] * P[k][1] + P[k][2] * P[k][2]);
      if (len > 0)
        for (float& v : P[k]) v /= len;
    }
  }
  // True when the box lies wholly outside one plane, by a margin, so that it cannot make a pixel.
  bool Outside(float X0, float Y0, float Z0, float X1, float Y1, float Z1) const {
    for (const auto& p : P) {
      // The box corner furthest along the plane's normal.
      float x = p[0] >= 0 ? X1 : X0, y = p[1] >= 0 ? Y1 : Y0, z = p[2] >= 0 ? Z1 : Z0;
      if (p[0] * x + p[1] * y + p[2] * z + p[3] < -0.01f) return true;
    }
    return false;
  }
};

// A face counts as turned away only clearly so; nearly edge-on faces are left to OpenGL.
constexpr float BackFaceMargin = 0.05f;

void AddQuad(std::vector<uint32_t>& Index, uint32_t Quad) {
  for (uint32_t v = 0; v < 4; ++v) Index.push_back(Quad * 4 + v);
}

void DrawQuads(const void* Quads, const std::vector<uint32_t>& Index) {
  if (Index.empty()) return;
  const float* base = static_cast<const float*>(Quads);
  glVertexPointer(3, GL_FLOAT, 8 * sizeof(float), base);
  glNormalPointer(GL_FLOAT, 8 * sizeof(float), base + 3);
  glTexCoordPointer(2, GL_FLOAT, 8 * sizeof(float), base + 6);
  glDrawElements(GL_QUADS, GLsizei(Index.size()), GL_UNSIGNED_INT, Index.data());
}
}  // namespace

void TMazeScene::Build(const TLab& Lab) {
  FBuiltFrom = Lab;
  FBuilt = true;
  FSides.clear();
  FSideFacing.clear();
  FTops.clear();
  FFloors.clear();
  FBlocks.clear();
  FFloorCells.clear();
  for (int c = 0; c < LabSize; ++c)
    for (int r = 0; r < LabSize; ++r) {
      const float cx = 2.0f * r, cz = 2.0f * c;
      if (LabCell(Lab, r, c) == lfFloor) {
        TQuad q{};
        const float corner[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
        for (int v = 0; v < 4; ++v) {
          float* o = q.V[v];
          o[0] = cx + corner[v][0], o[1] = 0, o[2] = cz + corner[v][1];
          o[3] = 0, o[4] = -1, o[5] = 0;
        }
        FFloors.push_back(q);
        FFloorCells.push_back(uint32_t(r * LabSize + c));
        continue;
      }
      TBlock b{int16_t(r), int16_t(c), uint32_t(FSides.size()), 0};
      for (const TSide& s : Sides) {
        int nr = r + s.DRow, nc = c + s.DCol;
        if (nr >= 0 && nr < LabSize && nc >= 0 && nc < LabSize && LabCell(Lab, nr, nc) == lfWall) continue;
        TQuad q{};
        for (int v = 0; v < 4; ++v) {
          float* o = q.V[v];
          o[0] = cx + s.Corner[v][0], o[1] = 1 + s.Corner[v][1], o[2] = cz + s.Corner[v][2];
          o[3] = s.Normal[0], o[4] = s.Normal[1], o[5] = s.Normal[2];
          o[6] = TexCoord[v][0], o[7] = TexCoord[v][1];
        }
        FSides.push_back(q);
        // The face's plane: normal · point = normal · (block centre + normal).
        float offset = s.Normal[0] * (cx + s.Normal[0]) + s.Normal[2] * (cz + s.Normal[2]);
        FSideFacing.insert(FSideFacing.end(), {s.Normal[0], s.Normal[1], s.Normal[2], offset});
        ++b.SideCount;
      }
      TQuad top{};
      const float corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
      for (int v = 0; v < 4; ++v) {
        float* o = top.V[v];
        o[0] = cx + corner[v][0], o[1] = 2, o[2] = cz + corner[v][1];
        o[3] = 0, o[4] = 1, o[5] = 0;
      }
      FTops.push_back(top);
      FBlocks.push_back(b);
    }
}

void TMazeScene::Draw(const TLabirinthSaver& Saver, const uint8_t (&WallRGB)[3]) {
  if (!FBuilt || FBuiltFrom != Saver.Lab) Build(Saver.Lab);
  TFrustum view;
  view.FromProjection();
  GLint cullMode = 0, frontFace = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  const bool cullBack = glIsEnabled(GL_CULL_FACE) && cullMode == GL_BACK && frontFace == GL_CCW;
  const float ex = Saver.UserX, ey = Saver.UserY, ez = Saver.UserZ;

  for (auto& i : FSideIndex) i.clear();
  FTopIndex.clear();
  FFloorIndex.clear();
  FStats = {};
  for (size_t i = 0; i < FFloors.size(); ++i) {
    int r = int(FFloorCells[i] / LabSize), c = int(FFloorCells[i] % LabSize);
    if (cullBack && ey < -BackFaceMargin) continue;  // the floor faces up
    if (view.Outside(2.0f * r - 1, 0, 2.0f * c - 1, 2.0f * r + 1, 0, 2.0f * c + 1)) continue;
    AddQuad(FFloorIndex, uint32_t(i));
  }
  for (size_t i = 0; i < FBlocks.size(); ++i) {
    const TBlock& b = FBlocks[i];
    const float x = 2.0f * b.Row, z = 2.0f * b.Col;
    if (view.Outside(x - 1, 0, z - 1, x + 1, 2, z + 1)) continue;
    int level = TLabirinthSaver::DetailLevel(Saver.UserLen(x, 1, z));
    for (uint32_t f = b.FirstSide; f < b.FirstSide + b.SideCount; ++f) {
      const float* p = &FSideFacing[size_t(f) * 4];
      if (cullBack && p[0] * ex + p[1] * ey + p[2] * ez - p[3] < -BackFaceMargin) continue;
      AddQuad(FSideIndex[level], f);
    }
    if (cullBack && ey - 2 < -BackFaceMargin) continue;
    AddQuad(FTopIndex, uint32_t(i));
  }

  glLoadIdentity();
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // Roughly front to back, so that the depth test turns away hidden pixels before they are
  // shaded: the tops, which nothing above the walls hides, the sides from near to far, and
  // last the floor, most of which lies behind walls.
  glColor3ubv(WallRGB);
  DrawQuads(FTops.data(), FTopIndex);
  glEnable(GL_TEXTURE_2D);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  for (int level = 0; level < 4; ++level) {
    if (FSideIndex[level].empty()) continue;
    glBindTexture(GL_TEXTURE_2D, Saver.TexLab[level]);
    DrawQuads(FSides.data(), FSideIndex[level]);
  }
  glDisable(GL_TEXTURE_2D);
  glColor3ub(255, 255, 255);
  DrawQuads(FFloors.data(), FFloorIndex);
  glPopClientAttrib();

  FStats.Floors = int32_t(FFloorIndex.size() / 4);
  for (auto& i : FSideIndex) FStats.Sides += int32_t(i.size() / 4);
  FStats.Tops = int32_t(FTopIndex.size() / 4);
  ++FDraws;
}
