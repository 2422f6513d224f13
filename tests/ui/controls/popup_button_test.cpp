// The pop-up button with the stand-in menu: opening over the button, choosing,
// choosing the selected item again, closing when dimmed.
#include "ui/controls/popup_button.h"

#include <gtest/gtest.h>

#include "tests/ui/controls/control_fixture.h"

namespace tandrel {
namespace {

using testing::ControlTest;

class PopupButtonTest : public ControlTest {
 protected:
  PopupButton* Button(Window* w) {
    PopupButton* b = CreatePopupButton(&Root(w), {140, 80, 270, 100}, OptionVisible, 203, 0);
    b->Menu().AddItem({0, 11025, 0, 0, "11 kHz"});
    b->Menu().AddItem({0, 22050, 0, 0, "22 kHz"});
    b->Menu().AddItem({900, 44100, 0, 0, "44 kHz"});
    b->Menu().SelectItem(0);
    return b;
  }
  ListedMenu& Menu(PopupButton* b) { return dynamic_cast<ListedMenu&>(b->Menu()); }
};

TEST_F(PopupButtonTest, ChoosingAnotherItemSelectsItAndNotifies) {
  Window* w = MakeWindow({100, 100, 400, 300});
  PopupButton* b = Button(w);
  screen.Click(At(w, 150, 90));
  ASSERT_TRUE(Menu(b).IsOpen());
  EXPECT_TRUE(b->classState & 0x01);
  // Over the button in screen coordinates, one pixel in at top and bottom.
  Point origin = At(w, 0, 0);
  EXPECT_EQ(Menu(b).OpenedAt(), (Rect{origin.x + 140, origin.y + 81, origin.x + 270, origin.y + 99}));

  EXPECT_TRUE(Menu(b).Choose(1, ModShift));
  EXPECT_FALSE(Menu(b).IsOpen());
  EXPECT_FALSE(b->classState & 0x01);
  EXPECT_EQ(b->Menu().SelectedItem(), 1);
  EXPECT_TRUE(b->flags & FlagChanged);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 203u);  // the item has none: the button's
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeAction});
  EXPECT_EQ(notices[0].argument, 1);
  EXPECT_EQ(notices[0].modifiers, uint32_t{ModShift});
  EXPECT_EQ(notices[0].argument2, 22050);

  // The item's own command wins.
  screen.Click(At(w, 150, 90));
  Menu(b).Choose(2);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].command, 900u);

  // The selected item again, or a dismissal: nothing.
  screen.Click(At(w, 150, 90));
  Menu(b).Choose(2);
  screen.Click(At(w, 150, 90));
  Menu(b).Dismiss();
  EXPECT_EQ(notices.size(), 2u);
  EXPECT_FALSE(b->classState & 0x01);
}

TEST_F(PopupButtonTest, ASecondPressClosesAndDimmingClosesTheMenu) {
  Window* w = MakeWindow({100, 100, 400, 300});
  PopupButton* b = Button(w);
  screen.Click(At(w, 150, 90));
  screen.Click(At(w, 150, 90));
  EXPECT_FALSE(Menu(b).IsOpen());
  EXPECT_FALSE(b->classState & 0x01);
  screen.Click(At(w, 150, 90));
  ASSERT_TRUE(Menu(b).IsOpen());
  SetEnabled(b, false);
  EXPECT_FALSE(Menu(b).IsOpen());
  EXPECT_TRUE(b->classState & 0x02);
  screen.Click(At(w, 150, 90));
  EXPECT_FALSE(Menu(b).IsOpen());
  // A press that only closed other pop-ups does not open it.
  SetEnabled(b, true);
  screen.Press(At(w, 150, 90), 1, ModDismissedTransients);
  EXPECT_FALSE(Menu(b).IsOpen());
}

}  // namespace
}  // namespace tandrel
