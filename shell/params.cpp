// Command-line splitting and prefix matching against the registered parameters.
#include "shell/params.h"

#include <sys/stat.h>

#include "core/strings.h"
#include "options/file.h"
#include "services/messages.h"

namespace {
// Cuts a command line into tokens and hands each to the first registered parameter whose name
// begins it. Parameters have to be registered before ReadCommandLine runs; it passes the tokens to
// ProcessParam, which falls back to the file or number parameter and finally to a warning. The
// registry, the two indexes and the list of tokens already warned about are shared by all
// functions here, without a lock. SetProcessCommandLine names the one line whose warnings are not
// repeated.
std::vector<TParamEntry> params;
// Positions in params, or -1 when not registered. They stay valid because entries are only
// appended or all cleared together.
int fileIndex = -1, numberIndex = -1;
std::function<void()> minimizeAction, exitAction;
std::string processCommandLine;
// Names that may be missing from the registry; ProcessParam passes over their tokens without a
// warning.
std::vector<std::string> deferredNames;
// The process's command line is read again for every window: a token it was warned about once
// is not warned about again.
bool readingProcessLine = false;
std::vector<std::string> warnedTokens;

bool FirstWarning(const std::string& Token) {
  // For other lines every call answers true and nothing is remembered.
  if (!readingProcessLine) return true;
  for (const std::string& t : warnedTokens)
    if (t == Token) return false;
  warnedTokens.push_back(Token);
  return true;
}

// The token without quotes and prefix, as matching sees it.
std::string MatchForm(const std::string& Token, bool* Prefixed = nullptr) {
  std::string t = Token;
  if (!t.empty() && t.front() == '"') t.erase(0, 1);
  if (!t.empty() && t.back() == '"') t.pop_back();
  bool p = !t.empty() && (t[0] == '-' || t[0] == '/');
  if (p) t.erase(0, 1);
  if (Prefixed) *Prefixed = p;
  return t;
}

bool BeginsWithName(const std::string& Token, const std::string& Name) {
  // Every token begins with an empty name, so that case is ruled out.
  return !Name.empty() && StartsTextAscii(Token, Name);
}

std::string StripQuotes(std::string s) {
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

void CallHandler(const TParamProcedure& h, const std::string& value) {
  // An exception is logged and goes no further, so one failing handler does not stop the tokens
  // after it.
  try {
    h(value);
  } catch (const std::exception& e) {
    LogException(e);
  } catch (...) {
    LogAdd("Unknown exception in command line parameter handler", mlFatalError);
  }
}
}  // namespace

const std::vector<TParamEntry>& RegisteredParams() { return params; }
int FileParamIndex() { return fileIndex; }
int NumberParamIndex() { return numberIndex; }

void ClearParams() {
  params.clear();
  fileIndex = numberIndex = -1;
  warnedTokens.clear();
}

void RegisterParam(const std::string& Name, const std::string& Description, TParamProcedure Handler) {
  std::string name;
  // Spaces are dropped because an unquoted token cannot contain any, and the name could never
  // match.
  for (char c : Name)
    if (c != ' ') name += c;
  params.push_back({name, Description, std::move(Handler)});
  // These two names mark the parameters that receive tokens given without a switch.
  if (Name == "--file") fileIndex = int(params.size()) - 1;
  if (Name == "--number") numberIndex = int(params.size()) - 1;
}

void DeferParamNames(const std::vector<std::string>& Names) { deferredNames = Names; }

void ReadCommandLine(const std::string& CommandLine, const std::vector<std::string>& OnlyNames) {
  LogAdd("Reading command line: " + CommandLine, mlInformation);
  // Puts the old flag back on every way out, so a handler that reads another command line does not
  // disturb the outer reading.
  struct TReadingFlag {
    bool Saved = readingProcessLine;
    ~TReadingFlag() { readingProcessLine = Saved; }
  } flag;
  readingProcessLine = !processCommandLine.empty() && CommandLine == processCommandLine;
  const size_t L = CommandLine.size();
  bool inQuote = false;
  int counter = 0;
  size_t start = 1;  // 1-based positions
  for (size_t j = 1; j <= L; ++j) {
    char c = CommandLine[j - 1];
    if (c == '"') inQuote = !inQuote;
    // Becomes the position just past the token: that of an unquoted space, or L + 1 at the end of
    // the line, which also closes an unfinished quote. 0 means the token goes on.
    size_t e = 0;
    if (c == ' ' && !inQuote)
      e = j;
    else if (j == L)
      e = L + 1;
    if (e == 0) continue;
    // The first token is the program name. The rest need at least two characters, which also skips
    // the empty tokens between doubled spaces: in "prog -a" start is 6 and e is 8, so "-a" just
    // passes.
    if (counter > 0 && e >= start + 2) {
      std::string token = CommandLine.substr(start - 1, e - start);
      bool wanted = OnlyNames.empty();
      // With a filter, only tokens beginning with one of its names are processed; plain file names
      // are normally left for an unfiltered reading.
      for (auto& n : OnlyNames) wanted = wanted || BeginsWithName(MatchForm(token), n);
      if (wanted) ProcessParam(token);
    }
    start = e + 1;
    ++counter;
  }
}

void ProcessParam(const std::string& Token) {
  std::string t = StripQuotes(Token);
  if (t.empty()) return;
  // An absolute path begins with the switch prefix "/" on this system: a token that names an
  // existing file or folder goes to the file parameter instead of being read as a switch.
  if (fileIndex >= 0 && t[0] == '/' && t.size() > 1) {
    struct stat st;
    if (stat(t.c_str(), &st) == 0) {
      CallHandler(params[size_t(fileIndex)].Handler, t);
      return;
    }
  }
  bool prefixed = false;
  if (t[0] == '-' || t[0] == '/') {
    t.erase(0, 1);
    prefixed = true;
    if (t.empty()) return;
  }
  std::string upper = UpperCaseAscii(t);
  // Registration order decides: where one name begins another, the longer must be registered first
  // or its tokens go to the shorter, with the remainder as the value.
  for (const auto& p : params) {
    std::string name = UpperCaseAscii(p.Name);
    if (name.size() > upper.size() || upper.compare(0, name.size(), name) != 0) continue;
    // For a parameter "Speed", "-speed=30" and "-speed30" both give "30", and "-speed" gives an
    // empty value. The position found in the upper-case copy is used on t, which keeps the value's
    // own case.
    size_t from = name.size();
    if (from < t.size() && t[from] == '=') ++from;
    CallHandler(p.Handler, StripQuotes(t.substr(from)));
    return;
  }
  // Once a file parameter is registered this branch takes every remaining token without a prefix,
  // so the number parameter below gets none.
  if (fileIndex >= 0 && !prefixed) {
    std::string full = FullDir(t);
    struct stat st;
    if (stat(full.c_str(), &st) == 0)
      CallHandler(params[size_t(fileIndex)].Handler, t);
    else if (FirstWarning(t))
      Warning("Command line file %1 not found.", {full});
    return;
  }
  // Only the first character is tested, so the handler may receive "12abc" and has to check the
  // rest.
  if (numberIndex >= 0 && !prefixed && t[0] >= '0' && t[0] <= '9') {
    CallHandler(params[size_t(numberIndex)].Handler, t);
    return;
  }
  for (auto& n : deferredNames) {
    bool registered = false;
    // A deferred name is excused only while it is unregistered.
    for (auto& p : params) registered = registered || SameTextAscii(p.Name, n);
    if (!registered && BeginsWithName(t, n)) return;
  }
  if (FirstWarning(Token)) Warning("Illegal %1 command line parameter.", {t});
}

std::string ParamsHelpText() {
  std::string s = "Parameter\tDescription\n" + std::string(78, '-') + "\n";
  for (const auto& p : params) s += p.Name + "\t\t" + p.Description + "\n";
  return s + ".";
}

void ShowParamsHelp() { Information(ParamsHelpText()); }

void SetCommonParamActions(std::function<void()> Minimize, std::function<void()> Exit) {
  minimizeAction = std::move(Minimize);
  exitAction = std::move(Exit);
}

// The handlers look up the actions when they are called, so SetCommonParamActions may come before
// or after this. An action not set does nothing.
void RegisterCommonParams() {
  RegisterParam("Help", "Displays this help dialog", [](const std::string&) { ShowParamsHelp(); });
  RegisterParam("Minimized", "Minimizes application", [](const std::string&) {
    if (minimizeAction) minimizeAction();
  });
  RegisterParam("Exit", "Exits program", [](const std::string&) {
    if (exitAction) exitAction();
  });
}

std::string JoinCommandLine(int argc, char** argv) {
  std::string r;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    if (i) r += ' ';
    // Quotes keep an argument with spaces whole when ReadCommandLine splits the line. An empty
    // argument becomes two quotes, which ProcessParam strips and ignores.
    if (a.empty() || a.find_first_of(" \"") != std::string::npos)
      r += "\"" + a + "\"";
    else
      r += a;
  }
  return r;
}

void SetProcessCommandLine(const std::string& CommandLine) {
  processCommandLine = CommandLine;
  // A new line starts with no warnings given, even if it repeats tokens of the old one.
  warnedTokens.clear();
}

void ForgetCommandLineWarnings() { warnedTokens.clear(); }
const std::string& ProcessCommandLine() { return processCommandLine; }
