// The message dialog's rules.
#include "services/msgdlgmodel.h"

#include <algorithm>

#include "core/colors.h"
#include "services/translate.h"

// Tracks which history record the dialog shows and decides what an answer, a click or passing time
// does to it. Records live in the shared history, and answers are written straight into them. The
// dialog starts the model at a position, which is pulled into range, then calls Tick with the same
// clock and Choose on a button until Closed is true. The text functions are static: Segments
// splits out the arguments, Pieces cuts the result into words, and LayoutText and NaturalWidth
// place these with the caller's measuring function, so no font or window is needed here.
TMessageDialogModel::TMessageDialogModel(size_t Index, uint32_t NowMs) : FCurrent(Index), FShownAt(NowMs) {
  if (FCurrent >= Count()) FCurrent = Count() ? Count() - 1 : 0;
}

// Changing the record does not restart the clock. A record with 60 seconds, selected 50 seconds
// after the dialog was shown, has 10 left.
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
  // Stored before the search below, which would otherwise stop at this same record.
  r.Res = Caption;
  if (UseForAll) {
    r.Ignore = ShiftDown ? iaAll : iaSame;
    // From here on ShowMessageDialog applies the mode to new messages; the record's own mark makes
    // its answer eligible for repeating.
    GlobalIgnoreMode() = r.Ignore;
  }
  // Going back to an answered record must not start its count-down again and close the dialog.
  r.TimeLeft = 0;
  // The search starts at the oldest record, so one that was skipped earlier comes up before newer
  // ones.
  for (size_t i = 0; i < Count(); ++i)
    if (MessageHistory()[i].Res == -1) {
      FCurrent = i;
      return;
    }
  FClosed = true;
}

bool TMessageDialogModel::OffersCloseProgram(const TIgnore& Record) {
  // Relies on warning, error and fatal error being neighbours in TMessageLevel.
  return Record.MsgType >= mlWarning && Record.MsgType <= mlFatalError;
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
  // The unsigned 32-bit difference stays right when the millisecond clock wraps: shown at
  // 0xFFFFFF00 and asked at 0x100 gives 512 ms.
  int64_t left = int64_t(t) * 1000 - int64_t(uint32_t(NowMs - FShownAt));
  if (left <= 0) return 0;
  // Rounded up, so 1 ms left still reads as 1 and 0 appears only when time is up, which is what
  // Tick tests for.
  return int((left + 999) / 1000);
}

bool TMessageDialogModel::Tick(uint32_t NowMs) {
  // The record keeps Res -1, so a time-out reaches the caller as no answer. The value -1 here
  // means no count-down and closes nothing.
  if (SecondsLeft(NowMs) == 0) FClosed = true;
  return FClosed;
}

void TMessageDialogModel::ClickForm() {
  // Affects this record alone, whereas StopTimer holds for the whole dialog.
  if (Count()) MessageHistory()[FCurrent].TimeLeft = 0;
}

