// The settings file as data: sections of name-value pairs in file order, cut from text and
// written back to text. No file access here; TDIniFile reads and writes the file around it.
#pragma once
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TStringPair {
  std::string Name;
  std::string Value;
};
using TKeys = std::vector<TStringPair>;

struct TIniSection {
  std::string Name;  // without the brackets
  TKeys Keys;        // in file order; duplicates are kept, the first one is the one found
  uint32_t Reserved = 0;
  int32_t KeyCount() const { return int32_t(Keys.size()); }
};
using TIniSections = std::vector<TIniSection>;

// The settings arrays grow to the next power of two, at least 8, and never shrink on delete.
template <typename TVector>
void GrowFor(TVector& Items, size_t Count) {
  if (Count > Items.capacity()) Items.reserve(std::max<size_t>(8, std::bit_ceil(Count)));
}

// Appends the sections and keys of Text to Sections. Lines end at CR LF, a lone CR or a lone LF;
// empty lines are skipped; "[" starts a section named by the rest of the line less one final
// "]"; any other line is a key of the last section (name before the first "=", value after it,
// nothing trimmed); lines before the first section are dropped.
void ParseIniText(std::string_view Text, TIniSections& Sections);

// The text the file holds: a leading CR LF, then per section "[name]" and its "name=value"
// lines, each ending in CR LF, with one more CR LF between two sections.
std::string IniText(const TIniSections& Sections);

// The integer reading rule of the settings file: empty text gives Default; otherwise commas are
// dropped, leading spaces and tabs skipped, a run of "+" and "-" signs read (each "-" flips the
// sign), then decimal digits accumulated (wrapping, no overflow check) up to the first other
// character; no digits give 0.
int64_t IniTextToInt64(std::string_view Text, int64_t Default);
int32_t IniTextToInt32(std::string_view Text, int32_t Default);

// Key names the form helpers derive from a control's or menu item's name: a control drops a
// leading "DBUTTON", "BUTTON", "COMBOBOX", "EDIT" or "MEMO" (compared in upper case, first match
// in that order), otherwise its trailing digits; a menu item drops its trailing digits and one
// "_" before them.
std::string ControlKeyName(const std::string& ControlName);
std::string MenuKeyName(const std::string& ItemName);
