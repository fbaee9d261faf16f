// The update check itself: reading the published version, comparing it with ours, telling the
// user, and running all of it on a worker thread for the menu and the start of the program.
#include "services/update.h"

#include <cstdio>

#include <algorithm>

#include "core/strings.h"
#include "core/version.h"
#include "platform/platform.h"

namespace {

// Downloads a short version text, compares it with the program's own version and turns the result
// into log lines, a message or an offer to download. FetchUpdateOutcome does the slow part without
// logging or dialogs and returns everything in a TUpdateOutcome; ReportUpdateOutcome does the
// talking. TUpdateChecker runs the first on a worker thread and the second on the thread that
// calls Poll or DeliverHeldToLog. Its FDone flag hands the outcome across, and a new check is
// refused until the previous one has been delivered, so the owner has to keep polling.
constexpr const char* kCannotReceive = "%1, can not receive project version from %2!";
constexpr const char* kUnreadable = "Unreadable project version %1 received from %2!";
constexpr size_t kMaxSuffix = 32;
// Ten digits cover the largest 32-bit value, 2147483647, and keep the 64-bit sum in ParseVersion
// far from overflowing.
constexpr size_t kMaxDigits = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSuffixChar(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' || c == '-';
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A short, printable piece of an unreadable text for the warning.
std::string Excerpt(const std::string& Text) {
  // Counts decoded characters, not bytes, so the cut falls between characters.
  constexpr size_t kMax = 40;
  std::string r;
  size_t pos = 0, count = 0;
  while (pos < Text.size() && count < kMax) {
    uint32_t c = DecodeUtf8(Text, pos);
    // Control characters become spaces, so line breaks and TABs in the received text cannot shape
    // the dialog's layout.
    AppendUtf8(r, c < 32 || c == 127 ? uint32_t(' ') : c);
    ++count;
  }
  if (pos < Text.size()) r += "...";
  return r;
}

std::string OwnVersionOf(const TUpdateSettings& s) { return s.OwnVersion.empty() ? ProductVersion : s.OwnVersion; }
std::string ArchiveOf(const TUpdateSettings& s) {
  return s.ArchiveName.empty() ? std::string(InternalName) + ".zip" : s.ArchiveName;
}

}  // namespace

TUpdateSettings& UpdateSettings() {
  static TUpdateSettings settings;
  return settings;
}

bool WebBaseIsSet(const std::string& WebBase) {
  // Both sides get their closing slash first, so the default address written without one still
  // counts as not set.
  return !WebBase.empty() && NormalizeWebBase(WebBase) != NormalizeWebBase(DefaultWebBase);
}

std::string NormalizeWebBase(const std::string& WebBase) {
  // An empty base stays empty instead of turning into "/".
  if (WebBase.empty() || WebBase.back() == '/') return WebBase;
  return WebBase + "/";
}

std::string TrimVersionText(std::string_view Text) {
  // The UTF-8 byte order mark goes first, because blanks behind it would otherwise not be at the
  // front.
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return std::string(Text);
}

// Checks the whole shape before storing a number, so an unreadable or "N/A" text leaves Version
// default-constructed.
TVersionText ParseVersion(std::string_view Text, TVersion& Version) {
  Version = TVersion();
  std::string t = TrimVersionText(Text);
  if (t == "N/A") return vtUnknown;
  // The shape first: numbers, dots, and a suffix only after the fourth number.
  std::vector<std::string_view> numbers;
  size_t i = 0;
  while (true) {
    size_t start = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    // An empty number ends the reading, which rejects an empty text, "1." and "1..2".
    if (i == start || i - start > kMaxDigits) return vtUnreadable;
    numbers.push_back(std::string_view(t).substr(start, i - start));
    // A dot after the fourth number is not consumed and fails the suffix test below, so
    // "1.2.3.4.5" is unreadable.
    if (i < t.size() && t[i] == '.' && numbers.size() < 4) {
      ++i;
      continue;
    }
    break;
  }
  if (i < t.size()) {
    if (t[i] != '+' || numbers.size() != 4) return vtUnreadable;
    std::string_view suffix = std::string_view(t).substr(i + 1);
    if (suffix.size() > kMaxSuffix || !std::all_of(suffix.begin(), suffix.end(), IsSuffixChar)) return vtUnreadable;
  }
  // Then the values: a number beyond the 32-bit range ends the reading.
  int32_t* fields[4] = {&Version.Major, &Version.Minor, &Version.Release, &Version.Build};
  for (size_t k = 0; k < numbers.size(); ++k) {
    int64_t v = 0;
    for (char c : numbers[k]) v = v * 10 + (c - '0');
    // Numbers before the oversized one are kept and the text still counts as readable:
    // "1.3000000000.5" sets Major to 1 and leaves the other fields at their defaults.
    if (v > INT32_MAX) break;
    *fields[k] = int32_t(v);
  }
  return vtNumbers;
}

// The first differing field decides, as a number and not as text, so 1.10 is newer than 1.9.
int CompareVersions(const TVersion& A, const TVersion& B) {
  const int32_t a[4] = {A.Major, A.Minor, A.Release, A.Build};
  const int32_t b[4] = {B.Major, B.Minor, B.Release, B.Build};
  for (int k = 0; k < 4; ++k)
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  return 0;
}

TUpdateOutcome FetchUpdateOutcome(const TUpdateSettings& Settings, const std::atomic<bool>* Cancel) {
  TUpdateOutcome o;
  o.OwnVersion = OwnVersionOf(Settings);
  o.Url = NormalizeWebBase(Settings.WebBase) + VersionFileName;
  // Collected instead of logged, because this may run on the worker thread; ReportUpdateOutcome
  // writes the lines later.
  o.Log.emplace_back(mlDebug, "Download file \"" + o.Url + "\"");
  std::string text;
  try {
    text = DownloadToString(o.Url, MaxVersionTextBytes, osCutOff, Settings.Limits, Cancel);
  } catch (const std::exception& e) {
    // Any exception while the flag is up counts as cancellation, so the user gets no warning about
    // a download that was called off.
    if (Cancel && Cancel->load()) {
      o.Result = urCancelled;
      return o;
    }
    o.Result = urFailed;
    o.Error = e.what();
    return o;
  }
  o.WebVersion = TrimVersionText(text);
  TVersion web, own;
  // "N/A" is not treated as unreadable: the comparison goes on with a default-constructed version.
  if (ParseVersion(text, web) == vtUnreadable) {
    o.Result = urUnreadable;
    return o;
  }
  ParseVersion(o.OwnVersion, own);
  int c = CompareVersions(web, own);
  // The sign describes the web version: web 1.2 against own 1.3 gives -1 and urOlder.
  o.Result = c < 0 ? urOlder : c > 0 ? urNewer : urEqual;
  return o;
}

std::string VersionForText(const std::string& Text) {
  bool printable = true;
  // The unsigned type matters: as signed char, bytes from 128 up would compare as negative.
  for (unsigned char c : Text) printable = printable && c >= 32 && c < 127;
  if (printable) return Text;
  // Bytes from a web server may be anything: they reach the log and the dialog escaped.
  std::string r = "\"";
  for (unsigned char c : Text) {
    // Quotes and backslashes are escaped too, so the quoted form stays unambiguous. A 1 followed
    // by a line feed comes out as "1\x0A" in quotes.
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      r += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      r += hex;
    }
  }
  return r + "\"";
}