// Reads placeholders by the same rules as FormatMessageArgs but keeps arguments apart for
// highlighting. "Copy %1 now" gives "Copy " (-1), the quoted argument (0) and " now" (-1).
std::vector<TMessageDialogModel::TSegment> TMessageDialogModel::Segments(const TIgnore& Record) {
  std::string text = Record.Text.rfind("Error Code", 0) == 0 ? Record.Text : Translate(Record.Text);
  std::vector<TSegment> out;
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      size_t j = i + 1, n = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9' && n < 100000) n = n * 10 + size_t(text[j++] - '0');
      if (n >= 1 && n <= Record.Param.size()) {
        // Pending plain text goes out first to keep the reading order.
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

namespace {
enum TPieceKind { pkWord, pkTab, pkBreak };
struct TPiece {
  TPieceKind Kind;
  std::string Text;  // a word with the spaces that follow it
  int Arg;
};

// The segments cut into words (each with its trailing spaces), TABs and line breaks.
std::vector<TPiece> Pieces(const std::vector<TMessageDialogModel::TSegment>& Segments) {
  // A segment's end also ends a word, so a line may wrap between an argument and the punctuation
  // right after it.
  std::vector<TPiece> out;
  for (const auto& seg : Segments) {
    size_t i = 0;
    while (i < seg.Text.size()) {
      const char c = seg.Text[i];
      if (c == '\n' || c == '\t') {
        out.push_back({c == '\n' ? pkBreak : pkTab, std::string(), seg.Arg});
        ++i;
        continue;
      }
      // Dropped, so that CR LF counts as a single break.
      if (c == '\r') {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < seg.Text.size() && seg.Text[j] != ' ' && seg.Text[j] != '\n' && seg.Text[j] != '\t' &&
             seg.Text[j] != '\r')
        ++j;
      while (j < seg.Text.size() && seg.Text[j] == ' ') ++j;
      out.push_back({pkWord, seg.Text.substr(i, j - i), seg.Arg});
      i = j;
    }
  }
  return out;
}

int WordWidth(const TMessageDialogModel::TMeasure& Measure, const std::string& Text, int Arg) {
  return Measure(Text, Arg >= 0);
}

// Trailing spaces may hang over the right edge; a piece of spaces alone has width 0 and causes no
// wrap.
int TrimmedWidth(const TMessageDialogModel::TMeasure& Measure, const std::string& Text, int Arg) {
  const size_t end = Text.find_last_not_of(' ');
  return end == std::string::npos ? 0 : WordWidth(Measure, Text.substr(0, end + 1), Arg);
}

// Where the second column starts: past the widest first cell of the lines that have one (and a
// gap), but at most Limit; a longer first cell puts its second column on the next line.
int ColumnX(const std::vector<TPiece>& Pieces, int Limit, int Gap, const TMessageDialogModel::TMeasure& Measure) {
  int widest = 0, cx = 0;
  bool tabbed = false;
  for (const TPiece& p : Pieces) {
    if (p.Kind == pkBreak) {
      cx = 0;
      tabbed = false;
    } else if (p.Kind == pkTab) {
      // Only first cells that leave room for the gap count. With limit 100, gap 10 and cells of 40
      // and 120, the column starts at 50.
      if (!tabbed && cx + Gap <= Limit) widest = std::max(widest, cx);
      tabbed = true;
    } else if (!tabbed) {
      cx += WordWidth(Measure, p.Text, p.Arg);
    }
  }
  return std::min(widest + Gap, Limit);
}

// How many bytes of Text fit into Room (at least one whole character).
size_t FittingBytes(const TMessageDialogModel::TMeasure& Measure, const std::string& Text, int Arg, int Room) {
  size_t fit = 0;
  while (fit < Text.size()) {
    // The step covers a UTF-8 character's continuation bytes too, so a cut does not split it.
    size_t next = fit + 1;
    while (next < Text.size() && (static_cast<unsigned char>(Text[next]) & 0xC0) == 0x80) ++next;
    // The first character is accepted even without room, which guarantees progress to the cutting
    // loop in LayoutText.
    if (fit > 0 && WordWidth(Measure, Text.substr(0, next), Arg) > Room) break;
    fit = next;
  }
  return fit;
}
}  // namespace

std::vector<TMessageDialogModel::TPlacedWord> TMessageDialogModel::LayoutText(const std::vector<TSegment>& Segments,
                                                                              int Width, const TMeasure& Measure) {
  std::vector<TPlacedWord> words;
  const int width = std::max(Width, 1);
  const int gap = Measure("  ", false);
  const std::vector<TPiece> pieces = Pieces(Segments);
  const int column = ColumnX(pieces, width / 2, gap, Measure);
  // cx is the next free position; indent is where wrapped text resumes, 0 or the second column
  // after a TAB.
  int cx = 0, line = 0, indent = 0;
  bool tabbed = false;
  for (const TPiece& p : pieces) {
    if (p.Kind == pkBreak) {
      ++line;
      cx = indent = 0;
      tabbed = false;
      continue;
    }
    if (p.Kind == pkTab) {
      if (tabbed) continue;
      tabbed = true;
      if (cx + gap > column) ++line;  // the first cell runs past the column
      cx = indent = column;
      continue;
    }
    std::string word = p.Text;
    int ww = WordWidth(Measure, word, p.Arg);
    // A word already at the line's start stays there, since a new line would give it no more room.
    if (cx > indent && cx + TrimmedWidth(Measure, word, p.Arg) > width) {
      ++line;
      cx = indent;
    }
    // A word wider than the room left is cut into pieces that fit.
    while (cx + TrimmedWidth(Measure, word, p.Arg) > width && word.size() > 1) {
      // At 10 units a character and width 50, a word of 12 letters at the line's start becomes
      // pieces of 5, 5 and 2 on three lines.
      const size_t cut = FittingBytes(Measure, word, p.Arg, width - cx);
      if (cut >= word.size()) break;
      words.push_back({word.substr(0, cut), p.Arg, cx, line});
      word.erase(0, cut);
      ww = WordWidth(Measure, word, p.Arg);
      ++line;
      cx = indent;
    }
    words.push_back({word, p.Arg, cx, line});
    cx += ww;
  }
  return words;
}

int TMessageDialogModel::NaturalWidth(const std::vector<TSegment>& Segments, const TMeasure& Measure) {
  const std::vector<TPiece> pieces = Pieces(Segments);
  const int gap = Measure("  ", false);
  // The huge limit lets the widest first cell set the column. With cells of 40 and 70 and gap 10,
  // both second cells start at 80.
  const int column = ColumnX(pieces, 1 << 28, gap, Measure);
  int widest = 0, cx = 0;
  bool tabbed = false;
  for (const TPiece& p : pieces) {
    if (p.Kind == pkBreak) {
      cx = 0;
      tabbed = false;
    } else if (p.Kind == pkTab) {
      if (!tabbed) cx = std::max(cx + gap, column);
      tabbed = true;
    } else {
      widest = std::max(widest, cx + TrimmedWidth(Measure, p.Text, p.Arg));
      cx += WordWidth(Measure, p.Text, p.Arg);
    }
  }
  return widest;
}

TColor TMessageDialogModel::ArgumentColor(int Arg) {
  TRGBA h = SpectrumColor(int64_t(Arg) * 128);
  TRGBA t = ColorToRGBA(clWindowText);
  // Averages channel by channel and packs red into the lowest byte: 200 and 0 give 100.
  return TColor((h.R + t.R) / 2) | (TColor((h.G + t.G) / 2) << 8) | (TColor((h.B + t.B) / 2) << 16);
}
