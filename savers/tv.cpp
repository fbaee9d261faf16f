// The TV saver: the noise chain over alternate rows, and the screen drawn with the whole
// picture put every frame into the bound texture.
#include "savers/tv.h"

#include <GL/gl.h>

#include <memory>

#include "core/random.h"
#include "savers/lines.h"

namespace {
TSaverRegistrar tvReg({.Mode = smTV, .Maker = [] { return std::unique_ptr<TSaver>(new TTVSaver); }, .BoxedOverlay = true});
}  // namespace

TTVSaver::TTVSaver() { Mode2D = true; }

void TTVSaver::Noise(uint32_t Parity) {
  // Each grey value is the previous one with random low bits flipped: below 128 the draw stays
  // under 128, above it under the value itself, so the snow has both fine and coarse grain.
  uint32_t a = uint32_t(Random(256));
  for (int y = int(Parity % 2); y < TVHeight; y += 2) {
    uint8_t* p = &Tex[size_t(y) * TVWidth * 4];
    for (int x = 0; x < TVWidth; ++x, p += 4) {
      a ^= uint32_t(Random(int32_t(a | 128)));
      p[0] = p[1] = p[2] = uint8_t(a);
      p[3] = 255;
    }
  }
}

void TTVSaver::Step() { Noise(FParentForm ? GetTimer().TimerCount % 2 : 0); }

void TTVSaver::SetCamera() {
  TSaver::SetCamera();
  UserX = 0;
  UserY = 0;
  UserZ = 2;
  LookTo(0, 0, -1);
}

void TTVSaver::Draw() {
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, MaterialColor);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, MaterialSpecular);
  glLoadIdentity();
  glScalef(12, 12, 12);
  glColor3ub(255, 255, 255);
  glEnable(GL_TEXTURE_2D);
  // No texture name of our own: the picture goes into whichever 2D texture is bound. Once that
  // texture has the picture's size and format, only its pixels are replaced: new storage every
  // frame makes the software driver set the texture up again each time.
  GLint tw = 0, th = 0, format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  if (tw == TVWidth && th == TVHeight && (format == GL_RGBA || format == GL_RGBA8))
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TVWidth, TVHeight, GL_RGBA, GL_UNSIGNED_BYTE, Tex);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TVWidth, TVHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, Tex);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const float w = 4.0f / 3.0f;
  glBegin(GL_QUADS);
  glNormal3f(0, 0, -1);
  glTexCoord2f(1, 1);
  glVertex3f(w, 1, -1.725f);
  glTexCoord2f(0, 1);
  glVertex3f(-w, 1, -1.725f);
  glTexCoord2f(0, 0);
  glVertex3f(-w, -1, -1.725f);
  glTexCoord2f(1, 0);
  glVertex3f(w, -1, -1.725f);
  glEnd();
}