void ReportUpdateOutcome(const TUpdateOutcome& Outcome, bool ShowLatest, const TUpdateSettings& Settings,
                         bool LogOnly) {
  // Lines gathered during the download go first, ahead of the result they led to.
  for (const auto& [level, line] : Outcome.Log) LogAdd(line, level);
  const std::string web = VersionForText(Outcome.WebVersion);
  const std::string own = VersionForText(Outcome.OwnVersion);
  if (LogOnly) {
    // Nobody is at the keyboard (an idle watcher or a screen-saver daemon started the saver):
    // the result goes to the log only.
    switch (Outcome.Result) {
      case urCancelled: LogAdd("Update check cancelled", mlDebug); break;
      case urFailed: LogAdd(FormatMessageArgs(kCannotReceive, {Outcome.Error, Outcome.Url}), mlWarning); break;
      case urUnreadable: LogAdd(FormatMessageArgs(kUnreadable, {web, Outcome.Url}), mlWarning); break;
      case urOlder: LogAdd("You are using newer version " + own + " that version " + web + " on the web!", mlWarning); break;
      case urNewer:
        LogAdd("New version " + web + " is available. Your version is " + own + ". It is offered when the program runs "
               "with someone at the keyboard.",
               mlInformation);
        break;
      case urEqual: LogAdd("You are using the latest version " + own + ".", mlInformation); break;
    }
    return;
  }
  switch (Outcome.Result) {
    case urCancelled: LogAdd("Update check cancelled", mlDebug); break;
    case urFailed: Warning(kCannotReceive, {Outcome.Error, Outcome.Url}); break;
    case urUnreadable:
      // The log gets the text escaped, the dialog a readable excerpt of it.
      LogAdd(FormatMessageArgs(kUnreadable, {web, Outcome.Url}), mlWarning);
      // Called directly, since Warning would also log the excerpt beside the escaped line.
      ShowMessageDialog(kUnreadable, {Excerpt(Outcome.WebVersion), Outcome.Url}, 0, {DlgButtonCaptions[mbOK]},
                        mlWarning, false);
      break;
    case urOlder: Warning("You are using newer version " + own + " that version " + web + " on the web!"); break;
    case urNewer: {
      std::string q = "New version " + web + " is available. Your version is " + own + ". Do you want to download it?";
      // Closing the question gives mbCancel and, like No, downloads nothing.
      if (Confirmation(q, DlgButtonBit(mbYes) | DlgButtonBit(mbNo)) != mbYes) break;
      std::string url = NormalizeWebBase(Settings.WebBase) + ArchiveOf(Settings);
      // An installed OpenUrl replaces the platform call completely, including its log line.
      if (Settings.OpenUrl)
        Settings.OpenUrl(url);
      else {
        LogAdd("ShellExecute " + url + " ", mlDebug);
        ShellOpen(url);
      }
      break;
    }
    case urEqual:
      // Without ShowLatest an equal version leaves no trace here, not even in the log.
      if (ShowLatest) Information("You are using the latest version " + own + ".");
      break;
  }
}

