// The saver classes of this build, by family.
#pragma once
#include <functional>

#include "savers/saver.h"

// Blank and Clock.
class TBlankSaver : public TSaver {
 public:
  TBlankSaver();
  void Step() override {}
  void Draw() override;
  bool StillPicture() override { return true; }
};

class TClockSaver : public TSaver {
 public:
  TClockSaver() = default;
  void Step() override {}
  void Draw() override;
  // The hand angles in degrees for a time of day (counter-clockwise positive).
  static void HandAngles(int Hour, int Minute, int Second, double& HourAngle, double& MinuteAngle,
                         double& SecondAngle);
};

// Where the Clock reads the time of day; tests set a fixed one. Without it the Clock reads the
// savers' date and time (savers/saver.h).
void SetClockTimeSource(std::function<void(int& Hour, int& Minute, int& Second)> Source);
