// The framework's pieces wired together on the in-memory screen: a list's context
// menu and a pop-up button's menu open as real pop-up menus, their choices reach the
// window's command handler, the press that opened a menu leaves no capture behind,
// and text goes from one field to another through the screen's clipboard.
#include "ui/services/interface_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/controls/control_fixture.h"
#include "ui/controls/hot_key_field.h"
#include "ui/controls/label.h"
#include "ui/controls/popup_button.h"
#include "ui/controls/push_button.h"
#include "ui/menu/menu_geometry.h"
#include "ui/menu/menu_view.h"
#include "ui/menu/menu_window.h"
#include "ui/services/list_menu_opener.h"
#include "ui/services/popup_control_menu.h"
#include "ui/text/list_view.h"
#include "ui/text/text_field.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

// Both modifier bits go with each letter shortcut sent below; the click on an address near the end
// passes ModControl alone.
constexpr uint32_t Ctrl = ModControl | ModControlOrCommand;

// The services go in before the window is made, and base constructors run first, so the views that
// derived fixtures create find them installed. The destructor body takes them out again while
// everything the base class owns still exists.
class InterfaceServicesTest : public testing::ControlTest {
 protected:
  InterfaceServicesTest() {
    InstallInterfaceServices();
    window = MakeWindow({200, 100, 640, 420});
  }
  ~InterfaceServicesTest() override { RemoveInterfaceServices(); }

  // A screen point inside row i of an open menu.
  Point MenuRow(PopupMenu* menu, size_t row) {
    // Assumes an unscrolled menu and counts a separator as a full row: row 2 is hit at 2 *
    // MenuRowHeight + 8 below the content's top. For a scrolled menu, ask the view for RowRect
    // instead.
    Rect content = PlatformGetFrame(menu->window->platform);
    return {content.left + 30, content.top + int32_t(row) * MenuRowHeight + 8};
  }
  Point Centre(View* view) {
    Rect f = ViewFrameOnScreenOf(view);
    return {(f.left + f.right) / 2, (f.top + f.bottom) / 2};
  }
  // Adds only the window's content origin, which suits direct children of the root, since the root
  // starts at 0, 0. With the content at 200, 100, a view at {140, 80, 270, 100} becomes {340, 180,
  // 470, 200}, and Centre gives 405, 190.
  Rect ViewFrameOnScreenOf(View* view) {
    Point o = At(window, 0, 0);
    return RectOffset(view->frame, o.x, o.y);
  }
  // The pressed state a container or a view still holds.
  static bool HoldsPress(const View& view) {
    return view.flags & (FlagButton1Down | FlagButton2Down | FlagButton3Down);
  }
  // A press is recorded in two places, the capture slot of each button and the root's own button
  // flags. A leftover in either one counts.
  bool RootHoldsCapture() {
    ContainerView& root = Root(window);
    return root.captured[0] || root.captured[1] || root.captured[2] || HoldsPress(root);
  }

  Window* window = nullptr;
};

// ---------------------------------------------------------------------------------
// List context menus.

class ContextMenuTest : public InterfaceServicesTest {
 protected:
  ContextMenuTest() {
    list = CreateListView(&Root(window), {10, 10, 210, 110}, OptionVisible, 11, 0, 16,
                          RowSingleSelection | RowContextClicks);
    list->SetRowCount(3);
    // Called while the menu is being built. With row -1 the condition row >= 0 adds both items
    // disabled, yet returning true still lets the menu open. The separator takes index 1, so
    // "Disconnect" is index 2.
    list->onContextMenu = [this](ListView&, ContextMenu& menu, int32_t row, uint32_t) {
      askedRow = row;
      menu.Add("Get Info", 12, row >= 0);
      menu.AddSeparator();
      menu.Add("Disconnect", 13, row >= 0);
      return true;
    };
    screen.Settle();
  }
  // The scroller turns the row's rectangle from content coordinates into the owner's, so the point
  // follows the list when it scrolls. It lies 20 pixels in from the row's left edge, halfway down.
  Point RowPoint(int32_t row) {
    Rect r = list->GetScroller().ContentToOwner(list->Rows().RowRect(row));
    Point o = At(window, 0, 0);
    return {o.x + r.left + 20, o.y + (r.top + r.bottom) / 2};
  }

