// The file chooser through FLTK's own chooser, whose modal loop is the application's.
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/x.H>

#include "core/strings.h"
#include "platform/platform.h"

namespace {
// "Any (bmp, png)|*.bmp;*.png|BMP (*.bmp)|*.bmp|" becomes FLTK's "Any (*.{bmp,png})\tBMP (*.bmp)":
// FLTK reads the pattern from the parentheses of each tab-separated entry.
std::string FltkFilter(const std::string& Filter) {
  std::vector<std::string> parts = SplitString(Filter, '|');
  std::string out;
  // Takes captions and patterns in pairs; a last piece without a partner is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> patterns = SplitString(parts[i + 1], ';');
    std::string pattern;
    if (patterns.size() == 1) {
      pattern = patterns[0];
    } else {
      std::string exts;
      for (auto& p : patterns) exts += (exts.empty() ? "" : ",") + (StartsTextAscii(p, "*.") ? p.substr(2) : p);
      pattern = "*.{" + exts + "}";
    }
    std::string name = parts[i];
    // Cuts a closing parenthesis group off the caption, so that the only one left is the pattern
    // added below: "Any (bmp, png)" becomes "Any" and then "Any (*.{bmp,png})".
    const size_t paren = name.rfind(" (");
    if (paren != std::string::npos && !name.empty() && name.back() == ')') name.resize(paren);
    out += (out.empty() ? "" : "\t") + name + " (" + pattern + ")";
  }
  return out.empty() ? std::string("*") : out;
}
}  // namespace

bool ChooseFileName(TFileChooserKind Kind, const std::string& Title, const std::string& Filter,
                    const std::string& StartFolder, const std::string& Name, std::string& Chosen) {
  if (!HasDisplay()) return false;
  fl_open_display();
  // CREATE accepts a name that does not exist yet, which saving needs.
  const int type = Kind == fckFolder ? Fl_File_Chooser::DIRECTORY
                   : Kind == fckSave ? Fl_File_Chooser::CREATE
                                     : Fl_File_Chooser::SINGLE;
  // The two parts are joined as they are, so StartFolder must bring its own closing slash. Name
  // plays no part when a folder is chosen.
  const std::string start = StartFolder + (Kind == fckFolder ? std::string() : Name);
  const std::string filter = Kind == fckFolder ? std::string("*") : FltkFilter(Filter);
  Fl_File_Chooser chooser(start.c_str(), filter.c_str(), type, Title.c_str());
  // show() returns at once; the loop below handles events until the window is closed.
  chooser.show();
  while (chooser.shown()) Fl::wait();
  const char* picked = chooser.value();
  // Nothing picked leaves Chosen as it was.
  if (!picked || !*picked) return false;
  Chosen = picked;
  return true;
}
