// Labels' text and their copy menu.
#include "ui/controls/label.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/raised_code.h"
#include "tests/ui/controls/control_fixture.h"
#include "ui/controls/control_state.h"
#include "ui/look/appearance.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::ControlTest;
using testing::RaisedCode;

// The clipboard hooks are plain function pointers and can carry no state, so the text lives at
// file level.
std::string clipboard;
void PutClipboard(const uint8_t* text, size_t length) { clipboard.assign(reinterpret_cast<const char*>(text), length); }
// Copies at most capacity bytes and returns how many: with room for 4, "Hello" gives "Hell" and 4.
size_t GetClipboard(uint8_t* buffer, size_t capacity) {
  size_t n = std::min(capacity, clipboard.size());
  std::copy_n(clipboard.begin(), n, buffer);
  return n;
}

class LabelTest : public ControlTest {
 protected:
  LabelTest() { SetControlClipboard(&PutClipboard, &GetClipboard); }
  // Removes the hooks again, so that tests of other controls do not use this clipboard.
  ~LabelTest() override { SetControlClipboard(nullptr, nullptr); }
  const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
};

TEST_F(LabelTest, SettingTheSameTextRepaintsNothing) {
  Window* w = MakeWindow({100, 100, 400, 300});
  Label* label = CreateLabel(&Root(w), {10, 10, 200, 40}, OptionVisible, U("Hello"), 5, 0, 0);
  // Clears the area left pending by the creation; otherwise the check for an empty one would fail.
  Repaint(w);
  SetLabelText(label, U("Hello"), 5, 0);
  EXPECT_TRUE(RectIsEmpty(PendingContent(w)));
  SetLabelText(label, U("Hello there"), 11, 0);
  EXPECT_EQ(PendingContent(w), (Rect{10, 10, 200, 40}));
  // The length decides, not the pointer: 0 empties the label although a text is passed.
  SetLabelText(label, U("x"), 0, 0);
  EXPECT_TRUE(label->owned.empty());
  EXPECT_EQ(ErrorCode{ErrInvalidValue}, RaisedCode([&] { SetLabelText(nullptr, U("x"), 1, 0); }));

  // Text is drawn in the label colour.
  SetLabelText(label, U("MMMM"), 4, 0);
  screen.Settle();
  // One pixel of the exact colour is enough, so the test does not depend on the shape of the
  // glyphs.
  bool ink = false;
  for (int32_t x = 10; x < 40; ++x)
    for (int32_t y = 10; y < 24; ++y)
      if (ContentPixel(w, x, y) == LookColour(5)) ink = true;
  EXPECT_TRUE(ink);
}

TEST_F(LabelTest, ARightClickOffersTheTextForCopying) {
  Window* w = MakeWindow({100, 100, 400, 300});
  Label* label = CreateLabel(&Root(w), {10, 10, 200, 40}, OptionVisible, U("10.0.0.1:10200"), 14, 0, 0);
  screen.Click(At(w, 20, 20), 2);
  // The click creates the menu and the label owns it, so this pointer is valid only until copyMenu
  // is reset.
  auto* menu = dynamic_cast<ListedMenu*>(label->copyMenu.get());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->ItemCount(), 1u);
  EXPECT_EQ(menu->Item(0).text, "Copy Text To Clipboard");
  // The menu opens in screen coordinates, hence At and not the plain 20.
  EXPECT_EQ(menu->OpenedAt().left, At(w, 20, 20).x);
  menu->Choose(0);
  EXPECT_EQ(clipboard, "10.0.0.1:10200");
  EXPECT_FALSE(menu->IsOpen());
  // Control-click does the same; without text there is no menu.
  label->copyMenu.reset();
  // The old menu was dropped first, so a null copyMenu after the click shows that no new one was
  // made.
  SetLabelText(label, nullptr, 0, 0);
  screen.Click(At(w, 20, 20), 1, ModControl);
  EXPECT_EQ(label->copyMenu, nullptr);
}

}  // namespace
}  // namespace tandrel
