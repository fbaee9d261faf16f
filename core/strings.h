// Text helpers: ASCII case, prefix tests, splitting, and the character-set conversions
// (UTF-8, UTF-16 LE, and the "ANSI" code page, which is Windows-1252 for bytes that are not UTF-8).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string UpperCaseAscii(std::string_view s);
std::string LowerCaseAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
bool StartsTextAscii(std::string_view text, std::string_view prefix);  // case-insensitive
bool EndsTextAscii(std::string_view text, std::string_view suffix);
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
std::vector<std::string> SplitString(std::string_view s, char sep);
std::string TrimAscii(std::string_view s);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view s);
// Windows-1252 bytes to UTF-8 (undefined bytes map to U+FFFD).
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to Windows-1252; characters outside it become '?'. Invalid UTF-8 bytes pass through.
std::string Utf8ToAnsi(std::string_view utf8);
// Bytes in the system code page to UTF-8: valid UTF-8 is kept, anything else is read as Windows-1252.
std::string SystemBytesToUtf8(std::string_view bytes);
// UTF-16 LE bytes to UTF-8 (unpaired surrogates become U+FFFD), and back.
std::string Utf16LEToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LE(std::string_view utf8);
// Decodes one code point at pos (advancing it); invalid bytes give U+FFFD and advance by one.
uint32_t DecodeUtf8(std::string_view s, size_t& pos);
void AppendUtf8(std::string& out, uint32_t cp);
