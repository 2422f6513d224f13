/*
 * Feeds mouse, key, state and size changes straight into a root container and checks what reaches
 * its children. The children write down the calls they get, and commands sent by the container end
 * up in a list of notices through the window's handler. Between events the container remembers
 * which child is hovered, which has the focus and which holds a pressed button; most tests set up
 * one of these and then look at how the next event treats it. Since no platform window takes part,
 * events arrive in the order of the calls.
 */
#include "ui/view/container_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/raised_code.h"
#include "tests/ui/recording_view.h"
#include "ui/view/key_codes.h"
#include "ui/view/window.h"

namespace tandrel {
namespace {

using testing::FocusableView;
using testing::RaisedCode;
using testing::RecordingView;
using Calls = std::vector<std::string>;

// A window record without a platform window: its root container is made focused by
// hand, as the window layer does for the focused window.
class ContainerTest : public ::testing::Test {
 protected:
  // The root has to be in the focused state before a test starts: a child given the focus takes
  // its state from the container and would otherwise not become focused.
  ContainerTest() {
    window.commandHandler = [this](Window&, const ViewNotice& n) { notices.push_back(n); };
    root = CreateView<ContainerView>(&window, {0, 0, 200, 100}, OptionVisible);
    SetState(root, StateMask, ViewStateFocused);
  }
  // Makes a recording view in the root unless told otherwise. The order of the calls is the order
  // of the child list, on which the Tab and search tests depend.
  template <class T = RecordingView>
  T* Child(const Rect& frame, uint32_t options = OptionVisible, ContainerView* in = nullptr) {
    return CreateView<T>(in ? in : root, frame, options);
  }
  static MouseEvent Mouse(int32_t x, int32_t y, uint8_t button = 1) {
    MouseEvent e;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
  }
  static KeyEvent Key(uint16_t keyCode, uint16_t character, uint32_t modifiers = 0) {
    KeyEvent e;
    e.keyCode = keyCode;
    e.character = character;
    e.modifiers = modifiers;
    return e;
  }

  Window window;
  // Owned by the window; this is a plain reference to it.
  ContainerView* root = nullptr;
  std::vector<ViewNotice> notices;
};

// The child could take the focus if it were enabled. Disabled, it still learns that the pointer
// has entered, but the press neither reaches it nor captures the button nor moves the focus.
TEST_F(ContainerTest, AClickOnADisabledChildOnlyHoversIt) {
  FocusableView* child = Child<FocusableView>({10, 10, 50, 30}, OptionVisible | OptionDisabled);
  root->MouseDown(Mouse(20, 20));
  EXPECT_EQ(child->calls, (Calls{"enter"}));
  EXPECT_EQ(root->hoveredChild, child);
  // Slot 0 belongs to button 1, the default of the Mouse helper.
  EXPECT_EQ(root->captured[0], nullptr);
  EXPECT_EQ(root->focusedChild, nullptr);
}

TEST_F(ContainerTest, APressedChildFollowsThePointerOutAndBackAndGetsTheRelease) {
  RecordingView* button = Child({10, 10, 50, 30});
  root->MouseMove(Mouse(20, 20));
  root->MouseDown(Mouse(20, 20));
  root->MouseMove(Mouse(100, 80));  // outside
  root->MouseMove(Mouse(110, 80));
  root->MouseMove(Mouse(30, 20));   // back inside
  root->MouseMove(Mouse(150, 90));
  root->MouseUp(Mouse(150, 90));
  // The first move, with no button held, gives just "enter". Once the button is down every move is
  // delivered, even outside the frame: (100, 80) gives "leave" and "move", (110, 80) "move", (30,
  // 20) "enter" and "move", (150, 90) "leave" and "move". The release arrives there too, so the
  // button cannot stay stuck down.
  EXPECT_EQ(button->calls, (Calls{"enter", "down", "leave", "move", "move", "enter", "move", "leave", "move", "up"}));
  EXPECT_EQ(button->flags & FlagButton1Down, 0);
  EXPECT_EQ(root->captured[0], nullptr);
}

TEST_F(ContainerTest, MousePointsArriveInTheOwnersCoordinatesAtEachLevel) {
  ContainerView* inner = Child<ContainerView>({40, 20, 140, 90});
  RecordingView* leaf = Child({5, 5, 30, 30}, OptionVisible, inner);
  root->MouseDown(Mouse(50, 30));
  ASSERT_EQ(leaf->Presses(), (Calls{"down"}));
  // The root's point (50, 30) less inner's origin (40, 20) gives (10, 10). The leaf's own origin
  // of (5, 5) is not taken off, so a view compares the point with its frame directly.
  EXPECT_EQ(leaf->lastMouse.x, 10);  // inner's coordinates
  EXPECT_EQ(leaf->lastMouse.y, 10);
  EXPECT_EQ(inner->GetScreenOrigin(), (Point{40, 20}));  // the window without platform sits at 0, 0
}

// With a return command set, Return and keypad Enter are used up by the container whatever
// modifiers are held, so the field sees just the letter. Alt changes the kind of the notice; Shift
// is merely passed along in its modifiers.
TEST_F(ContainerTest, ReturnGoesToTheContainerBeforeTheFocusedField) {
  root->returnCommand = 77;
  FocusableView* field = Child<FocusableView>({0, 0, 50, 20});
  ASSERT_TRUE(root->SetFocusChild(field));
  root->KeyDown(Key(KeyReturn, 13, ModShift));
  root->KeyDown(Key(KeyPadEnter, 13, ModAlt));
  root->KeyDown(Key(KeyA, 'a'));
  EXPECT_EQ(field->calls, (Calls{"key"}));
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].command, 77u);
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeAction});
  EXPECT_EQ(notices[0].modifiers, uint32_t{ModShift});
  EXPECT_EQ(notices[0].window, &window);
  EXPECT_EQ(notices[0].view, root);
  EXPECT_EQ(notices[1].kind, uint32_t{NoticeAltAction});
  // Without key option 1 only the keypad Enter triggers it.
  root->keyOptions = KeyOptionTabMovesFocus;
  root->KeyDown(Key(KeyReturn, 13));
  EXPECT_EQ(notices.size(), 2u);
  // With the option off the Return key is no longer taken, so it goes on to the field as its
  // second key.
  EXPECT_EQ(field->calls, (Calls{"key", "key"}));
}

