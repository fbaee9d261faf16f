// TDIniFile: lazy loading, saving only changed text, section and key access, typed values, the
// save timer and the program's one settings file.
#include "options/inifile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "core/datetime.h"
#include "core/exceptions.h"
#include "numbers/numtext.h"
#include "numbers/readers.h"
#include "options/file.h"
#include "options/filewatch.h"
#include "options/paths.h"
#include "platform/platform.h"
#include "services/messages.h"

TDIniFile* MainIni = nullptr;

uint64_t IniModelSize(std::string_view Text) {
  uint64_t lines = 0;
  bool content = false;
  for (char c : Text) {
    if (c == '\r' || c == '\n') {
      lines += content;
      content = false;
    } else {
      content = true;
    }
  }
  lines += content;
  return Text.size() + lines * sizeof(TStringPair);
}

uint64_t MaxSettingsMemory(uint64_t FileSize) { return 3 * FileSize + (uint64_t(16) << 20); }

std::string SettingsFileRefusal(const std::string& FileName) {
  const std::string kind = NonRegularKind(FileName);
  if (!kind.empty())
    return "The settings file is not a regular file (" + kind + "); the defaults are used and it is left as it is";
  struct stat st;
  if (stat(FullDir(FileName).c_str(), &st) == 0 && uint64_t(st.st_size) > MaxSettingsFileSize)
    return "The settings file is larger than " + std::to_string(MaxSettingsFileSize >> 20) +
           " MiB; the defaults are used and it is left as it is";
  return std::string();
}

void CreateMainIni() {
  if (!MainIni) MainIni = new TDIniFile(MainIniFileName);
}

void FreeMainIni() {
  delete MainIni;
  MainIni = nullptr;
}

// ---- The file chain --------------------------------------------------------------------------

void TRWFile::SetFileName(const std::string& FileName) {
  FFileName = FileName;
  RWData(false);
}

TDFile::TDFile() : FTimerStart(TimerNowMs()) {}

int64_t TDFile::TimerNowMs() {
  const int64_t f = PerformanceFrequency();
  return f >= 1000 ? PerformanceCounter() / (f / 1000) : PerformanceCounter();
}

bool TDFile::SaveIfDue(int64_t NowMs) {
  if (!FTimerEnabled || NowMs - FTimerStart < int64_t(FSaveInterval)) return false;
  FTimerStart = NowMs;
  TimerTick();
  return true;
}

void TDFile::TimerTick() {
  Unwatch();
  try {
    RWData(true);
  } catch (...) {
    Watch();
    throw;
  }
  Watch();
}

TDIniFile::TDIniFile(const std::string& FileName) {
  SetFileName(FileName);
  FFileSaved = true;
}

TDIniFile::~TDIniFile() {
  if (!FFileSaved) Save();
  StopTimer();
  Unwatch();
  FRWList.clear();
  FSections.clear();
}

void TDIniFile::Watch() {
  WatchFile(this, FFileName, [this] { RWData(false); });
}

void TDIniFile::Unwatch() { UnwatchFile(this); }

void TDIniFile::RWData(bool Save) {
  if (!Save) {
    FreeData();
    FInMemory = false;
  }
  // A callback may register or unregister others: walk by index over the live list.
  for (size_t i = 0; i < FRWList.size(); ++i) {
    if (Save)
      FRWList[i](true);
    else
      ReadGuarded(FRWList[i]);
  }
  if (Save) this->Save();
}

void TDIniFile::FreeData() {
  TIniSections().swap(FSections);
  FInMemory = true;
  FFileSaved = false;
}

// The file stays as it is and the settings keep their defaults; the user is told once per reason.
bool TDIniFile::Refuse(bool HadData) {
  if (FRefusal != FRefusalShown) {
    FRefusalShown = FRefusal;
    IOErrorMessage(FFileName, FRefusal);
  }
  FInMemory = true;
  if (!HadData) FFileSaved = true;
  return false;
}

bool TDIniFile::LoadFromFile(const std::string& FileName) {
  if (!FileName.empty()) FFileName = FileName;
  // Values written while an earlier load failed stay, and stay unsaved.
  const bool hadData = !FSections.empty();
  // Something the program must not read or replace stands at the file's place: the settings
  // keep their defaults, nothing is written there, and the user is told once.
  FRefusal = SettingsFileRefusal(FFileName);
  if (!FRefusal.empty()) return Refuse(hadData);
  if (!FileExists(FFileName)) {
    FInMemory = true;
    if (!hadData) FFileSaved = true;
    Watch();
    return true;
  }
  std::string text;
  if (!ReadFileToString(FFileName, text)) {
    FInMemory = false;
    return false;
  }
  // Each line becomes a key of its own: a file of very many short lines would take many times
  // its size in memory. Such a file is no settings file the program wrote; it is left alone.
  if (IniModelSize(text) > MaxSettingsMemory(text.size())) {
    FRefusal = "The settings file holds too many lines to be read in the memory it may take; the defaults are "
               "used and it is left as it is";
    return Refuse(hadData);
  }
  // The model keeps the text it was cut from: handing it over saves a copy.
  LoadFromText(std::move(text));
  Watch();
  return true;
}

