// Loads arbitrary bytes as a settings file, reads typed values from it, saves it and loads the
// saved file again: the model must survive the round trip unchanged and a second save of the
// same model must find nothing to write.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/exceptions.h"
#include "options/file.h"
#include "options/inifile.h"
#include "options/inimodel.h"
#include "services/messages.h"

namespace {

const char* const FruitNames[] = {"frApple", "frPear", "frPlum"};
const TEnumTypeInfo FruitInfo = {"TFruit", FruitNames, 3};

std::string Folder() {
  static const std::string dir = [] {
    std::string d = "/dev/shm/plurix-fuzz-settings-" + std::to_string(getpid()) + "/";
    CreateDirEx(d);
    return d;
  }();
  return dir;
}

bool SameModel(const TIniSections& A, const TIniSections& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (A[i].Name != B[i].Name || A[i].Keys.size() != B[i].Keys.size()) return false;
    for (size_t k = 0; k < A[i].Keys.size(); ++k)
      if (A[i].Keys[k].Name != B[i].Keys[k].Name || A[i].Keys[k].Value != B[i].Keys[k].Value) return false;
  }
  return true;
}

// Typed reads of the first key of the first section (and of the keys the list reads use).
void ReadTyped(TDIniFile& Ini) {
  const TIniSections& s = Ini.Sections();
  if (s.empty() || s[0].Keys.empty()) return;
  const std::string section = s[0].Name.Str(), key = s[0].Keys[0].Name.Str();
  Ini.ReadNum(section, key, int32_t(1));
  Ini.ReadNum(section, key, int64_t(1));
  Ini.ReadBool(section, key, true);
  TPoint p{};
  Ini.RWPoint(section, key, p, false);
  std::vector<std::string> lines;
  Ini.RWStrings(section, lines, false);
  Ini.RWFileNames(section, key, lines, false);
  std::string multi;
  Ini.RWMultilineString(section, key, multi, false);
  uint8_t fruit = 1;
  Ini.RWEnum(section, FruitInfo, fruit, false);
  if (fruit > 2) abort();
  // Floats, dates and times report unreadable text by raising.
  try {
    Ini.ReadNum(section, key, 1.0);
  } catch (const Exception&) {
  }
  try {
    Ini.ReadDateTime(section, key, 1.0);
  } catch (const Exception&) {
  }
  try {
    Ini.ReadTime(section, key, 1.0);
  } catch (const Exception&) {
  }
}

// Through real files: the input as the file on disk, saved elsewhere, loaded again, and saved
// again without a change. Files are slow, so one input in 64 takes this path.
void FileRoundTrip(const std::string& Bytes) {
  const std::string in = Folder() + "in.ini", out = Folder() + "out.ini";
  unlink(in.c_str());
  unlink(out.c_str());
  if (!WriteStringToFile(in, Bytes, false, fcAnsi)) abort();
  TIniSections loaded;
  {
    TDIniFile ini(in);
    ini.StopTimer();
    loaded = ini.Sections();
    if (!ini.SaveToFile(out)) abort();
  }
  TDIniFile again(out);
  again.StopTimer();
  if (!SameModel(loaded, again.Sections())) abort();
  std::string bytes, bytes2;
  if (!ReadFileToBytes(out, bytes)) abort();
  if (!again.Save()) abort();
  if (!ReadFileToBytes(out, bytes2) || bytes2 != bytes) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static bool quiet = [] {
    // Answer every question at once, without a display or output.
    SetMessagePresenter([](size_t Index) {
      MessageHistory()[Index].Res = -1;
      return Index;
    });
    return true;
  }();
  (void)quiet;
  ClearMessageHistory();
  const std::string bytes(reinterpret_cast<const char*>(Data), Size);
  const std::string never = Folder() + "never-written.ini";

  TDIniFile ini(never);
  ini.StopTimer();
  ini.LoadFromText(bytes);
  ReadTyped(ini);
  const std::string text = ini.Text();
  TDIniFile again(never);
  again.StopTimer();
  again.LoadFromText(text);
  if (!SameModel(ini.Sections(), again.Sections()) || again.Text() != text) abort();
  if (ini.FileSaved() != true || again.FileSaved() != true) abort();  // reads never mark a change

  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < Size; ++i) hash = (hash ^ Data[i]) * 16777619u;
  if (hash % 64 == 0) FileRoundTrip(bytes);
  return 0;
}
