// The name table that sits beside an enumeration whose value names the program stores or shows
// (the settings file's enumeration values, option names, mode captions).
#pragma once
#include <cstdint>
#include <string>

struct TEnumTypeInfo {
  const char* Name;          // the type's name, e.g. "TSaverMode"
  const char* const* Names;  // the value names in ordinal order, e.g. "smBlank"
  int32_t Count;
};

// Value Ordinal's name, or an empty text outside the enumeration.
inline std::string EnumName(const TEnumTypeInfo& Info, int32_t Ordinal) {
  return Ordinal >= 0 && Ordinal < Info.Count ? std::string(Info.Names[Ordinal]) : std::string();
}
