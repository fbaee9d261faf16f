// The translation hook: identity until the dictionary installs its lookup.
#include "services/translate.h"

namespace {
// Passes a text through the one installed lookup, or returns it unchanged while that function is
// empty.
std::function<std::string(const std::string&)> translator;
}

std::string RemoveAccelerators(const std::string& Text) {
  std::string r;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '&') {
      // The second mark is skipped as well: "A&&B" becomes "A&B", while "&Yes" becomes "Yes".
      if (i + 1 < Text.size() && Text[i + 1] == '&') {
        r += '&';
        ++i;
      }
      continue;
    }
    r += Text[i];
  }
  return r;
}

std::string Translate(const std::string& Text) { return translator ? translator(Text) : Text; }

void SetTranslator(std::function<std::string(const std::string&)> Translator) { translator = std::move(Translator); }
