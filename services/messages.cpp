// Message functions, the history with its answer modes, and the headless fallback.
#include "services/messages.h"

#include <cstdio>

#include "core/exceptions.h"
#include "platform/platform.h"
#include "services/translate.h"

// Takes a message from one of the short entry functions, logs it, appends it to a history kept for
// the run and has an installed presenter show it. The entry functions end in ShowMessageDialog,
// which may instead repeat an earlier answer or return -1 without showing anything. The answer
// travels back as a caption index in the record's Res, which callers turn into a button or a yes
// or no. History, answer mode, presenter and open flag are plain shared variables without a lock,
// so callers belong on one thread. To save lines logged before the log exists,
// KeepLogLinesUntilLogStarts has to run before them and AttachMainLog after.
TLogger* MainLog = nullptr;

namespace {
// Records are passed around by position, because a message added while the dialog is open can move
// the vector's storage and break a reference.
std::vector<TIgnore> history;
TIgnoreAll ignoreMode = iaNone;
TMessagePresenter presenter;
// True while the presenter runs. A message raised in that time is only recorded and its caller
// gets -1; the open dialog can still reach the record as an unanswered one.
bool dialogOpen = false;

// Lines written before the log exists (the first reading of the command line, the folders).
struct TEarlyLine {
  double Time;
  std::string Line;
  TMessageLevel Level;
};
bool keepEarlyLines = false;
std::vector<TEarlyLine> earlyLines;
// Once this many lines wait, later ones are dropped, so the first lines of the start survive.
constexpr size_t MaxEarlyLines = 512;
}  // namespace

void LogAdd(const std::string& Line, TMessageLevel Level) {
  if (MainLog) {
    MainLog->Add(Line, Level);
  } else if (keepEarlyLines && earlyLines.size() < MaxEarlyLines) {
    // The time is taken now, so the replay in AttachMainLog carries the moment of the event and
    // not that of the attaching.
    earlyLines.push_back({NowLocalDateTime(), Line, Level});
  }
}

void KeepLogLinesUntilLogStarts() { keepEarlyLines = true; }

void AttachMainLog(TLogger* Log) {
  MainLog = Log;
  // A null log only detaches: kept lines and the keeping flag stay as they are.
  if (!Log) return;
  keepEarlyLines = false;
  std::vector<TEarlyLine> lines;
  // Emptying the shared buffer first means a second attach cannot write the same lines again.
  lines.swap(earlyLines);
  for (const TEarlyLine& l : lines) Log->Add(l.Time, l.Line, l.Level);
}

bool LogWouldAdd(TMessageLevel Level) { return MainLog && MainLog->WouldLog(Level); }

// One pass over the pattern, so a "%1" inside an inserted argument is not replaced again. With the
// single argument a, "%1 of %3" becomes "'a' of %3".
std::string FormatMessageArgs(const std::string& Fmt, const std::vector<std::string>& Args) {
  std::string r;
  for (size_t i = 0; i < Fmt.size(); ++i) {
    if (Fmt[i] == '%' && i + 1 < Fmt.size() && Fmt[i + 1] >= '0' && Fmt[i + 1] <= '9') {
      size_t j = i + 1;
      // The bound on n keeps a long run of digits from overflowing. Digits are read greedily:
      // "%12" means argument twelve, not argument one followed by a 2.
      size_t n = 0;
      while (j < Fmt.size() && Fmt[j] >= '0' && Fmt[j] <= '9' && n < 100000) n = n * 10 + size_t(Fmt[j++] - '0');
      if (n >= 1 && n <= Args.size()) {
        r += "'" + Args[n - 1] + "'";
        // The loop's own increment then lands on the first character after the number.
        i = j - 1;
        continue;
      }
    }
    r += Fmt[i];
  }
  return r;
}

std::vector<TIgnore>& MessageHistory() { return history; }
TIgnoreAll& GlobalIgnoreMode() { return ignoreMode; }

// The presenter stays installed.
void ClearMessageHistory() {
  history.clear();
  ignoreMode = iaNone;
  dialogOpen = false;
}

void SetMessagePresenter(TMessagePresenter Presenter) { presenter = std::move(Presenter); }
bool HasMessagePresenter() { return static_cast<bool>(presenter); }

