// The read-or-write family of TDIniFile (one call that reads or writes a variable, so that a
// component's load and save share one routine) and the callback registry.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

#include "core/exceptions.h"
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

namespace {
constexpr const char* kNotANumber = "no number";
constexpr const char* kOutOfRange = "out of range";

// The stored text of a key, or nothing when the key is missing.
bool StoredText(TDIniFile& Ini, const std::string& Section, const std::string& Ident, std::string& Text) {
  if (!Ini.ValueExists(Section, Ident)) return false;
  Text = Ini.ReadString(Section, Ident, std::string());
  return true;
}

// An integer key read by the integer rule, or kept (with a warning) when its text holds no number.
template <typename T>
bool ReadInteger(TDIniFile& Ini, const std::string& Section, const std::string& Ident, T& Value) {
  std::string text;
  if (!StoredText(Ini, Section, Ident, text) || text.empty()) return false;
  if (!IniIntegerReadable(text)) {
    Ini.ReportUnreadable(Section, Ident, text, kNotANumber);
    return false;
  }
  return true;
}

// A float, date or time key: the reader's conversion error, or a value the variable cannot
// hold, keeps the variable's value and is reported.
template <typename T, typename Read>
void ReadOrKeep(TDIniFile& Ini, const std::string& Section, const std::string& Ident, T& Value, Read ReadValue) {
  try {
    const long double v = ReadValue();
    if (std::isfinite(v) && std::fabs(v) > (long double)std::numeric_limits<T>::max()) {
      Ini.ReportUnreadable(Section, Ident, Ini.ReadString(Section, Ident, std::string()), kOutOfRange);
      return;
    }
    Value = T(v);
  } catch (const EConvertError& e) {
    Ini.ReportUnreadable(Section, Ident, Ini.ReadString(Section, Ident, std::string()), e.what());
  }
}
}  // namespace

void TDIniFile::ReportUnreadable(const std::string& Section, const std::string& Ident, std::string_view Text,
                                 const std::string& Reason) {
  std::string id = Section;
  id.append(1, '\0').append(Ident).append(1, '\0').append(Text.substr(0, 4096));
  if (std::find(FUnreadable.begin(), FUnreadable.end(), id) != FUnreadable.end()) return;
  FUnreadable.push_back(std::move(id));
  if (FQuiet) return;
  // A damaged file may hold anything: the text is shown escaped and cut to a readable length.
  constexpr size_t kShown = 200;
  std::string shown = AddEscape(std::string(Text.substr(0, kShown)));
  if (Text.size() > kShown) shown += "...";
  std::string reason = Reason;
  for (char& c : reason)
    if (c == '\r' || c == '\n') c = ' ';
  LogAdd("Settings file " + FFileName + ": [" + AddEscape(Section) + "] " + AddEscape(Ident) + "=\"" + shown +
             "\" cannot be read (" + reason + "); the default is used.",
         mlWarning);
}

void TDIniFile::RWBool(const std::string& Section, const std::string& Ident, bool& Value, bool Save) {
  if (Save)
    WriteBool(Section, Ident, Value);
  else if (ReadInteger(*this, Section, Ident, Value))
    Value = ReadBool(Section, Ident, Value);
}

void TDIniFile::RWByteBool(const std::string& Section, const std::string& Ident, int8_t& Value, bool Save) {
  if (Save)
    WriteBool(Section, Ident, Value != 0);
  else if (ReadInteger(*this, Section, Ident, Value))
    Value = ReadBool(Section, Ident, Value != 0) ? -1 : 0;
}

namespace {
// The narrow integers go through the 32-bit operations and keep the low bits.
template <typename T>
void RWNarrow(TDIniFile& Ini, const std::string& Section, const std::string& Ident, T& Value, bool Save) {
  if (Save)
    Ini.WriteNum(Section, Ident, int32_t(Value));
  else if (ReadInteger(Ini, Section, Ident, Value))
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

namespace {
// The text the two extreme 64-bit values are written as; it reads back as 0 without complaint.
bool OutOf64BitRange(TDIniFile& Ini, const std::string& Section, const std::string& Ident) {
  return Ini.ReadString(Section, Ident, std::string()) == "Out of 64-bit range";
}
}  // namespace

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, uint32_t& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, int64_t(Value));
  else if (OutOf64BitRange(*this, Section, Ident) || ReadInteger(*this, Section, Ident, Value))
    Value = uint32_t(ReadNum(Section, Ident, int64_t(Value)));
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, int64_t& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, Value);
  else if (OutOf64BitRange(*this, Section, Ident) || ReadInteger(*this, Section, Ident, Value))
    Value = ReadNum(Section, Ident, Value);
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, float& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, (long double)Value, fwSingle);
  else
    ReadOrKeep(*this, Section, Ident, Value, [&] { return ReadNum(Section, Ident, (long double)Value); });
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, double& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, (long double)Value, fwDouble);
  else
    ReadOrKeep(*this, Section, Ident, Value, [&] { return ReadNum(Section, Ident, (long double)Value); });
}

