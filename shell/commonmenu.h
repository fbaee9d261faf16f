// The frame's common menu items, added to a form's menu by InitializeForm.
#pragma once

struct TMenuItem;
class TUpdateChecker;

// Adds the items under "File1", "Options1" and "Help1" (only under parents the menu has).
void AddCommonMenuItems(TMenuItem& Menu);
// The update checker the "Check For Update..." item and the automatic check use.
TUpdateChecker& FrameUpdateChecker();
// Shows the update checker's result on the main thread once its worker has finished.
void StartUpdatePolling();
// The global options dialog (a no-op with a message until an options dialog is installed).
void ShowGlobalOptions();
