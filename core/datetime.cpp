// Conversions between date-time numbers and calendar parts.
#include "core/datetime.h"

#include <cmath>

// Converts dates to day numbers and back with integer arithmetic on 400-year eras of 146097 days.
// Years are counted from March, which puts the leap day last. EncodeDateTime and DecodeDateTime
// add and split off the time of day as the fraction.
bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t y, int32_t m) {
  static const int32_t d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && IsLeapYear(y) ? 29 : d[m - 1];
}

// Howard Hinnant's days-from-civil, shifted to the 1899-12-30 epoch.
int64_t DaysFromCivil(int32_t y, int32_t m, int32_t d) {
  int64_t yy = int64_t(y) - (m <= 2);
  // Subtracting 399 turns truncation into rounding down: year -1 falls in era -1 with yoe 399.
  int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
  int64_t yoe = yy - era * 400;
  // March is month 0: 1 March gives day 0, 1 April (153 + 2) / 5 = 31.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 25569 = days from 1899-12-30 to 1970-01-01
}

static void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  z += 719468 - 25569;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // The last term matters on an era's final day: doe 146096 gives 145999 / 365 = 399, where 146000
  // would give 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int32_t(doy - (153 * mp + 2) / 5 + 1);
  m = int32_t(mp < 10 ? mp + 3 : mp - 9);
  y = int32_t(yy + (m <= 2));
}

double EncodeDateTime(const TDateTimeParts& p) {
  double days = double(DaysFromCivil(p.Year, p.Month, p.Day));
  double t = (p.Hour * 3600000.0 + p.Minute * 60000.0 + p.Second * 1000.0 + p.Millisecond) / 86400000.0;
  // Before the epoch the time is subtracted: 06:00 on 29 December 1899 is -1.25.
  return days >= 0 ? days + t : days - t;
}

TDateTimeParts DecodeDateTime(double dt) {
  TDateTimeParts p;
  // Non-finite or far-off values yield the default parts, midnight on the epoch day.
  if (!std::isfinite(dt) || std::fabs(dt) > 3e6) return p;
  // The fraction counts forward from midnight also before the epoch (negative numbers).
  double whole = std::trunc(dt);
  double frac = std::fabs(dt - whole);
  int64_t ms = std::llround(frac * 86400000.0);
  int64_t days = int64_t(whole);
  if (ms >= 86400000) {
    ms -= 86400000;
    days += dt >= 0 ? 1 : -1;
  }
  CivilFromDays(days, p.Year, p.Month, p.Day);
  p.Hour = int32_t(ms / 3600000);
  p.Minute = int32_t(ms / 60000 % 60);
  p.Second = int32_t(ms / 1000 % 60);
  p.Millisecond = int32_t(ms % 1000);
  return p;
}
