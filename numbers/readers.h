// The program's one reader of numbers, durations and dates from text. Numbers may be
// expressions over the registered functions ("2+3*4", "Avg(1; 2; 3)", "$FF", "12%", "1:30"),
// or the words MIN and MAX for the bounds; results outside the range are clamped with a message.
#pragma once
#include <cstdint>
#include <string_view>

#include "numbers/parsermessages.h"

// Which separators a reader takes (the UseWinFormat choice): "." and "," as written in files and
// on the command line, or the user's system decimal and thousands separators.
enum TNumberSeparators : uint8_t { nsIO, nsSystem };

// Each reader adds its problems to Messages. With no list given (nullptr), any problem raises
// EConvertError whose message is the list's text, e.g.
// "[Error] (1, 1..4): Undeclared identifier 'abc'".
long double TextToExtended(std::string_view Text, TNumberSeparators UseWinFormat, TParserMessages* Messages,
                           long double MinVal, long double DefVal, long double MaxVal);
// The bounds are divided by Denominator and the result multiplied by it and rounded: with 1000 a
// value given in units comes back in thousandths.
int32_t TextToInteger(std::string_view Text, TNumberSeparators UseWinFormat, int32_t MinVal, int32_t DefVal,
                      int32_t MaxVal, int32_t Denominator = 1, TParserMessages* Messages = nullptr);
uint32_t TextToUnsigned(std::string_view Text, TNumberSeparators UseWinFormat, uint32_t MinVal, uint32_t DefVal,
                        uint32_t MaxVal, int32_t Denominator = 1, TParserMessages* Messages = nullptr);
int64_t TextToInt64(std::string_view Text, TNumberSeparators UseWinFormat, int64_t MinVal, int64_t DefVal,
                    int64_t MaxVal, int32_t Denominator = 1, TParserMessages* Messages = nullptr);
uint8_t TextToByte(std::string_view Text, TNumberSeparators UseWinFormat, uint8_t DefVal,
                   TParserMessages* Messages = nullptr);
// Durations: "90" and "1:30" are 90000 ms, "1:00:00" 3600000, "0.5" 500; "d h m s" parts may also
// be separated by " : ". Text left after the duration adds "Line too long, unused chars".
uint32_t TextToMilliseconds(std::string_view Text, uint32_t MinVal, uint32_t DefVal, TParserMessages* Messages,
                            TNumberSeparators UseWinFormat = nsIO, uint32_t MaxVal = UINT32_MAX);
// Dates as days since 30 December 1899 (0 = none). nsIO reads "2011-01-18", "18.1.2011",
// "1/18/2011", "20110118" and "110118"; nsSystem reads the user's short date format with an
// optional time. An invalid date gives 0 and "Invalid date %1." in Messages, or as a warning
// shown to the user when no list is given.
double TextToDate(std::string_view Text, TNumberSeparators UseWinFormat, TParserMessages* Messages = nullptr);
