// Every notice, warning, error and question goes through here: logged at its level, then shown
// in the one message dialog (or answered by the history, or answered -1 with no display).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TMessageLevel : uint8_t { mlConfirmation, mlDebug, mlInformation, mlWarning, mlError, mlFatalError, mlNone };
inline constexpr const char* MessageLevelNames[] = {"Confirmation", "Debug",       "Information", "Warning",
                                                    "Error",        "Fatal Error", "None"};
inline constexpr char MessageLevelLetters[] = {'C', 'D', 'I', 'W', 'E', 'F', 'N'};

// The standard answers, by index.
enum TDlgButton : uint8_t { mbOK, mbYes, mbYesToAll, mbRetry, mbIgnore, mbAbort, mbDelete, mbDeleteAll, mbNo, mbNoToAll, mbCancel };
inline constexpr const char* DlgButtonCaptions[] = {"OK",      "&Yes",       "Yes to &All", "&Retry",
                                                    "&Ignore", "&Abort",     "&Delete",     "Delete All",
                                                    "&No",     "N&o to All", "Cancel"};
using TDlgButtons = uint32_t;  // bit mask over TDlgButton
constexpr TDlgButtons DlgButtonBit(TDlgButton b) { return 1u << b; }

enum TIgnoreAll : uint8_t { iaNone, iaSame, iaAll };

// One record of the message history.
struct TIgnore {
  TMessageLevel MsgType = mlInformation;
  bool Retry = false;
  TIgnoreAll Ignore = iaNone;
  std::string Text;
  std::vector<std::string> Param;
  int32_t Res = -1;
  std::vector<std::string> Buttons;
  double DateTime = 0;  // local time as days since 30 December 1899
  uint16_t TimeLeft = 0;
  // Made while no dialog could show it (before the display was opened): it waits for one.
  bool Waiting = false;
};

// The abstract log: the file log of the options layer derives from it.
class TLogger {
 public:
  virtual ~TLogger() = default;
  virtual void Add(const std::string& Line, TMessageLevel Level) = 0;
  virtual void Add(double LogTime, const std::string& Line, TMessageLevel Level) = 0;
  virtual bool WouldLog(TMessageLevel Level) const = 0;
  virtual TMessageLevel LoggingLevel() const = 0;
  virtual void SetLoggingLevel(TMessageLevel Level) = 0;
};

// The application's one log; none until the frame starts it. Lines go nowhere without it.
extern TLogger* MainLog;
// Writes one line at a level when the log takes it.
void LogAdd(const std::string& Line, TMessageLevel Level);
bool LogWouldAdd(TMessageLevel Level);
// From this call until a log is attached, lines that find no log are kept (with their time,
// at most a few hundred) instead of dropped; AttachMainLog sets MainLog and writes them into it.
void KeepLogLinesUntilLogStarts();
void AttachMainLog(TLogger* Log);

// "%1", "%2" … replaced by the arguments in single quotes (a "%" without a valid number stays).
std::string FormatMessageArgs(const std::string& Fmt, const std::vector<std::string>& Args);

// The general entry: returns the zero-based index of the caption chosen for this message, -1
// when none was (the dialog may also have shown and answered older records of the history).
int ShowMessageDialog(const std::string& Text, const std::vector<std::string>& Args, uint16_t TimeLeft,
                      const std::vector<std::string>& Captions, TMessageLevel Level, bool Retry);

void Information(const std::string& Text);
void Information(const std::string& Fmt, const std::vector<std::string>& Args);
void Warning(const std::string& Text);
void Warning(const std::string& Fmt, const std::vector<std::string>& Args);
void ErrorMsg(const std::string& Text);
void ErrorMsg(const std::string& Fmt, const std::vector<std::string>& Args);
// Level error, "&Retry" and "&Ignore"; true unless Ignore was chosen.
bool ErrorRetry(const std::string& Text);
// Level confirmation; the chosen button, or mbCancel when none was chosen.
TDlgButton Confirmation(const std::string& Text, TDlgButtons Buttons);
TDlgButton Confirmation(const std::string& Fmt, const std::vector<std::string>& Args, TDlgButtons Buttons);
// "Error Code <code> - <system text>" when the code is not 0.
void IOError(int ErrorCode);
std::string ErrorCodeText(int ErrorCode);
void IOErrorMessage(const std::string& FileName, const std::string& ErrorText);
// True when Retry was chosen; callers repeat the failed operation while it returns true.
bool IOErrorRetry(const std::string& FileName, const std::string& ErrorText);
// A caught exception, logged at fatal-error level: message + " in class " + quoted class name.
void LogException(const std::exception& e);
// A caught exception shown to the user (the application's handler).
void ShowException(const std::exception& e);

// The history of the run and the answer mode.
std::vector<TIgnore>& MessageHistory();
TIgnoreAll& GlobalIgnoreMode();
void ClearMessageHistory();  // tests

// How a message record is shown. The FLTK dialog installs itself here when a display exists;
// tests install scripted answers. Without one, the message goes to stderr and is answered -1.
// The presenter shows the history starting at record Index and returns the index of the record
// that was current when it closed (its Res is the answer).
using TMessagePresenter = std::function<size_t(size_t Index)>;
void SetMessagePresenter(TMessagePresenter Presenter);
bool HasMessagePresenter();
// Shows the records that were made before any dialog could show them and are still
// unanswered, oldest first, when a presenter now exists and no dialog is open.
void ShowWaitingMessages();
// Plays the sound of a level (the platform's event sounds), logged at debug level.
void PlayLevelSound(TMessageLevel Level);
