// The name dialog, built from the template "name": shown at start-up instead of the
// main window while the user's name is still "unnamed", it asks for a name and, once
// one is given, shows the main window.
#pragma once

#include "app/application.h"
#include "app/dialog_window.h"
#include "ui/view/window.h"

namespace tandrel {

struct NameDialog : DialogWindow {
  View* name = nullptr;  // TextField
};

// The open name dialog, or null.
NameDialog* OpenNameDialog(Application& app);

// Builds and shows the dialog with its field focused; nothing without a screen or
// while it is open already.
void ShowNameDialog(Application& app);
// Command 208 (OK, Return): an empty field beeps and the dialog stays; otherwise the
// name (at most 63 bytes) becomes the user's, the main window is shown and the dialog
// goes. The name reaches the file with the next save.
void AcceptName(Application& app);

}  // namespace tandrel
