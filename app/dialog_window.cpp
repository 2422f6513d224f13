/*
 * Small helpers the application's windows share for showing, hiding and closing them and for their
 * labels and fields. Those that show, hide or test a window first check that its platform window
 * is still among the live ones.
 */
#include "app/dialog_window.h"

#include <memory>
#include <string>
#include <vector>

#include "base/pstring.h"
#include "ui/controls/label.h"
#include "ui/controls/push_button.h"
#include "ui/text/text_field.h"
#include "ui/window/platform_window.h"

namespace tandrel {

// The cast is unchecked: the window must already have a root, and that root must be a
// ContainerView.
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

// Every status but hidden counts as shown, so a window covered by others does too.
bool WindowShown(const Window* window) {
  return window && window->platform && LivePlatformWindows().Contains(window->platform) &&
         PlatformStatus(window->platform) != PlatformStatusHidden;
}

// Texts are compared by content and never removed, so this suits fixed texts, not changing ones.
// Each string has its own allocation and stays in place when the vector grows.
const uint8_t* FixedText(const char* text) {
  static std::vector<std::unique_ptr<PString>> texts;
  for (const std::unique_ptr<PString>& kept : texts)
    if (kept->View() == text) return kept->Ref();
  texts.push_back(std::make_unique<PString>(PString::From(text)));
  return texts.back()->Ref();
}

void CreateFixedLabel(ViewOwner* owner, const Rect& frame, const char* text) {
  CreateConstLabel(owner, frame, OptionVisible, FixedText(text), 0, 0);
}

PushButton* CreateTitledButton(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command,
                               const char* title) {
  return CreatePushButton(owner, frame, options, command, reinterpret_cast<const uint8_t*>(title),
                          std::char_traits<char>::length(title), 0, 0);
}

// Returns a copy, which outlives the window. With a maximum of 256, a 300-byte text gives its
// first 256 bytes.
std::string FieldText(TextField* field, size_t maximum) {
  if (!field) return {};
  const std::string& text = field->Editor().Text();
  return text.substr(0, std::min(maximum, text.size()));
}

void SetFieldText(TextField* field, std::string_view text) {
  if (!field) return;
  field->SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Follows SetText so that the caret lands at the end of the new text.
  field->SetSelection(-1, -1);
}

}  // namespace tandrel
