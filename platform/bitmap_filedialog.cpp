// The picture save dialog through FLTK's native file chooser.
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/x.H>

#include "core/strings.h"
#include "platform/platform.h"

namespace {
// "Any (bmp, png)|*.bmp;*.png|BMP (*.bmp)|*.bmp|" becomes FLTK's "Any (bmp, png)\t*.{bmp,png}\n…".
std::string FltkFilter(const std::string& Filter) {
  std::vector<std::string> parts = SplitString(Filter, '|');
  std::string out;
  // Steps through caption and pattern pairs; a last piece without a partner is ignored.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> patterns = SplitString(parts[i + 1], ';');
    std::string pattern;
    if (patterns.size() == 1) {
      pattern = patterns[0];
    } else {
      std::string exts;
      // "*.bmp" adds "bmp" to the list inside the braces, while a pattern without the leading "*."
      // goes in whole.
      for (auto& p : patterns) exts += (exts.empty() ? "" : ",") + (StartsTextAscii(p, "*.") ? p.substr(2) : p);
      pattern = "*.{" + exts + "}";
    }
    out += parts[i] + "\t" + pattern + "\n";
  }
  return out;
}
}  // namespace

bool AskSaveFileName(const std::string& Title, const std::string& Filter, std::string& FileName) {
  // fl_open_display ends the process when there is no display, so this test has to come first.
  if (!HasDisplay()) return false;
  fl_open_display();
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
  chooser.title(Title.c_str());
  std::string filter = FltkFilter(Filter);
  chooser.filter(filter.c_str());
  chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::NEW_FOLDER |
                  Fl_Native_File_Chooser::USE_FILTER_EXT);
  if (!FileName.empty()) chooser.preset_file(FileName.c_str());
  // A nonzero result means cancelled or failed; FileName then keeps what the caller put in.
  if (chooser.show() != 0 || !chooser.filename()) return false;
  // The returned text belongs to the chooser, which is destroyed on return, hence the copy.
  FileName = chooser.filename();
  return true;
}
