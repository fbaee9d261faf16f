// The update check: the version published under the product's web base ("version.txt") is
// compared with our own, and a newer release is offered for download through the browser.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/exceptions.h"
#include "services/messages.h"

// ---- Settings ----------------------------------------------------------------------------------
// The web base is kept in the settings file under "Options" / "WebBase"; it ends with "/".
inline constexpr const char* WebBaseSection = "Options";
inline constexpr const char* WebBaseKey = "WebBase";
inline constexpr const char* DefaultWebBase = "https://www.plurix.example/PlurixSaver/";
inline constexpr const char* VersionFileName = "version.txt";

// Bounds of every download: nothing from the web may hold the program longer than this.
struct TDownloadLimits {
  int32_t ConnectTimeoutMs = 10000;
  int32_t TotalTimeoutMs = 30000;
  int32_t MaxRedirects = 3;
};
// "version.txt" is cut off after this many bytes.
inline constexpr size_t MaxVersionTextBytes = 4096;
// Files fetched with DownloadFile may not be larger than this (unless the caller says otherwise).
inline constexpr size_t DefaultMaxDownloadBytes = size_t(256) << 20;

struct TUpdateSettings {
  std::string WebBase = DefaultWebBase;
  std::string OwnVersion;   // empty: the program's product version
  std::string ArchiveName;  // empty: the internal name + ".zip"
  TDownloadLimits Limits;
  // Opens the release archive's address; empty: logged as "ShellExecute …" and opened through
  // the desktop's handler.
  std::function<void(const std::string& Url)> OpenUrl;
};
// The settings the check uses; the frame fills WebBase from the settings file.
TUpdateSettings& UpdateSettings();
// WebBase with a "/" at its end.
std::string NormalizeWebBase(const std::string& WebBase);
// Whether a real address is configured: not empty and not the placeholder the program ships.
bool WebBaseIsSet(const std::string& WebBase);

// ---- Downloads -----------------------------------------------------------------------------------
class EDownloadError : public Exception {
 public:
  using Exception::Exception;
};
enum TOversize : uint8_t { osCutOff, osFail };

// One GET of an http or https address (redirects too, at most Limits.MaxRedirects of them),
// peers verified, within the time limits. At most MaxBytes of the body are kept: osCutOff ends
// the transfer there and returns what came, osFail raises. Errors raise EDownloadError with the
// client's message. Cancel, when given and set, aborts the transfer. Safe on any thread.
std::string DownloadToString(const std::string& Url, size_t MaxBytes, TOversize Oversize,
                             const TDownloadLimits& Limits, const std::atomic<bool>* Cancel = nullptr);
// Fetches Url into FileName: logs "Download file "Url"" at debug level, deletes an existing
// FileName first (nothing is fetched when that fails), and removes a partial file on failure.
// Errors raise EDownloadError.
void DownloadFile(const std::string& Url, const std::string& FileName, const TDownloadLimits& Limits = {},
                  size_t MaxBytes = DefaultMaxDownloadBytes);

// ---- Versions ---------------------------------------------------------------------------------
struct TVersion {
  int32_t Major = 0, Minor = 0, Release = 0, Build = 0;
};
enum TVersionText : uint8_t { vtNumbers, vtUnknown, vtUnreadable };
// A published text is one to four decimal numbers joined by ".", after the fourth optionally "+"
// and up to 32 letters, digits, ".", "_" or "-"; or "N/A" (unknown, all numbers 0). Blanks, line
// breaks and a UTF-8 mark around it do not count. A number above 2147483647 ends the reading:
// it and the numbers after it stay 0. Anything else is vtUnreadable.
TVersionText ParseVersion(std::string_view Text, TVersion& Version);
// The text without the surrounding blanks, line breaks and mark.
std::string TrimVersionText(std::string_view Text);
// Negative, 0 or positive as A is older than, equal to or newer than B (major first).
int CompareVersions(const TVersion& A, const TVersion& B);

