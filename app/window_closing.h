// Application windows that close themselves from their own events: the settings
// window's Save, the name dialog's OK. A window is not freed under the view whose
// event closed it: while one of its events is being handled it is hidden at once and
// freed when that event is done.
#pragma once

#include "ui/view/window.h"
#include "ui/window/window_life.h"

namespace tandrel {

// Makes the window's events counted, so CloseOwnedWindow knows when it may free it.
void MakeWindowSelfClosing(Window& window);

// Empties the owner: frees the window now, or hides it now and frees it once the
// event of its own that is being handled is done. An empty owner is left alone.
void CloseOwnedWindow(WindowOwner<>& owner);

}  // namespace tandrel
