// TDIniFile: the settings file of the program, read once into memory, queried and changed there,
// and written back whole when its text changed; components register read-or-write callbacks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "options/enuminfo.h"
#include "options/inimodel.h"

// The width a float is kept in: its stored text needs only the digits that width can hold.
enum TFloatWidth : uint8_t { fwSingle, fwDouble, fwExtended };

// A component's read-or-write routine bound to its object: Save false reads the component's
// values from the file, true writes them into it. Code identifies the routine.
struct TRWOptions {
  void (*Code)(void* Data, bool Save) = nullptr;
  void* Data = nullptr;
  void operator()(bool Save) const { Code(Data, Save); }
};

// Binds a method "void T::Method(bool Save)" to an object.
template <auto Method, typename T>
TRWOptions BindRW(T* Object) {
  return {[](void* Data, bool Save) { (static_cast<T*>(Data)->*Method)(Save); }, Object};
}

// Holds the file name; the one virtual operation reads (false) or writes (true) everything.
class TRWFile {
 public:
  virtual ~TRWFile() = default;
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& FileName);
  virtual void RWData(bool Save) = 0;

 protected:
  std::string FFileName;
};

// Adds the periodic save and the watch for changes by other programs.
class TDFile : public TRWFile {
 public:
  TDFile();
  uint32_t FSaveInterval = 60000;
  // The owner of the event loop calls this with a monotonic clock in milliseconds; every
  // FSaveInterval it runs the periodic save. Returns whether it ran.
  bool SaveIfDue(int64_t NowMs);
  // The clock SaveIfDue is meant to be given: the performance counter in milliseconds.
  static int64_t TimerNowMs();
  bool TimerEnabled() const { return FTimerEnabled; }
  void StopTimer() { FTimerEnabled = false; }

 protected:
  // One tick of the save timer: off the watch list, RWData(true), back on it with the new time.
  virtual void TimerTick();
  virtual void Watch() = 0;
  virtual void Unwatch() = 0;

 private:
  int64_t FTimerStart;
  bool FTimerEnabled = true;
};

class TDIniFile : public TDFile {
 public:
  explicit TDIniFile(const std::string& FileName);
  ~TDIniFile() override;
  TDIniFile(const TDIniFile&) = delete;
  TDIniFile& operator=(const TDIniFile&) = delete;

  void RWData(bool Save) override;
  void FreeData();
  // Appends the file's content to memory (FileName, when not empty, becomes the file's name).
  // False when the file exists but could not be read: the model then stays unloaded.
  bool LoadFromFile(const std::string& FileName = std::string());
  bool SaveToFile(const std::string& FileName);
  // The same two steps on text: appending parsed text to memory (marked loaded), and the text a
  // save writes.
  void LoadFromText(std::string_view Text);
  void LoadFromText(std::string&& Text);
  std::string Text();
  bool Save() { return SaveToFile(FFileName); }

  bool InMemory() const { return FInMemory; }
  // Why the file at the object's name is neither read nor written (empty when it is used).
  const std::string& Refusal() const { return FRefusal; }
  bool FileSaved() const { return FFileSaved; }
  int32_t SectionCount();
  const TIniSections& Sections();

  // Sections and keys; names are compared exactly, the first match wins.
  void AddSection(const std::string& Section);
  void EmptySection(const std::string& Section);
  void DeleteSection(const std::string& Section);
  void DeleteValue(const std::string& Section, const std::string& Ident);
  void AddValue(int32_t SectionIndex, const std::string& Ident);
  int32_t GetSectionIndex(const std::string& Section);
  std::string GetSectionName(int32_t SectionIndex);
  bool SectionExists(const std::string& Section);
  int32_t GetValueIndex(int32_t SectionIndex, const std::string& Ident);
  bool ValueExists(const std::string& Section, const std::string& Ident);
  std::string GetKeyValue(int32_t SectionIndex, int32_t ValueIndex);
  // "name=value" per key of the section; Strings is cleared first.
  void ReadSection(const std::string& Section, std::vector<std::string>& Strings);

  // Typed reads and writes. Every write marks the file unsaved. A line break cannot be stored
  // in a value (it is written as a space); multi-line texts go through RWMultilineString.
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  int32_t ReadNum(const std::string& Section, const std::string& Ident, int32_t Default);
  void WriteNum(const std::string& Section, const std::string& Ident, int32_t Value);
  // -2^63 and 2^63-1 are written as "Out of 64-bit range" (which reads back as 0).
  int64_t ReadNum(const std::string& Section, const std::string& Ident, int64_t Default);
  void WriteNum(const std::string& Section, const std::string& Ident, int64_t Value);
  // Decimal with "." and no exponent; unreadable text raises EConvertError.
  long double ReadNum(const std::string& Section, const std::string& Name, long double Default);
  void WriteNum(const std::string& Section, const std::string& Name, long double Value,
                TFloatWidth Width = fwExtended);
  double ReadNum(const std::string& Section, const std::string& Name, double Default) {
    return double(ReadNum(Section, Name, (long double)Default));
  }
  void WriteNum(const std::string& Section, const std::string& Name, double Value) {
    WriteNum(Section, Name, (long double)Value, fwDouble);
  }
  // Dates, times and date-times are days since 30 December 1899 (the fraction is the time).
  double ReadDate(const std::string& Section, const std::string& Ident, double Default);
  void WriteDate(const std::string& Section, const std::string& Ident, double Value);
  double ReadTime(const std::string& Section, const std::string& Ident, double Default);
  void WriteTime(const std::string& Section, const std::string& Ident, double Value);
  // A missing key gives 0, an empty value Default.
  double ReadDateTime(const std::string& Section, const std::string& Ident, double Default);
  void WriteDateTime(const std::string& Section, const std::string& Ident, double Value);

