// Push buttons in a window on the in-memory screen: press, drag out and back in,
// Alt, disabled, Return and Escape through the container, and their pixels.
#include "ui/controls/push_button.h"

#include <gtest/gtest.h>

#include "tests/support/raised_code.h"
#include "tests/ui/controls/control_fixture.h"
#include "ui/look/control_look.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::RaisedCode;
using testing::ControlTest;

const uint8_t OkTitle[] = "OK";

class PushButtonTest : public ControlTest {
 protected:
  PushButton* Button(Window* w, const Rect& frame, uint32_t command, uint32_t options = OptionVisible) {
    return CreatePushButton(&Root(w), frame, options, command, OkTitle, 2, 0, 0);
  }
};

TEST_F(PushButtonTest, ReleasingOverTheButtonSendsItsCommandAndDraggingOffCancels) {
  Window* w = MakeWindow({100, 100, 400, 300});
  PushButton* b = Button(w, {10, 10, 90, 36}, 208);
  screen.Click(At(w, 40, 20), 1, ModShift);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].view, b);
  EXPECT_EQ(notices[0].command, 208u);
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeAction});
  EXPECT_EQ(notices[0].modifiers, uint32_t{ModShift});
  EXPECT_EQ(notices[0].argument2, 1);

  // Pressed, dragged off: no longer pressed, and the release sends nothing.
  screen.Press(At(w, 40, 20));
  EXPECT_TRUE(b->classState & 0x01);
  screen.MoveTo(At(w, 200, 200));
  EXPECT_FALSE(b->classState & 0x01);
  screen.Release(At(w, 200, 200));
  EXPECT_EQ(notices.size(), 1u);

  // Dragging back on before releasing highlights it again and sends the command.
  screen.Press(At(w, 40, 20));
  screen.MoveTo(At(w, 200, 200));
  screen.MoveTo(At(w, 45, 22));
  EXPECT_TRUE(b->classState & 0x01);
  screen.Release(At(w, 45, 22));
  EXPECT_EQ(notices.size(), 2u);

  // Alt-click: kind 2. The right button reports its number.
  screen.Click(At(w, 40, 20), 1, ModAlt);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[2].kind, uint32_t{NoticeAltAction});
  screen.Click(At(w, 40, 20), 2);
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_EQ(notices[3].argument2, 2);
}

TEST_F(PushButtonTest, ADisabledButtonDoesNotHighlightAndIsDimmed) {
  Window* w = MakeWindow({100, 100, 400, 300});
  PushButton* b = Button(w, {10, 10, 90, 36}, 5, OptionVisible | OptionDisabled);
  EXPECT_TRUE(b->classState & 0x02);
  screen.Press(At(w, 40, 20));
  EXPECT_FALSE(b->classState & 0x01);
  screen.Release(At(w, 40, 20));
  EXPECT_TRUE(notices.empty());
  SetEnabled(b, true);
  EXPECT_FALSE(b->classState & 0x02);

  // A button made before its window is shown starts dimmed: it is dormant.
  windows.push_back(CreateWindow<>({100, 100, 300, 200}, 0, "Hidden"));
  PushButton* dormant = CreatePushButton(windows.back().get(), {0, 0, 80, 26}, OptionVisible, 1, OkTitle, 2, 0, 0);
  EXPECT_TRUE(dormant->classState & 0x02);
  EXPECT_EQ(ErrorCode{ErrInvalidValue}, RaisedCode([] { SetButtonTitle(nullptr, OkTitle, 2, 0); }));
}

TEST_F(PushButtonTest, ReturnAndEscapeReachTheDefaultAndCancelButtonsThroughTheContainer) {
  Window* w = MakeWindow({100, 100, 400, 300});
  Root(w).returnCommand = 201;
  Root(w).escapeCommand = 202;
  PushButton* save = Button(w, {200, 100, 280, 126}, 201, OptionVisible | OptionDefaultButton);
  Button(w, {100, 100, 180, 126}, 202);
  EXPECT_TRUE(save->classState & 0x20);
  screen.KeyDown(KeyReturn, 13);
  screen.KeyDown(KeyEscape, 27);
  screen.KeyDown(KeyPadEnter, 13, ModAlt);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].command, 201u);
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeAction});
  EXPECT_EQ(notices[1].command, 202u);
  EXPECT_EQ(notices[2].command, 201u);
  EXPECT_EQ(notices[2].kind, uint32_t{NoticeAltAction});
}

TEST_F(PushButtonTest, PressedAndDefaultButtonsAreDrawnInTheirLooks) {
  Window* w = MakeWindow({100, 100, 400, 300});
  PushButton* plain = Button(w, {10, 10, 90, 36}, 1);
  PushButton* byDefault = Button(w, {110, 10, 190, 36}, 2, OptionVisible | OptionDefaultButton);
  Repaint(w);
  auto pixel = [&](int32_t x, int32_t y) { return ContentPixel(w, x, y); };
  // The face's centre of a plain button is its face colour; the title's pixels differ.
  uint32_t idleFace = pixel(14, 30);
  // The default button wears the default ring: its corner region differs from the plain one.
  EXPECT_NE(pixel(110 + 1, 10 + 13), pixel(10 + 1, 10 + 13));
  (void)byDefault;
  screen.Press(At(w, 50, 20));
  screen.Settle();
  EXPECT_NE(pixel(14, 30), idleFace);  // pressed: another face
  screen.Release(At(w, 50, 20));
  screen.Settle();
  EXPECT_EQ(pixel(14, 30), idleFace);
  // The title is drawn in the title colour, centred.
  bool titleInk = false;
  for (int32_t x = 40; x < 60; ++x)
    for (int32_t y = 16; y < 30; ++y)
      if (pixel(x, y) == (ButtonTextColour(0) & 0xFFFFFF)) titleInk = true;
  EXPECT_TRUE(titleInk);
  (void)plain;
}

}  // namespace
}  // namespace tandrel
