// The settings file as data: sections of name-value pairs in file order, cut from text and
// written back to text. No file access here; TDIniFile reads and writes the file around it.
#pragma once
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A name or value of the settings model. As loaded it points into the file's text, which the
// section it belongs to keeps alive (loading a settings file then costs no allocation per key);
// once assigned it owns its characters. A copy always owns its characters, so a copied pair or
// section outlives the model it came from; a moved one points where the original pointed.
class TIniString {
 public:
  TIniString() = default;
  TIniString(std::string_view Text) { Assign(Text); }
  TIniString(const char* Text) : TIniString(std::string_view(Text)) {}
  TIniString(const std::string& Text) : TIniString(std::string_view(Text)) {}
  TIniString(const TIniString& Other) { Assign(Other); }
  TIniString(TIniString&& Other) noexcept
      : FData(Other.FData), FSize(Other.FSize), FCapacity(Other.FCapacity) {
    Other.FData = "";
    Other.FSize = Other.FCapacity = 0;
  }
  ~TIniString() { Release(); }
  TIniString& operator=(const TIniString& Other) {
    if (this != &Other) Assign(Other);
    return *this;
  }
  TIniString& operator=(TIniString&& Other) noexcept {
    if (this != &Other) {
      Release();
      FData = Other.FData;
      FSize = Other.FSize;
      FCapacity = Other.FCapacity;
      Other.FData = "";
      Other.FSize = Other.FCapacity = 0;
    }
    return *this;
  }
  TIniString& operator=(std::string_view Text) {
    Assign(Text);
    return *this;
  }
  TIniString& operator=(const char* Text) { return *this = std::string_view(Text); }
  TIniString& operator=(const std::string& Text) { return *this = std::string_view(Text); }

  // Points at text that outlives this string (the loaded text kept by the section).
  static TIniString Borrowed(std::string_view Text) {
    TIniString s;
    s.FData = Text.data();
    s.FSize = Text.size();
    return s;
  }

  const char* data() const { return FData; }
  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  char operator[](size_t Index) const { return FData[Index]; }
  std::string_view View() const { return {FData, FSize}; }
  operator std::string_view() const { return View(); }
  std::string Str() const { return std::string(FData, FSize); }

  friend bool operator==(const TIniString& A, const TIniString& B) { return A.View() == B.View(); }
  friend bool operator==(const TIniString& A, std::string_view B) { return A.View() == B; }
  friend bool operator==(const TIniString& A, const char* B) { return A.View() == std::string_view(B); }
  friend bool operator==(const TIniString& A, const std::string& B) { return A.View() == std::string_view(B); }

 private:
  void Assign(std::string_view Text);
  void Release() {
    if (FCapacity) delete[] FData;
  }

  const char* FData = "";
  size_t FSize = 0;
  size_t FCapacity = 0;  // non-zero when the characters are owned
};

struct TStringPair {
  TIniString Name;
  TIniString Value;
};
using TKeys = std::vector<TStringPair>;

struct TIniSection {
  TIniString Name;  // without the brackets
  TKeys Keys;       // in file order; duplicates are kept, the first one is the one found
  uint32_t Reserved = 0;
  // The loaded text the borrowed names and values of this section point into.
  std::shared_ptr<const std::string> Text;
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
// The same, taking over the text instead of copying it.
void ParseIniText(std::string&& Text, TIniSections& Sections);
inline void ParseIniText(const char* Text, TIniSections& Sections) { ParseIniText(std::string_view(Text), Sections); }

// The text the file holds: a leading CR LF, then per section "[name]" and its "name=value"
// lines, each ending in CR LF, with one more CR LF between two sections.
std::string IniText(const TIniSections& Sections);

// The integer reading rule of the settings file: empty text gives Default; otherwise commas are
// dropped, leading spaces and tabs skipped, a run of "+" and "-" signs read (each "-" flips the
// sign), then decimal digits accumulated (wrapping, no overflow check) up to the first other
// character; no digits give 0.
int64_t IniTextToInt64(std::string_view Text, int64_t Default);
int32_t IniTextToInt32(std::string_view Text, int32_t Default);
// Whether the rule above finds a number in Text: empty text (the default) or digits after the
// spaces and signs. Text without them reads as 0 by the rule, but names no number at all.
bool IniIntegerReadable(std::string_view Text);

// Key names the form helpers derive from a control's or menu item's name: a control drops a
// leading "DBUTTON", "BUTTON", "COMBOBOX", "EDIT" or "MEMO" (compared in upper case, first match
// in that order), otherwise its trailing digits; a menu item drops its trailing digits and one
// "_" before them.
std::string ControlKeyName(const std::string& ControlName);
std::string MenuKeyName(const std::string& ItemName);
