// The screen-saver switches and the values they set.
#include "shell/switches.h"

#include <cstdlib>

#include "core/exceptions.h"
#include "shell/params.h"
#include "shell/processargs.h"

void ReadWindowHandle(const std::string& Text, TWindowHandle& Handle) {
  // TRANSITIONAL: plain decimal reading until the numeric reader is in the tree.
  char* end = nullptr;
  long long v = std::strtoll(Text.c_str(), &end, 10);
  if (Text.empty() || *end) throw EConvertError("'" + Text + "' is not a valid integer value");
  Handle = TWindowHandle(v < 0 ? 0 : v > 2147483647 ? 2147483647 : v);
}

void RegisterSaverSwitches() {
  RegisterParam("c", "Configuration", [](const std::string&) {
    RunMode = rmConfiguration;
    PreviousForeground = GetForegroundWindow();
  });
  RegisterParam("a", "Set password", [](const std::string&) {
    RunMode = rmSetPassword;
    if (ProcessArgumentCount() > 1) ReadWindowHandle(ProcessArgument(1), PreviewWindow);
  });
  RegisterParam("p", "Preview", [](const std::string&) { RunMode = rmPreview; });
  RegisterParam("--number", "Preview window handle",
                [](const std::string& Value) { ReadWindowHandle(Value, PreviewWindow); });
  RegisterParam("s", "Execute saver", [](const std::string&) {
    RunMode = rmExecuteSaver;
    PreviousForeground = GetForegroundWindow();
  });
}
