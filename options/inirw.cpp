// The read-or-write family of TDIniFile (one call that reads or writes a variable, so that a
// component's load and save share one routine) and the callback registry.
#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdio>

#include "core/strings.h"
#include "options/escape.h"
#include "options/inifile.h"
#include "services/messages.h"

void TDIniFile::RWString(const std::string& Section, const std::string& Ident, std::string& Value, bool Save) {
  if (Save)
    WriteString(Section, Ident, Value);
  else
    Value = ReadString(Section, Ident, Value);
}

void TDIniFile::RWFileName(const std::string& Section, const std::string& Ident, std::string& Value, bool Save) {
  RWString(Section, Ident, Value, Save);
}

void TDIniFile::RWMultilineString(const std::string& Section, const std::string& Ident, std::string& Value,
                                  bool Save) {
  if (Save)
    WriteString(Section, Ident, AddEscape(Value));
  else
    Value = RemoveEscape(ReadString(Section, Ident, std::string()));
}

void TDIniFile::RWBool(const std::string& Section, const std::string& Ident, bool& Value, bool Save) {
  if (Save)
    WriteBool(Section, Ident, Value);
  else
    Value = ReadBool(Section, Ident, Value);
}

void TDIniFile::RWByteBool(const std::string& Section, const std::string& Ident, int8_t& Value, bool Save) {
  if (Save)
    WriteBool(Section, Ident, Value != 0);
  else
    Value = ReadBool(Section, Ident, Value != 0) ? -1 : 0;
}

namespace {
// The narrow integers go through the 32-bit operations and keep the low bits.
template <typename T>
void RWNarrow(TDIniFile& Ini, const std::string& Section, const std::string& Ident, T& Value, bool Save) {
  if (Save)
    Ini.WriteNum(Section, Ident, int32_t(Value));
  else
    Value = T(Ini.ReadNum(Section, Ident, int32_t(Value)));
}
}  // namespace

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, int8_t& Value, bool Save) {
  RWNarrow(*this, Section, Ident, Value, Save);
}
void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, uint8_t& Value, bool Save) {
  RWNarrow(*this, Section, Ident, Value, Save);
}
void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, int16_t& Value, bool Save) {
  RWNarrow(*this, Section, Ident, Value, Save);
}
void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, uint16_t& Value, bool Save) {
  RWNarrow(*this, Section, Ident, Value, Save);
}
void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, int32_t& Value, bool Save) {
  RWNarrow(*this, Section, Ident, Value, Save);
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, uint32_t& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, int64_t(Value));
  else
    Value = uint32_t(ReadNum(Section, Ident, int64_t(Value)));
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, int64_t& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, Value);
  else
    Value = ReadNum(Section, Ident, Value);
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, float& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, (long double)Value, fwSingle);
  else
    Value = float(ReadNum(Section, Ident, (long double)Value));
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, double& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, (long double)Value, fwDouble);
  else
    Value = double(ReadNum(Section, Ident, (long double)Value));
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, long double& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, Value);
  else
    Value = ReadNum(Section, Ident, Value);
}

void TDIniFile::RWEnum(const std::string& Section, const TEnumTypeInfo& TypeInfo, uint8_t& Value, bool Save) {
  std::string key = TypeInfo.Name;
  if (!key.empty() && key[0] == 'T') key.erase(0, 1);
  if (Save) {
    const std::string name = EnumName(TypeInfo, Value);
    WriteString(Section, key, name.empty() ? std::to_string(Value) : name);
    return;
  }
  const TIniString* text = FindValue(Section, key);
  if (!text) return;
  for (int32_t i = 0; i < TypeInfo.Count; ++i) {
    if (SameTextAscii(*text, TypeInfo.Names[i])) {
      Value = uint8_t(i);
      return;
    }
  }
  if (!text->empty() && (*text)[0] >= '0' && (*text)[0] <= '9') {
    // An ordinal outside the enumeration would index past every table of it: it is ignored.
    const int64_t ordinal = IniTextToInt64(*text, Value);
    if (ordinal >= 0 && ordinal < TypeInfo.Count) Value = uint8_t(ordinal);
  }
}

void TDIniFile::RWPoint(const std::string& Section, const std::string& Ident, TPoint& Value, bool Save) {
  if (Save) {
    WriteString(Section, Ident, std::to_string(Value.X) + ";" + std::to_string(Value.Y));
    return;
  }
  const TIniString* found = FindValue(Section, Ident);
  if (!found) return;
  const std::string_view text = *found;
  Value.X = IniTextToInt32(text, Value.X);
  const size_t semi = text.find(';');
  Value.Y = IniTextToInt32(semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1), Value.Y);
}

void TDIniFile::RWDate(const std::string& Section, const std::string& Ident, double& Value, bool Save) {
  if (Save)
    WriteDate(Section, Ident, Value);
  else
    Value = ReadDate(Section, Ident, Value);
}

