// Key names and the hot-key field: typed keys, modifiers alone, the key menu.
#include "ui/controls/hot_key_field.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/controls/control_fixture.h"
#include "ui/view/key_codes.h"
#include "ui/view/key_name.h"

namespace tandrel {
namespace {

using testing::ControlTest;

std::string Name(uint16_t key, uint32_t modifiers, uint32_t options = 0, size_t capacity = 96) {
  char buffer[96];
  return std::string(buffer, KeyName(key, modifiers, buffer, capacity, options));
}

TEST(KeyName, PrefixesInTheirOrderLongOrShort) {
  struct Case {
    uint16_t key;
    uint32_t modifiers, options;
    const char* text;
  } cases[] = {
      {KeyF1 + 4, ModShift, 0, "Shift-F5"},
      {KeyF1 + 4, ModShift, KeyNameShort, "Shft-F5"},
      {KeyA, ModCommand | ModControl | ModAlt | ModShift | ModCapsLock, 0, "Command-Control-Alt-Shift-CapsLock-A"},
      {KeyA, ModCommand | ModControl | ModAlt | ModShift | ModCapsLock, KeyNameShort, "Cmd-Ctl-Alt-Shft-Caps-A"},
      {KeyPad0 + 7, ModControl, KeyNameShort, "Ctl-Keypad 7"},
      {KeySpace, 0, 0, "Space"},
      {0xC7, 0, 0, "F24"},
      {0x22, ModAlt, 0, "Alt-Unknown"},
      {0x22, ModAlt, KeyNameNothingElse, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Name(c.key, c.modifiers, c.options), c.text);
  EXPECT_EQ(Name(KeyF1, ModShift, 0, 4), "Shif");  // cut at the buffer's end
  EXPECT_STREQ(KeyCodeName(0xBF), "F16");
  EXPECT_EQ(KeyCodeName(0xC8), nullptr);
}

class HotKeyFieldTest : public ControlTest {
 protected:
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
  screen.KeyDown(KeyLeftShift, 0, ModShift);
  EXPECT_EQ(field->keyCode, 0);
  screen.KeyDown(KeyF1 + 4, 0, ModShift);
  EXPECT_EQ(field->keyCode, KeyF1 + 4);
  EXPECT_EQ(field->modifiers, uint32_t{ModShift});
  screen.KeyDown(KeyRightControl, 0, ModControl);
  EXPECT_EQ(field->keyCode, KeyF1 + 4);
  EXPECT_TRUE(notices.empty());

  char name[96];
  EXPECT_EQ(std::string(name, field->ShownName(name, sizeof name)), "Shift-F5");
  // A narrow field takes the short prefixes.
  field->modifiers = ModCommand | ModControl | ModShift;
  SetFrame(field, {20, 20, 80, 46});
  EXPECT_EQ(std::string(name, field->ShownName(name, sizeof name)), "Cmd-Ctl-Shft-F5");
}

TEST_F(HotKeyFieldTest, TheKeyMenuSetsTheKeyAndTogglesModifiers) {
  Window* w = MakeWindow({100, 100, 400, 300});
  HotKeyField* field = Field(w);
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
  EXPECT_EQ(keys, 18u + 10 + 26 + 11 + 3 + 8 + 5 + 9 + 16);
  EXPECT_EQ(checked, 1u);
  size_t n = menu->ItemCount();
  EXPECT_EQ(menu->Item(n - 7).flags & MenuItemSeparator, MenuItemSeparator);
  EXPECT_EQ(menu->Item(n - 6).text, "Modifiers:");
  EXPECT_FALSE(menu->Choose(n - 6));  // disabled
  EXPECT_EQ(menu->Item(n - 2).text, "Shift");
  EXPECT_TRUE(menu->Choose(n - 2));
  EXPECT_EQ(field->modifiers, uint32_t{ModShift});
  EXPECT_FALSE(menu->IsOpen());
  menu->Choose(n - 2);
  EXPECT_EQ(field->modifiers, 0u);
  for (size_t i = 0; i < n; ++i)
    if (menu->Item(i).text == "F5") menu->Choose(i);
  EXPECT_EQ(field->keyCode, KeyF1 + 4);
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace tandrel
