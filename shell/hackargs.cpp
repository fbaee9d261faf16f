// Hack arguments are taken off the command line before the parameter registry reads it: their
// single-dash forms would otherwise be read as prefixes of the program's own parameters.
#include "shell/hackargs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/strings.h"
#include "savers/savermode.h"

namespace {
// "-name", "--name" and "--name=value" forms; Value is set for the last.
bool IsOption(const std::string& Arg, const char* Name, std::string* Value = nullptr) {
  // One or two leading dashes are dropped, so "-root" and "--root" match alike; an argument
  // without a dash never matches.
  std::string a = Arg;
  if (a.rfind("--", 0) == 0)
    a = a.substr(2);
  else if (a.rfind("-", 0) == 0)
    a = a.substr(1);
  else
    return false;
  std::string n = Name;
  if (a == n) return true;
  // The "=" is part of the compared prefix, so "--speedy" does not pass for "speed".
  if (Value && a.rfind(n + "=", 0) == 0) {
    *Value = a.substr(n.size() + 1);
    return true;
  }
  return false;
}

bool ParseSaver(const std::string& Text, int32_t& Mode) {
  // A saver may be given by its caption, by its mode name, or by that name without its first two
  // characters, so each entry of SaverModeNames must have at least two. The first mode that
  // matches wins, and Mode stays untouched when none does.
  for (int m = 0; m < SaverModeCount; ++m)
    if (SameTextAscii(Text, SaverModeCaption(TSaverMode(m))) || SameTextAscii(Text, SaverModeNames[m]) ||
        SameTextAscii(Text, SaverModeNames[m] + 2)) {
      Mode = m;
      return true;
    }
  return false;
}

bool ParseSmallInt(const std::string& Text, int32_t Low, int32_t High, int32_t& Value) {
  // Nine digits at most keep the value within int32_t, so strtol cannot overflow. Signs and blanks
  // are refused by the digit test below.
  if (Text.empty() || Text.size() > 9) return false;
  for (char c : Text)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(Text.c_str(), nullptr, 10);
  if (v < Low || v > High) return false;
  Value = int32_t(v);
  return true;
}

bool IsProgramSwitch(const std::string& Arg) {
  // Matches two characters, or three ending in a colon: "/s", "-P" and "/c:" do, "-speed" does
  // not.
  return Arg.size() >= 2 && (Arg[0] == '/' || Arg[0] == '-') && Arg.size() <= 3 &&
         std::string("scpaSCPA").find(Arg[1]) != std::string::npos &&
         (Arg.size() == 2 || Arg[2] == ':');
}
}  // namespace

bool ParseWindowId(const std::string& Text, TWindowHandle& Window) {
  std::string t = Text;
  int base = 10;
  // A bare "0x" is too short for this branch and then fails as decimal because of the "x".
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t = t.substr(2);
  }
  // Sixteen digits fit 64 bits in either base, and the digit check keeps out the signs and leading
  // blanks that strtoull would accept.
  if (t.empty() || t.size() > 16) return false;
  for (char c : t) {
    bool digit = c >= '0' && c <= '9';
    bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(base == 16 && hex)) return false;
  }
  errno = 0;
  unsigned long long v = std::strtoull(t.c_str(), nullptr, base);
  // X resource ids have 29 bits.
  if (errno != 0 || v == 0 || v > 0x1FFFFFFFULL) return false;
  Window = TWindowHandle(v);
  return true;
}

// Goes over the arguments once, filling the request and collecting the others in Rest. Only
// "-root", "-window-id" and the environment variable make the request active; settings such as
// "--speed" do not.
THackRequest ScanHackArguments(const std::vector<std::string>& Args, const std::string& EnvWindow) {
  THackRequest r;
  bool explicitWindow = false, programSwitch = false, target = false;
  // Keeps the first error; later ones usually follow from it.
  auto fail = [&r](const std::string& Text) {
    if (r.Error.empty()) r.Error = Text;
  };
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    std::string value;
    bool hasValue = false;
    // Makes value ready for an option: "--speed=30" has already filled it, while "-speed 30" takes
    // the following argument. Advancing i keeps the loop from reading that value as an argument of
    // its own.
    auto next = [&](const char* Name) -> bool {
      if (hasValue) return true;
      if (i + 1 < Args.size()) {
        value = Args[++i];
        return true;
      }
      fail(std::string("The hack argument ") + Name + " needs a value.");
      return false;
    };
    value.clear();
    if (IsOption(a, "root")) {
      r.Root = target = true;
    } else if ((hasValue = IsOption(a, "window-id", &value) && !value.empty()) || IsOption(a, "window-id")) {
      // Set before the value is checked, so a malformed id still gives an active request that
      // carries its Error.
      target = true;
      if (next("-window-id")) {
        r.WindowText = value;
        if (ParseWindowId(value, r.Window))
          explicitWindow = true;
        else
          fail("\"" + value + "\" is not a window id (decimal or 0x hexadecimal).");
      }
    } else if ((hasValue = IsOption(a, "saver", &value) && !value.empty()) || IsOption(a, "saver")) {
      if (next("--saver") && !ParseSaver(value, r.Saver)) fail("\"" + value + "\" names no saver.");
    } else if ((hasValue = IsOption(a, "speed", &value) && !value.empty()) || IsOption(a, "speed")) {
      if (next("--speed") && !ParseSmallInt(value, 1, 1000, r.Speed))
        fail("\"" + value + "\" is not a speed from 1 to 1000.");
    } else if (IsOption(a, "fps")) {
      r.ViewFPS = 1;
    } else if (IsOption(a, "no-fps")) {
      r.ViewFPS = 0;
    } else if (IsOption(a, "date-time")) {
      r.ViewDateAndTime = 1;
    } else if (IsOption(a, "no-date-time")) {
      r.ViewDateAndTime = 0;
    } else if (IsOption(a, "run-time")) {
      r.ViewRunTime = 1;
    } else if (IsOption(a, "no-run-time")) {
      r.ViewRunTime = 0;
    } else {
      // A program switch stays in Rest. It only keeps the environment variable from starting a
      // hack; "-root" or "-window-id" beside it still does.
      if (IsProgramSwitch(a)) programSwitch = true;
      r.Rest.push_back(a);
    }
  }
  if (!explicitWindow && !EnvWindow.empty() && !programSwitch) {
    target = true;
    r.WindowText = EnvWindow;
    if (!ParseWindowId(EnvWindow, r.Window)) fail("XSCREENSAVER_WINDOW \"" + EnvWindow + "\" is not a window id.");
  }
  // Without a window to draw into the settings arguments are the program's own business again.
  r.Active = target;
  // Everything parsed so far is dropped, Error included: "--speed 30" alone comes back as two
  // arguments in Rest with Speed still -1.
  if (!r.Active) {
    THackRequest plain;
    plain.Rest = Args;
    return plain;
  }
  return r;
}

int32_t FrameRateOfTickInterval(int32_t Milliseconds) {
  // Adding half the divisor rounds to nearest: 16 ms gives 1008 / 16 = 63. At 2500 ms the quotient
  // is 0 and max raises it to 1; zero or less never reaches the division.
  return Milliseconds <= 0 ? 1 : std::max(1, (1000 + Milliseconds / 2) / Milliseconds);
}
