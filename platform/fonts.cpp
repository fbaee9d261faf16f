// The desktop's user-interface font, found through fontconfig.
#include <fontconfig/fontconfig.h>

#include "platform/platform.h"

// Asks fontconfig for the font that best fits a pattern and returns one property of it, the family
// name or the file. Each call loads and frees its own configuration, and a failed step gives an
// empty text, which only SystemUIFontFamily replaces with a fixed name.
static std::string MatchFont(const char* pattern, const char* property) {
  std::string result;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return result;
  if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* match = FcFontMatch(config, pat, &res)) {
      FcChar8* value = nullptr;
      // The value points into the match, so it is copied before the pattern is destroyed.
      if (FcPatternGetString(match, property, 0, &value) == FcResultMatch && value)
        result = reinterpret_cast<const char*>(value);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(config);
  return result;
}

std::string SystemUIFontFamily() {
  std::string f = MatchFont("sans-serif", FC_FAMILY);
  return f.empty() ? std::string("DejaVu Sans") : f;
}

std::string SystemUIFontFile(bool Bold) { return MatchFont(Bold ? "sans-serif:bold" : "sans-serif", FC_FILE); }
