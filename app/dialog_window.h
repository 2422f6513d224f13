// What the application's own windows share: a window record that may be closed by a
// command its own events sent (it is then hidden at once and freed once that event
// is over, so no view is freed under its own feet), the root container that holds a
// window's controls, and small helpers for their texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/view/container_view.h"
#include "ui/view/template_builder.h"
#include "ui/window/deferred_window.h"
#include "ui/window/platform_window.h"
#include "ui/window/window_life.h"

namespace tandrel {

class PushButton;
class TextField;

struct DialogWindow : DeferredWindow {};

// Makes a dialog window of class T with its content size, style (boxes, placement)
// and title, its close command, and a visible root container filling it. Hidden
// unless the style shows it.
template <class T>
WindowOwner<T> CreateDialogWindow(int32_t width, int32_t height, uint32_t style, const std::string& title,
                                  uint32_t closeCommand) {
  WindowOwner<T> window = CreateWindow<T>({0, 0, width, height}, style, title, &DeferredWindowEvent);
  window->closeCommand = closeCommand;
  CreateView<ContainerView>(window.get(), {0, 0, width, height}, OptionVisible);
  return window;
}

// Builds the built-in template of that id into a dialog window of class T, which,
// like one made by CreateDialogWindow, may be closed by its own events.
template <class T>
WindowOwner<T> CreateDialogFromTemplate(uint32_t templateId, std::span<const ViewBinding<T>> bindings) {
  WindowOwner<T> window = CreateWindowFromTemplate<T>(templateId, bindings);
  window->platform->eventFunction = &DeferredWindowEvent;
  return window;
}

// The root container of a window made by CreateDialogWindow.
ContainerView& DialogRoot(Window& window);

// Destroys the window now, or, while one of its own events is being handled, hides
// it now and frees it when that event is done. Null is ignored.
void CloseDialogWindow(DialogWindow* window);
template <class T>
void CloseDialogWindow(WindowOwner<T>& owner) {
  CloseDialogWindow(static_cast<DialogWindow*>(owner.release()));
}

// Shows the window if hidden and raises it above the others. Null is ignored.
void ShowWindowInFront(Window* window);
void HideWindow(Window* window);
bool WindowShown(const Window* window);

// A fixed text as the length-prefixed string labels borrow; kept for the program's
// life, once for each text.
const uint8_t* FixedText(const char* text);
// A visible label of a fixed text.
void CreateFixedLabel(ViewOwner* owner, const Rect& frame, const char* text);
// A push button titled with a fixed text.
PushButton* CreateTitledButton(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command,
                               const char* title);

// A text field's text, at most maximum bytes, and setting it (caret at the end).
std::string FieldText(TextField* field, size_t maximum = SIZE_MAX);
void SetFieldText(TextField* field, std::string_view text);

// Every window of the application is placed centred on the screen.
constexpr uint32_t DialogPlacement = PlaceCentred;

}  // namespace tandrel
