// Open menus on the in-memory screen: choosing by click and by press-drag-release,
// the 4-pixel rule, the keys, dismissal by a press elsewhere and by Escape, the
// scroll bar of a tall menu with its repeat timings on the screen's clock, the window
// menu, and the notices that reach a window's command handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/main_loop.h"
#include "tests/ui/recording_view.h"
#include "tests/ui/screen_fixture.h"
#include "ui/look/appearance.h"
#include "ui/menu/menu_view.h"
#include "ui/menu/menu_window.h"
#include "ui/menu/view_menus.h"
#include "ui/menu/window_menu.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::RecordingView;

MemoryScreen* clockScreen = nullptr;
uint64_t ScreenClock() { return clockScreen->Now(); }

// A pop-up button stand-in: a press opens its menu under it.
class OpenerView : public RecordingView {
 public:
  static const ViewClass& Class() {
    static const ViewClass viewClass{FourCC("TOPN"), "OpenerView", &MakeViewOf<OpenerView>};
    return viewClass;
  }
  void MouseDown(const MouseEvent& e) override {
    RecordingView::MouseDown(e);
    if (menu && !(e.modifiers & ModDismissedTransients)) OpenMenuUnderView(menu, *this, e);
  }
  PopupMenu* menu = nullptr;
};

class MenuWindowTest : public testing::ScreenTest {
 protected:
  MenuWindowTest() {
    clockScreen = &screen;
    SetClockSourceForTests(&ScreenClock);
    InstallWindowMenus();
    window = MakeWindow({200, 100, 600, 400});
    opener = CreateView<OpenerView>(&Root(window), {20, 30, 120, 50}, OptionVisible);
    opener->id = FourCC("popb");
    screen.Settle();
  }
  ~MenuWindowTest() override {
    menu.reset();
    SetWindowMenuOpener(nullptr);
    SetClockSourceForTests(nullptr);
    clockScreen = nullptr;
  }

  // A menu whose handler records what it gets and closes it on a choice.
  void MakeMenu(uint32_t style = 0) {
    menu = CreateMenu(
        [this](const ViewNotice& n) {
          menuNotices.push_back(n);
          if (closeOnChoice && LiveMenus().Contains(static_cast<PopupMenu*>(n.view)))
            CloseMenu(static_cast<PopupMenu*>(n.view));
        },
        style);
    opener->menu = menu.get();
  }
  void AddRows(size_t count) {
    for (size_t i = 0; i < count; ++i)
      AddMenuItem(menu.get(), 500 + uint32_t(i), "Row " + std::to_string(i), 0, 0, 9000 + uint32_t(i));
  }
  // A typical menu: rows 0 and 1, a separator, a disabled row 3, row 4 checked.
  void MakeMixedMenu(uint32_t style = 0) {
    MakeMenu(style);
    AddMenuItem(menu.get(), 700, "11025 Hz", 0, 0, 11025);
    AddMenuItem(menu.get(), 701, "22050 Hz", 0, 0, 22050);
    AddMenuSeparator(menu.get());
    AddMenuItem(menu.get(), 703, "44100 Hz", 0, MenuFlagDisabled, 44100);
    AddMenuItem(menu.get(), 704, "48000 Hz", 0, MenuFlagChecked, 48000);
  }

  Point ButtonPoint() { return At(window, 40, 40); }
  MenuView* View() { return OpenMenuView(menu.get()); }
  MenuWindow* Host() { return menu->window.get(); }
  // A screen point inside row i of the open menu (it has not scrolled).
  Point RowPoint(size_t row, int32_t x = 30) {
    Rect content = PlatformGetFrame(Host()->platform);
    return {content.left + x, content.top + int32_t(row) * MenuRowHeight + 8};
  }
  // Opens the menu with a click on the opener, released at once.
  void ClickOpener() {
    screen.Click(ButtonPoint());
    ASSERT_TRUE(MenuIsOpen(menu.get()));
  }
  void Tick(uint32_t ms) {
    screen.AdvanceTime(ms);
    RunMessageLoopOnce(0);
    screen.Settle();
  }

