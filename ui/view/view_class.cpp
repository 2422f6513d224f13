#include "ui/view/view_class.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/error.h"
#include "ui/controls/label.h"
#include "ui/controls/push_button.h"
#include "ui/controls/standard_icon.h"
#include "ui/text/text_field.h"
#include "ui/view/container_view.h"
#include "ui/view/view.h"

namespace tandrel {

namespace {

using ClassGetter = const ViewClass& (*)();

// The built-in classes, sorted by code so that a lookup is a binary search.
struct BuiltIn {
  uint32_t code;
  // A getter rather than a record, so the table can be constant while a record such as View's is
  // built on its first use.
  ClassGetter get;
};
constexpr std::array<BuiltIn, 8> BuiltInClasses{{
    {FourCC("BUTN"), &PushButton::Class},
    {FourCC("HOLD"), &PlaceholderView::Class},
    {FourCC("KLBL"), &ConstLabel::Class},
    {FourCC("KNTR"), &ContainerView::Class},
    {FourCC("LABL"), &Label::Class},
    {FourCC("SIKN"), &StandardIcon::Class},
    {FourCC("TXTS"), &TextField::Class},
    {FourCC("VUU!"), &View::Class},
}};
// An entry out of order stops the build, since the binary search could miss it.
static_assert(std::is_sorted(BuiltInClasses.begin(), BuiltInClasses.end(),
                             [](const BuiltIn& a, const BuiltIn& b) { return a.code < b.code; }));

std::vector<const ViewClass*>& Registered() {
  static std::vector<const ViewClass*> list;
  return list;
}

std::vector<const ViewClass*>& StandIns() {
  static std::vector<const ViewClass*> list;
  return list;
}

}  // namespace

const ViewClass* LookupViewClass(uint32_t code) {
  for (const ViewClass* standIn : StandIns())
    if (standIn->code == code) return standIn;
  auto it = std::lower_bound(BuiltInClasses.begin(), BuiltInClasses.end(), code,
                             [](const BuiltIn& entry, uint32_t wanted) { return entry.code < wanted; });
  // lower_bound gives the first code not below the wanted one, so "CHEK" would land on "HOLD"; the
  // equality test rejects that, and the end test covers codes above the last.
  if (it != BuiltInClasses.end() && it->code == code) return &it->get();
  for (const ViewClass* registered : Registered())
    if (registered->code == code) return registered;
  return nullptr;
}

const ViewClass& RequireViewClass(uint32_t code) {
  const ViewClass* found = LookupViewClass(code);
  if (!found) RaiseError(ErrUnknownViewClass);
  return *found;
}

void RegisterViewClass(const ViewClass* viewClass) {
  if (!viewClass || !viewClass->make) RaiseError(ErrInvalidValue);
  // The first class known under a code keeps it; a second one could never be found.
  if (LookupViewClass(viewClass->code)) return;
  Registered().push_back(viewClass);
}

void StandInViewClass(const ViewClass* viewClass) {
  if (!viewClass || !viewClass->make) RaiseError(ErrInvalidValue);
  StandIns().push_back(viewClass);
}

void ClearRegisteredViewClasses() {
  Registered().clear();
  StandIns().clear();
}

}  // namespace tandrel

namespace tandrel {

// The class is looked up first, so an unknown code raises before a view is made. Init is not
// called here or in AttachNewView; feeding class data is left to the caller.
View* CreateViewByCode(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t code) {
  const ViewClass& viewClass = RequireViewClass(code);
  return AttachNewView(owner, viewClass.make(), frame, options, &viewClass);
}

}  // namespace tandrel
