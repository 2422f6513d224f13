// The tray icon's connection in the main loop: watched for readable, its messages and
// events handled on the main thread as they arrive.
#pragma once

namespace tandrel {

class TrayIcon;

// Borrowed until detached with null (before the icon goes).
void TrayLoopAttach(TrayIcon* tray);

}  // namespace tandrel
