#include "ui/view/template_builder.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/resource_file.h"
#include "ui/view/view_class.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr uint32_t WindowTemplateType = FourCC("VWIN");
constexpr uint32_t ConstLabelCode = FourCC("KLBL");
constexpr uint32_t LabelCode = FourCC("LABL");

// The bindings a build has filled, with what each slot held before, so that a
// build that fails puts every slot back and leaves no pointer to a view it took
// down again.
class BindingJournal {
 public:
  BindingJournal() = default;
  BindingJournal(const BindingJournal&) = delete;
  BindingJournal& operator=(const BindingJournal&) = delete;
  ~BindingJournal() {
    if (!kept_) Restore();
  }

  void Store(uint8_t* slot, View* view) {
    View* previous = nullptr;
    std::memcpy(&previous, slot, sizeof previous);
    entries_.push_back({slot, previous});
    std::memcpy(slot, &view, sizeof view);
  }
  void Restore() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) std::memcpy(it->slot, &it->previous, sizeof(View*));
    entries_.clear();
  }
  void Keep() { kept_ = true; }

 private:
  struct Entry {
    uint8_t* slot;
    View* previous;
  };
  std::vector<Entry> entries_;
  bool kept_ = false;
};

// A view attached to its owner while its class data and children are read: it is
// destroyed (and so detached) unless the build of its record completes.
class ViewUnderConstruction {
 public:
  explicit ViewUnderConstruction(View* view) : view_(view) {}
  ViewUnderConstruction(const ViewUnderConstruction&) = delete;
  ViewUnderConstruction& operator=(const ViewUnderConstruction&) = delete;
  ~ViewUnderConstruction() {
    if (view_) DestroyView(view_);
  }
  View* Get() const { return view_; }
  View* Complete() { return std::exchange(view_, nullptr); }

 private:
  View* view_;
};

void Bind(View* view, const BindingTarget& target, BindingJournal& journal) {
  for (const IdBinding& binding : target.bindings) {
    if (binding.id != view->id) continue;
    journal.Store(target.record + binding.offset, view);
    return;
  }
}

BuiltView BuildRecord(ViewOwner* owner, std::span<const uint8_t> bytes, uint32_t options, const BindingTarget& target,
                      BindingJournal& journal, size_t depth) {
  if (!owner) RaiseError(ErrInvalidValue);
  if (depth > MaxTemplateDepth) RaiseError(ErrDataCorrupt);
  const ViewRecord record = ReadViewRecord(bytes);

  uint32_t code = record.classCode;
  if (code == ConstLabelCode && !(options & BuildKeepLabelText)) code = LabelCode;
  const ViewClass* viewClass = LookupViewClass(code);
  if (!viewClass || !viewClass->make) RaiseError(ErrUnknownViewClass);

  std::unique_ptr<View> made = viewClass->make();
  if (!made) RaiseError(ErrMemFull);
  made->id = record.id;
  made->command = record.command;
  uint32_t creation = record.layoutOptions;
  if (record.recordFlags & RecordVisible) creation |= OptionVisible;
  if (!(record.recordFlags & RecordEnabled)) creation |= OptionDisabled;
  ViewUnderConstruction view(AttachNewView(owner, std::move(made), record.frame, creation, viewClass));
  View* built = view.Get();

  built->Init(record.classData.data(), record.classData.size());
  if (record.recordFlags & RecordInitialFocus) owner->SetFocusChild(built);

  size_t consumed = record.childrenOffset;
  if (ViewOwner* nested = built->AsOwner()) {
    for (uint16_t i = 0; i < record.childCount; ++i)
      consumed += BuildRecord(nested, bytes.subspan(consumed), options, target, journal, depth + 1).consumed;
  }
  Bind(built, target, journal);
  return {view.Complete(), consumed};
}

}  // namespace

void CheckBindings(const BindingTarget& target) {
  if (!target.bindings.empty() && !target.record) RaiseError(ErrInvalidValue);
  for (const IdBinding& binding : target.bindings) {
    const uint64_t begin = binding.offset;
    const uint64_t end = begin + sizeof(View*);
    if (begin % alignof(View*) != 0 || end > target.recordSize) RaiseError(ErrInvalidValue);
    // The framework's own fields (callbacks, root, platform window) are not the
    // application's to overwrite.
    if (begin < target.frameworkEnd && end > target.frameworkBegin) RaiseError(ErrInvalidValue);
  }
}

BuiltView BuildView(ViewOwner* owner, const uint8_t* bytes, size_t remaining, uint32_t options,
                    const BindingTarget& target) {
  if (!bytes) RaiseError(ErrInvalidValue);
  CheckBindings(target);
  BindingJournal journal;
  BuiltView built = BuildRecord(owner, {bytes, remaining}, options, target, journal, 1);
  journal.Keep();
  return built;
}

void BuildWindowContent(Window& window, const TemplateRoot& root, uint32_t options, const BindingTarget& target) {
  window.closeCommand = root.window.closeCommand;
  window.templateValue = root.window.templateValue;
  const WindowData& data = root.window;
  if (data.minWidth || data.minHeight || data.maxWidth || data.maxHeight)
    PlatformSetSizeLimits(window.platform, data.minWidth, data.minHeight, data.maxWidth, data.maxHeight);

  const uint32_t kind = data.background >> 24;
  if (kind == BackgroundKindColour) {
    PlatformSetBackgroundColour(window.platform, data.background);
  } else if (kind != BackgroundKindDefault) {
    if (kind > MaxBackgroundElement) RaiseError(ErrInvalidValue);
    PlatformSetBackgroundElement(window.platform, kind);
  }

  BindingJournal journal;
  size_t at = 0;
  for (uint16_t i = 0; i < root.record.childCount; ++i) {
    // A later child replaces the root. The old root goes first, and with it the
    // bindings to its views, so that no slot is left pointing at a view that is gone.
    if (window.root) {
      DestroyView(window.root.get());
      journal.Restore();
    }
    at += BuildRecord(&window, root.children.subspan(at), options, target, journal, 1).consumed;
  }
  journal.Keep();
}

std::span<const uint8_t> BuiltinTemplate(uint32_t templateId) {
  size_t size = 0;
  const uint8_t* bytes = ResourceFind(WindowTemplateType, templateId, &size);
  return {bytes, size};
}

}  // namespace tandrel
