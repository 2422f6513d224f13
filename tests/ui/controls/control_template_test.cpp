// Controls made by class code as the template builder makes them, each reading its
// class data with every bound checked; and the class registry's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/controls/control_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/control_classes.h"
#include "ui/controls/group_box.h"
#include "ui/controls/hot_key_field.h"
#include "ui/controls/label.h"
#include "ui/controls/popup_button.h"
#include "ui/controls/push_button.h"
#include "ui/controls/standard_icon.h"

namespace tandrel {
namespace {

using testing::ControlTest;
using Bytes = std::vector<uint8_t>;

// reserved (n), then the fields given.
Bytes Data(size_t reserved, std::initializer_list<uint8_t> fields, const std::string& text = "") {
  // Data(8, {0, 7, 0x01, 2}, "OK") gives 14 bytes: zeros at 0 to 7, the fields at 8 to 11, the
  // text from 12. No terminator is added, so a length field one too large points past the end.
  Bytes out(reserved, 0);
  out.insert(out.end(), fields);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

class ControlTemplateTest : public ControlTest {
 protected:
  // Init is called by hand with the raw bytes, so a test can pass a block of any length. Codes
  // such as TIKB need RegisterControlClasses first.
  template <class T>
  T* Make(const char (&code)[5], const Bytes& data) {
    Window* w = windows.empty() ? MakeWindow({100, 100, 400, 300}) : windows.back().get();
    View* view = CreateViewByCode(&Root(w), {10, 10, 150, 36}, OptionVisible, FourCC(code));
    view->Init(data.data(), data.size());
    T* typed = dynamic_cast<T*>(view);
    EXPECT_NE(typed, nullptr) << code;
    return typed;
  }
};

TEST_F(ControlTemplateTest, ClassesAreFoundByCode) {
  // The registry is shared by the tests of this process and others fill it. Without this, finding
  // TIKB below would depend on test order.
  ClearRegisteredViewClasses();
  // FourCC takes an array of five characters, which a loop over pointers loses. The cast restores
  // it and is valid only for literals of exactly four characters.
  for (const char* code : {"BUTN", "KLBL", "LABL", "SIKN", "HOLD", "KNTR", "VUU!"})
    EXPECT_NE(LookupViewClass(FourCC(*reinterpret_cast<const char(*)[5]>(code))), nullptr) << code;
  EXPECT_EQ(LookupViewClass(FourCC("TIKB")), nullptr);
  RegisterControlClasses();
  // A second registration must leave the lookups below unchanged.
  RegisterControlClasses();
  EXPECT_EQ(LookupViewClass(FourCC("BOX!")), &GroupBox::Class());
  EXPECT_EQ(LookupViewClass(FourCC("BPMN")), &PopupButton::Class());
  EXPECT_EQ(LookupViewClass(FourCC("TIKB")), &CheckBox::Class());
  EXPECT_EQ(LookupViewClass(FourCC("HTKY")), &HotKeyField::Class());
  // Made from code only.
  for (const char* code : {"SEPR", "PASW", "PRGS", "SLDR", "SPRZ"})
    EXPECT_EQ(LookupViewClass(FourCC(*reinterpret_cast<const char(*)[5]>(code))), nullptr) << code;
}

TEST_F(ControlTemplateTest, ButtonsAndCheckBoxesReadTheirTitlesAndFlags) {
  RegisterControlClasses();
  auto* ok = Make<PushButton>("BUTN", Data(8, {0, 7, 0x01, 2}, "OK"));
  EXPECT_EQ(ok->title.View(), "OK");
  EXPECT_EQ(ok->style, 7);
  EXPECT_TRUE(ok->classState & 0x20);
  // Shorter than 12, or than 12 + k: the defaults stay.
  EXPECT_EQ(Make<PushButton>("BUTN", Data(8, {0, 7, 0x01}))->title.Length(), 0u);
  // A title of 3 needs 12 + 3 = 15 bytes and only 14 are here. The flag byte lies within the data,
  // yet its bit stays clear along with the title.
  auto* cut = Make<PushButton>("BUTN", Data(8, {0, 7, 0x01, 3}, "OK"));
  EXPECT_EQ(cut->title.Length(), 0u);
  EXPECT_FALSE(cut->classState & 0x20);
  EXPECT_EQ(Make<PushButton>("BUTN", Bytes{})->title.Length(), 0u);

  // Here the fields start at 12 and the title at 16. 0x01 sets state bit 0x20 and 0x02 checks the
  // box.
  auto* radio = Make<CheckBox>("TIKB", Data(12, {0, 0, 0x01 | 0x02, 5}, "Guest"));
  EXPECT_EQ(radio->title.View(), "Guest");
  EXPECT_TRUE(radio->classState & 0x20);
  EXPECT_TRUE(radio->IsChecked());
  auto* mixed = Make<CheckBox>("TIKB", Data(12, {0, 0, 0x04, 0}));
  EXPECT_TRUE(mixed->IsMixed());
  // Six characters need 22 bytes and 21 are here, so 0x02 is not applied either. The next block
  // has 15 bytes, one short of its fixed part.
  EXPECT_FALSE(Make<CheckBox>("TIKB", Data(12, {0, 0, 0x02, 6}, "Guest"))->IsChecked());
  EXPECT_FALSE(Make<CheckBox>("TIKB", Data(11, {0, 0, 0x02, 0}))->IsChecked());

  auto* box = Make<GroupBox>("BOX!", Data(8, {0, 0, 0x01, 4}, "Call"));
  EXPECT_EQ(box->title.View(), "Call");
  EXPECT_EQ(box->boxFlags, 1);
  EXPECT_EQ(Make<GroupBox>("BOX!", Bytes{})->title.Length(), 0u);
}

TEST_F(ControlTemplateTest, LabelsIconsMenusAndPlaceholders) {
  RegisterControlClasses();
  Bytes text = Data(8, {0, 0, 0, 11}, "Your Name:!");
  auto* label = Make<Label>("LABL", text);
  text[12] = 'X';  // a label owns a copy
  EXPECT_EQ(std::string(label->owned.begin(), label->owned.end()), "Your Name:!");
  // The label borrows these bytes, so the pointer check needs a named vector that is not resized
  // meanwhile.
  auto* constant = Make<ConstLabel>("KLBL", text);
  EXPECT_EQ(constant->text, text.data() + 12);  // a const label shows the template's bytes
  EXPECT_EQ(constant->length, 11u);
  // The length is read high byte first: 12 + 256 bytes are needed and 17 are here.
  EXPECT_EQ(Make<Label>("LABL", Data(8, {0, 0, 1, 0}, "short"))->owned.size(), 0u);  // k = 256
  EXPECT_EQ(Make<ConstLabel>("KLBL", Data(8, {0, 0, 0}))->length, 0u);

  EXPECT_EQ(Make<StandardIcon>("SIKN", Bytes{0, 0, 0, 2})->icon, 2u);
  EXPECT_EQ(Make<StandardIcon>("SIKN", Bytes{0, 0, 2})->icon, 0u);

  // Two four-byte values, high byte first. The view is hidden although Make asks for
  // OptionVisible.
  auto* hold = Make<PlaceholderView>("HOLD", Bytes{0, 0, 0, 1, 0xFF, 0, 0, 2});
  EXPECT_FALSE(hold->IsVisible());
  EXPECT_EQ(hold->values[0], 1u);
  EXPECT_EQ(hold->values[1], 0xFF000002u);
  EXPECT_EQ(Make<PlaceholderView>("HOLD", Bytes{1, 2, 3})->values[0], 0u);

  auto* popup = Make<PopupButton>("BPMN", Data(4, {0, 0, 0, 4, 0, 0, 0, 0}));
  popup->Menu().AddItem({1, 1, 0, 0, "One"});
  auto& menu = dynamic_cast<ListedMenu&>(popup->Menu());
  // Choosing works on a menu that was never opened.
  menu.Choose(0);
  EXPECT_EQ(popup->Menu().Item(0).flags & MenuItemChecked, MenuItemChecked);  // a check menu
  EXPECT_NE(Make<HotKeyField>("HTKY", Bytes{9, 9}), nullptr);
}

}  // namespace
}  // namespace tandrel
