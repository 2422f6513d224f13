// The window menu (the window-menu box of a title bar) shown as a pop-up menu: the
// window layer asks for it through its opener hook, the items are those the window's
// callback added, and a choice goes to the window's command handler.
#pragma once

namespace tandrel {

// Installs the pop-up menu as the window layer's window-menu opener.
void InstallWindowMenus();

}  // namespace tandrel