TEST_F(ContainerTest, EscapeAndCommandPeriodSendTheEscapeCommand) {
  root->escapeCommand = 5;
  root->KeyDown(Key(KeyEscape, 27));
  root->KeyDown(Key(KeyPeriod, '.', ModCommand));
  // One notice for each key; the second one checked here is that of Command-period.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].command, 5u);
}

// From the first child Tab has to pass three that cannot take the focus, a plain one, a hidden one
// and a disabled one, before it gets to the last. The next Tab wraps to the first, and Shift-Tab
// goes back over the same end.
TEST_F(ContainerTest, TabMovesTheFocusAndWraps) {
  FocusableView* a = Child<FocusableView>({0, 0, 10, 10});
  Child({20, 0, 30, 10});  // not focusable
  FocusableView* hidden = Child<FocusableView>({40, 0, 50, 10}, 0);
  FocusableView* disabled = Child<FocusableView>({60, 0, 70, 10}, OptionVisible | OptionDisabled);
  FocusableView* d = Child<FocusableView>({80, 0, 90, 10});
  (void)hidden;
  (void)disabled;
  root->SetFocusChild(a);
  EXPECT_EQ(a->State(), ViewStateFocused);
  root->KeyDown(Key(KeyTab, 9));
  EXPECT_EQ(root->focusedChild, d);
  EXPECT_EQ(d->State(), ViewStateFocused);
  EXPECT_EQ(a->State(), ViewStateLive);
  root->KeyDown(Key(KeyTab, 9));
  EXPECT_EQ(root->focusedChild, a);
  root->KeyDown(Key(KeyTab, 9, ModShift));  // from the first back to the last
  EXPECT_EQ(root->focusedChild, d);
}

// The search has to give up after looking at the children in either direction; a wrap without an
// end condition would never return here.
TEST_F(ContainerTest, TabWithoutFocusableChildLeavesTheFocus) {
  Child({0, 0, 10, 10});
  root->KeyDown(Key(KeyTab, 9));
  root->KeyDown(Key(KeyTab, 9, ModShift));
  EXPECT_EQ(root->focusedChild, nullptr);
}

TEST_F(ContainerTest, AClickFocusesAFocusableChild) {
  FocusableView* a = Child<FocusableView>({0, 0, 10, 10});
  FocusableView* b = Child<FocusableView>({20, 0, 30, 10});
  root->SetFocusChild(a);
  root->MouseDown(Mouse(25, 5));
  EXPECT_EQ(root->focusedChild, b);
  EXPECT_EQ(a->State(), ViewStateLive);
  EXPECT_EQ(b->State(), ViewStateFocused);
  EXPECT_EQ(b->Presses(), (Calls{"down"}));
}

// Two kinds of refusal: a child that cannot take the focus gives false, while a view that is not a
// child of this container is a caller's error and raises.
TEST_F(ContainerTest, SetFocusChildRefusesStrangersAndUnfocusableViews) {
  RecordingView* plain = Child({0, 0, 10, 10});
  EXPECT_FALSE(root->SetFocusChild(plain));
  Window other;
  ContainerView* elsewhere = CreateView<ContainerView>(&other, {}, 0);
  EXPECT_EQ(RaisedCode([&] { root->SetFocusChild(elsewhere); }), ErrInvalidValue);
}