void TDIniFile::LoadFromText(std::string_view Text) { LoadFromText(std::string(Text)); }

void TDIniFile::LoadFromText(std::string&& Text) {
  const bool hadData = !FSections.empty();
  ParseIniText(std::move(Text), FSections);
  FInMemory = true;
  if (!hadData) FFileSaved = true;
}

std::string TDIniFile::Text() {
  EnsureLoaded();
  return IniText(FSections);
}

bool TDIniFile::SaveToFile(const std::string& FileName) {
  EnsureLoaded();
  if (!FRefusal.empty() && FileName == FFileName) {
    FFileSaved = false;
    return false;
  }
  if (!FInMemory) {
    // The file exists but could not be read: writing memory alone would destroy it.
    FFileSaved = false;
    return false;
  }
  bool ok;
  if (FileName == FFileName) {
    // The settings file is saved every minute: a failure is logged and shown once (until a save
    // succeeds again), not asked about at every attempt; the file there is kept as it was.
    std::string error;
    ok = WriteStringToFileSilently(FileName, Text(), fcUTF8, error, fsOwnerWritesOnly);
    if (!ok && !FSaveFailureShown) {
      FSaveFailureShown = true;
      const std::string text = "The settings could not be saved (%1); the settings file %2 is kept as it was.";
      LogAdd(FormatMessageArgs(text, {error, FileName}), mlError);
      ShowMessageDialog(text, {error, FileName}, 60, {"OK"}, mlError, false);
    }
    if (ok) FSaveFailureShown = false;
  } else {
    ok = WriteStringToFile(FileName, Text(), false, fcUTF8, fsOwnerWritesOnly);
  }
  FFileSaved = ok;
  if (ok && FileName == FFileName) UpdateWatchedFileTime(this);
  return ok;
}

int32_t TDIniFile::SectionCount() {
  EnsureLoaded();
  return int32_t(FSections.size());
}

const TIniSections& TDIniFile::Sections() {
  EnsureLoaded();
  return FSections;
}

// ---- Sections and keys ----------------------------------------------------------------------

void TDIniFile::AddSection(const std::string& Section) {
  EnsureLoaded();
  GrowFor(FSections, FSections.size() + 1);
  FSections.emplace_back();
  FSections.back().Name = Section;
  Changed();
}

void TDIniFile::EmptySection(const std::string& Section) {
  const int32_t s = GetSectionIndex(Section);
  if (s < 0) return;
  TKeys().swap(FSections[size_t(s)].Keys);
  Changed();
}

void TDIniFile::DeleteSection(const std::string& Section) {
  const int32_t s = GetSectionIndex(Section);
  if (s < 0) return;
  FSections.erase(FSections.begin() + s);
  Changed();
}

void TDIniFile::DeleteValue(const std::string& Section, const std::string& Ident) {
  const int32_t s = GetSectionIndex(Section);
  const int32_t v = GetValueIndex(s, Ident);
  if (v < 0) return;
  TKeys& keys = FSections[size_t(s)].Keys;
  keys.erase(keys.begin() + v);
  Changed();
}

void TDIniFile::AddValue(int32_t SectionIndex, const std::string& Ident) {
  EnsureLoaded();
  if (SectionIndex < 0 || size_t(SectionIndex) >= FSections.size()) return;
  TKeys& keys = FSections[size_t(SectionIndex)].Keys;
  GrowFor(keys, keys.size() + 1);
  keys.push_back({Ident, std::string()});
  Changed();
}

int32_t TDIniFile::GetSectionIndex(const std::string& Section) {
  EnsureLoaded();
  for (size_t i = 0; i < FSections.size(); ++i)
    if (FSections[i].Name == Section) return int32_t(i);
  return -1;
}

std::string TDIniFile::GetSectionName(int32_t SectionIndex) {
  EnsureLoaded();
  if (SectionIndex < 0 || size_t(SectionIndex) >= FSections.size()) return std::string();
  return FSections[size_t(SectionIndex)].Name.Str();
}

bool TDIniFile::SectionExists(const std::string& Section) { return GetSectionIndex(Section) >= 0; }

int32_t TDIniFile::GetValueIndex(int32_t SectionIndex, const std::string& Ident) {
  EnsureLoaded();
  if (SectionIndex < 0 || size_t(SectionIndex) >= FSections.size()) return -1;
  const TKeys& keys = FSections[size_t(SectionIndex)].Keys;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].Name == Ident) return int32_t(i);
  return -1;
}