  ListView* list = nullptr;
  // Neither a row nor the -1 that means no row, so a handler that was not called cannot pass for a
  // press away from the rows.
  int32_t askedRow = -2;
};

TEST_F(ContextMenuTest, RightClickOnARowOffersItsItemsAndTheChoiceNamesTheRow) {
  // This click both presses and releases button 2. The press opens the menu, and the release then
  // arrives with the menu already under the pointer, where it must not count as a choice.
  screen.Click(RowPoint(1), 2);
  PopupMenu* menu = OpenContextPopup();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(MenuIsOpen(menu)) << "the release of the opening click leaves the menu open";
  EXPECT_EQ(askedRow, 1);
  EXPECT_EQ(list->SelectedRow(), 1);
  ASSERT_EQ(MenuItemCount(menu), 3u);
  EXPECT_TRUE(MenuItemEnabled(menu, 0));
  EXPECT_TRUE(GetMenuItem(menu, 1).IsSeparator());
  EXPECT_TRUE(MenuItemEnabled(menu, 2));
  // Opened at the pointer.
  Rect content = PlatformGetFrame(menu->window->platform);
  EXPECT_LE(std::abs(menu->window->platform->windowRect.left - RowPoint(1).x), 0);
  // The left edge must match exactly, but the top has some room: for a click at y 150, a content
  // top of 143 or more passes.
  EXPECT_GT(content.top, RowPoint(1).y - 8);

  // Dropping what the opening click sent makes the count of one below stand for the choice alone.
  notices.clear();
  screen.Click(MenuRow(menu, 2));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 13u);
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeContextChoice});
  EXPECT_EQ(notices[0].argument, 1) << "the row";
  EXPECT_EQ(notices[0].argument2, 2) << "the item's index";
  EXPECT_EQ(notices[0].view, list);
  // From here on the menu pointer must not be used, so the remaining checks look only at the root
  // and the list.
  EXPECT_EQ(OpenContextPopup(), nullptr) << "destroyed after the choice";
  EXPECT_FALSE(RootHoldsCapture());
  EXPECT_FALSE(HoldsPress(*list));
}

TEST_F(ContextMenuTest, AwayFromTheRowsTheItemsAreDisabledAndChooseNothing) {
  // Selecting a row first is what gives the -1 below its meaning; without it the selection could
  // have been empty all along.
  list->SelectRow(0);
  screen.Click(At(window, 100, 100), 2);  // below the three rows
  PopupMenu* menu = OpenContextPopup();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(askedRow, -1);
  EXPECT_EQ(list->SelectedRow(), -1) << "a press away from the rows clears the selection";
  EXPECT_FALSE(MenuItemEnabled(menu, 0));
  EXPECT_FALSE(MenuItemEnabled(menu, 2));

  notices.clear();
  screen.Click(MenuRow(menu, 0));
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(OpenContextPopup(), nullptr) << "a release on a disabled row dismisses";
}

TEST_F(ContextMenuTest, RightPressDragReleaseChoosesAndEscapeDismisses) {
  screen.Press(RowPoint(2), 2);
  PopupMenu* menu = OpenContextPopup();
  ASSERT_NE(menu, nullptr);
  // The pointer moves onto the row while button 2 is still held, and the release must name that
  // same button to end the gesture.
  screen.MoveTo(MenuRow(menu, 0));
  notices.clear();
  screen.Release(MenuRow(menu, 0), 2);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 12u);
  EXPECT_EQ(notices[0].argument, 2);
  EXPECT_FALSE(RootHoldsCapture());

  screen.Click(RowPoint(0), 2);
  // The first menu ended with its choice, so the new one is asked for afresh instead of through
  // the old pointer.
  ASSERT_NE(OpenContextPopup(), nullptr);
  notices.clear();
  screen.KeyDown(KeyEscape, 27);
  EXPECT_EQ(OpenContextPopup(), nullptr);
  EXPECT_TRUE(notices.empty()) << "dismissing sends nothing";
}

// ---------------------------------------------------------------------------------
// The pop-up button.

