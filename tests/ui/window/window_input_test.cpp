// Input through the window layer on the in-memory screen: transient windows, hover,
// keyboard focus, and notices from the views to the command handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/raised_code.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/recording_view.h"
#include "tests/ui/screen_fixture.h"
#include "ui/view/key_codes.h"
#include "ui/window/drag_data.h"

namespace tandrel {
namespace {

using testing::FocusableView;
using testing::RecordingView;
using testing::ScreenTest;
using Calls = std::vector<std::string>;

// A button-like view: a release over it sends its command, with the button number.
class PressView : public RecordingView {
 public:
  // The class record is a function-local static, so each call hands back the same object and its
  // address can serve as the identity of the class.
  static const ViewClass& Class() {
    static const ViewClass viewClass{FourCC("TPRS"), "PressView", &MakeViewOf<PressView>};
    return viewClass;
  }
  // Sending the notice is the last thing done here, and it has to stay last: a command handler may
  // destroy the window, and this view with it, before NotifyOwner returns. Nothing after that call
  // may touch a member.
  void MouseUp(const MouseEvent& e) override {
    RecordingView::MouseUp(e);
    // The frame and the mouse position are both in the parent's coordinates, so they compare
    // directly. With the frame {10, 10, 90, 40}, a release at (32, 21) sends the notice and one at
    // (800, 600) sends nothing.
    if (RectContains(frame, e.Where()))
      NotifyOwner(this, command, (e.modifiers & ModAlt) ? NoticeAltAction : NoticeAction, 0, e.modifiers, e.button);
  }
};

// Takes drags that carry text, as a text field does.
class TextDropView : public FocusableView {
 public:
  // The call is recorded before the data is judged, so a refused drag still leaves "drag-enter" in
  // the list. Acceptance rests on the text alone: a drag of files yields an empty string and is
  // refused.
  bool DragEnter(const DragEvent& e) override {
    View::DragEnter(e);
    calls.push_back("drag-enter");
    return !DragDataText(e.data).empty();
  }
  bool DragOver(const DragEvent& e) override {
    calls.push_back("drag-over");
    return !DragDataText(e.data).empty();
  }
  void DragLeave(const DragEvent& e) override {
    View::DragLeave(e);
    calls.push_back("drag-leave");
  }
  // A drop is not added to the recorded calls; tests look at the text and the position instead.
  // The position is in the parent's coordinates, like that of a mouse event.
  bool Drop(const DragEvent& e) override {
    dropped = DragDataText(e.data);
    droppedAt = e.mouse.Where();
    return true;
  }
  std::string dropped;
  Point droppedAt;
};

// What the pop-up stand-in saw, and whether it hides itself on kind 26.
std::vector<uint32_t> popupKinds;

// Each kind is recorded before it is acted on, so the list shows the order of arrival. A dismissal
// is fully handled here by hiding the window; every other event goes on to the default handling,
// without which the pop-up would not behave as a normal window.
void PopupEvents(Window& window, PlatformWindow& platform, const ViewEvent& event) {
  popupKinds.push_back(event.kind);
  if (event.kind == EventTransientsDismissed) {
    PlatformHide(&platform);
    return;
  }
  DefaultWindowEvent(window, platform, event);
}

class WindowInputTest : public ScreenTest {
 protected:
  // The fixture's list owns the window and callers get a plain pointer. The record is cleared
  // before the window is created, so the events of showing it are still in there afterwards; a
  // test that looks at the first entry must clear it again.
  Window* MakePopup(const Rect& content) {
    popupKinds.clear();
    windows.push_back(CreateWindow<>(content, WindowThinFrame | WindowTransient | 0x10, "", &PopupEvents));
    Window* w = windows.back().get();
    CreateView<ContainerView>(w, {0, 0, RectWidth(content), RectHeight(content)}, OptionVisible);
    screen.Settle();
    return w;
  }
  // Searches everything recorded since the last clear, so a true result tells that the event came
  // at some time, not that it came last.
  static bool Saw(uint32_t kind) {
    for (uint32_t k : popupKinds)
      if (k == kind) return true;
    return false;
  }
};

TEST_F(WindowInputTest, APressedViewsNoticeReachesTheCommandHandlerWithItsFields) {
  Window* w = MakeWindow({100, 100, 400, 300});
  ContainerView* panel = CreateView<ContainerView>(&Root(w), {20, 20, 220, 120}, OptionVisible);
  PressView* button = CreateView<PressView>(panel, {10, 10, 90, 40}, OptionVisible);
  button->id = FourCC("okay");
  button->command = 301;
  // The point is given in the window's content area. The panel starts at (20, 20), so the button,
  // a child of the panel, sees (50 - 20, 40 - 20) = (30, 20).
  screen.Press(At(w, 50, 40), 1, ModShift);
  ASSERT_EQ(button->Presses(), Calls{"down"});
  EXPECT_EQ(button->lastMouse.x, 30);  // in the panel's coordinates
  EXPECT_EQ(button->lastMouse.y, 20);
  // Alt is added between press and release to show that both the kind of notice and its modifiers
  // come from the release. Taken from the press, the kind would be NoticeAction and the modifiers
  // Shift alone.
  screen.Release(At(w, 52, 41), 1, ModShift | ModAlt);
  ASSERT_EQ(notices.size(), 1u);
  const ViewNotice& n = notices[0];
  EXPECT_EQ(n.window, w);
  EXPECT_EQ(n.view, button);
  EXPECT_EQ(n.senderId, FourCC("okay"));
  EXPECT_EQ(n.command, 301u);
  EXPECT_EQ(n.kind, uint32_t{NoticeAltAction});
  EXPECT_EQ(n.modifiers, uint32_t{ModShift | ModAlt});
  EXPECT_EQ(n.argument2, 1);

  // Without a handler of its own the window's notices go to the application's.
  w->commandHandler = nullptr;
  // Another button is used here so that argument2 changes from 1 to 2, which shows that the field
  // follows the button released.
  screen.Click(At(w, 50, 40), 2);
  ASSERT_EQ(appNotices.size(), 1u);
  EXPECT_EQ(appNotices[0].window, w);
  EXPECT_EQ(appNotices[0].argument2, 2);
}

TEST_F(WindowInputTest, AHandlerMayDestroyTheWindowWhoseEventItIsHandling) {
  // Resetting the owner leaves an empty slot in the list instead of erasing it, so the loop can
  // run on and the other windows keep their places.
  auto destroy = [this](Window& win, const ViewNotice&) {
    for (auto& owner : windows)
      if (owner.get() == &win) owner.reset();
  };
  Window* a = MakeWindow({100, 100, 400, 300});
  a->closeCommand = 3;
  a->commandHandler = destroy;
  // The id has to be taken while the window exists; after the click the pointer serves merely as a
  // key to look up and must not be followed.
  BackendWindowId idA = Id(a);
  screen.Click(AtFrame(a, 10, 10));  // its close box
  EXPECT_FALSE(LiveWindows().Contains(a));
  EXPECT_EQ(screen.Find(idA), nullptr);

  Window* b = MakeWindow({100, 100, 400, 300});
  b->commandHandler = destroy;
  PressView* button = CreateView<PressView>(&Root(b), {10, 10, 90, 40}, OptionVisible);
  button->command = 4;
  // Worked out before the click, because the click destroys the window that the conversion needs,
  // and the point is used again afterwards.
  Point inside = At(b, 20, 20);
  // This is the harder case: the window goes away inside the button's own MouseUp, with the window
  // layer's routing of that release still on the call stack.
  screen.Click(inside);  // the button's notice closes its own window
  EXPECT_FALSE(LiveWindows().Contains(b));
  EXPECT_FALSE(LiveViews().Contains(button));
  screen.MoveTo({inside.x + 5, inside.y});  // nothing left there to route to
}

TEST_F(WindowInputTest, AReleaseOutsideTheWindowStillReachesThePressedView) {
  Window* w = MakeWindow({100, 100, 400, 300});
  PressView* button = CreateView<PressView>(&Root(w), {10, 10, 90, 40}, OptionVisible);
  screen.Press(At(w, 20, 20));
  screen.MoveTo({900, 700});
  screen.Release({900, 700});
  EXPECT_EQ(button->Presses(), (Calls{"down", "up"}));
  // Positions outside the window are still given relative to the content area, whose corner is at
  // (100, 100) on the screen, so x becomes 800, far right of the button's edge at 90.
  EXPECT_EQ(button->lastMouse.x, 900 - 100);
  EXPECT_TRUE(notices.empty());  // released away from it
}

// A view whose press hands the mouse to another window, as a menu opened by a press
// takes it.
class HandingView : public RecordingView {
 public:
  // The press is recorded before the capture moves, so "down" is in the list whatever the capture
  // sets off. With no target set, the view acts like a plain recording view.
  void MouseDown(const MouseEvent& e) override {
    RecordingView::MouseDown(e);
    if (to) PlatformCapture(to->platform);
  }
  // Not owned; the fixture's list keeps the window alive while this points at it.
  Window* to = nullptr;
};

TEST_F(WindowInputTest, AWindowThatHandedItsPressOnStillHearsTheRelease) {
  Window* a = MakeWindow({100, 100, 400, 300});
  HandingView* hand = CreateView<HandingView>(&Root(a), {10, 10, 90, 40}, OptionVisible);
  windows.push_back(CreateWindow<>({500, 100, 800, 300}, 0x10, "Taker"));
  Window* b = windows.back().get();
  // Created directly on the window, this view is its root, so there is no container between it and
  // the input. It fills the 300 x 200 content area.
  auto* taker = CreateView<RecordingView>(b, {0, 0, 300, 200}, OptionVisible);
  screen.Settle();
  hand->to = b;

  screen.Press(At(a, 20, 20));
  screen.MoveTo(At(b, 50, 50));
  // The first move onto a view can be recorded as "enter", so a second one is made before looking
  // for "move".
  screen.MoveTo(At(b, 60, 50));
  EXPECT_EQ(taker->calls.back(), "move") << "the moves go to the window that took the press";
  screen.Release(At(b, 50, 50));
  EXPECT_EQ(taker->calls.back(), "up");
  // Both windows hear the one release: the taker because it holds the mouse, and the first window
  // because its view is still waiting for the end of its press.
  EXPECT_EQ(hand->Presses(), (Calls{"down", "up"}));
  // The release must also clear the pressed state at both levels, root and view. A capture or
  // button flag left behind would make the first window treat later input as part of a press that
  // is over.
  EXPECT_EQ(Root(a).captured[0], nullptr);
  EXPECT_FALSE(Root(a).flags & FlagButton1Down);
  EXPECT_FALSE(hand->flags & FlagButton1Down);

  // Only once: the next press in the first window is its own again.
  hand->to = nullptr;
  // The list still ends with the "up" of the handed-over press, which would spoil the check that
  // the taker hears nothing of the next click.
  taker->calls.clear();
  screen.Click(At(a, 20, 20));
  EXPECT_EQ(hand->Presses(), (Calls{"down", "up", "down", "up"}));
  EXPECT_TRUE(taker->Presses().empty());
}

TEST_F(WindowInputTest, APressElsewhereDismissesTransientWindowsFirst) {
  Window* w = MakeWindow({100, 100, 400, 300});
  RecordingView* content = CreateView<RecordingView>(&Root(w), {0, 0, 300, 200}, OptionVisible);
  Window* popup = MakePopup({600, 100, 700, 300});
  // While the pop-up is shown, input is routed to it even when the mouse is elsewhere; that is how
  // a press outside it can be noticed. Hiding it ends the routing, which the check for 0 below
  // confirms.
  EXPECT_EQ(screen.RoutedTo(), Id(popup));

  screen.Click({650, 150});  // in the pop-up itself: it stays
  EXPECT_FALSE(Saw(EventTransientsDismissed));
  EXPECT_TRUE(Saw(EventMouseDown));

  // The one click does two things: it dismisses the pop-up and still reaches the view beneath as a
  // full press and release.
  screen.Click(At(w, 30, 30));
  EXPECT_TRUE(Saw(EventTransientsDismissed));
  EXPECT_EQ(PlatformStatus(popup->platform), uint32_t{PlatformStatusHidden});
  EXPECT_EQ(screen.RoutedTo(), 0u);
  ASSERT_EQ(content->Presses(), (Calls{"down", "up"}));
  EXPECT_TRUE(content->lastMouse.modifiers == 0);  // the release carries no marker
  // The press itself was marked.
  content->calls.clear();
  // The pop-up has to be showing again, or the next press would have nothing to dismiss and would
  // carry no marker.
  PlatformShow(popup->platform);
  screen.Press(At(w, 30, 30));
  // Checked while the button is still down, since the release overwrites lastMouse with an event
  // that lacks the marker.
  EXPECT_TRUE(content->lastMouse.modifiers & ModDismissedTransients);
  screen.Release(At(w, 30, 30));
}

TEST_F(WindowInputTest, APressOutsideTheProgramOnlyClosesThePopup) {
  Window* w = MakeWindow({100, 100, 400, 300});
  Window* popup = MakePopup({600, 100, 700, 300});
  // Drops the events of creating and showing the pop-up, so that the first entry checked below is
  // the first one caused by the click.
  popupKinds.clear();
  screen.Click({1000, 600});  // no window of ours there: routed to the pop-up
  ASSERT_FALSE(popupKinds.empty());
  EXPECT_EQ(popupKinds[0], uint32_t{EventTransientsDismissed});
  EXPECT_FALSE(Saw(EventMouseDown));
  EXPECT_EQ(PlatformStatus(popup->platform), uint32_t{PlatformStatusHidden});
  EXPECT_TRUE(notices.empty());
  (void)w;
}

TEST_F(WindowInputTest, HoverEntersAndLeavesWithTheContentArea) {
  Window* w = MakeWindow({100, 100, 400, 300});
  RecordingView* v = CreateView<RecordingView>(&Root(w), {0, 0, 300, 200}, OptionVisible);
  // Any shape other than the arrow will do; it makes the reset on entering the window visible.
  SetPointer(7);
  screen.MoveTo(At(w, 10, 10));
  EXPECT_EQ(v->calls, (Calls{"enter"}));
  EXPECT_EQ(CurrentPointer(), 1u);  // a new hovered window puts the arrow back
  EXPECT_EQ(screen.PointerShape(), 1u);
  screen.MoveTo(At(w, 20, 10));
  screen.MoveTo(AtFrame(w, 100, 10));  // onto the title bar
  screen.MoveTo({1000, 700});          // and off the window
  // Entering counts as "enter" without a "move" beside it. The title bar is not content, so the
  // view is left there already, and going on to the desktop adds no second "leave".
  EXPECT_EQ(v->calls, (Calls{"enter", "move", "leave"}));
  EXPECT_FALSE(Root(w).flags & FlagMouseOver);
  screen.MoveTo(At(w, 5, 5));
  EXPECT_EQ(v->calls.back(), "enter");
}

TEST_F(WindowInputTest, HoverMovesBetweenWindows) {
  Window* a = MakeWindow({100, 100, 300, 300});
  Window* b = MakeWindow({500, 100, 700, 300});
  RecordingView* va = CreateView<RecordingView>(&Root(a), {0, 0, 200, 200}, OptionVisible);
  RecordingView* vb = CreateView<RecordingView>(&Root(b), {0, 0, 200, 200}, OptionVisible);
  screen.MoveTo(At(a, 10, 10));
  screen.MoveTo(At(b, 10, 10));
  // The jump goes straight from one content area to the other, with no move in between over the
  // first window's frame or the desktop; its view must be told it was left all the same.
  EXPECT_EQ(va->calls, (Calls{"enter", "leave"}));
  EXPECT_EQ(vb->calls, (Calls{"enter"}));
}

TEST_F(WindowInputTest, FocusMovesByClickBetweenWindowsAndByTabAndClickInside) {
  Window* a = MakeWindow({100, 100, 300, 300});
  Window* b = MakeWindow({500, 100, 700, 300});
  FocusableView* first = CreateView<FocusableView>(&Root(a), {0, 0, 50, 20}, OptionVisible);
  FocusableView* second = CreateView<FocusableView>(&Root(a), {0, 30, 50, 50}, OptionVisible);
  // b was shown last, so it has the focus.
  EXPECT_EQ(PlatformStatus(b->platform), uint32_t{PlatformStatusFocused});
  EXPECT_EQ(Root(b).State(), ViewStateFocused);
  EXPECT_EQ(Root(a).State(), ViewStateLive);

  EXPECT_EQ(screen.Stacking().back(), Id(b));
  // The point lies in the second field, which covers rows 30 to 50. One click thus raises the
  // window, gives it the focus and picks the field inside it.
  screen.Click(At(a, 10, 40));
  EXPECT_EQ(screen.Focused(), Id(a));
  EXPECT_EQ(screen.Stacking().back(), Id(a));  // the window pressed comes to the top
  EXPECT_EQ(PlatformStatus(a->platform), uint32_t{PlatformStatusFocused});
  EXPECT_EQ(PlatformStatus(b->platform), uint32_t{PlatformStatusShown});
  EXPECT_EQ(Root(a).State(), ViewStateFocused);
  EXPECT_EQ(Root(b).State(), ViewStateLive);
  EXPECT_EQ(Root(a).focusedChild, second);
  EXPECT_EQ(second->State(), ViewStateFocused);

  // The second field is the last one that takes focus, so Tab wraps round to the first.
  screen.KeyDown(KeyTab, 9);
  EXPECT_EQ(Root(a).focusedChild, first);
  EXPECT_EQ(first->State(), ViewStateFocused);
  EXPECT_EQ(second->State(), ViewStateLive);
  screen.KeyDown(KeyA, 'a');
  EXPECT_EQ(first->calls.back(), "key");
  EXPECT_EQ(first->lastKey.character, 'a');
  screen.KeyDown(KeyA, 'a', 0, true);  // an automatic repeat
  EXPECT_EQ(first->calls.back(), "repeat");
  EXPECT_TRUE(first->lastKey.modifiers & ModAutoRepeat);

  // Hiding the focused window passes the focus on.
  PlatformHide(a->platform);
  screen.Settle();
  EXPECT_EQ(screen.Focused(), Id(b));
  EXPECT_EQ(Root(a).State(), ViewStateDormant);
  EXPECT_EQ(Root(b).State(), ViewStateFocused);
}

TEST_F(WindowInputTest, ShortcutsAndControlWSendWindowCommands) {
  Window* w = MakeWindow({100, 100, 300, 300});
  FocusableView* field = CreateView<FocusableView>(&Root(w), {0, 0, 50, 20}, OptionVisible);
  // Gives keys that match no shortcut a place to go, so that the field's record shows which ones
  // got past the shortcuts.
  Root(w).SetFocusChild(field);
  // The two entries match in different ways: the first by the character 's', the second, marked
  // ShortcutKeyCode, by the key itself. The fifth function key is sent with character 0, so a
  // match by character could not find it.
  SetShortcuts(w, {{501, 's', ModControl}, {502, KeyF1 + 4, ShortcutKeyCode}});
  w->closeCommand = 9;
  screen.KeyDown(KeyA + ('s' - 'a'), 's', ModControl | ModShift);  // extra modifiers still match
  screen.KeyDown(KeyA + ('s' - 'a'), 's');                         // Control missing
  screen.KeyDown(KeyF1 + 4, 0);
  screen.KeyDown(KeyA + ('w' - 'a'), 'w', ModControl | ModControlOrCommand);
  screen.KeyDown(KeyA + ('w' - 'a'), 'w', ModCommand);
  std::vector<uint32_t> commands;
  for (const ViewNotice& n : notices) commands.push_back(n.command);
  // Five keys give four commands: Control+Shift+S gives 501, the plain 's' goes to the field, the
  // function key gives 502, and W with Control and W with Command each give the close command 9.
  EXPECT_EQ(commands, (std::vector<uint32_t>{501, 502, 9, 9}));
  EXPECT_EQ(notices[0].modifiers, uint32_t{ModControl | ModShift});
  EXPECT_EQ(field->calls, (Calls{"key"}));  // only the plain 's'
}

TEST_F(WindowInputTest, ApplicationShortcutsComeBeforeTheWindows) {
  Window* w = MakeWindow({100, 100, 300, 300});
  // Both lists bind the same key, so the command that arrives tells which list was asked first;
  // the window's 501 must not be sent as well.
  SetShortcuts(w, {{501, 'q', ModControl}});
  SetAppShortcuts({{700, 'q', ModControl}});
  screen.KeyDown(KeyA + ('q' - 'a'), 'q', ModControl);
  EXPECT_TRUE(notices.empty());
  ASSERT_EQ(appNotices.size(), 1u);
  EXPECT_EQ(appNotices[0].command, 700u);
  EXPECT_EQ(appNotices[0].window, nullptr);
  EXPECT_EQ(appNotices[0].view, nullptr);
}

TEST_F(WindowInputTest, ADragFromOutsideReachesTheViewUnderItAndHighlightsTheWindow) {
  Window* a = MakeWindow({100, 100, 400, 300});
  Window* b = MakeWindow({500, 100, 800, 300});  // has the focus
  TextDropView* field = CreateView<TextDropView>(&Root(a), {50, 50, 250, 80}, OptionVisible);
  // The text mixes both line endings and ends in a two-byte UTF-8 character. When read, "\n" and
  // "\r\n" each become a single "\r", and the bytes c3 a9 become the one byte e9.
  DragData text(std::string("line one\nline two\r\nend\xc3\xa9"), {});
  DragData files(std::nullopt, {"/tmp/a.wav", "/tmp/b.wav"});
  EXPECT_EQ(DragDataCount(&text), 1u);
  EXPECT_EQ(DragDataCount(&files), 2u);
  EXPECT_EQ(DragDataFile(&text, 0), nullptr);

  EXPECT_FALSE(screen.DragTo(At(a, 10, 10), &text));  // over the container alone
  EXPECT_TRUE(screen.DragTo(At(a, 60, 60), &text));
  // Window b holds the focus, yet a takes the focused look while its view accepts the drag. After
  // the drop each window goes back to the look it had before.
  EXPECT_EQ(PlatformStatus(a->platform), uint32_t{PlatformStatusFocused});  // the accepting look
  EXPECT_TRUE(screen.DragTo(At(a, 70, 60), &text));
  EXPECT_TRUE(screen.DropAt(At(a, 70, 61), &text));
  EXPECT_EQ(field->dropped, "line one\rline two\rend\xe9");
  EXPECT_EQ(field->droppedAt, (Point{70, 61}));
  EXPECT_EQ(PlatformStatus(a->platform), uint32_t{PlatformStatusShown});
  EXPECT_EQ(PlatformStatus(b->platform), uint32_t{PlatformStatusFocused});

  field->calls.clear();
  EXPECT_FALSE(screen.DragTo(At(a, 60, 60), &files));  // no text: refused
  screen.DragAway(&files);
  // A view that refused the drag is still told when it leaves, but gets no "drag-over" here. The
  // leave has to clear FlagDragOver, or the view would go on looking like a target.
  EXPECT_EQ(field->calls, (Calls{"drag-enter", "drag-leave"}));
  EXPECT_FALSE(field->flags & FlagDragOver);
}

TEST(DragData, FilesAreOpenedByPathWithinTheirLimits) {
  testing::TempFolder folder;
  ASSERT_TRUE(folder.WriteFile("ring.wav", "RIFF"));
  // One entry for each outcome: a file that exists, an empty path, a path of 4096 characters, and
  // a file that was not written. The count takes in all four, usable or not.
  DragData files(std::nullopt, {folder.PathOf("ring.wav"), "", std::string(4096, 'a'), folder.PathOf("gone.wav")});
  EXPECT_EQ(DragDataCount(&files), 4u);
  OwnedFileItem first = DragDataFile(&files, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FileItemNativePath(first.get()), folder.PathOf("ring.wav"));
  EXPECT_EQ(DragDataFile(&files, 1), nullptr);  // empty
  EXPECT_EQ(DragDataFile(&files, 2), nullptr);  // too long
  EXPECT_EQ(DragDataFile(&files, 4), nullptr);  // out of range
  // A well-formed path to a missing file raises an error, unlike the entries above that give null,
  // so callers have to be ready for both.
  EXPECT_EQ(testing::RaisedCode([&] { DragDataFile(&files, 3); }), ErrFsNoSuchItem);
  EXPECT_EQ(DragDataText(&files), "");
  EXPECT_EQ(testing::RaisedCode([] { DragDataCount(nullptr); }), ErrInvalidValue);
}

TEST_F(WindowInputTest, TheWindowMenuOffersEmptyWhenTheCallbackAddsNothing) {
  Window* w = MakeWindow({100, 100, 300, 300}, WindowMenuBox | 0x10);
  std::vector<WindowMenuItem> shown;
  Point shownAt;
  // Takes the place of a real menu: it keeps the items and the position for the checks and returns
  // an empty menu object, which the window then holds as its open menu.
  SetWindowMenuOpener([&](Window&, const WindowMenuItems& items, Point at) {
    shown = items.items;
    shownAt = at;
    return std::make_unique<OpenWindowMenu>();
  });
  w->onWindowMenu = [](Window&, WindowMenuItems&, uint32_t) {};
  screen.Click(AtFrame(w, 30, 10));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "(empty)");
  EXPECT_FALSE(shown[0].enabled);
  // The opener is given the position in screen coordinates, the same point that was clicked.
  EXPECT_EQ(shownAt, AtFrame(w, 30, 10));
  EXPECT_NE(w->openMenu, nullptr);
  // A dismissal is dropped; a choice reaches the command handler with the window.
  ViewNotice dismissed;
  dismissed.kind = NoticeMenuDismissed;
  WindowMenuChoice(*w, dismissed);
  EXPECT_EQ(w->openMenu, nullptr);
  ViewNotice chosen;
  chosen.kind = NoticeAction;
  chosen.command = 33;
  WindowMenuChoice(*w, chosen);
  // A count of one covers both calls: the dismissal closed the menu without sending anything, and
  // the choice was sent although no menu was open any more.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].window, w);
  // The opener refers to local variables of this test, so it has to be taken out before they go
  // out of scope.
  SetWindowMenuOpener(nullptr);
}

}  // namespace
}  // namespace tandrel
