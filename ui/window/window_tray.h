// The program in the tray: going there hides every shown window behind the tray
// icon; activating the icon shows them again, and its "Exit Tandrel" asks the program
// to quit. With no tray on the desktop nothing is hidden, so there is always a way
// back to the windows.
#pragma once

#include <memory>
#include <string>

namespace tandrel {

class TrayIcon;
struct TrayImage;
struct TrayCallbacks;

using TrayMaker = std::unique_ptr<TrayIcon> (*)(const std::string& tooltip, const TrayImage& image,
                                                const TrayCallbacks& callbacks);
// TrayIconCreate unless set (null puts it back).
void SetTrayMaker(TrayMaker maker);
// What "Exit Tandrel" runs: the program's quit path; the loop's quit flag unless set.
void SetTrayQuitHandler(void (*quit)());

// on: adds the tray icon and, only when there is one, hides the shown windows.
// Off: shows the windows hidden that way and removes the icon. Returns whether the
// program is in the tray afterwards.
bool PlatformMinimiseToTray(bool on);
// on posts the request (it runs after what the main thread is doing); off comes back at once.
void PlatformRequestTray(bool on);
bool PlatformInTray();
// The layer stops: the icon goes, the windows are the layer's to destroy.
void ForgetTray();

}  // namespace tandrel