class PopupButtonMenuTest : public InterfaceServicesTest {
 protected:
  PopupButtonMenuTest() {
    button = CreatePopupButton(&Root(window), {140, 80, 270, 100}, OptionVisible, 203, 0);
    other = CreatePushButton(&Root(window), {10, 200, 100, 226}, OptionVisible, 77, reinterpret_cast<const uint8_t*>("Other"), 5, 0, 0);
    ControlMenu& m = button->Menu();
    // The first field is the item's own command. It is 0 throughout, so a choice is reported under
    // the button's command, 203. The second is the item's value, which need not equal its index:
    // "Gong" has value 9 at index 4, because the separator takes index 3.
    m.AddItem({0, 0, 0, 0, "None"});
    m.AddItem({0, 1, 0, 0, "Telephone"});
    m.AddItem({0, 2, 0, 0, "Cowbell"});
    m.AddSeparator();
    m.AddItem({0, 9, MenuItemDisabled, 0, "Gong"});
    m.SelectItem(1);
    screen.Settle();
  }
  // The cast is unchecked and holds only while the button's menu is a PopupControlMenu.
  PopupMenu* Menu() { return static_cast<PopupControlMenu&>(button->Menu()).Menu(); }

  PopupButton* button = nullptr;
  // No test presses this one. Its hover state shows whether the root hands pointer moves to other
  // children again.
  PushButton* other = nullptr;
};

TEST_F(PopupButtonMenuTest, ClickOpensBelowTheButtonWithTheChosenItemChecked) {
  screen.Click(Centre(button));
  ASSERT_TRUE(button->Menu().IsOpen());
  EXPECT_TRUE(button->classState & 0x01) << "pressed while open";
  PopupMenu* menu = Menu();
  Rect anchor = ViewFrameOnScreenOf(button);
  EXPECT_EQ(menu->window->platform->windowRect.left, anchor.left);
  // The menu overlaps the button's last pixel row: a button whose bottom is at 200 gets a menu
  // whose top is at 199.
  EXPECT_EQ(menu->window->platform->windowRect.top, anchor.bottom - 1);
  EXPECT_TRUE(GetMenuItem(menu, 1).IsChecked());
  EXPECT_FALSE(GetMenuItem(menu, 0).IsChecked());
  EXPECT_TRUE(GetMenuItem(menu, 3).IsSeparator());

  notices.clear();
  screen.Click(MenuRow(menu, 4));  // the disabled row: dismissed, nothing chosen
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(button->Menu().IsOpen());
  EXPECT_EQ(button->Menu().SelectedItem(), 1);

  screen.Click(Centre(button));
  // The same menu pointer serves after a dismissal and a second opening, and is read again after
  // the choice. A control's menu outlives its closing, unlike the context popup.
  screen.Click(MenuRow(menu, 2));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, 203u) << "the item has none: the button's";
  EXPECT_EQ(notices[0].kind, uint32_t{NoticeAction});
  EXPECT_EQ(notices[0].argument, 2);
  EXPECT_EQ(notices[0].argument2, 2) << "the item's value";
  EXPECT_EQ(button->Menu().SelectedItem(), 2);
  EXPECT_TRUE(GetMenuItem(menu, 2).IsChecked());
  EXPECT_FALSE(GetMenuItem(menu, 1).IsChecked());
  EXPECT_FALSE(button->classState & 0x01);
}

TEST_F(PopupButtonMenuTest, PressDragReleaseChoosesInOneGesture) {
  screen.Press(Centre(button));
  ASSERT_TRUE(button->Menu().IsOpen());
  screen.MoveTo(MenuRow(Menu(), 0));
  notices.clear();
  screen.Release(MenuRow(Menu(), 0));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].argument, 0);
  EXPECT_EQ(notices[0].argument2, 0);
  EXPECT_EQ(button->Menu().SelectedItem(), 0);
  EXPECT_FALSE(button->Menu().IsOpen());

  // Choosing the item already chosen sends nothing.
  screen.Click(Centre(button));
  notices.clear();
  screen.Click(MenuRow(Menu(), 0));
  EXPECT_TRUE(notices.empty());
}

