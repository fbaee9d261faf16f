// Every OpenGL frame starts from the same state, whatever the frames before it left behind: a
// saver that follows another in the same window draws what it draws in a window of its own.
#include "glsavers.h"

TEST_F(GLSaverTest, ASaverDrawsTheSameAfterAnotherSaverLeftItsStateBehind) {
  // Ball leaves lighting, a spot light with its exponent, colour tracking and its materials on;
  // Stars leaves smooth points, point sizes and textures; Elements smooth lines and a viewer's
  // light. The savers that follow draw the same frames from the same start in two windows.
  for (TSaverMode before : {smBall, smStars, smElements})
    for (TSaverMode mode : {smCube, smTriangle}) {
      SetRandSeed(3);
      Start(before);
      for (int i = 0; i < 3; ++i) {
        StepBy(Second / 25);
        Frame();
      }
      SetRandSeed(5);
      window->SwitchMode(mode);
      std::vector<TFrame> followed;
      for (int i = 0; i < 3; ++i) followed.push_back(Frame());

      SetRandSeed(5);
      Start(mode);
      for (int i = 0; i < 3; ++i) {
        const TFrame alone = Frame();
        ASSERT_GT(alone.NonBlack(), 0) << SaverModeCaption(mode);
        const std::vector<uint8_t>& seen = followed[size_t(i)].RGBA;
        int differ = 0;
        for (size_t k = 0; k < seen.size(); ++k) differ += seen[k] != alone.RGBA[k];
        EXPECT_EQ(differ, 0) << SaverModeCaption(mode) << " after " << SaverModeCaption(before) << ", frame " << i;
      }
    }
}
