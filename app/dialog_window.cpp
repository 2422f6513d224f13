#include "app/dialog_window.h"

#include <vector>

#include "ui/text/text_field.h"
#include "ui/window/platform_window.h"

namespace tandrel {

ContainerView& DialogRoot(Window& window) { return static_cast<ContainerView&>(*window.root); }

void CloseDialogWindow(DialogWindow* window) { DestroyDeferredWindow(window); }

void ShowWindowInFront(Window* window) {
  if (!window || !window->platform || !LivePlatformWindows().Contains(window->platform)) return;
  if (PlatformStatus(window->platform) == PlatformStatusHidden)
    PlatformShow(window->platform, 0x10);
  else
    PlatformBringToFront(window->platform);
}

void HideWindow(Window* window) {
  if (!window || !window->platform || !LivePlatformWindows().Contains(window->platform)) return;
  PlatformHide(window->platform);
}

bool WindowShown(const Window* window) {
  return window && window->platform && LivePlatformWindows().Contains(window->platform) &&
         PlatformStatus(window->platform) != PlatformStatusHidden;
}

std::string FieldText(TextField* field, size_t maximum) {
  if (!field) return {};
  const std::string& text = field->Editor().Text();
  return text.substr(0, std::min(maximum, text.size()));
}

void SetFieldText(TextField* field, std::string_view text) {
  if (!field) return;
  field->SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  field->SetSelection(-1, -1);
}

}  // namespace tandrel