// The press that opened a menu ends in the menu's window; the window it started in
// must still let go of it, or the button it pressed keeps every move to itself.
TEST_F(PopupButtonMenuTest, TheOpeningPressLeavesNoCaptureBehind) {
  struct Case {
    const char* name;
    bool dragRelease;
  };
  // Both cases run in one window, so the second also starts from whatever the first left behind.
  for (const Case& c : {Case{"click, then click a row", false}, Case{"press, drag, release", true}}) {
    if (c.dragRelease) {
      screen.Press(Centre(button));
      screen.MoveTo(MenuRow(Menu(), 2));
      screen.Release(MenuRow(Menu(), 2));
    } else {
      screen.Click(Centre(button));
      EXPECT_FALSE(RootHoldsCapture()) << c.name << ": once the opening click is over";
      screen.Click(MenuRow(Menu(), 2));
    }
    EXPECT_FALSE(RootHoldsCapture()) << c.name;
    EXPECT_FALSE(HoldsPress(*button)) << c.name;
    // The other controls of the window follow the pointer again.
    screen.MoveTo(Centre(other));
    EXPECT_TRUE(other->flags & FlagMouseOver) << c.name;
    EXPECT_EQ(Root(window).hoveredChild, other) << c.name;
    // Leaves both controls, so the next round has to earn its hover afresh. Selecting item 1 again
    // then keeps row 2 a real change, as choosing the item already chosen sends nothing.
    screen.MoveTo(At(window, 400, 300));
    button->Menu().SelectItem(1);
  }
}

// ---------------------------------------------------------------------------------
// The clipboard and the document opener.

TEST_F(InterfaceServicesTest, CopyAndPasteBetweenTwoFieldsGoThroughTheScreensClipboard) {
  TextField* from = CreateTextField(&Root(window), {10, 10, 200, 36}, OptionVisible, 0, 0, 0);
  TextField* to = CreateTextField(&Root(window), {10, 50, 200, 76}, OptionVisible, 0, 0, 0);
  // A byte above 127 and a carriage return must both survive the trip unchanged. The hex escape
  // ends at the space; a hex digit directly after it would be read as part of the escape.
  const std::string text = "caf\xE9 line\rtwo";
  from->SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  screen.Click(Centre(from));
  screen.KeyDown(KeyA, 'a', Ctrl);
  // Letter codes are taken to run on from KeyA, so 'c' is KeyA + 2 and 'v' is KeyA + 21. Copy
  // takes the selection, hence the select-all before it.
  screen.KeyDown(KeyA + ('c' - 'a'), 'c', Ctrl);
  EXPECT_EQ(screen.ClipboardText(), text);

  screen.Click(Centre(to));
  screen.KeyDown(KeyA + ('v' - 'a'), 'v', Ctrl);
  uint8_t pasted[64];
  size_t length = to->GetText(pasted, sizeof pasted);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pasted), length), text);

  // Text another program put there arrives the same way.
  screen.PutClipboardText("from elsewhere");
  // Selecting everything makes the second paste replace the first instead of adding to it.
  screen.KeyDown(KeyA, 'a', Ctrl);
  screen.KeyDown(KeyA + ('v' - 'a'), 'v', Ctrl);
  length = to->GetText(pasted, sizeof pasted);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pasted), length), "from elsewhere");
}

TEST_F(InterfaceServicesTest, ALabelsCopyMenuPutsItsTextOnTheScreensClipboard) {
  const std::string text = "10.0.0.7:10200";
  Label* label = CreateLabel(&Root(window), {10, 10, 200, 26}, OptionVisible,
                             reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, 0);
  screen.Settle();
  screen.Click(Centre(label), 2);
  ASSERT_TRUE(label->copyMenu && label->copyMenu->IsOpen());
  PopupMenu* menu = static_cast<PopupControlMenu&>(*label->copyMenu).Menu();
  EXPECT_EQ(MenuItemText(menu, 0).text, "Copy Text To Clipboard");
  screen.Click(MenuRow(menu, 0));
  EXPECT_EQ(screen.ClipboardText(), text);
  // Passes whether the field has let go of its menu or merely closed it.
  EXPECT_FALSE(label->copyMenu && label->copyMenu->IsOpen());
  EXPECT_FALSE(RootHoldsCapture());
}

