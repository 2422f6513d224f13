// Check boxes and radio rings clicked in a window on the in-memory screen.
#include "ui/controls/check_box.h"

#include <gtest/gtest.h>

#include "tests/support/raised_code.h"
#include "tests/ui/controls/control_fixture.h"

namespace tandrel {
namespace {

using testing::ControlTest;
using testing::RaisedCode;

class CheckBoxTest : public ControlTest {
 protected:
  CheckBox* Box(Window* w, int32_t top, uint32_t command) {
    auto* box = CreateView<CheckBox>(&Root(w), Rect{10, top, 200, top + 18}, OptionVisible);
    box->command = command;
    return box;
  }
  void ClickBox(Window* w, CheckBox* box) { screen.Click(At(w, box->frame.left + 5, box->frame.top + 9)); }
};

TEST_F(CheckBoxTest, AClickTogglesAndAMixedBoxBecomesUnchecked) {
  Window* w = MakeWindow({100, 100, 400, 300});
  CheckBox* box = Box(w, 10, 207);
  ClickBox(w, box);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_TRUE(box->flags & FlagChanged);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 207u);
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeValueChanged});
  EXPECT_EQ(notices[0].argument2, 1);
  ClickBox(w, box);
  EXPECT_FALSE(box->IsChecked());
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].argument2, 0);

  EXPECT_TRUE(SetCheckValue(box, 2));
  EXPECT_FALSE(SetCheckValue(box, 2));
  EXPECT_TRUE(box->IsMixed());
  ClickBox(w, box);
  EXPECT_FALSE(box->IsMixed());
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(notices.back().argument2, 0);

  // Pressed and dragged away: nothing changes.
  screen.Press(At(w, 15, 19));
  screen.MoveTo(At(w, 300, 150));
  screen.Release(At(w, 300, 150));
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(notices.size(), 3u);
  EXPECT_TRUE(SetCheckValue(box, 7));  // anything but 0 and 2 checks
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(ErrorCode{ErrInvalidValue}, RaisedCode([] { SetCheckValue(nullptr, 1); }));
}

TEST_F(CheckBoxTest, ARadioRingKeepsOneChecked) {
  Window* w = MakeWindow({100, 100, 400, 300});
  CheckBox* ring[3] = {Box(w, 10, 1), Box(w, 30, 2), Box(w, 50, 3)};
  MakeRadioGroup(ring, 3);
  SetCheckValue(ring[0], 1);
  ring[0]->flags &= static_cast<uint16_t>(~FlagChanged);

  // The checked member stays checked and says nothing.
  ClickBox(w, ring[0]);
  EXPECT_TRUE(ring[0]->IsChecked());
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(ring[0]->flags & FlagChanged);

  // An unchecked one takes over: kind 3 with 0 as the second argument.
  ClickBox(w, ring[2]);
  EXPECT_FALSE(ring[0]->IsChecked());
  EXPECT_FALSE(ring[1]->IsChecked());
  EXPECT_TRUE(ring[2]->IsChecked());
  EXPECT_TRUE(ring[0]->flags & FlagChanged);   // it was changed
  EXPECT_FALSE(ring[1]->flags & FlagChanged);  // it was not
  EXPECT_TRUE(ring[2]->flags & FlagChanged);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 3u);
  EXPECT_EQ(notices[0].argument2, 0);

  // A member destroyed leaves a ring the others still walk.
  DestroyView(ring[1]);
  ClickBox(w, ring[0]);
  EXPECT_TRUE(ring[0]->IsChecked());
  EXPECT_FALSE(ring[2]->IsChecked());
  EXPECT_EQ(ring[0]->nextInGroup, ring[2]);
  EXPECT_EQ(ring[2]->nextInGroup, ring[0]);
}

TEST_F(CheckBoxTest, OnlyTheBoxIsRepaintedWhenTheValueChanges) {
  Window* w = MakeWindow({100, 100, 400, 300});
  CheckBox* box = Box(w, 10, 1);
  Repaint(w);
  SetCheckValue(box, 1);
  Rect pending = PendingContent(w);
  EXPECT_EQ(pending.left, 10);
  EXPECT_LE(pending.right, 10 + 18);
  // Checked, the box is filled with the accent colour the unchecked one lacks.
  screen.Settle();
  uint32_t checkedCentre = ContentPixel(w, 10 + 4, 19);
  SetCheckValue(box, 0);
  screen.Settle();
  EXPECT_NE(ContentPixel(w, 10 + 4, 19), checkedCentre);
}

}  // namespace
}  // namespace tandrel
