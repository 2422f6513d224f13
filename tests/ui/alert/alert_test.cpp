#include "ui/alert/alert.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/error.h"
#include "base/error_report.h"
#include "tests/ui/screen_fixture.h"
#include "ui/alert/alert_windows.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_layout.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

int beeps = 0;

class AlertTest : public testing::ScreenTest {
 protected:
  AlertTest() {
    beeps = 0;
    SetAlertBeep([] { ++beeps; });
  }
  ~AlertTest() override {
    CloseAllAlerts();
    SetAlertBeep(nullptr);
    SetAlertPresenter(nullptr);
  }

  // An alert of n buttons labelled A.. with commands 501.., the text and title given.
  AlertSpec Spec(int buttons, uint32_t icon = 1, const char* text = "Short text.") {
    AlertSpec spec;
    spec.icon = icon;
    spec.title = title.Ref();
    spec.text = text;
    spec.textLength = static_cast<uint32_t>(std::char_traits<char>::length(text));
    for (int i = 0; i < buttons; ++i) {
      spec.labels[i] = labels[i].Ref();
      spec.commands[i] = 501 + i;
    }
    return spec;
  }
  Alert* Show(const AlertSpec& spec) {
    Alert* alert = ShowAlert([this](const ViewNotice& n) { pressed.push_back(n); }, nullptr, &spec);
    screen.Settle();
    return alert;
  }
  // The screen point at the middle of a button.
  Point Middle(Alert* alert, int button) {
    const Rect& r = AlertLayoutOf(alert).buttons[button - 1];
    return At(AlertWindow(alert), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static int32_t LabelWidth(const PString& label) {
    return std::max(TextWidth(0, label.bytes + 1, label.Length()) + 20, 70);
  }

  PString title = PString::From("Title");
  PString labels[4] = {PString::From("Continue"), PString::From("No"), PString::From("Skip"), PString::From("?")};
  std::vector<ViewNotice> pressed;
};

TEST_F(AlertTest, LayoutForOneToFourButtons) {
  // Short text: the row stands at 70, button 1 at the text's right edge (380) with
  // its ring, the others leftwards by 16 (12 when button 4 exists).
  for (int count = 1; count <= 4; ++count) {
    SCOPED_TRACE(count);
    AlertSpec spec = Spec(count);
    AlertLayout layout = LayoutAlert(spec, spec.labels, spec.text, spec.textLength);
    EXPECT_EQ(layout.buttonCount, count);
    EXPECT_EQ(layout.icon, (Rect{10, 10, 42, 42}));
    EXPECT_EQ(layout.text.left, 60);
    EXPECT_EQ(layout.text.right, 380);
    EXPECT_EQ(layout.width, 390);
    EXPECT_EQ(layout.height, 100);
    EXPECT_EQ(layout.buttons[0], (Rect{380 - LabelWidth(labels[0]) - 6, 67, 380, 93}));
    const int32_t gap = count == 4 ? 12 : 16;
    int32_t right = layout.buttons[0].left - gap;
    for (int i = 1; i < count; ++i) {
      EXPECT_EQ(layout.buttons[i], (Rect{right - LabelWidth(labels[i]), 70, right, 90})) << "button " << i + 1;
      right -= LabelWidth(labels[i]) + gap;
    }
    for (int i = count; i < 4; ++i) EXPECT_TRUE(RectIsEmpty(layout.buttons[i]));
  }
}

TEST_F(AlertTest, LayoutEdges) {
  // No labels at all: one "OK" button, centred under the text without an icon.
  AlertSpec none = Spec(0, 0);
  AlertLayout alone = LayoutAlert(none, none.labels, none.text, none.textLength);
  EXPECT_EQ(alone.buttonCount, 1);
  EXPECT_TRUE(RectIsEmpty(alone.icon));
  EXPECT_EQ(alone.text.left, 10);
  EXPECT_EQ(alone.buttons[0], (Rect{132, 67, 208, 93}));  // 76 wide in 10..330
  // With flag 0x2 button 4 goes to the left edge; without button 4, button 3 does.
  AlertSpec four = Spec(4);
  four.flags = AlertLeftButtons;
  AlertLayout left4 = LayoutAlert(four, four.labels, four.text, four.textLength);
  EXPECT_EQ(left4.buttons[3].left, 60);
  EXPECT_EQ(left4.buttons[2].right, left4.buttons[1].left - 12);
  AlertSpec three = Spec(3);
  three.flags = AlertLeftButtons;
  AlertLayout left3 = LayoutAlert(three, three.labels, three.text, three.textLength);
  EXPECT_EQ(left3.buttons[2].left, 60);
  EXPECT_EQ(left3.buttons[1].right, left3.buttons[0].left - 16);
}

TEST_F(AlertTest, TextIsWrappedAndCutAtItsLimit) {
  std::string text;
  while (text.size() < 2000) text += "word" + std::to_string(text.size()) + " ";
  text.resize(2000);
  Alert* alert = Show(Spec(2, 1, text.c_str()));
  ASSERT_EQ(AlertText(alert).size(), AlertTextLimit);
  EXPECT_EQ(AlertText(alert), text.substr(0, AlertTextLimit));
  const AlertLayout& layout = AlertLayoutOf(alert);
  const int32_t wrapped =
      MeasureWrapped(0, layout.text, reinterpret_cast<const uint8_t*>(text.data()), AlertTextLimit);
  EXPECT_GT(wrapped, 10 * FontLineHeight(0));  // many lines, not one cut line
  EXPECT_EQ(layout.text.bottom, 10 + wrapped + 6);
  EXPECT_EQ(layout.buttons[1].top, layout.text.bottom + 10);
  // The window is as tall as the layout asks.
  EXPECT_EQ(RectHeight(PlatformGetFrame(AlertWindow(alert)->platform)), layout.height);
  // Control-C copies the shown text.
  screen.KeyDown(KeyA + 2, 3, ModControl);  // C
  EXPECT_EQ(screen.ClipboardText(), text.substr(0, AlertTextLimit));
}

TEST_F(AlertTest, ReturnAndEscape) {
  // Return presses button 1 even when its key equivalent is another key.
  AlertSpec two = Spec(2);
  two.keys[0] = {'k', 0};
  Alert* alert = Show(two);
  screen.KeyDown(KeyEscape, 27);  // two buttons: Escape does nothing
  EXPECT_TRUE(pressed.empty());
  screen.KeyDown(KeyReturn, '\r');
  screen.KeyDown(KeyPadEnter, '\r');
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_EQ(pressed[0].command, 501u);
  EXPECT_EQ(pressed[0].argument, 1);
  EXPECT_EQ(pressed[0].view, alert);
  CloseAlert(alert);
  pressed.clear();

  // With flag 0x1 neither Return nor Escape presses; key equivalents still work.
  AlertSpec quiet = Spec(1);
  quiet.flags = AlertNoDefaultKeys;
  quiet.keys[0] = {KeyEscape, ShortcutKeyCode};
  quiet.labels[1] = labels[1].Ref();
  quiet.keys[1] = {'n', 0};
  quiet.commands[1] = 502;
  alert = Show(quiet);
  screen.KeyDown(KeyReturn, '\r');
  EXPECT_TRUE(pressed.empty());
  screen.KeyDown(KeyEscape, 27);  // button 1's own key
  screen.KeyDown(KeyA + 13, 'n');  // N
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_EQ(pressed[0].argument, 1);
  EXPECT_EQ(pressed[1].argument, 2);
  CloseAlert(alert);

  // Escape closes a one-button simple alert.
  ShowSimpleAlert(false, 1, title.Ref(), PString::From("Simple.").Ref(), 0, 0);
  screen.Settle();
  ASSERT_EQ(OpenAlertCount(), 1u);
  screen.KeyDown(KeyEscape, 27);
  EXPECT_EQ(OpenAlertCount(), 0u);
  EXPECT_TRUE(appNotices.empty());
}

TEST_F(AlertTest, AClickOnEachButtonPressesIt) {
  Alert* alert = Show(Spec(4));
  for (int button = 1; button <= 4; ++button) screen.Click(Middle(alert, button), 1, ModShift);
  ASSERT_EQ(pressed.size(), 4u);
  for (int button = 1; button <= 4; ++button) {
    EXPECT_EQ(pressed[button - 1].command, 500u + button);
    EXPECT_EQ(pressed[button - 1].argument, button);
    EXPECT_EQ(pressed[button - 1].kind, 0u);
    EXPECT_EQ(pressed[button - 1].modifiers & ModShift, ModShift);
  }
  // Pressed, dragged off and released outside: no press. Back inside: it counts.
  screen.Press(Middle(alert, 2));
  screen.MoveTo(At(AlertWindow(alert), 5, 5));
  screen.Release(At(AlertWindow(alert), 5, 5));
  EXPECT_EQ(pressed.size(), 4u);
  // An alert without a callback sends its commands to the application; one whose
  // command is 0 sends nothing.
  AlertSpec spec = Spec(2);
  spec.commands[1] = 0;
  spec.text = "Other text.";
  spec.textLength = 11;
  Alert* plain = ShowAlert(nullptr, nullptr, &spec);
  screen.Settle();
  screen.Click(Middle(plain, 2));
  screen.Click(Middle(plain, 1));
  ASSERT_EQ(appNotices.size(), 1u);
  EXPECT_EQ(appNotices[0].command, 501u);
  EXPECT_EQ(appNotices[0].view, plain);
  EXPECT_TRUE(AlertIsOpen(plain));  // open until someone closes it
}

TEST_F(AlertTest, SelfClosingAlertClosesItself) {
  AlertSpec spec = Spec(2);
  spec.beep = 1;
  Alert* alert = ShowAlertSelfClosing(&spec);
  screen.Settle();
  EXPECT_EQ(beeps, 1);
  BackendWindowId id = AlertWindow(alert)->platform->backendId;
  EXPECT_EQ(screen.Find(id)->title, "Title");
  screen.Click(Middle(alert, 2));
  EXPECT_FALSE(AlertIsOpen(alert));
  EXPECT_EQ(screen.Find(id), nullptr);
  EXPECT_TRUE(appNotices.empty());
  CloseAlert(alert);  // already closed: ignored
  CloseAlert(nullptr);
  EXPECT_THROW(ShowAlert(nullptr, nullptr, nullptr), SError);
}

TEST_F(AlertTest, DuplicateIsNotOpenedTwice) {
  AlertSpec spec = Spec(1);
  Alert* first = Show(spec);
  Alert* again = Show(spec);
  EXPECT_EQ(first, again);
  EXPECT_EQ(OpenAlertCount(), 1u);
  // A different text is another alert.
  spec.text = "Another text.";
  spec.textLength = 13;
  EXPECT_NE(Show(spec), first);
  EXPECT_EQ(OpenAlertCount(), 2u);
  // Once closed, the same alert can open again.
  CloseAlert(first);
  spec.text = "Short text.";
  spec.textLength = 11;
  EXPECT_NE(Show(spec), nullptr);
  EXPECT_EQ(OpenAlertCount(), 2u);
}

TEST_F(AlertTest, ErrorsAndApplicationAlertsBecomeAlertWindows) {
  InstallAlertWindows();
  SError error{ErrNetRefused, nullptr, 0, 0, 111};
  ShowError(&error);
  ShowError(&error);  // the same error while the first is open: one window
  screen.Settle();
  ASSERT_EQ(OpenAlertCount(), 1u);
  BackendWindowId id = screen.Focused();
  EXPECT_EQ(screen.Find(id)->title, "Error");
  EXPECT_EQ(beeps, 1);
  // "OK" closes it; nothing reaches the application.
  screen.KeyDown(KeyReturn, '\r');
  EXPECT_EQ(OpenAlertCount(), 0u);
  EXPECT_TRUE(appNotices.empty());

  // A request's button command goes on to the application, and the alert closes.
  const PString no = PString::From("No"), yes = PString::From("Yes");
  AlertRequest request;
  request.title = title.Ref();
  request.text = "Go on?";
  request.buttons[0] = {yes.Ref(), 230};
  request.buttons[1] = {no.Ref(), 231};
  PresentAlert(request);
  screen.Settle();
  ASSERT_EQ(OpenAlertCount(), 1u);
  screen.KeyDown(KeyEscape, 27);  // two buttons: nothing
  EXPECT_EQ(OpenAlertCount(), 1u);
  screen.KeyDown(KeyReturn, '\r');
  EXPECT_EQ(OpenAlertCount(), 0u);
  ASSERT_EQ(appNotices.size(), 1u);
  EXPECT_EQ(appNotices[0].command, 230u);
}

TEST(AlertFallback, WithoutAScreenMessagesAreText) {
  // No window layer: the request is shown as text and no alert opens.
  ::testing::internal::CaptureStderr();
  InstallAlertWindows();
  const PString title = PString::From("Cannot Paste");
  AlertRequest request;
  request.title = title.Ref();
  request.text = "There is no sound on the clipboard.";
  EXPECT_EQ(PresentAlertInWindow(request), nullptr);
  PresentAlert(request);
  SetAlertPresenter(nullptr);
  std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(OpenAlertCount(), 0u);
  const std::string line = "Cannot Paste: There is no sound on the clipboard.\n";
  EXPECT_NE(written.find(line + line), std::string::npos) << written;
  // The notice that messages come here is given at most once.
  EXPECT_LE(std::count(written.begin(), written.end(), '\n'), 3) << written;
}

}  // namespace
}  // namespace tandrel