void PlayLevelSound(TMessageLevel Level) {
  const char* name = nullptr;
  switch (Level) {
    case mlConfirmation: name = "SystemQuestion"; break;
    case mlDebug:
    case mlInformation:
    case mlWarning: name = "SystemExclamation"; break;
    case mlError:
    case mlFatalError: name = "SystemHand"; break;
    default: return;
  }
  LogAdd(std::string("Play windows sound ") + name + ".", mlDebug);
  PlaySystemSound(name);
}

int ShowMessageDialog(const std::string& Text, const std::vector<std::string>& Args, uint16_t TimeLeft,
                      const std::vector<std::string>& Captions, TMessageLevel Level, bool Retry) {
  // The newest matching answer is repeated without a new record or a sound. Arguments are not
  // compared, so an answer given for one file also serves the same text about another file.
  if (ignoreMode == iaSame) {
    for (size_t i = history.size(); i-- > 0;) {
      const TIgnore& h = history[i];
      if (h.Ignore != iaNone && h.MsgType == Level && h.Retry == Retry && h.Text == Text) return h.Res;
    }
  }
  TIgnore rec;
  rec.MsgType = Level;
  rec.Retry = Retry;
  rec.Text = Text;
  rec.Param = Args;
  rec.Buttons = Captions;
  rec.DateTime = NowLocalDateTime();
  rec.TimeLeft = TimeLeft;
  history.push_back(rec);
  // The record is already stored at this point, so a suppressed or nested message still appears in
  // the history.
  if (ignoreMode == iaAll || dialogOpen) return -1;
  // The position outlives storage moves while the presenter runs; the range check at the end
  // covers a history cleared in the meantime.
  size_t index = history.size() - 1;
  if (!presenter) {
    // No display (yet): the message goes to stderr, nothing is chosen, and a dialog opened
    // later shows it first.
    history[index].Waiting = true;
    // Translation comes before the arguments are filled in, since the lookup needs the unfilled
    // pattern.
    std::fprintf(stderr, "[%s] %s\n", MessageLevelNames[Level], FormatMessageArgs(Translate(Text), Args).c_str());
    return -1;
  }
  PlayLevelSound(Level);
  dialogOpen = true;
  try {
    presenter(index);
  } catch (...) {
    // Left set, the flag would keep later messages from being shown.
    dialogOpen = false;
    throw;
  }
  dialogOpen = false;
  // The answer to this message, not to whichever older record the dialog showed last: an
  // answer given to an earlier notice must never be taken for the answer to this question.
  return index < history.size() ? history[index].Res : -1;
}

void ShowWaitingMessages() {
  if (!presenter || dialogOpen || ignoreMode == iaAll) return;
  // The history size stands for "none found".
  size_t first = history.size();
  for (size_t i = 0; i < history.size(); ++i)
    if (history[i].Waiting) {
      // The mark is cleared on every waiting record, not just the one opened; the dialog gets to
      // the others when it moves on to unanswered records.
      history[i].Waiting = false;
      if (history[i].Res == -1 && first == history.size()) first = i;
    }
  if (first == history.size()) return;
  PlayLevelSound(history[first].MsgType);
  dialogOpen = true;
  try {
    presenter(first);
  } catch (...) {
    dialogOpen = false;
    throw;
  }
  dialogOpen = false;
}

void Information(const std::string& Text) {
  LogAdd(Text, mlInformation);
  ShowMessageDialog(Text, {}, 0, {DlgButtonCaptions[mbOK]}, mlInformation, false);
}

// The log receives the filled-in line, the record the pattern and its arguments apart, so
// translation and the repeated answers work on the pattern.
void Information(const std::string& Fmt, const std::vector<std::string>& Args) {
  LogAdd(FormatMessageArgs(Fmt, Args), mlInformation);
  ShowMessageDialog(Fmt, Args, 0, {DlgButtonCaptions[mbOK]}, mlInformation, false);
}

void Warning(const std::string& Text) {
  LogAdd(Text, mlWarning);
  ShowMessageDialog(Text, {}, 0, {DlgButtonCaptions[mbOK]}, mlWarning, false);
}