TEST_F(InterfaceServicesTest, TheHotKeyMenuChecksTheKeyAndTogglesAModifier) {
  HotKeyField* field = static_cast<HotKeyField*>(CreateView<HotKeyField>(&Root(window), {10, 10, 160, 36}, OptionVisible));
  field->keyCode = KeyA;
  screen.Settle();
  screen.Press(Centre(field), 2);
  ASSERT_TRUE(field->keyMenu && field->keyMenu->IsOpen());
  PopupMenu* menu = static_cast<PopupControlMenu&>(*field->keyMenu).Menu();
  const int32_t a = FindMenuItemByValue(menu, KeyA);
  // A missing value must stop the test here, before the index is converted to an unsigned type.
  ASSERT_GE(a, 0);
  EXPECT_TRUE(GetMenuItem(menu, size_t(a)).IsChecked());
  // "Shift" is the fourth of the five modifier items at the end.
  const size_t shift = MenuItemCount(menu) - 2;
  // The five modifiers fill count - 5 to count - 1, which puts the fourth at count - 2.
  ASSERT_EQ(MenuItemText(menu, shift).text, "Shift");
  // Press, drag onto the row (scrolled into view first: the menu is taller than the
  // screen) and release.
  MenuView* view = OpenMenuView(menu);
  ASSERT_NE(view, nullptr);
  // Each wheel step can move the row, so its rectangle is read anew every time. The limit of 200
  // steps ends the loop if the menu does not scroll.
  for (int i = 0; i < 200 && view->RowRect(shift).bottom > view->Layout().visibleHeight; ++i)
    screen.Wheel(MenuRow(menu, 0), -120);
  Rect content = PlatformGetFrame(menu->window->platform);
  Point row{content.left + 30, content.top + (view->RowRect(shift).top + view->RowRect(shift).bottom) / 2};
  screen.MoveTo(row, 0);
  screen.Release(row, 2);
  EXPECT_EQ(field->modifiers, uint32_t{ModShift});
  EXPECT_EQ(field->keyCode, KeyA);
  EXPECT_FALSE(field->keyMenu && field->keyMenu->IsOpen());
}

TEST_F(InterfaceServicesTest, AnEmptyScreenClipboardPastesNothing) {
  TextField* field = CreateTextField(&Root(window), {10, 10, 200, 36}, OptionVisible, 0, 0, 0);
  field->SetText(reinterpret_cast<const uint8_t*>("keep"), 4);
  screen.Click(Centre(field));
  screen.KeyDown(KeyA + ('v' - 'a'), 'v', Ctrl);
  uint8_t out[16];
  // GetText fills the buffer while the arguments are evaluated, before the string constructor
  // reads from it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), field->GetText(out, sizeof out)), "keep");
}

// A stand-in xdg-open first on PATH records the address it was asked to open.
TEST_F(InterfaceServicesTest, AControlClickedAddressOpensThroughTheDesktop) {
  testing::TempFolder folder;
  const std::string record = folder.PathOf("arguments");
  // The script writes under another name and then renames, so the polling loop below cannot read a
  // half-written record. Each argument gets its own line, so an extra one would fail the
  // comparison.
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + record + ".part\nmv " + record + ".part " + record + "\n";
  ASSERT_TRUE(folder.WriteFile("xdg-open", script));
  ASSERT_EQ(chmod(folder.PathOf("xdg-open").c_str(), 0755), 0);
  const char* old = std::getenv("PATH");
  // The old PATH stays behind the folder because the script still has to find mv.
  testing::ScopedEnvironment path("PATH", (folder.Path() + ":" + (old ? old : "/usr/bin:/bin")).c_str());

  TextField* field = CreateTextField(&Root(window), {10, 10, 300, 36}, OptionVisible, 0, 0, 0);
  const std::string text = "www.example.com";
  field->SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  screen.Settle();
  // The field spans y 10 to 36, so 23 is its middle, and x 30 is 20 pixels in from its left edge,
  // over the text.
  screen.Click(At(window, 30, 23), 1, ModControl);
  std::string opened = "<missing>";
  // The opener runs as a separate process, so its record is awaited for up to 500 pauses of 10 ms,
  // about five seconds.
  for (int i = 0; i < 500 && opened == "<missing>"; ++i) {
    std::ifstream file(record);
    if (file) opened.assign(std::istreambuf_iterator<char>(file), {});
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(opened, "http://www.example.com\n");
}

}  // namespace
}  // namespace tandrel
