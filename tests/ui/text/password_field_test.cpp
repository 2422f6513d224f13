/*
 * Drives a password field with simulated key presses and checks both the bytes it holds and the
 * dots it paints. The fixture opens a window with one field, gives it the focus and counts its
 * change callbacks, so keys reach the field without further setup. The text clipboard is shared
 * state, so a test that depends on its content fills it first.
 */
#include "ui/text/password_field.h"

#include <gtest/gtest.h>

#include "tests/ui/screen_fixture.h"
#include "ui/look/appearance.h"
#include "ui/text/text_clipboard.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

// Both bits are set together, so the shortcut works whichever of the two the field looks at.
constexpr uint32_t Ctrl = ModControl | ModControlOrCommand;

class PasswordFieldTest : public testing::ScreenTest {
 protected:
  PasswordFieldTest() {
    window = MakeWindow({100, 100, 500, 300});
    field = CreatePasswordField(&Root(window), {10, 10, 210, 36}, OptionVisible);
    field->onChange = [this](PasswordField&) { ++changes; };
    Root(window).SetFocusChild(field);
    screen.Settle();
  }
  int Dots() {
    // Dots lie on the middle row, 8 pixels apart from 8 pixels in.
    int count = 0;
    // The field's top is 10 and it is 26 high, so 13 more reaches the middle row.
    int32_t y = window->platform->borders.top + 10 + 13;
    for (int i = 0; i < 30; ++i) {
      int32_t x = window->platform->borders.left + 10 + 8 + i * 8 + 2;
      if (screen.PixelAt(Id(window), x, y) == LookColour(PasswordDotEntry)) ++count;
    }
    return count;
  }
  Window* window = nullptr;
  PasswordField* field = nullptr;
  int changes = 0;
};

TEST_F(PasswordFieldTest, TypedBytesShowAsDotsAndAreNeverCopied) {
  OwnTextClipboard().PutText("before", 6);
  screen.KeyDown(KeyA + ('s' - 'a'), 's');
  screen.KeyDown(KeyA + ('e' - 'a'), 0xE9);
  screen.KeyDown(KeyA, 'a', Ctrl);
  screen.KeyDown(KeyA + ('c' - 'a'), 'c', Ctrl);
  screen.KeyDown(KeyA + ('x' - 'a'), 'x', Ctrl);
  EXPECT_EQ(field->Password(), "s\xE9");
  EXPECT_EQ(OwnTextClipboard().systemText, "before");
  // Two typed bytes give two changes; selecting all and the refused copy and cut add none.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Dots(), 2);
  screen.KeyDown(KeyBackspace, 8);
  EXPECT_TRUE(field->Password().empty());
  EXPECT_EQ(Dots(), 0);
}

TEST_F(PasswordFieldTest, PasteReplacesAndTheLengthStopsAt64) {
  screen.KeyDown(KeyA, 'a');
  std::string long_(70, 'k');
  OwnTextClipboard().PutText(long_.data(), long_.size());
  screen.KeyDown(KeyA + ('v' - 'a'), 'v', Ctrl);
  // The paste drops the typed "a" although nothing was selected, and the 70 bytes are cut to 64
  // instead of being refused as a whole.
  EXPECT_EQ(field->Password(), std::string(64, 'k'));
  screen.KeyDown(KeyA, 'a');
  EXPECT_EQ(field->Length(), 64u);
  // Return is left to the container.
  screen.KeyDown(KeyReturn, 13);
  EXPECT_EQ(field->Length(), 64u);
}

TEST_F(PasswordFieldTest, StoredPasswordShowsDotsThatFitAndTypingReplacesIt) {
  field->SetStored(true);
  screen.Settle();
  // The field is 200 wide with 8 free at both ends, so (200 - 16) / 8 = 23 dots fit, below the 30
  // places that Dots() probes.
  EXPECT_EQ(Dots(), (200 - 16) / 8 > 30 ? 30 : (200 - 16) / 8);
  screen.KeyDown(KeyA, 'a');
  EXPECT_FALSE(field->ShowsStored());
  EXPECT_EQ(field->Password(), "a");
  EXPECT_EQ(Dots(), 1);
}

}  // namespace
}  // namespace tandrel
