// The hot-key field: typed keys, modifiers alone, the key menu.
#include "ui/controls/hot_key_field.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/controls/control_fixture.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::ControlTest;

class HotKeyFieldTest : public ControlTest {
 protected:
  // The field needs the focus, or the keys typed on the screen would not reach it.
  HotKeyField* Field(Window* w) {
    auto* field = CreateView<HotKeyField>(&Root(w), Rect{20, 20, 170, 46}, OptionVisible);
    Root(w).SetFocusChild(field);
    return field;
  }
};

TEST_F(HotKeyFieldTest, IgnoresAModifierAloneButRecordsShiftF5) {
  Window* w = MakeWindow({100, 100, 400, 300});
  HotKeyField* field = Field(w);
  ASSERT_TRUE(field->IsFocused());
  // Pressing Shift arrives as a key of its own with ModShift already set; 0 means that no key is
  // recorded yet.
  screen.KeyDown(KeyLeftShift, 0, ModShift);
  EXPECT_EQ(field->keyCode, 0);
  // The function keys have consecutive codes, so F1 + 4 is F5.
  screen.KeyDown(KeyF1 + 4, 0, ModShift);
  EXPECT_EQ(field->keyCode, KeyF1 + 4);
  EXPECT_EQ(field->modifiers, uint32_t{ModShift});
  // A lone Control must also leave the recorded modifiers alone: the name below is still Shift-F5.
  screen.KeyDown(KeyRightControl, 0, ModControl);
  EXPECT_EQ(field->keyCode, KeyF1 + 4);
  EXPECT_TRUE(notices.empty());

  EXPECT_EQ(field->ShownName(), "Shift-F5");
  // A narrow field takes the short prefixes.
  field->modifiers = ModCommand | ModControl | ModShift;
  // The width drops from 150 to 60. ShownName works from the current frame and fields, so no key
  // has to be typed again.
  SetFrame(field, {20, 20, 80, 46});
  EXPECT_EQ(field->ShownName(), "Cmd-Ctl-Shft-F5");
}

TEST_F(HotKeyFieldTest, TheKeyMenuSetsTheKeyAndTogglesModifiers) {
  Window* w = MakeWindow({100, 100, 400, 300});
  HotKeyField* field = Field(w);
  // Set before the click, so that the menu shows exactly one check mark: this key, with no
  // modifiers.
  field->keyCode = KeyA;
  screen.Click(At(w, 30, 30), 2);
  auto* menu = dynamic_cast<ListedMenu*>(field->keyMenu.get());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsOpen());
  // Every named key from 0x10 to 0xBF, a separator, "Modifiers:" and five modifiers.
  size_t keys = 0, checked = 0;
  for (size_t i = 0; i < menu->ItemCount(); ++i) {
    if (menu->Item(i).command == HotKeyMenuKey) ++keys;
    if (menu->Item(i).flags & MenuItemChecked) ++checked;
  }
  size_t named = 0;
  for (uint16_t code = 0x10; code <= 0xBF; ++code) named += !KeyName(code, 0, KeyNameOmitUnknown).empty();
  EXPECT_EQ(keys, named);
  // The equality above would also hold if KeyName named nothing, so a lower bound is needed.
  EXPECT_GT(keys, 90u);
  EXPECT_EQ(checked, 1u);
  // Counted from the end, since the number of named keys varies: n - 7 is the separator, n - 6 the
  // heading, n - 5 to n - 1 the modifiers.
  size_t n = menu->ItemCount();
  EXPECT_EQ(menu->Item(n - 7).flags & MenuItemSeparator, MenuItemSeparator);
  EXPECT_EQ(menu->Item(n - 6).text, "Modifiers:");
  EXPECT_FALSE(menu->Choose(n - 6));  // disabled
  EXPECT_EQ(menu->Item(n - 2).text, "Shift");
  EXPECT_TRUE(menu->Choose(n - 2));
  EXPECT_EQ(field->modifiers, uint32_t{ModShift});
  EXPECT_FALSE(menu->IsOpen());
  // The same item again clears the bit, even though the first choice closed the menu.
  menu->Choose(n - 2);
  EXPECT_EQ(field->modifiers, 0u);
  for (size_t i = 0; i < n; ++i)
    if (menu->Item(i).text == "F5") menu->Choose(i);
  EXPECT_EQ(field->keyCode, KeyF1 + 4);
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace tandrel