  Window* window = nullptr;
  OpenerView* opener = nullptr;
  MenuOwner menu;
  bool closeOnChoice = true;
  std::vector<ViewNotice> menuNotices;
};

TEST_F(MenuWindowTest, ClickOpensBelowTheButtonAndASecondClickChoosesARow) {
  MakeMixedMenu();
  ClickOpener();
  // Below the opener, left edges aligned (outside the thin frame).
  Rect button = ViewFrameOnScreen(*opener);
  EXPECT_EQ(Host()->platform->windowRect.left, button.left);
  EXPECT_EQ(Host()->platform->windowRect.top, button.bottom);
  EXPECT_TRUE(Host()->platform->style & WindowTransient);
  EXPECT_TRUE(menuNotices.empty());

  screen.Click(RowPoint(1));
  ASSERT_EQ(menuNotices.size(), 1u);
  const ViewNotice& n = menuNotices[0];
  EXPECT_EQ(n.view, menu.get());
  EXPECT_EQ(n.command, 701u);
  EXPECT_EQ(n.kind, uint32_t{NoticeAction});
  EXPECT_EQ(n.argument, 1);
  EXPECT_EQ(n.argument2, 22050);
  EXPECT_FALSE(MenuIsOpen(menu.get()));
  EXPECT_EQ(screen.RoutedTo(), 0u);
}

TEST_F(MenuWindowTest, PressDragReleaseChoosesInOneGesture) {
  MakeMixedMenu();
  screen.Press(ButtonPoint());
  ASSERT_TRUE(MenuIsOpen(menu.get()));
  screen.MoveTo(RowPoint(0));
  EXPECT_EQ(View()->Highlighted(), 0);
  screen.MoveTo(RowPoint(4));
  EXPECT_EQ(View()->Highlighted(), 4);
  screen.Release(RowPoint(4), 1, ModShift);
  ASSERT_EQ(menuNotices.size(), 1u);
  EXPECT_EQ(menuNotices[0].command, 704u);
  EXPECT_EQ(menuNotices[0].modifiers & ModShift, uint32_t{ModShift});
}

TEST_F(MenuWindowTest, ReleaseWithinFourPixelsOfTheOpeningPointDoesNothing) {
  MakeMixedMenu();
  struct Case {
    int32_t dx, dy;
    bool staysOpen;
  };
  // The opening point is on the button, outside the menu: a release further away
  // is a release elsewhere and dismisses.
  const Case cases[] = {{0, 0, true}, {4, -4, true}, {-4, 4, true}, {5, 0, false}, {0, -5, false}};
  for (const Case& c : cases) {
    menuNotices.clear();
    screen.Press(ButtonPoint());
    ASSERT_TRUE(MenuIsOpen(menu.get()));
    screen.Release({ButtonPoint().x + c.dx, ButtonPoint().y + c.dy});
    EXPECT_EQ(MenuIsOpen(menu.get()), c.staysOpen) << c.dx << "," << c.dy;
    if (c.staysOpen) {
      EXPECT_TRUE(menuNotices.empty());
      CloseMenu(menu.get());
    } else {
      ASSERT_EQ(menuNotices.size(), 1u);
      EXPECT_EQ(menuNotices[0].kind, uint32_t{NoticeMenuDismissed});
      EXPECT_EQ(menuNotices[0].argument, -1);
    }
  }
}

TEST_F(MenuWindowTest, DisabledRowsAndSeparatorsAreNeverHighlightedNorChosen) {
  MakeMixedMenu();
  ClickOpener();
  screen.MoveTo(RowPoint(1));
  EXPECT_EQ(View()->Highlighted(), 1);
  screen.MoveTo(RowPoint(2));  // the separator
  EXPECT_EQ(View()->Highlighted(), -1);
  screen.MoveTo(RowPoint(3));  // disabled
  EXPECT_EQ(View()->Highlighted(), -1);
  // Keys step over both.
  screen.MoveTo(At(window, 300, 250));
  screen.KeyDown(KeyDown, 0);
  screen.KeyDown(KeyDown, 0);
  EXPECT_EQ(View()->Highlighted(), 1);
  screen.KeyDown(KeyDown, 0);
  EXPECT_EQ(View()->Highlighted(), 4);
  screen.KeyDown(KeyUp, 0);
  EXPECT_EQ(View()->Highlighted(), 1);
  // A click on the disabled row chooses nothing.
  screen.Click(RowPoint(3));
  for (const ViewNotice& n : menuNotices) EXPECT_NE(n.kind, uint32_t{NoticeAction});
}

