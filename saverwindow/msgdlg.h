// TfMsgDlg: the one message dialog, over the message history.
#pragma once
#include <cstddef>

// Shows the history modally starting at record Index; returns the index of the record that
// was current when the dialog closed (its Res is the answer). Installed as the message presenter.
size_t ShowMessageHistoryDialog(size_t Index);
// The common menu's "View Messages...": the history, or "No message found." when it is empty.
void ViewMessages();
