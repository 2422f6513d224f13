// Making and destroying framework windows, setting their frames, and the default
// window event function that routes window events into the view tree.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/view/window.h"
#include "ui/window/platform_window.h"

namespace tandrel {

// Null and windows already gone are ignored; otherwise the dispose callback runs,
// the root view is destroyed, the window menu closed, the platform window destroyed
// and the record freed.
void DestroyWindow(Window* window);

struct WindowDestroyer {
  void operator()(Window* window) const { DestroyWindow(window); }
};
template <class T = Window>
using WindowOwner = std::unique_ptr<T, WindowDestroyer>;

// Makes the platform window of a new record; the default event function when none
// is given. Window records of the application derive from Window.
void AttachPlatformWindow(Window& window, const Rect& contentFrame, uint32_t style, const std::string& title,
                          WindowEventFunction eventFunction);

template <class T = Window, class... Args>
WindowOwner<T> CreateWindow(const Rect& contentFrame, uint32_t style, const std::string& title,
                            WindowEventFunction eventFunction = nullptr, Args&&... args) {
  WindowOwner<T> window(new T(std::forward<Args>(args)...));
  AttachPlatformWindow(*window, contentFrame, style, title, eventFunction);
  return window;
}

// Both set the root view's frame to the new content size afterwards. placement, when
// not 0, replaces the style's placement for this change. result, when given,
// receives the content rectangle the window got.
void SetWindowFrame(Window* window, const Rect& contentFrame, uint32_t placement = 0, Rect* result = nullptr);
void ResizeWindow(Window* window, int32_t width, int32_t height, uint32_t placement = 0, Rect* result = nullptr);

// Routes one window event into the window's views; the event functions of the
// application handle what they care about and pass the rest here.
void DefaultWindowEvent(Window& window, PlatformWindow& platform, const ViewEvent& event);

// The pop-up menu layer opens window menus through this hook: it shows the items at
// the screen point and, on a choice or a dismissal, calls WindowMenuChoice.
using WindowMenuOpener = std::function<std::unique_ptr<OpenWindowMenu>(Window& window, const WindowMenuItems& items,
                                                                        Point screen)>;
void SetWindowMenuOpener(WindowMenuOpener opener);
// The choice handler of a window menu: frees the menu, drops a dismissal (kind 10)
// and gives any other notice to the window's command handler.
void WindowMenuChoice(Window& window, const ViewNotice& notice);

// Paints the background of a pending rectangle for an appearance element; the
// appearance layer installs it. Without one a calm plain colour is used.
using BackgroundPainter = void (*)(Canvas& canvas, const Rect& rect, uint32_t element);
void SetBackgroundPainter(BackgroundPainter painter);

}  // namespace tandrel