TEST_F(MenuWindowTest, KeysMoveTheHighlightAndReturnChooses) {
  MakeMixedMenu(PopupStyleSelection);
  ClickOpener();
  screen.MoveTo(At(window, 300, 250));
  struct Step {
    uint16_t key;
    uint32_t modifiers;
    int32_t highlighted;
  };
  const Step steps[] = {
      {KeyDown, 0, 0},           // nothing highlighted: the first row
      {KeyUp, 0, 0},             // the first stays
      {KeyRight, 0, 1},          {KeyEnd, 0, 4},   {KeyDown, 0, 4},  // the last stays
      {KeyHome, 0, 0},           {KeyDown, ModControl, 4},
      {KeyLeft, ModCommand, 0},  {KeyDown, 0, 1},
  };
  for (const Step& s : steps) {
    screen.KeyDown(s.key, 0, s.modifiers);
    EXPECT_EQ(View()->Highlighted(), s.highlighted) << s.key;
  }
  screen.KeyDown(KeyReturn, 13);
  ASSERT_EQ(menuNotices.size(), 1u);
  EXPECT_EQ(menuNotices[0].argument, 1);
  EXPECT_EQ(SelectedMenuItem(menu.get()), 1);

  // Opened again, a selection menu starts on its selected item; keypad Enter chooses.
  ClickOpener();
  EXPECT_EQ(View()->Highlighted(), 1);
  screen.KeyDown(KeyPadEnter, 13);
  EXPECT_EQ(menuNotices.size(), 2u);
}

TEST_F(MenuWindowTest, EscapeAndPressesElsewhereDismiss) {
  MakeMixedMenu();
  ClickOpener();
  screen.KeyDown(KeyEscape, 27);
  ASSERT_EQ(menuNotices.size(), 1u);
  EXPECT_EQ(menuNotices[0].kind, uint32_t{NoticeMenuDismissed});
  EXPECT_FALSE(MenuIsOpen(menu.get()));

  // A press outside every window of the program is routed to the menu.
  ClickOpener();
  EXPECT_EQ(screen.RoutedTo(), Host()->platform->backendId);
  screen.Press({1000, 700});
  screen.Release({1000, 700});
  ASSERT_EQ(menuNotices.size(), 2u);
  EXPECT_EQ(menuNotices[1].kind, uint32_t{NoticeMenuDismissed});
  EXPECT_FALSE(MenuIsOpen(menu.get()));

  // A press in a window closes the menu first and is then handled with the marker.
  ClickOpener();
  auto* other = CreateView<RecordingView>(&Root(window), {200, 100, 300, 200}, OptionVisible);
  screen.Press(At(window, 250, 150));
  EXPECT_FALSE(MenuIsOpen(menu.get()));
  ASSERT_EQ(menuNotices.size(), 3u);
  ASSERT_FALSE(other->Presses().empty());
  EXPECT_TRUE(other->lastMouse.modifiers & ModDismissedTransients);
  screen.Release(At(window, 250, 150));
}

TEST_F(MenuWindowTest, ChoicesReachTheWindowsCommandHandlerAsTheViewsNotices) {
  menu = CreateMenu(SendMenuChoiceFrom(opener), 0);
  opener->menu = menu.get();
  AddRows(3);
  ClickOpener();
  screen.Click(RowPoint(2));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].window, window);
  EXPECT_EQ(notices[0].view, opener);
  EXPECT_EQ(notices[0].senderId, FourCC("popb"));
  EXPECT_EQ(notices[0].command, 502u);
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeAction});
  EXPECT_EQ(notices[0].argument, 2);
  EXPECT_EQ(notices[0].argument2, 9002);
  EXPECT_FALSE(MenuIsOpen(menu.get()));
  // A dismissal closes the menu and sends nothing.
  ClickOpener();
  screen.KeyDown(KeyEscape, 27);
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_FALSE(MenuIsOpen(menu.get()));
}

