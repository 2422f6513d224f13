// Wires the interface framework's pieces together once the screen is up: the controls'
// and the lists' menus open as real pop-up menus, the window menus too, the text
// fields and controls use the screen's clipboard, text fields open addresses through
// the desktop, and the control classes the templates name are registered.
#pragma once

namespace tandrel {

// A second call changes nothing. Without a started window layer the clipboard finds
// nothing and no menu is opened, so it may be called before the screen's start fails.
void InstallInterfaceServices();
// Back to the stand-ins (for tests that run after others installed the services).
void RemoveInterfaceServices();

}  // namespace tandrel
