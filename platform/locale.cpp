// Number and time formats and the language name from the user's locale.
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <mutex>

#include "platform/platform.h"

// Turns the C library's locale data and the locale variables into plain values for the program.
// ReadLocaleValues opens a locale object of its own, so the process's current locale stays
// untouched; what it does not fill keeps the defaults of TLocaleValues. UserLanguageName works
// apart from it, from the environment alone.
TLocaleValues ReadLocaleValues() {
  TLocaleValues v;
  locale_t loc = newlocale(LC_ALL_MASK, "", (locale_t)0);
  // A locale that is named in the environment but not installed makes the first call fail; the C
  // locale then stands in.
  if (!loc) loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  if (!loc) return v;
  auto item = [&](nl_item i) {
    const char* s = nl_langinfo_l(i, loc);
    return s ? std::string(s) : std::string();
  };
  v.DecimalSep = item(RADIXCHAR);
  v.ThousandSep = item(THOUSEP);
  std::string g = item(GROUPING);
  std::string grouping;
  for (unsigned char c : g) {
    // Each byte is a group size, and 127 (CHAR_MAX) means no further grouping: the bytes 3, 3
    // become "3;3".
    if (c == 0 || c == 127) break;
    if (!grouping.empty()) grouping += ';';
    grouping += std::to_string(int(c));
  }
  v.Grouping = grouping;
  // The C locale's "." radix is a real value; its empty thousands separator means "none given".
  v.NegativeSign = "-";
  v.PositiveSign = "+";
  v.TimeSep = ":";
  std::string tf = item(T_FMT);
  for (size_t i = 0; i + 1 < tf.size(); ++i)
    if (tf[i] == '%' && (tf[i + 1] == 'H' || tf[i + 1] == 'I') && i + 2 < tf.size() && tf[i + 2] != '%') {
      // The character right after the hour is the separator: "%H.%M.%S" gives ".". A format
      // without %H or %I, such as "%r", keeps the ":".
      v.TimeSep = std::string(1, tf[i + 2]);
      break;
    }
  v.ShortDateFormat = item(D_FMT);
  freelocale(loc);
  return v;
}

std::string UserLanguageName() {
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string code;
  for (auto* n : vars) {
    const char* s = getenv(n);
    if (s && *s) {
      code = s;
      break;
    }
  }
  // "de_AT.UTF-8" is cut to "de"; a code without any of these marks stays whole. "C" matches no
  // entry and ends as English.
  code = code.substr(0, code.find_first_of("_.@"));
  static const std::pair<const char*, const char*> names[] = {
      {"cs", "Czech"},   {"de", "German"},     {"en", "English"}, {"fr", "French"},  {"es", "Spanish"},
      {"it", "Italian"}, {"pl", "Polish"},     {"sk", "Slovak"},  {"ru", "Russian"}, {"nl", "Dutch"},
      {"pt", "Portuguese"}, {"hu", "Hungarian"}, {"sv", "Swedish"}, {"da", "Danish"}, {"fi", "Finnish"},
      {"nb", "Norwegian"}, {"ja", "Japanese"}, {"zh", "Chinese"}, {"uk", "Ukrainian"}, {"tr", "Turkish"}};
  for (auto& [c, n] : names)
    if (code == c) return n;
  return "English";
}