void TDIniFile::RWNum(const std::string& Section, const std::string& Ident, long double& Value, bool Save) {
  if (Save)
    WriteNum(Section, Ident, Value);
  else
    ReadOrKeep(*this, Section, Ident, Value, [&] { return ReadNum(Section, Ident, Value); });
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
    if (ordinal >= 0 && ordinal < TypeInfo.Count) {
      Value = uint8_t(ordinal);
      return;
    }
  }
  if (!text->empty()) ReportUnreadable(Section, key, *text, "not one of the names");
}

void TDIniFile::RWPoint(const std::string& Section, const std::string& Ident, TPoint& Value, bool Save) {
  if (Save) {
    WriteString(Section, Ident, std::to_string(Value.X) + ";" + std::to_string(Value.Y));
    return;
  }
  const TIniString* found = FindValue(Section, Ident);
  if (!found) return;
  const std::string_view text = *found;
  const size_t semi = text.find(';');
  const std::string_view y = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
  if (!IniIntegerReadable(text) || !IniIntegerReadable(y)) {
    ReportUnreadable(Section, Ident, text, kNotANumber);
    return;
  }
  Value.X = IniTextToInt32(text, Value.X);
  Value.Y = IniTextToInt32(y, Value.Y);
}

void TDIniFile::RWDate(const std::string& Section, const std::string& Ident, double& Value, bool Save) {
  if (Save)
    WriteDate(Section, Ident, Value);
  else
    ReadOrKeep(*this, Section, Ident, Value, [&] { return (long double)ReadDate(Section, Ident, Value); });
}

void TDIniFile::RWTime(const std::string& Section, const std::string& Ident, double& Value, bool Save) {
  if (Save)
    WriteTime(Section, Ident, Value);
  else
    ReadOrKeep(*this, Section, Ident, Value, [&] {
      // A time of day: a duration of a day or more is no such time.
      const double t = ReadTime(Section, Ident, Value);
      if (!(t >= 0 && t < 1) && t != Value) throw EConvertError("not a time of day");
      return (long double)t;
    });
}

void TDIniFile::RWDateTime(const std::string& Section, const std::string& Ident, double& Value, bool Save) {
  if (Save)
    WriteDateTime(Section, Ident, Value);
  else
    ReadOrKeep(*this, Section, Ident, Value, [&] { return (long double)ReadDateTime(Section, Ident, Value); });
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
  if (!Save) {
    int32_t v = DefVal;
    RWNum(Section, Ident, v, false);
    return v;
  }
  WriteNum(Section, Ident, SaveVal);
  return SaveVal;
}

bool TDIniFile::RWBGF(const std::string& Section, const std::string& Ident, bool SaveVal, bool DefVal, bool Save) {
  if (!Save) {
    bool v = DefVal;
    RWBool(Section, Ident, v, false);
    return v;
  }
  WriteBool(Section, Ident, SaveVal);
  return SaveVal;
}

long double TDIniFile::RWFGF(const std::string& Section, const std::string& Ident, long double SaveVal,
                             long double DefVal, bool Save) {
  // The stored form always uses "." whatever the user's decimal separator.
  if (!Save) {
    long double v = DefVal;
    RWNum(Section, Ident, v, false);
    return v;
  }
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

void TDIniFile::ReadGuarded(TRWOptions RWOptions) {
  // A component whose reading fails keeps the values it had: the program goes on with them.
  try {
    RWOptions(false);
  } catch (const std::exception& e) {
    LogAdd("Settings file " + FFileName + ": a component's settings could not all be read (" +
               AddEscape(e.what()) + "); the values not read keep their defaults.",
           mlWarning);
  }
}

void TDIniFile::RegisterRW(TRWOptions RWOptions) {
  if (!RWOptions.Code) return;
  LogAdd("RegisterRW " + CodeNumber(RWOptions), mlDebug);
  FRWList.push_back(RWOptions);
  ReadGuarded(RWOptions);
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