std::string GetWebVersion(const std::string& WebBase) {
  std::string url = NormalizeWebBase(WebBase) + VersionFileName;
  LogAdd("Download file \"" + url + "\"", mlDebug);
  try {
    return DownloadToString(url, MaxVersionTextBytes, osCutOff, UpdateSettings().Limits);
  } catch (const std::exception& e) {
    Warning(kCannotReceive, {e.what(), url});
    // ParseVersion finds this text unreadable, so a caller that parses it cannot mistake the
    // failure for a version.
    return "?";
  }
}

void CheckForUpdate(bool ShowLatest) {
  const TUpdateSettings& s = UpdateSettings();
  // Both halves run on the calling thread, which waits for the download.
  ReportUpdateOutcome(FetchUpdateOutcome(s), ShowLatest, s);
}

// ---- TUpdateChecker ------------------------------------------------------------------------------

TUpdateChecker::~TUpdateChecker() {
  // The flag goes up before the wait, so the download can stop early. The worker uses this
  // object's members and must have ended before they are destroyed.
  Cancel();
  Join();
}

void TUpdateChecker::Join() {
  // Joining a thread that was not started or was already joined would throw.
  if (FThread.joinable()) FThread.join();
}

bool TUpdateChecker::Start(bool ShowLatest, const TUpdateSettings& Settings) {
  // Busy lasts until delivery, not just until the worker ends, so an undelivered outcome is not
  // overwritten.
  if (FBusy) return false;
  Join();
  FBusy = true;
  FShowLatest = ShowLatest;
  // The worker reads this copy, so later changes to the shared settings do not reach a running
  // check.
  FSettings = Settings;
  FOutcome = TUpdateOutcome();
  FDone = false;
  FCancel = false;
  // Started last: the fields set above must be complete before the worker reads them.
  FThread = std::thread([this] {
    TUpdateOutcome o = FetchUpdateOutcome(FSettings, &FCancel);
    FOutcome = std::move(o);
    // The release store pairs with the acquire loads in Poll and DeliverHeldToLog, making FOutcome
    // fully visible once FDone reads true.
    FDone.store(true, std::memory_order_release);
    // Runs on the worker thread, so it may only wake the polling thread: calling Poll from here
    // could make the thread join itself.
    if (OnWorkerDone) OnWorkerDone();
  });
  return true;
}

bool TUpdateChecker::Poll() {
  if (!FBusy || !FDone.load(std::memory_order_acquire)) return false;
  // A check the user asked for is answered at once; an automatic one as the program allows.
  const TNoticeWay way = FShowLatest || !NoticeWay ? nwShow : NoticeWay();
  // Nothing changes while held: the next Poll asks again, and Start keeps refusing.
  if (way == nwHold) return false;
  return Deliver(way == nwLogOnly);
}

bool TUpdateChecker::Deliver(bool LogOnly) {
  // FDone may be set while OnWorkerDone still runs, so the thread is waited for here.
  Join();
  // Cleared before reporting, so a Poll made while the message dialog is open finds nothing to
  // deliver twice.
  FBusy = false;
  TUpdateOutcome o = std::move(FOutcome);
  // A cancelled check reports nothing even if its download had already finished, but OnFinished is
  // still called.
  if (!FCancel) ReportUpdateOutcome(o, FShowLatest, FSettings, LogOnly);
  if (OnFinished) OnFinished();
  return true;
}

bool TUpdateChecker::DeliverHeldToLog() {
  // Skips the NoticeWay question, so a result that Poll keeps holding can still reach the log.
  if (!FBusy || !FDone.load(std::memory_order_acquire)) return false;
  return Deliver(true);
}

// Only raises the flag; the ended check still has to be collected by Poll before Start accepts
// another.
void TUpdateChecker::Cancel() { FCancel = true; }

bool UpdateCheckDue(bool Enabled, int32_t PeriodDays, double LastUpdate, double Now) {
  if (!Enabled) return false;
  // Zero stands for no check so far.
  if (LastUpdate == 0) return true;
  // The comparison is strict: with a period of 7 and a last check at 100, 107 is not yet due and
  // 107.5 is.
  return Now - LastUpdate > double(PeriodDays);
}

bool StartAutomaticUpdateCheck(TUpdateChecker& Checker, bool Enabled, int32_t PeriodDays, double& LastUpdate,
                               double Now) {
  if (!UpdateCheckDue(Enabled, PeriodDays, LastUpdate, Now) || Checker.Busy()) return false;
  // Stamped at the start, not on success, so a failed check also waits a full period. The Busy
  // test above keeps a refused start from moving the time.
  LastUpdate = Now;
  return Checker.Start(false);
}
