// The program's emblem as a window's icon (_NET_WM_ICON), in every size made, so that
// each task bar, switcher and title bar takes the size it draws instead of scaling one.
#pragma once

struct _XDisplay;

namespace tandrel {

void X11SetWindowIcon(_XDisplay* display, unsigned long window);

}  // namespace tandrel