  // Read-or-write: Save false reads into Value (its current value is the default), true writes it.
  void RWString(const std::string& Section, const std::string& Ident, std::string& Value, bool Save);
  void RWFileName(const std::string& Section, const std::string& Ident, std::string& Value, bool Save);
  // Escape-coded so that line breaks survive; a missing key reads as an empty text.
  void RWMultilineString(const std::string& Section, const std::string& Ident, std::string& Value, bool Save);
  void RWBool(const std::string& Section, const std::string& Ident, bool& Value, bool Save);
  // A byte-sized Boolean: 0 or -1 in memory.
  void RWByteBool(const std::string& Section, const std::string& Ident, int8_t& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, int8_t& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, uint8_t& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, int16_t& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, uint16_t& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, int32_t& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, uint32_t& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, int64_t& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, float& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, double& Value, bool Save);
  void RWNum(const std::string& Section, const std::string& Ident, long double& Value, bool Save);
  // Key: the type's name without its leading "T"; stored as the value's name.
  void RWEnum(const std::string& Section, const TEnumTypeInfo& TypeInfo, uint8_t& Value, bool Save);
  // "X;Y".
  void RWPoint(const std::string& Section, const std::string& Ident, TPoint& Value, bool Save);
  void RWDate(const std::string& Section, const std::string& Ident, double& Value, bool Save);
  void RWTime(const std::string& Section, const std::string& Ident, double& Value, bool Save);
  void RWDateTime(const std::string& Section, const std::string& Ident, double& Value, bool Save);
  // Keys "Count", "0", "1", …; Ident is not used. Reading replaces the list.
  void RWFileNames(const std::string& Section, const std::string& Ident, std::vector<std::string>& Values,
                   bool Save);
  // Keys "LineCount", "Line0", "Line1", …; reading appends to the list.
  void RWStrings(const std::string& Section, std::vector<std::string>& Val, bool Save);
  // Write SaveVal and return it, or return the stored value (default DefVal).
  std::string RWStringF(const std::string& Section, const std::string& Ident, const std::string& SaveVal,
                        const std::string& DefVal, bool Save);
  int32_t RWSGF(const std::string& Section, const std::string& Ident, int32_t SaveVal, int32_t DefVal, bool Save);
  bool RWBGF(const std::string& Section, const std::string& Ident, bool SaveVal, bool DefVal, bool Save);
  long double RWFGF(const std::string& Section, const std::string& Ident, long double SaveVal, long double DefVal,
                    bool Save);

  // A stored value a read-or-write routine cannot read: the variable keeps its default and the
  // log gets one warning naming the section, the key and the text (once per text and key).
  void ReportUnreadable(const std::string& Section, const std::string& Ident, std::string_view Text,
                        const std::string& Reason);
  // How many distinct unreadable values were reported since the object was made.
  int32_t UnreadableCount() const { return int32_t(FUnreadable.size()); }
  // A quick look ahead at the file reports nothing: the program reads it again and reports then.
  bool FQuiet = false;

  // Registration reads the component's values at once; unregistration writes them one last time.
  void RegisterRW(TRWOptions RWOptions);
  void UnregisterRW(TRWOptions RWOptions);
  int32_t RegisteredCount() const { return int32_t(FRWList.size()); }

 protected:
  void Watch() override;
  void Unwatch() override;

 private:
  void EnsureLoaded() {
    if (!FInMemory) LoadFromFile();
  }
  // Runs a callback's reading; an exception it raises is logged and goes no further.
  void ReadGuarded(TRWOptions RWOptions);
  const TIniString* FindValue(const std::string& Section, const std::string& Ident);
  TIniString* FindOrAddValue(const std::string& Section, const std::string& Ident);
  void Changed() { FFileSaved = false; }
  bool Refuse(bool HadData);

  bool FInMemory = false;
  bool FFileSaved = true;
  std::string FRefusal;       // why the file at FFileName is neither read nor written
  std::string FRefusalShown;  // the refusal the user was told of
  bool FSaveFailureShown = false;
  TIniSections FSections;
  std::vector<TRWOptions> FRWList;
  std::vector<std::string> FUnreadable;  // "section\0key\0text" of each value reported
};

// The largest settings file the program reads; a larger one is left alone (it is no settings
// file the program wrote, and reading it would take many times its size in memory).
inline constexpr uint64_t MaxSettingsFileSize = uint64_t(64) << 20;
// The memory the settings model of Text takes (the text and one key per line), and what a
// file of FileSize bytes may take at most: about three times its size.
uint64_t IniModelSize(std::string_view Text);
uint64_t MaxSettingsMemory(uint64_t FileSize);
// Why a settings file at FileName must be neither read nor replaced (something other than a
// regular file, or too large); empty when it may be used.
std::string SettingsFileRefusal(const std::string& FileName);

// The program's settings file, on MainIniFileName; none before CreateMainIni.
extern TDIniFile* MainIni;
// Called by the frame right after the paths are known, and last at the end (which saves the
// file when it is unsaved).
void CreateMainIni();
void FreeMainIni();

// The stored forms of floats, dates and times, and their readers (which raise EConvertError).
std::string IniFloatText(long double Value, TFloatWidth Width = fwExtended);
std::string IniDateText(double Value);
std::string IniTimeText(double Value);
std::string IniDateTimeText(double Value);
double IniTextToTime(const std::string& Text);
double IniTextToDate(const std::string& Text);
double IniTextToDateTime(const std::string& Text);