// ---- The check -----------------------------------------------------------------------------------
enum TUpdateResult : uint8_t { urFailed, urUnreadable, urOlder, urNewer, urEqual, urCancelled };
struct TUpdateOutcome {
  TUpdateResult Result = urFailed;
  std::string Url;          // of "version.txt"
  std::string WebVersion;   // the published text, trimmed
  std::string OwnVersion;
  std::string Error;        // why nothing could be received
  std::vector<std::pair<TMessageLevel, std::string>> Log;  // lines for the log, written on delivery
};
// The network half: downloads and compares, shows nothing. Safe on a worker thread.
TUpdateOutcome FetchUpdateOutcome(const TUpdateSettings& Settings, const std::atomic<bool>* Cancel = nullptr);
// The user's half, on the main thread: the warning, the download question or the notice.
// With LogOnly nothing is shown or asked: every result goes to the log.
void ReportUpdateOutcome(const TUpdateOutcome& Outcome, bool ShowLatest, const TUpdateSettings& Settings,
                         bool LogOnly = false);
// A version text as messages and the log show it: itself when every byte is printable ASCII,
// else between double quotes with every other byte as \xNN.
std::string VersionForText(const std::string& Text);

// Downloads WebBase + "version.txt" and returns its text; "?" after the warning
// "%1, can not receive project version from %2!" when it could not be received.
std::string GetWebVersion(const std::string& WebBase);
// The whole check on the calling thread with UpdateSettings().
void CheckForUpdate(bool ShowLatest);

// The check on a worker thread, for the menu item and the automatic check at start. Busy is
// true from Start until Poll has shown the result on the main thread; the menu item stays
// disabled meanwhile.
class TUpdateChecker {
 public:
  TUpdateChecker() = default;
  ~TUpdateChecker();
  TUpdateChecker(const TUpdateChecker&) = delete;
  TUpdateChecker& operator=(const TUpdateChecker&) = delete;

  // False (and nothing started) while a check is busy.
  bool Start(bool ShowLatest, const TUpdateSettings& Settings = UpdateSettings());
  bool Busy() const { return FBusy; }
  // Main thread, e.g. from the idle handler: when the worker has finished, shows its messages,
  // clears Busy and calls OnFinished. True when a result was delivered.
  bool Poll();
  // Stops a running download at once; its result is dropped.
  void Cancel();

  // Called on the worker thread when its result is ready (e.g. to wake the event loop).
  std::function<void()> OnWorkerDone;
  // Called on the main thread after delivery (e.g. to enable the menu item again).
  std::function<void()> OnFinished;
  // How the result of an automatic check may reach the user now: shown, held until this says
  // otherwise (a saver runs full screen), or written to the log only (nobody at the keyboard).
  enum TNoticeWay { nwShow, nwHold, nwLogOnly };
  std::function<TNoticeWay()> NoticeWay;
  // A result still held when the program ends goes to the log; true when there was one.
  bool DeliverHeldToLog();

 private:
  void Join();
  bool Deliver(bool LogOnly);

  std::thread FThread;
  std::atomic<bool> FDone{false};
  std::atomic<bool> FCancel{false};
  bool FBusy = false;
  bool FShowLatest = false;
  TUpdateSettings FSettings;
  TUpdateOutcome FOutcome;
};

// The automatic check at start: due when Enabled and more than PeriodDays days (as date-times,
// days since 30 December 1899) have passed since LastUpdate; a LastUpdate of 0 counts as long ago.
bool UpdateCheckDue(bool Enabled, int32_t PeriodDays, double LastUpdate, double Now);
// When due: LastUpdate becomes Now and the check starts without its "latest version" notice.
bool StartAutomaticUpdateCheck(TUpdateChecker& Checker, bool Enabled, int32_t PeriodDays, double& LastUpdate,
                               double Now);
