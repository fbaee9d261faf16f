// Text helpers and character-set conversions.
#include "core/strings.h"

#include <algorithm>

// Changes and compares text by ASCII rules and converts between UTF-8, Windows-1252 and UTF-16 LE.
// The case helpers touch only the 26 ASCII letters, so the bytes of multi-byte UTF-8 characters
// pass through unchanged. The conversions work one code point at a time, with DecodeUtf8 reading
// and AppendUtf8 writing UTF-8. A malformed byte and a genuine U+FFFD decode to the same value, so
// callers tell them apart by how far pos moved: one byte or three.
std::string UpperCaseAscii(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

std::string LowerCaseAscii(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}

static char UpAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpAscii(a[i]) != UpAscii(b[i])) return false;
  return true;
}

bool StartsTextAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

bool EndsTextAscii(std::string_view text, std::string_view suffix) {
  // The length test must come first: for a longer suffix the unsigned subtraction would wrap and
  // substr would throw.
  return text.size() >= suffix.size() && SameTextAscii(text.substr(text.size() - suffix.size()), suffix);
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty pattern is found at every position, so the loop below would never end.
  if (from.empty()) return s;
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Steps over the inserted text, so replacing "a" with "aa" terminates.
    pos += to.size();
  }
  return s;
}

// Returns one piece more than there are separators: "a,,b" gives "a", "" and "b", and empty text
// gives one empty string.
std::vector<std::string> SplitString(std::string_view s, char sep) {
  std::vector<std::string> r;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      r.emplace_back(s.substr(start));
      return r;
    }
    r.emplace_back(s.substr(start, p - start));
    start = p + 1;
  }
}

// Strips control characters as well as spaces. The unsigned casts keep bytes from 0x80 up from
// comparing as negative and being trimmed.
std::string TrimAscii(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (unsigned char)s[b] <= ' ') ++b;
  while (e > b && (unsigned char)s[e - 1] <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// The caller must ensure pos < s.size(), since the first byte is read unchecked.
uint32_t DecodeUtf8(std::string_view s, size_t& pos) {
  unsigned char c = (unsigned char)s[pos];
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int len = 0;
  uint32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text gives up only its lead byte; the bytes after it are
  // decoded on their own.
  if (pos + len > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < len; ++i) {
    unsigned char d = (unsigned char)s[pos + i];
    if ((d & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (d & 0x3F);
  }
  // min rejects overlong forms: C0 80 yields 0, below the 0x80 a two-byte sequence must reach.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

bool IsValidUtf8(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    unsigned char c = (unsigned char)s[pos];
    if (c < 0x80) {
      ++pos;
      continue;
    }
    size_t before = pos;
    uint32_t cp = DecodeUtf8(s, pos);
    if (cp == 0xFFFD && pos == before + 1) return false;
  }
  return true;
}

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five undefined codes.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

// Bytes from 0xA0 up equal their code points; 0x80 to 0x9F go through the table, so 0x80 becomes
// U+20AC, three bytes.
std::string AnsiToUtf8(std::string_view ansi) {
  std::string r;
  r.reserve(ansi.size());
  for (unsigned char c : ansi) {
    if (c < 0x80)
      r += char(c);
    else if (c < 0xA0)
      AppendUtf8(r, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD);
    else
      AppendUtf8(r, c);
  }
  return r;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string r;
  r.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t before = pos;
    uint32_t cp = DecodeUtf8(utf8, pos);
    if (cp == 0xFFFD && pos == before + 1 && (unsigned char)utf8[before] >= 0x80) {
      r += utf8[before];  // not UTF-8: keep the byte
    } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      r += char(cp);
    } else {
      // Code points below 0x80 were handled above, so the table's 0 entries cannot match here.
      // U+0080 to U+009F are not in the table and become '?'.
      char out = '?';
      for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp) out = char(0x80 + i);
      r += out;
    }
  }
  return r;
}

std::string SystemBytesToUtf8(std::string_view bytes) {
  // The whole text is judged at once: a single malformed sequence makes every byte read as
  // Windows-1252.
  return IsValidUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

std::string Utf16LEToUtf8(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size());
  // An odd last byte is dropped.
  size_t n = bytes.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = (unsigned char)bytes[2 * i] | ((unsigned char)bytes[2 * i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      uint32_t v = (unsigned char)bytes[2 * i + 2] | ((unsigned char)bytes[2 * i + 3] << 8);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        AppendUtf8(r, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        // The low half is consumed only when the pair is complete; otherwise the next unit is
        // decoded on its own.
        ++i;
        continue;
      }
    }
    AppendUtf8(r, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return r;
}

std::string Utf8ToUtf16LE(std::string_view utf8) {
  std::string r;
  r.reserve(utf8.size() * 2);
  auto put = [&](uint32_t u) {
    r += char(u & 0xFF);
    r += char(u >> 8);
  };
  size_t pos = 0;
  while (pos < utf8.size()) {
    uint32_t cp = DecodeUtf8(utf8, pos);
    if (cp >= 0x10000) {
      // Leaves 20 bits, ten for each surrogate: 0x1F600 becomes 0xF600, split into D83D and DE00.
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return r;
}
