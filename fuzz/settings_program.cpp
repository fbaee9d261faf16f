// Loads arbitrary bytes as the program's settings file and runs every read routine the program
// registers with it (the global options with the run statistics and the last update check, the
// display options, the Pictures saver's options and selection, the idle watcher's options, the
// saver window's mode and the window positions, the language), then saves and loads the saved
// text again. Any exception that escapes, any crash and any value outside its range after a read
// is a finding; so is a second read of the saved text that gives other values than the first.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options/file.h"
#include "options/formpos.h"
#include "options/inifile.h"
#include "options/optiontables.h"
#include "savers/displayoptions.h"
#include "savers/pictures.h"
#include "savers/savermode.h"
#include "services/messages.h"
#include "shell/daemon.h"
#include "shell/globaloptions.h"

namespace {

struct TTable {
  TOption* Options;
  TParam* Params;
  int32_t Count;
  const char* Section;
};

const TTable kTables[] = {
    {GlobalOptions, GlobalParams, GlobalOptionCount, GlobalOptionsSection},
    {DisplayOptions, DisplayParams, DisplayOptionCount, DisplayOptionsSection},
    {PictureOptions, PictureParams, PictureOptionCount, PicturesOptionsSection},
    {DaemonOptions, DaemonParams, DaemonOptionCount, DaemonOptionsSection},
};

// The sections the saver windows keep their mode and places in (one per monitor), and the
// dialogs' places.
const char* const kWindows[] = {"fMain", "fMain_1", "fOptions", "fMsgDlg"};

struct TValues {
  std::vector<int32_t> Nums;
  std::vector<std::string> Strs;
  std::vector<uint8_t> Modes;
  std::vector<TFormPlacement> Places;
  std::vector<std::string> Selection;
  double LastUpdate = 0;
  TRunStatistics Stats;
};

[[noreturn]] void Finding(const char* What) {
  fprintf(stderr, "finding: %s\n", What);
  abort();
}

void CheckRanges(const TValues& V) {
  size_t n = 0;
  for (const TTable& t : kTables)
    for (int32_t i = 0; i < t.Count; ++i, ++n) {
      const TOption& o = t.Options[i];
      const int32_t v = V.Nums[n];
      switch (o.Typ) {
        case vsCheck:
          if (v != 0 && v != 1 && v != -1) Finding("a check option outside 0 and 1");
          break;
        case vsSpin:
        case vsTime:
        case vsColor:
        case vsCombo:
          if (v < o.Minimum || v > o.Maximum) Finding("an option outside its range");
          break;
        default: break;
      }
    }
  for (uint8_t m : V.Modes)
    if (m >= SaverModeCount) Finding("a saver mode outside the list");
  for (const TFormPlacement& p : V.Places)
    if (p.State > wsMaximized) Finding("a window state outside the list");
  if (!std::isfinite(V.LastUpdate)) Finding("a last update time that is no number");
}

// Every read routine, as the program runs them when it registers them.
TValues ReadAll(TDIniFile& Ini) {
  TValues v;
  RWCommon(false);
  RWDisplayOptions(Ini, false);
  RWOptions(PictureOptions, PictureOptionCount, PictureParams, Ini, PicturesOptionsSection, false);
  ReadDaemonOptions(&Ini);
  for (const TTable& t : kTables)
    for (int32_t i = 0; i < t.Count; ++i) {
      v.Nums.push_back(t.Options[i].Typ == vsFloat ? 0 : t.Params[i].Num);
      v.Strs.push_back(t.Params[i].Str);
    }
  for (const char* section : kWindows) {
    uint8_t mode = smBlank;
    Ini.RWEnum(section, SaverModeTypeInfo, mode, false);
    v.Modes.push_back(mode);
    TFormPlacement p;
    p.Resizable = true;
    p.Bounds = {0, 0, 640, 480};
    RWFormPlacementV(Ini, section, p, TRect{0, 0, 1280, 1024}, false);
    v.Places.push_back(p);
  }
  Ini.RWFileNames("FileList", "", v.Selection, false);
  Ini.ReadString("Language", "Language", "English");
  Ini.ReadString("Options", "WebBase", "");
  v.LastUpdate = LastUpdate;
  v.Stats = LoadedStatistics();
  return v;
}

void WriteAll(TDIniFile& Ini, TValues& V) {
  RWCommon(true);
  RWDisplayOptions(Ini, true);
  RWOptions(PictureOptions, PictureOptionCount, PictureParams, Ini, PicturesOptionsSection, true);
  RWOptions(DaemonOptions, DaemonOptionCount, DaemonParams, Ini, DaemonOptionsSection, true);
  for (size_t i = 0; i < std::size(kWindows); ++i) {
    Ini.RWEnum(kWindows[i], SaverModeTypeInfo, V.Modes[i], true);
    RWFormPlacementV(Ini, kWindows[i], V.Places[i], TRect{}, true);
  }
  Ini.RWFileNames("FileList", "", V.Selection, true);
}

// A minimised window is saved as a normal one (it opens normal next time).
bool SamePlace(const TFormPlacement& A, const TFormPlacement& B) {
  auto state = [](TWindowState S) { return S == wsMinimized ? wsNormal : S; };
  return state(A.State) == state(B.State) && A.Visible == B.Visible && A.Bounds.Left == B.Bounds.Left &&
         A.Bounds.Top == B.Bounds.Top && A.Bounds.Right == B.Bounds.Right && A.Bounds.Bottom == B.Bounds.Bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static bool ready = [] {
    // Answer every question at once, without a display or output; no log file.
    SetMessagePresenter([](size_t Index) {
      MessageHistory()[Index].Res = -1;
      return Index;
    });
    InitGlobalOptions();
    InitDisplayOptions();
    ReadDaemonOptions(nullptr);
    return true;
  }();
  (void)ready;
  ClearMessageHistory();
  GlobalIgnoreMode() = iaAll;  // no dialog, no sound: the failed saves at the end cost nothing
  // A place that cannot be written: the saves at the objects' end fail at once, touching no disk.
  const std::string never = "/nonexistent-plurix-fuzz-folder/never-written.ini";

  TDIniFile ini(never);
  ini.StopTimer();
  ini.LoadFromText(std::string(reinterpret_cast<const char*>(Data), Size));
  MainIni = &ini;
  TValues first;
  try {
    first = ReadAll(ini);
    CheckRanges(first);
    WriteAll(ini, first);
  } catch (...) {
    Finding("an exception escaped a read or write routine");
  }
  const std::string saved = ini.Text();

  TDIniFile again(never);
  again.StopTimer();
  again.LoadFromText(saved);
  MainIni = &again;
  TValues second;
  try {
    second = ReadAll(again);
  } catch (...) {
    Finding("an exception escaped reading the saved settings");
  }
  MainIni = nullptr;
  CheckRanges(second);
  if (second.Nums != first.Nums || second.Strs != first.Strs || second.Modes != first.Modes ||
      second.Selection != first.Selection)
    Finding("the saved settings read back differently");
  for (size_t i = 0; i < first.Places.size(); ++i)
    if (!SamePlace(first.Places[i], second.Places[i])) Finding("a window place read back differently");
  return 0;
}