TEST_F(MenuWindowTest, HandlerMayDestroyTheMenuAndCheckMenusToggle) {
  MakeMenu(PopupStyleCheck);
  AddRows(2);
  closeOnChoice = false;
  ClickOpener();
  screen.Click(RowPoint(1));
  EXPECT_TRUE(GetMenuItem(menu.get(), 1).IsChecked());
  EXPECT_TRUE(MenuIsOpen(menu.get()));  // left open by this handler
  // This time the handler destroys the menu from inside its own window's event.
  menu->handler = [this](const ViewNotice& n) {
    menuNotices.push_back(n);
    menu.reset();
    opener->menu = nullptr;
  };
  screen.Click(RowPoint(1));
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(menuNotices.size(), 2u);
  screen.Settle();
  for (BackendWindowId id : screen.Stacking()) EXPECT_FALSE(screen.Find(id)->popup);
}

TEST_F(MenuWindowTest, EmptyMenuOpensOneHundredPixelsWide) {
  MakeMenu();
  ClickOpener();
  Rect content = PlatformGetFrame(Host()->platform);
  EXPECT_EQ(RectWidth(content), MenuEmptyWidth);
  EXPECT_EQ(View()->Layout().rowsHeight, MenuMinHeight);
  // The window layer makes every window at least 16 pixels high.
  EXPECT_EQ(RectHeight(content), 16);
  screen.Click(RowPoint(0));
  EXPECT_EQ(menuNotices.back().kind, uint32_t{NoticeMenuDismissed});
}

TEST_F(MenuWindowTest, TallMenuScrollsWithRepeatTimings) {
  MakeMenu();
  AddRows(100);
  screen.SetWorkArea({0, 0, 1280, 800});
  ClickOpener();
  Rect content = PlatformGetFrame(Host()->platform);
  EXPECT_EQ(RectHeight(content), 704);
  int32_t rows = View()->Layout().rowsWidth;
  EXPECT_EQ(rows, MenuRowWidth(GetMenuItem(menu.get(), 99)));
  EXPECT_EQ(RectWidth(content), rows + MenuScrollBarWidth);
  EXPECT_TRUE(View()->Layout().scrolls);
  // Inside the work area inset by 10: moved up from below the button.
  EXPECT_LE(Host()->platform->windowRect.bottom, 790);

  Point down{content.left + rows + 7, content.top + 700};  // the lower down arrow
  screen.Press(down);
  EXPECT_EQ(View()->ScrollOffset(), 16);
  Tick(199);
  EXPECT_EQ(View()->ScrollOffset(), 16);
  Tick(1);
  EXPECT_EQ(View()->ScrollOffset(), 32);
  Tick(34);
  EXPECT_EQ(View()->ScrollOffset(), 32);
  Tick(1);
  EXPECT_EQ(View()->ScrollOffset(), 48);
  Tick(35);
  EXPECT_EQ(View()->ScrollOffset(), 64);
  screen.Release(down);
  EXPECT_TRUE(MenuIsOpen(menu.get()));  // the end of a scroll-bar press chooses nothing
  Tick(500);
  EXPECT_EQ(View()->ScrollOffset(), 64);

  // The row under the pointer follows the scrolling.
  screen.MoveTo({content.left + 30, content.top + 8});
  EXPECT_EQ(View()->Highlighted(), 4);

  // Control or the right button scrolls by the visible height, and stops at the end.
  screen.Click(down, 1, ModControl);
  EXPECT_EQ(View()->ScrollOffset(), 64 + 704);
  screen.Click(down, 2);
  EXPECT_EQ(View()->ScrollOffset(), 1600 - 704);
  Point up{content.left + rows + 7, content.top + 5};
  screen.Click(up);
  EXPECT_EQ(View()->ScrollOffset(), 1600 - 704 - 16);

  // Dragging the thumb scrolls in proportion; to the top of the track is offset 0.
  MenuScrollBar bar = View()->ScrollBar();
  Point thumb{content.left + rows + 7, content.top + bar.thumbTop + 5};
  screen.Press(thumb);
  screen.MoveTo({thumb.x, content.top});
  EXPECT_EQ(View()->ScrollOffset(), 0);
  screen.MoveTo({thumb.x, content.top + 704});
  EXPECT_EQ(View()->ScrollOffset(), 1600 - 704);
  screen.Release({thumb.x, content.top + 704});
  EXPECT_TRUE(MenuIsOpen(menu.get()));

  // Keys scroll the highlighted row into view.
  screen.KeyDown(KeyHome, 0);
  EXPECT_EQ(View()->ScrollOffset(), 0);
  screen.KeyDown(KeyEnd, 0);
  EXPECT_EQ(View()->Highlighted(), 99);
  EXPECT_EQ(View()->ScrollOffset(), 1600 - 704);
  CloseMenu(menu.get());
}

