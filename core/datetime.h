// Date-times as days since 30 December 1899 (the fraction is the time of day), and their parts.
#pragma once
#include <cstdint>

struct TDateTimeParts {
  int32_t Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Whole days of a calendar date (proleptic Gregorian) since 30 December 1899.
int64_t DaysFromCivil(int32_t Year, int32_t Month, int32_t Day);
double EncodeDateTime(const TDateTimeParts& Parts);
// Rounded to the nearest millisecond.
TDateTimeParts DecodeDateTime(double DateTime);
bool IsLeapYear(int32_t Year);
int32_t DaysInMonth(int32_t Year, int32_t Month);
