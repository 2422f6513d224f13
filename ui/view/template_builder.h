// Builds windows and views from "%VUU" templates: the window from the root record,
// each view through the class registry, each class reading its own class data, and
// the views the application asked for by id stored into its window record. A failed
// build leaves nothing behind: the views built so far and the window go, and the
// bindings it filled are put back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/view/view.h"
#include "ui/view/view_owner.h"
#include "ui/view/view_template.h"
#include "ui/view/window.h"
#include "ui/window/window_life.h"

namespace tandrel {

// Build option: "KLBL" records stay "KLBL", whose text stays in the template's
// bytes; only for templates that outlive their windows, as the built-in ones do.
// Without it they become "LABL", which copies its text.
constexpr uint32_t BuildKeepLabelText = 0x1;

// After the view with this id is built, a pointer to it (View*) is stored at this
// byte offset of the application's window record.
struct IdBinding {
  uint32_t id = 0;
  uint32_t offset = 0;
};

// The same for a record type T, by member: the offsets follow from the record.
template <class T>
struct ViewBinding {
  uint32_t id = 0;
  View* T::*slot = nullptr;
};

// Where bound views are stored: the whole record of the application's window type,
// its size, and the bytes of it that are the framework's Window, which a binding
// may not overwrite.
struct BindingTarget {
  uint8_t* record = nullptr;
  size_t recordSize = 0;
  size_t frameworkBegin = 0;
  size_t frameworkEnd = 0;
  std::span<const IdBinding> bindings;
};

template <class T>
BindingTarget BindingTargetOf(T& window, std::span<const IdBinding> bindings) {
  uint8_t* record = reinterpret_cast<uint8_t*>(&window);
  const size_t begin = static_cast<size_t>(reinterpret_cast<uint8_t*>(static_cast<Window*>(&window)) - record);
  return {record, sizeof(T), begin, begin + sizeof(Window), bindings};
}

// Each binding's slot must be aligned for a pointer and lie inside the record and
// outside the framework's fields; otherwise ErrInvalidValue. Bindings without a
// record raise it too.
void CheckBindings(const BindingTarget& target);

struct BuiltView {
  View* view = nullptr;
  size_t consumed = 0;  // header, padded class data and every child record
};

// Builds the record at the start of bytes, and its children, attached to owner.
// Errors: ErrDataCorrupt for a record that does not fit or nesting deeper than
// MaxTemplateDepth, ErrUnknownViewClass, ErrInvalidValue for a null owner or a bad
// binding, and whatever a class's Init raises.
BuiltView BuildView(ViewOwner* owner, const uint8_t* bytes, size_t remaining, uint32_t options,
                    const BindingTarget& target = {});

// Everything of a template after its window exists: the window's fields, its size
// limits, its background and its views. Raises ErrInvalidValue for a background
// element above 203, and what BuildView raises.
void BuildWindowContent(Window& window, const TemplateRoot& root, uint32_t options, const BindingTarget& target);

// The window of a checked template root, titled by the caller or the template.
template <class T>
WindowOwner<T> CreateTemplateWindow(const TemplateRoot& root, std::optional<std::string_view> title) {
  return CreateWindow<T>(root.record.frame, root.window.style, std::string(title.value_or(root.window.title)));
}

// The builder proper: T is the application's window record type. Errors: those of
// ReadTemplateRoot, CheckBindings and BuildWindowContent; a null template raises
// ErrInvalidValue.
template <class T = Window>
WindowOwner<T> BuildWindow(const uint8_t* bytes, size_t length, uint32_t options, std::span<const IdBinding> bindings,
                           std::optional<std::string_view> title = std::nullopt) {
  if (!bytes) RaiseError(ErrInvalidValue);
  const TemplateRoot root = ReadTemplateRoot({bytes, length});
  WindowOwner<T> window = CreateTemplateWindow<T>(root, title);
  const BindingTarget target = BindingTargetOf(*window, bindings);
  CheckBindings(target);
  BuildWindowContent(*window, root, options, target);
  return window;
}

template <class T>
WindowOwner<T> BuildWindow(const uint8_t* bytes, size_t length, uint32_t options,
                           std::span<const ViewBinding<T>> bindings, std::optional<std::string_view> title = std::nullopt) {
  if (!bytes) RaiseError(ErrInvalidValue);
  const TemplateRoot root = ReadTemplateRoot({bytes, length});
  WindowOwner<T> window = CreateTemplateWindow<T>(root, title);
  const uint8_t* record = reinterpret_cast<const uint8_t*>(window.get());
  std::vector<IdBinding> offsets;
  for (const ViewBinding<T>& binding : bindings) {
    if (!binding.slot) RaiseError(ErrInvalidValue);
    const uint8_t* slot = reinterpret_cast<const uint8_t*>(&(window.get()->*binding.slot));
    offsets.push_back({binding.id, static_cast<uint32_t>(slot - record)});
  }
  const BindingTarget target = BindingTargetOf(*window, std::span<const IdBinding>(offsets));
  CheckBindings(target);
  BuildWindowContent(*window, root, options, target);
  return window;
}

// The "VWIN" template with that id in the program's resource container; a missing
// one raises ErrResourceMissing.
std::span<const uint8_t> BuiltinTemplate(uint32_t templateId);

// Builds a built-in template with BuildKeepLabelText. A title given replaces the
// template's.
template <class T = Window>
WindowOwner<T> CreateWindowFromTemplate(uint32_t templateId, std::span<const IdBinding> bindings,
                                        std::optional<std::string_view> title = std::nullopt) {
  const std::span<const uint8_t> bytes = BuiltinTemplate(templateId);
  return BuildWindow<T>(bytes.data(), bytes.size(), BuildKeepLabelText, bindings, title);
}

template <class T>
WindowOwner<T> CreateWindowFromTemplate(uint32_t templateId, std::span<const ViewBinding<T>> bindings,
                                        std::optional<std::string_view> title = std::nullopt) {
  const std::span<const uint8_t> bytes = BuiltinTemplate(templateId);
  return BuildWindow<T>(bytes.data(), bytes.size(), BuildKeepLabelText, bindings, title);
}

}  // namespace tandrel
