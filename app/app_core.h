// Start-up, the command handler and the orderly quit of the application.
#pragma once

#include "app/application.h"
#include "ui/view/view_notice.h"

namespace tandrel {

// The process entry: the command line (--help and --version answer and return),
// start-up, the message loop, then the end of the process.
int ProgramMain(int argc, char** argv);

// Builds what the program needs before it is shown: the defaults, the connection
// counter, the settings.
void AppCreate(Application& app);
// Shows the first window, opens the listening socket, starts UPnP.
void AppStart(Application& app);

// The one way to quit: saves the settings (a failure changes nothing) and sets the
// loop's quit flag, which is the quitting state; the loop ends after the current
// message.
void RequestQuit(Application& app);

// The application command handler: dispatches on the notice's command number;
// numbers it does not know are ignored.
void HandleCommand(Application& app, const ViewNotice& notice);

// The running program's record, once ProgramMain has made it; null before.
Application* TheApplication();

}  // namespace tandrel