bool TDIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  return GetValueIndex(GetSectionIndex(Section), Ident) >= 0;
}

std::string TDIniFile::GetKeyValue(int32_t SectionIndex, int32_t ValueIndex) {
  EnsureLoaded();
  if (SectionIndex < 0 || size_t(SectionIndex) >= FSections.size()) return std::string();
  const TKeys& keys = FSections[size_t(SectionIndex)].Keys;
  if (ValueIndex < 0 || size_t(ValueIndex) >= keys.size()) return std::string();
  return keys[size_t(ValueIndex)].Value.Str();
}

void TDIniFile::ReadSection(const std::string& Section, std::vector<std::string>& Strings) {
  Strings.clear();
  const int32_t s = GetSectionIndex(Section);
  if (s < 0) return;
  const TKeys& keys = FSections[size_t(s)].Keys;
  Strings.reserve(keys.size());
  for (const TStringPair& k : keys) {
    std::string& line = Strings.emplace_back();
    line.reserve(k.Name.size() + 1 + k.Value.size());
    line.append(k.Name.View()).append(1, '=').append(k.Value.View());
  }
}

const TIniString* TDIniFile::FindValue(const std::string& Section, const std::string& Ident) {
  const int32_t s = GetSectionIndex(Section);
  const int32_t v = GetValueIndex(s, Ident);
  return v < 0 ? nullptr : &FSections[size_t(s)].Keys[size_t(v)].Value;
}

TIniString* TDIniFile::FindOrAddValue(const std::string& Section, const std::string& Ident) {
  int32_t s = GetSectionIndex(Section);
  if (s < 0) {
    AddSection(Section);
    s = int32_t(FSections.size()) - 1;
  }
  int32_t v = GetValueIndex(s, Ident);
  if (v < 0) {
    AddValue(s, Ident);
    v = FSections[size_t(s)].KeyCount() - 1;
  }
  Changed();
  return &FSections[size_t(s)].Keys[size_t(v)].Value;
}

// ---- Typed values ----------------------------------------------------------------------------

std::string TDIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  const TIniString* v = FindValue(Section, Ident);
  return v ? v->Str() : Default;
}

void TDIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  TIniString& stored = *FindOrAddValue(Section, Ident);
  // A line break would end the key in the file and let the rest of the value be read back as
  // other keys or sections; multi-line values are escape-coded by RWMultilineString instead.
  if (Value.find_first_of("\r\n") == std::string::npos) {
    stored = Value;
    return;
  }
  std::string oneLine = Value;
  for (char& c : oneLine)
    if (c == '\r' || c == '\n') c = ' ';
  stored = oneLine;
}

bool TDIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  return ReadNum(Section, Ident, int32_t(Default ? 1 : 0)) != 0;
}

void TDIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

int32_t TDIniFile::ReadNum(const std::string& Section, const std::string& Ident, int32_t Default) {
  const TIniString* v = FindValue(Section, Ident);
  return v ? IniTextToInt32(*v, Default) : Default;
}