void Warning(const std::string& Fmt, const std::vector<std::string>& Args) {
  LogAdd(FormatMessageArgs(Fmt, Args), mlWarning);
  ShowMessageDialog(Fmt, Args, 0, {DlgButtonCaptions[mbOK]}, mlWarning, false);
}

void ErrorMsg(const std::string& Text) {
  LogAdd(Text, mlError);
  ShowMessageDialog(Text, {}, 0, {DlgButtonCaptions[mbOK]}, mlError, false);
}

void ErrorMsg(const std::string& Fmt, const std::vector<std::string>& Args) {
  LogAdd(FormatMessageArgs(Fmt, Args), mlError);
  ShowMessageDialog(Fmt, Args, 0, {DlgButtonCaptions[mbOK]}, mlError, false);
}

// No answer at all (no display, time-out, dialog closed) counts as Ignore: retrying a failed
// operation without anyone to ask would never end.
// The seconds a file error's message or question waits for an answer before it closes by
// itself (a question then counts as Ignore): nobody may be at the keyboard.
constexpr uint16_t FileErrorTimeLeft = 60;

bool ErrorRetry(const std::string& Text) {
  LogAdd(Text, mlError);
  // Retry is caption 0 and Ignore caption 1, so only 0 means repeat; 1 and -1 both end the
  // attempts.
  int r = ShowMessageDialog(Text, {}, FileErrorTimeLeft, {DlgButtonCaptions[mbRetry], DlgButtonCaptions[mbIgnore]},
                            mlError, true);
  return r == 0;
}

TDlgButton Confirmation(const std::string& Text, TDlgButtons Buttons) { return Confirmation(Text, {}, Buttons); }

TDlgButton Confirmation(const std::string& Fmt, const std::vector<std::string>& Args, TDlgButtons Buttons) {
  LogAdd(FormatMessageArgs(Fmt, Args), mlConfirmation);
  std::vector<std::string> captions;
  // Runs parallel to captions and turns the chosen index back into a button. For Yes and No it
  // holds mbYes, mbNo, so answer 1 gives mbNo.
  std::vector<TDlgButton> map;
  for (int b = mbOK; b <= mbCancel; ++b)
    if (Buttons & (1u << b)) {
      captions.push_back(DlgButtonCaptions[b]);
      map.push_back(TDlgButton(b));
    }
  int r = ShowMessageDialog(Fmt, Args, 0, captions, mlConfirmation, false);
  // No answer becomes mbCancel even if Cancel was not among the buttons.
  return (r >= 0 && size_t(r) < map.size()) ? map[size_t(r)] : mbCancel;
}

std::string ErrorCodeText(int ErrorCode) {
  // The dialog model tests for this opening "Error Code" to leave the text untranslated, so the
  // two must stay in step.
  return "Error Code " + std::to_string(ErrorCode) + " - " + SystemErrorText(ErrorCode);
}

void IOError(int ErrorCode) {
  if (ErrorCode != 0) ErrorMsg(ErrorCodeText(ErrorCode));
}

void IOErrorMessage(const std::string& FileName, const std::string& ErrorText) {
  LogAdd(ErrorText + ": " + FileName, mlError);
  // The file name goes in as an argument, which keeps the record's text equal for the same error
  // on different files.
  ShowMessageDialog(ErrorText + "\n%1", {FileName}, FileErrorTimeLeft, {DlgButtonCaptions[mbOK]}, mlError, false);
}

bool IOErrorRetry(const std::string& FileName, const std::string& ErrorText) {
  LogAdd(ErrorText + ": " + FileName, mlError);
  int r = ShowMessageDialog(ErrorText + "\n%1", {FileName}, FileErrorTimeLeft,
                            {DlgButtonCaptions[mbRetry], DlgButtonCaptions[mbIgnore]}, mlError, true);
  return r == 0;
}

void LogException(const std::exception& e) {
  LogAdd(std::string(e.what()) + " in class \"" + ExceptionClassName(e) + "\"", mlFatalError);
}

void ShowException(const std::exception& e) {
  LogException(e);
  ShowMessageDialog(e.what(), {}, 0, {DlgButtonCaptions[mbOK]}, mlFatalError, false);
}