TEST_F(MenuWindowTest, WindowMenuShowsTheCallbacksItemsAndSendsTheChoice) {
  Window* boxed = MakeWindow({300, 150, 700, 450}, WindowCloseBox | WindowMenuBox | 0x10);
  boxed->onWindowMenu = [](Window&, WindowMenuItems& items, uint32_t) {
    items.Add("Stay On Top", 910);
    items.Add("Hidden", 911, false);
  };
  Point box = AtFrame(boxed, 40, 10);
  screen.Press(box);
  ASSERT_NE(boxed->openMenu, nullptr);
  screen.Release(box);  // the click that opened it
  ASSERT_NE(boxed->openMenu, nullptr);
  Rect content = PlatformGetFrame(boxed->platform);
  EXPECT_TRUE(notices.empty());
  // Its top-left corner is at the press; the first row is one frame width further in.
  screen.Click({box.x + 20, box.y + 4 + 8});
  EXPECT_EQ(boxed->openMenu, nullptr);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].window, boxed);
  EXPECT_EQ(notices[0].command, 910u);
  (void)content;

  // A callback that adds nothing gives the single disabled item "(empty)".
  boxed->onWindowMenu = [](Window&, WindowMenuItems&, uint32_t) {};
  screen.Press(box);
  screen.Release(box);
  ASSERT_NE(boxed->openMenu, nullptr);
  screen.Click({box.x + 20, box.y + 4 + 8});
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(boxed->openMenu, nullptr);  // released over a row it cannot choose: dismissed
}

TEST_F(MenuWindowTest, RowsAreDrawnInTheMenuColours) {
  MakeMixedMenu();
  ClickOpener();
  screen.MoveTo(RowPoint(1));
  screen.Settle();
  BackendWindowId id = Host()->platform->backendId;
  FrameBorders b = Host()->platform->borders;
  auto pixel = [&](size_t row, int32_t x) {
    return screen.PixelAt(id, b.left + x, b.top + int32_t(row) * MenuRowHeight + 1);
  };
  // A plain row is filled with the row colour, the highlighted one with the highlight.
  EXPECT_EQ(pixel(0, 60), ColourOf(104) & 0xFFFFFF);
  EXPECT_EQ(pixel(1, 60), ColourOf(108) & 0xFFFFFF);
  // The checked row's mark lies in its first 16 pixels; the unchecked row has no ink there.
  auto inkIn = [&](size_t row, Colour ink) {
    for (int32_t y = 0; y < MenuRowHeight; ++y)
      for (int32_t x = 2; x < 14; ++x)
        if (screen.PixelAt(id, b.left + x, b.top + int32_t(row) * MenuRowHeight + y) == ink) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(4, ColourOf(107) & 0xFFFFFF));
  EXPECT_FALSE(inkIn(0, ColourOf(107) & 0xFFFFFF));
}

}  // namespace
}  // namespace tandrel
