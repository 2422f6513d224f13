// Brings every message of the program to the alert box: the presenter that base's
// error reports and the application's alerts go through shows each request as an
// alert window while a screen is there, and as text on standard error without one.
#pragma once

#include "base/alert_presenter.h"

namespace tandrel {

struct Alert;

// Installs the window presenter (for the length of the process).
void InstallAlertWindows();

// Shows a request as an alert window that closes itself on any button: a button's
// command other than 0 and 1000 goes on to the application's handler (or the
// request's own callback is called). Without a screen the text fallback shows it.
// Returns the alert, or null when it was shown as text.
Alert* PresentAlertInWindow(const AlertRequest& request);

}  // namespace tandrel
