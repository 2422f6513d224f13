// Where the main, address book and chat windows stand: taken from the settings when
// the program starts, and given back to them from the windows when they are saved.
#pragma once

#include "app/app_settings.h"

namespace tandrel {

struct Application;
struct Window;

// A stored top of 0 leaves that window where it was placed. The main window keeps its
// size and only moves; the other two take the whole stored frame. A frame the screen
// cannot hold is brought inside it.
void RestoreWindowPlaces(Application& app);
// The windows' current frames (screen coordinates of their content) into the
// settings; a window that is not there leaves what was stored.
void StoreWindowPlaces(Application& app);

// One window's part of both: null or a window that is gone changes nothing.
void RestoreWindowPlace(Window* window, const WindowFrame& stored, bool moveOnly);
void StoreWindowPlace(Window* window, WindowFrame& stored);

}  // namespace tandrel
