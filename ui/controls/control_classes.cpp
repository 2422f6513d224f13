/*
 * Registers four control classes with the view layer in one call, so that templates can create
 * them by their codes.
 */
#include "ui/controls/control_classes.h"

#include "ui/controls/check_box.h"
#include "ui/controls/group_box.h"
#include "ui/controls/hot_key_field.h"
#include "ui/controls/popup_button.h"
#include "ui/view/view_class.h"

namespace tandrel {

void RegisterControlClasses() {
  RegisterViewClass(&GroupBox::Class());
  RegisterViewClass(&PopupButton::Class());
  RegisterViewClass(&CheckBox::Class());
  RegisterViewClass(&HotKeyField::Class());
}

}  // namespace tandrel