TEST_F(ContainerTest, LayoutOptionsFollowTheOwnersSize) {
  RecordingView* grows = Child({10, 10, 190, 90}, OptionVisible | LayoutRightFollowsRight | LayoutBottomFollowsBottom);
  RecordingView* moves = Child({150, 10, 190, 30}, OptionVisible | LayoutLeftFollowsRight | LayoutRightFollowsRight);
  RecordingView* stays = Child({10, 10, 20, 20});
  // The root grows by 100 across and 50 down. Edges tied to the right or bottom move by that much:
  // 190 becomes 290, 90 becomes 140, and the moving view's left edge 150 becomes 250. Edges
  // without such an option keep their distance from the top left.
  SetFrame(root, {0, 0, 300, 150});
  EXPECT_EQ(grows->frame, (Rect{10, 10, 290, 140}));
  EXPECT_EQ(moves->frame, (Rect{250, 10, 290, 30}));
  EXPECT_EQ(stays->frame, (Rect{10, 10, 20, 20}));
}

// The container keeps its focused child while it is not focused itself, so the child gets the
// focus back without a new SetFocusChild. The other child follows between live and dormant but
// does not become focused.
TEST_F(ContainerTest, FocusStateFollowsTheContainersState) {
  FocusableView* a = Child<FocusableView>({0, 0, 10, 10});
  RecordingView* b = Child({20, 0, 30, 10});
  root->SetFocusChild(a);
  SetState(root, StateMask, ViewStateLive);  // window lost the focus
  EXPECT_EQ(a->State(), ViewStateLive);
  SetState(root, StateMask, ViewStateFocused);
  EXPECT_EQ(a->State(), ViewStateFocused);
  EXPECT_EQ(b->State(), ViewStateLive);
  SetState(root, StateMask, ViewStateDormant);
  EXPECT_EQ(a->State(), ViewStateDormant);
  EXPECT_EQ(b->State(), ViewStateDormant);
  SetState(root, StateMask, ViewStateFocused);
  EXPECT_EQ(a->State(), ViewStateFocused);
  EXPECT_EQ(b->State(), ViewStateLive);
}

// A single press makes the child captured, hovered and focused at once. All three references must
// go with the view, or the release at the end would be sent to a destroyed one.
TEST_F(ContainerTest, DestroyingAChildClearsEveryReferenceToIt) {
  FocusableView* a = Child<FocusableView>({0, 0, 10, 10});
  root->MouseDown(Mouse(5, 5));
  ASSERT_EQ(root->captured[0], a);
  DestroyView(a);
  EXPECT_EQ(root->ChildCount(), 0u);
  EXPECT_EQ(root->captured[0], nullptr);
  EXPECT_EQ(root->hoveredChild, nullptr);
  EXPECT_EQ(root->focusedChild, nullptr);
  root->MouseUp(Mouse(5, 5));  // nothing left to receive it
}

TEST_F(ContainerTest, FindByIdSearchesDepthFirstInListOrder) {
  ContainerView* inner = Child<ContainerView>({0, 0, 100, 100});
  RecordingView* deep = Child({0, 0, 10, 10}, OptionVisible, inner);
  RecordingView* later = Child({0, 0, 10, 10});
  deep->id = later->id = FourCC("same");
  inner->id = FourCC("innr");
  // The nested view wins although a direct child has the same id: the first child is searched to
  // its bottom before its sibling is looked at.
  EXPECT_EQ(FindViewById(&window, FourCC("same")), deep);
  EXPECT_EQ(FindViewById(&window, FourCC("innr")), inner);
  EXPECT_EQ(FindViewById(&window, FourCC("none")), nullptr);
  root->id = FourCC("root");
  EXPECT_EQ(FindViewById(&window, FourCC("root")), root);
}

TEST_F(ContainerTest, InitReadsCommandsAndKeyOptionsFromTwelveBytes) {
  const uint8_t data[12] = {0, 0, 0, 9, 0, 0, 1, 0, 0, 2, 0, 0};
  // One byte short, so nothing is read and the command stays zero; the data is taken whole or not
  // at all.
  root->Init(data, 11);
  EXPECT_EQ(root->returnCommand, 0u);
  root->Init(data, sizeof data);
  EXPECT_EQ(root->returnCommand, 9u);
  // Big-endian: bytes 0, 0, 1, 0 make 256.
  EXPECT_EQ(root->escapeCommand, 256u);
  EXPECT_EQ(root->keyOptions, 2u);
}

}  // namespace
}  // namespace tandrel