void TDIniFile::WriteNum(const std::string& Section, const std::string& Ident, int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

int64_t TDIniFile::ReadNum(const std::string& Section, const std::string& Ident, int64_t Default) {
  const TIniString* v = FindValue(Section, Ident);
  return v ? IniTextToInt64(*v, Default) : Default;
}

void TDIniFile::WriteNum(const std::string& Section, const std::string& Ident, int64_t Value) {
  WriteString(Section, Ident,
              Value == INT64_MIN || Value == INT64_MAX ? std::string("Out of 64-bit range") : std::to_string(Value));
}

long double TDIniFile::ReadNum(const std::string& Section, const std::string& Name, long double Default) {
  const TIniString* v = FindValue(Section, Name);
  if (!v || v->empty()) return Default;
  return TextToExtended(*v, nsIO, nullptr, -LDBL_MAX, Default, LDBL_MAX);
}

void TDIniFile::WriteNum(const std::string& Section, const std::string& Name, long double Value, TFloatWidth Width) {
  WriteString(Section, Name, IniFloatText(Value, Width));
}

double TDIniFile::ReadDate(const std::string& Section, const std::string& Ident, double Default) {
  const TIniString* v = FindValue(Section, Ident);
  return !v || v->empty() ? Default : IniTextToDate(v->Str());
}

void TDIniFile::WriteDate(const std::string& Section, const std::string& Ident, double Value) {
  WriteString(Section, Ident, IniDateText(Value));
}

double TDIniFile::ReadTime(const std::string& Section, const std::string& Ident, double Default) {
  const TIniString* v = FindValue(Section, Ident);
  return !v || v->empty() ? Default : IniTextToTime(v->Str());
}

void TDIniFile::WriteTime(const std::string& Section, const std::string& Ident, double Value) {
  WriteString(Section, Ident, IniTimeText(Value));
}

double TDIniFile::ReadDateTime(const std::string& Section, const std::string& Ident, double Default) {
  const TIniString* v = FindValue(Section, Ident);
  if (!v) return 0;
  return v->empty() ? Default : IniTextToDateTime(v->Str());
}

void TDIniFile::WriteDateTime(const std::string& Section, const std::string& Ident, double Value) {
  WriteString(Section, Ident, IniDateTimeText(Value));
}

// ---- Stored forms ----------------------------------------------------------------------------

namespace {

bool SameAtWidth(long double A, long double B, TFloatWidth Width) {
  switch (Width) {
    case fwSingle: return float(A) == float(B);
    case fwDouble: return double(A) == double(B);
    default: return A == B;
  }
}

// A value below 1e-4 in fixed notation with the fewest significant digits that read back to it
// at its width.
std::string SmallFixed(long double Value, TFloatWidth Width) {
  const int maxDigits = Width == fwSingle ? 9 : Width == fwDouble ? 17 : 21;
  int places = 0;
  for (int p = 1; p <= maxDigits; ++p) {
    char e[64];
    std::snprintf(e, sizeof e, "%.*Le", p - 1, Value);
    const char* x = std::strchr(e, 'e');
    places = p - 1 - (x ? std::atoi(x + 1) : 0);
    if (SameAtWidth(std::strtold(e, nullptr), Value, Width)) break;
  }
  places = std::clamp(places, 0, LDBL_MAX_10_EXP + 40);
  std::string buf(size_t(places + 16), '\0');
  const int n = std::snprintf(buf.data(), buf.size(), "%.*Lf", places, Value);
  buf.resize(n > 0 ? size_t(n) : 0);
  while (!buf.empty() && buf.back() == '0') buf.pop_back();
  if (!buf.empty() && buf.back() == '.') buf.pop_back();
  return buf;
}

}  // namespace

std::string IniFloatText(long double Value, TFloatWidth Width) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  // The shared number text covers ordinary magnitudes. Beyond 64 bits a float is a whole number
  // whose digits are written out in full; tiny values get the places they need (the shared text
  // would round them to 0).
  const long double mag = std::fabs(Value);
  if (mag == 0 || (mag >= 1e-4L && mag < 9.0e18L)) {
    TNumberBaseScope decimal(10, false);
    return FloatToText(Value, 0);
  }
  if (mag < 1) return SmallFixed(Value, Width);
  char buf[LDBL_MAX_10_EXP + 16];
  const int n = std::snprintf(buf, sizeof buf, "%.0Lf", Value);
  return std::string(buf, n > 0 ? size_t(n) : 0);
}

namespace {

std::string DatePartsText(const TDateTimeParts& p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
  return buf;
}

// Hours (at least two digits), minutes, seconds, and the milliseconds without trailing zeros.
std::string TimePartsText(const TDateTimeParts& p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.Hour, p.Minute, p.Second);
  std::string text = buf;
  if (p.Millisecond) {
    std::snprintf(buf, sizeof buf, ".%03d", p.Millisecond);
    std::string milli = buf;
    while (milli.back() == '0') milli.pop_back();
    text += milli;
  }
  return text;
}

}  // namespace

std::string IniDateText(double Value) {
  if (Value == 0 || !std::isfinite(Value)) return std::string();
  return DatePartsText(DecodeDateTime(std::trunc(Value)));
}

std::string IniTimeText(double Value) {
  if (!std::isfinite(Value)) Value = 0;
  // Only the time of day; a fraction that rounds up to a whole day is midnight.
  return TimePartsText(DecodeDateTime(std::fabs(Value - std::trunc(Value))));
}

std::string IniDateTimeText(double Value) {
  if (Value == 0 || !std::isfinite(Value)) return std::string();
  const TDateTimeParts p = DecodeDateTime(Value);
  return DatePartsText(p) + " " + TimePartsText(p);
}

double IniTextToTime(const std::string& Text) {
  // Hours, minutes, seconds and an optional fraction; the duration reader raises on bad text.
  return TextToMilliseconds(Text, 0, 0, nullptr, nsIO, UINT32_MAX) / 86400000.0;
}

double IniTextToDate(const std::string& Text) {
  TParserMessages messages;
  const double d = TextToDate(Text, nsIO, &messages);
  if (messages.Count()) throw EConvertError(messages.ToString());
  return d;
}

double IniTextToDateTime(const std::string& Text) {
  const size_t space = Text.find(' ');
  if (space == std::string::npos) return IniTextToDate(Text);
  const double date = IniTextToDate(Text.substr(0, space));
  const std::string time = Text.substr(space + 1);
  // Before the epoch the time still counts forward from midnight.
  return time.empty() ? date : date < 0 ? date - IniTextToTime(time) : date + IniTextToTime(time);
}
