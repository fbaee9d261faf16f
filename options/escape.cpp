// "\n", "\t", "\\" and friends in both directions.
#include "options/escape.h"

#include "core/strings.h"

// Turns control characters and backslashes into two-character escapes and back, so that text with
// line breaks fits on one line. RemoveEscape undoes what AddEscape writes and also accepts hex and
// octal codes. An unknown escape loses its backslash and keeps its letter, which is also how a
// doubled backslash becomes a single one.
std::string AddEscape(const std::string& Text) {
  std::string r;
  r.reserve(Text.size() + 8);
  for (char c : Text) {
    switch (c) {
      case '\a': r += "\\a"; break;
      case '\b': r += "\\b"; break;
      case '\t': r += "\\t"; break;
      case '\n': r += "\\n"; break;
      case '\v': r += "\\v"; break;
      case '\f': r += "\\f"; break;
      case '\r': r += "\\r"; break;
      case '\x1B': r += "\\e"; break;
      case '\\': r += "\\\\"; break;
      default: r += c;
    }
  }
  return r;
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string RemoveEscape(const std::string& Text) {
  std::string r;
  r.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (c != '\\' || i + 1 >= Text.size()) {
      r += c;
      continue;
    }
    char n = Text[++i];
    switch (n) {
      case 'a': r += '\a'; break;
      case 'b': r += '\b'; break;
      case 'f': r += '\f'; break;
      case 'n': r += '\n'; break;
      case 'r': r += '\r'; break;
      case 't': r += '\t'; break;
      case 'v': r += '\v'; break;
      case 'e':
      case 'E': r += '\x1B'; break;
      case 'x':
      case 'u':
      case 'U': {
        // Reading stops at the digit limit or at the first other character: \x41B gives 4 * 16 + 1
        // = 65 and leaves the B as text.
        int maxDigits = n == 'x' ? 2 : 4;
        uint32_t v = 0;
        int k = 0;
        while (k < maxDigits && i + 1 < Text.size() && HexValue(Text[i + 1]) >= 0) {
          v = v * 16 + uint32_t(HexValue(Text[++i]));
          ++k;
        }
        if (k == 0)
          r += n;  // no digits: the letter stands for itself
        else
          AppendUtf8(r, v);
        break;
      }
      default:
        if (n >= '0' && n <= '7') {
          // The first octal digit is already in v and up to two more follow: \101 gives (1 * 8 +
          // 0) * 8 + 1 = 65.
          uint32_t v = uint32_t(n - '0');
          for (int k = 1; k < 3 && i + 1 < Text.size() && Text[i + 1] >= '0' && Text[i + 1] <= '7'; ++k)
            v = v * 8 + uint32_t(Text[++i] - '0');
          AppendUtf8(r, v);
        } else {
          r += n;
        }
    }
  }
  return r;
}
