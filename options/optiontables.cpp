// Option names, defaults, comparison with defaults, combo captions and RWOptions.
#include "options/optiontables.h"

#include <algorithm>

#include "core/exceptions.h"
#include "numbers/readers.h"
#include "options/inifile.h"

// Handles tables of option rows paired by index with an array of values: rows take their names
// from an enumeration, values take their defaults, are compared with them, and travel to and from
// one section of a settings file. The row's Typ decides which member of a value is live, so the
// switches here must agree on that member for each style. RWOptions uses the names as keys and
// therefore needs them filled in first. It converts combo values through ParamToStr and
// StrToParam, which both cut the captions out of DefaultStr.
void InitOptionNames(const TEnumTypeInfo& TypeInfo, TOption* Options, int32_t MaxIndex) {
  for (int32_t i = 0; i <= MaxIndex; ++i) {
    const std::string name = EnumName(TypeInfo, i);
    if (!name.empty()) Options[i].Name = name.size() > 2 ? name.substr(2) : std::string();
    if (Options[i].Typ == vsColor) {
      Options[i].Minimum = INT32_MIN;
      Options[i].Maximum = INT32_MAX;
    }
  }
}

void DefaultParam(const TOption& Option, TParam& Param) {
  switch (Option.Typ) {
    // True is stored as -1 here but as 1 after a load in RWOptions, so a check value is to be
    // tested against zero, not against 1.
    case vsCheck: Param.Bool = Option.Default != 0 ? -1 : 0; break;
    case vsFloat: Param.Float = Option.Default; break;
    case vsButton: break;
    case vsString:
    case vsFilename:
    case vsDirectory:
    case vsStrings: Param.Str = Option.DefaultStr; break;
    case vsSpin:
    case vsCombo:
    case vsTime:
    case vsColor: Param.Num = Option.Default; break;
    default: throw Exception("Invalid option type.");
  }
}

void DefaultOptions(const TOption* Options, int32_t Count, TParam* Params) {
  for (int32_t i = 0; i < Count; ++i) DefaultParam(Options[i], Params[i]);
}

bool SameAsDefault(const TOption& Option, const TParam& Param) {
  switch (Option.Typ) {
    // Compares truth, not numbers: a value of -1 and a default of 1 count as the same.
    case vsCheck: return (Param.Num == 0) == (Option.Default == 0);
    case vsFloat: return Param.Float == double(Option.Default);
    case vsButton: return true;
    case vsString:
    case vsFilename:
    case vsDirectory:
    case vsStrings: return Param.Str == Option.DefaultStr;
    case vsSpin:
    case vsCombo:
    case vsTime:
    case vsColor: return Param.Num == Option.Default;
    default: throw Exception("Invalid option type.");
  }
}

std::vector<std::string> OptionCaptions(const std::string& DefaultStr) {
  std::vector<std::string> captions;
  // Without this exit the loop would return one empty caption for an empty text.
  if (DefaultStr.empty()) return captions;
  size_t start = 0;
  for (;;) {
    const size_t tab = DefaultStr.find('\t', start);
    // "A", TAB, "B", TAB gives "A", "B" and an empty third caption, so a closing TAB counts as an
    // entry.
    captions.push_back(DefaultStr.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return captions;
}

std::string ParamToStr(const TOption& Option, const TParam& Param) {
  const std::vector<std::string> captions = OptionCaptions(Option.DefaultStr);
  if (Param.Num >= 0 && size_t(Param.Num) < captions.size()) return captions[size_t(Param.Num)];
  return std::to_string(Param.Num);
}

void StrToParam(const TOption& Option, const std::string& Text, TParam& Param) {
  const std::vector<std::string> captions = OptionCaptions(Option.DefaultStr);
  // Captions are tried before numbers: with the captions "5" and "10", the text "10" gives index
  // 1. Of two equal captions the first one wins.
  const auto found = std::find(captions.begin(), captions.end(), Text);
  if (found != captions.end()) {
    Param.Num = int32_t(found - captions.begin());
    return;
  }
  Param.Num = Text.empty() ? Option.Default
                           : TextToInteger(Text, nsIO, Option.Minimum, Option.Default, Option.Maximum);
}

void RWOptions(const TOption* Options, int32_t Count, TParam* Params, TDIniFile& IniFile, const std::string& Section,
               bool Save) {
  for (int32_t i = 0; i < Count; ++i) {
    const TOption& o = Options[i];
    TParam& p = Params[i];
    // Raised in the middle of the loop, so the rows before this one have already been read or
    // written.
    if (o.Typ > vsColor) throw Exception("Invalid option visual style.");
    switch (o.Typ) {
      case vsCheck:
      case vsSpin:
      case vsTime:
      case vsColor:
        if (!Save) p.Num = o.Default;
        IniFile.RWNum(Section, o.Name, p.Num, Save);
        if (!Save) {
          // A stored -1 or 1 loads as 1. For the other styles std::clamp needs its upper bound not
          // below the lower, which std::max ensures: Minimum 5 with Maximum 0 gives 5.
          if (o.Typ == vsCheck)
            p.Num &= 1;
          else
            p.Num = std::clamp(p.Num, o.Minimum, std::max(o.Minimum, o.Maximum));
        }
        break;
      case vsFloat:
        if (!Save) p.Float = o.Default;
        IniFile.RWNum(Section, o.Name, p.Float, Save);
        break;
      case vsCombo:
        if (Save) {
          IniFile.WriteString(Section, o.Name, ParamToStr(o, p));
        } else {
          const std::string text = IniFile.ReadString(Section, o.Name, std::string());
          // An unreadable combo text costs only its own row: the default goes in, the text is
          // reported and the loop carries on.
          try {
            StrToParam(o, text, p);
          } catch (const EConvertError& e) {
            p.Num = o.Default;
            IniFile.ReportUnreadable(Section, o.Name, text, e.what());
          }
        }
        break;
      case vsButton: break;
      case vsString:
      case vsFilename:
      case vsDirectory:
        if (!Save) p.Str = o.DefaultStr;
        IniFile.RWString(Section, o.Name, p.Str, Save);
        break;
      case vsStrings:
        if (!Save) p.Str = o.DefaultStr;
        IniFile.RWMultilineString(Section, o.Name, p.Str, Save);
        break;
      default: break;
    }
  }
}
