// What the message dialog shows and how it reacts, without any window: the current record of
// the history, choosing a caption, "Use Answer for All", the Shift captions and the time-out.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"
#include "services/messages.h"

class TMessageDialogModel {
 public:
  // Starts on record Index; NowMs is the time the dialog is shown (any millisecond clock).
  TMessageDialogModel(size_t Index, uint32_t NowMs);

  size_t Current() const { return FCurrent; }
  size_t Count() const { return MessageHistory().size(); }
  const TIgnore& Record() const { return MessageHistory()[FCurrent]; }
  bool Closed() const { return FClosed; }

  // The record shown at a position (arrows and the index box); out-of-range positions are clamped.
  void Select(size_t Index, uint32_t NowMs);
  // A caption chosen: stores the answer, applies "Use Answer for All", then moves to the first
  // unanswered record or closes.
  void Choose(int Caption, bool ShiftDown);
  bool UseForAll = false;

  // Whether "Close Program" is offered beside a record: for warnings and errors, where ending
  // the program is a sensible answer, not for notices and questions (About, the help, a choice).
  static bool OffersCloseProgram(const TIgnore& Record);
  // Captions that change while Shift is held.
  static std::string UseForAllCaption(bool ShiftDown);
  static std::string CloseProgramCaption(bool ShiftDown);

  // Seconds until the dialog closes by itself; -1 when it does not count down.
  int SecondsLeft(uint32_t NowMs) const;
  // Called by the dialog's timer: closes it (unanswered) when the time is up.
  bool Tick(uint32_t NowMs);
  // Clicking "Time to Close:" or its value stops the count-down; clicking the form ends it
  // for the record.
  void StopTimer() { FTimerStopped = true; }
  void ClickForm();

  // The translated text cut into plain parts and highlighted arguments (Arg = 0-based index).
  struct TSegment {
    std::string Text;
    int Arg = -1;
  };
  static std::vector<TSegment> Segments(const TIgnore& Record);
  // The text laid out for a width: each word (with the spaces that follow it) at its X and line.
  // A TAB starts the second column of a table (runs of TABs count as one), so lists such as the
  // parameter help line up; the column starts past the widest first cell, at most half the
  // width, and wrapped text of that column stays in it. A word wider than the room left is cut
  // where it fits. Width measures a text (Bold for arguments).
  struct TPlacedWord {
    std::string Text;
    int Arg = -1;
    int X = 0, Line = 0;
  };
  using TMeasure = std::function<int(const std::string& Text, bool Bold)>;
  static std::vector<TPlacedWord> LayoutText(const std::vector<TSegment>& Segments, int Width, const TMeasure& Measure);
  // The width the text takes without wrapping (its widest line), its column laid out as above.
  static int NaturalWidth(const std::vector<TSegment>& Segments, const TMeasure& Measure);
  // The colour of the n-th highlighted argument: steps of 128 along the hue circle, mixed
  // halfway toward the window text colour.
  static TColor ArgumentColor(int Arg);

 private:
  size_t FCurrent;
  uint32_t FShownAt;
  bool FClosed = false;
  bool FTimerStopped = false;
};