void TDIniFile::RWTime(const std::string& Section, const std::string& Ident, double& Value, bool Save) {
  if (Save)
    WriteTime(Section, Ident, Value);
  else
    Value = ReadTime(Section, Ident, Value);
}

void TDIniFile::RWDateTime(const std::string& Section, const std::string& Ident, double& Value, bool Save) {
  if (Save)
    WriteDateTime(Section, Ident, Value);
  else
    Value = ReadDateTime(Section, Ident, Value);
}

namespace {
// A stored count is trusted only as far as the section has keys to back it: a damaged count must
// not make a read run for billions of steps or fill memory with empty lines.
int32_t BackedCount(TDIniFile& Ini, const std::string& Section, int32_t Count) {
  const int32_t s = Ini.GetSectionIndex(Section);
  const int32_t keys = s < 0 ? 0 : Ini.Sections()[size_t(s)].KeyCount();
  return std::clamp(Count, 0, keys);
}
}  // namespace

void TDIniFile::RWFileNames(const std::string& Section, const std::string& Ident, std::vector<std::string>& Values,
                            bool Save) {
  if (Save) {
    WriteNum(Section, "Count", int32_t(Values.size()));
    for (size_t i = 0; i < Values.size(); ++i) WriteString(Section, std::to_string(i), Values[i]);
    return;
  }
  Values.clear();
  const int32_t count = BackedCount(*this, Section, ReadNum(Section, "Count", int32_t(0)));
  Values.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) Values.push_back(ReadString(Section, std::to_string(i), std::string()));
}

void TDIniFile::RWStrings(const std::string& Section, std::vector<std::string>& Val, bool Save) {
  if (Save) {
    const int32_t count = int32_t(Val.size());
    WriteNum(Section, "LineCount", count);
    for (int32_t i = 0; i < count; ++i) WriteString(Section, "Line" + std::to_string(i), Val[size_t(i)]);
    for (int32_t i = count; ValueExists(Section, "Line" + std::to_string(i)); ++i)
      DeleteValue(Section, "Line" + std::to_string(i));
    return;
  }
  const int32_t count = ValueExists(Section, "LineCount")
                            ? BackedCount(*this, Section, ReadNum(Section, "LineCount", int32_t(Val.size())))
                            : int32_t(Val.size());
  for (int32_t i = 0; i < count; ++i) Val.push_back(ReadString(Section, "Line" + std::to_string(i), std::string()));
}

std::string TDIniFile::RWStringF(const std::string& Section, const std::string& Ident, const std::string& SaveVal,
                                 const std::string& DefVal, bool Save) {
  if (!Save) return ReadString(Section, Ident, DefVal);
  WriteString(Section, Ident, SaveVal);
  return SaveVal;
}

int32_t TDIniFile::RWSGF(const std::string& Section, const std::string& Ident, int32_t SaveVal, int32_t DefVal,
                         bool Save) {
  if (!Save) return ReadNum(Section, Ident, DefVal);
  WriteNum(Section, Ident, SaveVal);
  return SaveVal;
}

bool TDIniFile::RWBGF(const std::string& Section, const std::string& Ident, bool SaveVal, bool DefVal, bool Save) {
  if (!Save) return ReadBool(Section, Ident, DefVal);
  WriteBool(Section, Ident, SaveVal);
  return SaveVal;
}

long double TDIniFile::RWFGF(const std::string& Section, const std::string& Ident, long double SaveVal,
                             long double DefVal, bool Save) {
  // The stored form always uses "." whatever the user's decimal separator.
  if (!Save) return ReadNum(Section, Ident, DefVal);
  WriteNum(Section, Ident, SaveVal);
  return SaveVal;
}

// ---- Callback registry ----------------------------------------------------------------------

namespace {
std::string CodeNumber(const TRWOptions& RW) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRIuPTR, reinterpret_cast<uintptr_t>(RW.Code));
  return buf;
}
}  // namespace

void TDIniFile::RegisterRW(TRWOptions RWOptions) {
  if (!RWOptions.Code) return;
  LogAdd("RegisterRW " + CodeNumber(RWOptions), mlDebug);
  FRWList.push_back(RWOptions);
  RWOptions(false);
}

void TDIniFile::UnregisterRW(TRWOptions RWOptions) {
  if (!RWOptions.Code) return;
  LogAdd("UnregisterRW " + CodeNumber(RWOptions), mlDebug);
  RWOptions(true);
  // The object is compared too: two windows of one class register the same code, and removing
  // the other one's entry would leave a callback into a destroyed window.
  for (size_t i = 0; i < FRWList.size(); ++i) {
    if (FRWList[i].Code == RWOptions.Code && FRWList[i].Data == RWOptions.Data) {
      FRWList.erase(FRWList.begin() + std::ptrdiff_t(i));
      return;
    }
  }
}
