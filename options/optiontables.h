// Option tables: a static table of TOption rows describing a group of settings, a parallel array
// of TParam values, and reading or writing a whole table under one section of a settings file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "options/enuminfo.h"

class TDIniFile;

// The kind of an option and of its editor.
enum TVisualStyle : uint8_t {
  vsCheck, vsSpin, vsFloat, vsCombo, vsButton, vsString, vsFilename, vsDirectory, vsStrings, vsTime, vsColor,
  vsUnknown
};
inline constexpr const char* VisualStyleNames[] = {"vsCheck",     "vsSpin",    "vsFloat",   "vsCombo",
                                                   "vsButton",    "vsString",  "vsFilename", "vsDirectory",
                                                   "vsStrings",   "vsTime",    "vsColor",   "vsUnknown"};

struct TOption {
  std::string Name;  // the stored key and the root of the dialog's label; filled by InitOptionNames
  TVisualStyle Typ = vsUnknown;
  uint8_t Reserved[3] = {0, 0, 0};
  int32_t Default = 0;  // vsCheck 0/1, vsFloat as a whole number, vsCombo the index, vsTime ms
  int32_t Minimum = 0;
  int32_t Maximum = 0;
  std::string DefaultStr;  // the string styles' default; vsCombo: the captions, TAB separated
};

struct TParam {
  std::string Str;
  union {
    int32_t Num;
    int32_t Bool;  // false = 0, true = any other value (-1 where the program sets it)
    int64_t ExNum;
    const char16_t* C;
    double Float;
  };
  TParam() : ExNum(0) {}
};

inline constexpr int32_t MaxOptions = 1024;
using TOptions = std::array<TOption, MaxOptions>;
using TParams = std::array<TParam, MaxOptions>;

// Names rows 0 … MaxIndex after the enumeration's values, each without its two-letter prefix;
// vsColor rows get the whole 32-bit range so that system colours pass range checks.
void InitOptionNames(const TEnumTypeInfo& TypeInfo, TOption* Options, int32_t MaxIndex);
// Raise "Invalid option type." for vsUnknown.
void DefaultParam(const TOption& Option, TParam& Param);
void DefaultOptions(const TOption* Options, int32_t Count, TParam* Params);
bool SameAsDefault(const TOption& Option, const TParam& Param);
// Reads (Save false) or writes rows 0 … Count-1 under Section, each under its option's name.
// A vsUnknown row raises "Invalid option visual style.". A stored value that cannot be read (a
// combo text that is neither a caption nor a number in range, a number without digits) gives
// the option's default and a warning in the log.
void RWOptions(const TOption* Options, int32_t Count, TParam* Params, TDIniFile& IniFile, const std::string& Section,
               bool Save);

// The captions of a combo option: DefaultStr cut at each TAB (none for an empty text).
std::vector<std::string> OptionCaptions(const std::string& DefaultStr);
// The stored text of a combo value: its caption, or the index in decimal past the captions.
std::string ParamToStr(const TOption& Option, const TParam& Param);
// A caption gives its index; other text is read by the numeric reader within the option's range.
void StrToParam(const TOption& Option, const std::string& Text, TParam& Param);
