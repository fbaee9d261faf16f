// The message dialog's rules.
#include "services/msgdlgmodel.h"

#include "core/colors.h"
#include "services/translate.h"

TMessageDialogModel::TMessageDialogModel(size_t Index, uint32_t NowMs) : FCurrent(Index), FShownAt(NowMs) {
  if (FCurrent >= Count()) FCurrent = Count() ? Count() - 1 : 0;
}

void TMessageDialogModel::Select(size_t Index, uint32_t NowMs) {
  if (Count() == 0) return;
  FCurrent = Index < Count() ? Index : Count() - 1;
  (void)NowMs;
}

void TMessageDialogModel::Choose(int Caption, bool ShiftDown) {
  if (Count() == 0) {
    FClosed = true;
    return;
  }
  TIgnore& r = MessageHistory()[FCurrent];
  r.Res = Caption;
  if (UseForAll) {
    r.Ignore = ShiftDown ? iaAll : iaSame;
    GlobalIgnoreMode() = r.Ignore;
  }
  r.TimeLeft = 0;
  for (size_t i = 0; i < Count(); ++i)
    if (MessageHistory()[i].Res == -1) {
      FCurrent = i;
      return;
    }
  FClosed = true;
}

std::string TMessageDialogModel::UseForAllCaption(bool ShiftDown) {
  return ShiftDown ? Translate("Never Show") : Translate("Use Answer for All");
}

std::string TMessageDialogModel::CloseProgramCaption(bool ShiftDown) {
  return ShiftDown ? Translate("Terminate") : Translate("Close Program");
}

int TMessageDialogModel::SecondsLeft(uint32_t NowMs) const {
  if (Count() == 0) return -1;
  uint16_t t = Record().TimeLeft;
  if (t == 0 || FTimerStopped) return -1;
  int64_t left = int64_t(t) * 1000 - int64_t(uint32_t(NowMs - FShownAt));
  if (left <= 0) return 0;
  return int((left + 999) / 1000);
}

bool TMessageDialogModel::Tick(uint32_t NowMs) {
  if (SecondsLeft(NowMs) == 0) FClosed = true;
  return FClosed;
}

void TMessageDialogModel::ClickForm() {
  if (Count()) MessageHistory()[FCurrent].TimeLeft = 0;
}

std::vector<TMessageDialogModel::TSegment> TMessageDialogModel::Segments(const TIgnore& Record) {
  std::string text = Record.Text.rfind("Error Code", 0) == 0 ? Record.Text : Translate(Record.Text);
  std::vector<TSegment> out;
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      size_t j = i + 1, n = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9' && n < 100000) n = n * 10 + size_t(text[j++] - '0');
      if (n >= 1 && n <= Record.Param.size()) {
        if (!plain.empty()) out.push_back({plain, -1});
        plain.clear();
        out.push_back({"'" + Record.Param[n - 1] + "'", int(n - 1)});
        i = j - 1;
        continue;
      }
    }
    plain += text[i];
  }
  if (!plain.empty()) out.push_back({plain, -1});
  return out;
}

TColor TMessageDialogModel::ArgumentColor(int Arg) {
  TRGBA h = SpectrumColor(int64_t(Arg) * 128);
  TRGBA t = ColorToRGBA(clWindowText);
  return TColor((h.R + t.R) / 2) | (TColor((h.G + t.G) / 2) << 8) | (TColor((h.B + t.B) / 2) << 16);
}
