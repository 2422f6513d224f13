// The screen's part of the main loop: its X connection is the loop's event source,
// pumped when readable and before every wait; the routing connection and the tray
// icon's connection are watched beside it and pumped with it.
#pragma once

namespace tandrel {

class SdlScreen;
class TrayIcon;

// Both are borrowed until detached with null.
void ScreenLoopAttach(SdlScreen* screen);
void ScreenLoopAttachTray(TrayIcon* tray);

}  // namespace tandrel
