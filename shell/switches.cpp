// The screen-saver switches and the values they set.
#include "shell/switches.h"

#include "numbers/readers.h"
#include "shell/params.h"
#include "shell/processargs.h"

// Handle is assigned only after the conversion, so an error raised there leaves it unchanged.
void ReadWindowHandle(const std::string& Text, TWindowHandle& Handle) {
  Handle = TWindowHandle(TextToInteger(Text, nsIO, 0, 0, 2147483647, 1, nullptr));
}

void RegisterSaverSwitches() {
  RegisterParam("c", "Configuration", [](const std::string&) {
    RunMode = rmConfiguration;
    PreviousForeground = GetForegroundWindow();
  });
  RegisterParam("a", "Set password", [](const std::string&) {
    RunMode = rmSetPassword;
    // With a 1234 the arguments are a and 1234, so index 1 is the handle; without it PreviewWindow
    // keeps its value.
    if (ProcessArgumentCount() > 1) ReadWindowHandle(ProcessArgument(1), PreviewWindow);
  });
  RegisterParam("p", "Preview", [](const std::string&) { RunMode = rmPreview; });
  // p itself sets only the mode; the window handle comes through this entry, before or after it.
  RegisterParam("--number", "Preview window handle",
                [](const std::string& Value) { ReadWindowHandle(Value, PreviewWindow); });
  RegisterParam("s", "Execute saver", [](const std::string&) {
    RunMode = rmExecuteSaver;
    PreviousForeground = GetForegroundWindow();
  });
}
