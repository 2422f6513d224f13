/*
 * Shows the address book as a list that holds no copy of the items: each row is drawn from the
 * book at the moment of painting. Whoever changes the book must therefore call
 * RefreshAddressBookList to bring the row count, selection and picture into line. The window's
 * menus, shortcut and double-click only send commands, which HandleCommand carries out. Its
 * callbacks hold a reference to the Application, which must outlive the window.
 */
#include "app/address_book_window.h"

#include <algorithm>

#include "app/application.h"
#include "app/commands.h"
#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"
#include "ui/look/control_look.h"
#include "ui/text/list_view.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr int32_t Width = 290;
constexpr int32_t Height = 200;
constexpr uint32_t BackgroundElement = 15;
constexpr int32_t NameInset = 10;
// The zoomed window is the list's own size and this much more, at least 100 by 100.
constexpr int32_t ZoomExtraWidth = 15;
constexpr int32_t ZoomExtraHeight = 34;
constexpr int32_t ZoomMinimum = 100;

AddressBookWindow* WindowOf(Application& app) { return app.windows.addressBook.get(); }

void DrawItemRow(Application& app, Canvas& canvas, const Rect& face, int32_t row, uint32_t state) {
  // A row past the end of the book draws nothing, which covers a paint between a removal and the
  // refresh. A negative row becomes a huge number in the cast and is refused by At as well.
  const AddressBookItem* item = app.addressBook.At(static_cast<size_t>(row));
  if (!item) return;
  CanvasSetColour(&canvas, ListRowTextColour(state));
  DrawTextTruncated(&canvas, 0u, {face.left + NameInset, face.top, face.right - 4, face.bottom}, reinterpret_cast<const uint8_t*>(item->name.Chars()),
                    item->name.Length(), TextAlignMiddle);
}

bool FillContextMenu(ContextMenu& menu, int32_t row) {
  // A click below the last row belongs to no item. HandleCommand drops negative rows too, so the
  // item commands have nothing to act on there.
  const bool onRow = row >= 0;
  menu.Add("New...", CmdNewItem);
  menu.Add("Edit", CmdEditItem, onRow);
  menu.Add("Connect...", CmdConnectToItem, onRow);
  menu.AddSeparator();
  menu.Add("Delete", CmdDeleteItem, onRow);
  return true;
}

}  // namespace

void CreateAddressBookWindow(Application& app) {
  // ShowAddressBookWindow calls this each time, so an existing window must be left as it is.
  if (!WindowLayerStarted() || app.windows.addressBook) return;
  auto window = CreateDialogWindow<AddressBookWindow>(
      Width, Height, WindowCloseBox | WindowZoomBox | WindowMenuBox | WindowResizable | DialogPlacement,
      "Tandrel Address Book", CmdHideAddressBook);
  PlatformSetSizeLimits(window->platform, 100, 50, 4000, 4000);
  PlatformSetBackgroundElement(window->platform, BackgroundElement);
  SetShortcuts(window.get(), {{CmdNewItem, 'n', ModifierCommand}});
  window->onWindowMenu = [](Window&, WindowMenuItems& menu, uint32_t) { menu.Add("New...", CmdNewItem); };
  // Box 0 zooms to fit the content; the other box minimises.
  window->onBox = [&app](Window& w, uint32_t, int which) {
    if (which == 0)
      ZoomAddressBookWindow(app);
    else
      PlatformMinimise(w.platform);
  };
  ContainerView& root = DialogRoot(*window);
  ListView* list = CreateListView(&root, {0, 0, Width, Height},
                                  OptionVisible | LayoutRightFollowsRight | LayoutBottomFollowsBottom, CmdEditItem,
                                  ScrollerVerticalBar, AddressBookRowHeight,
                                  RowSingleSelection | RowContextClicks | RowDoubleClickOpens);
  list->onDrawRow = [&app](Canvas& canvas, const Rect& face, int32_t row, uint32_t state) {
    DrawItemRow(app, canvas, face, row, state);
  };
  list->onContextMenu = [](ListView&, ContextMenu& menu, int32_t row, uint32_t) {
    return FillContextMenu(menu, row);
  };
  root.SetFocusChild(list);
  window->list = list;
  // Stored before the refresh, which finds the window through app.windows and would otherwise do
  // nothing.
  app.windows.addressBook = std::move(window);
  RefreshAddressBookList(app);
}

void ShowAddressBookWindow(Application& app) {
  CreateAddressBookWindow(app);
  if (AddressBookWindow* window = WindowOf(app)) ShowWindowInFront(window);
}

void HideAddressBookWindow(Application& app) { HideWindow(WindowOf(app)); }

void RefreshAddressBookList(Application& app) {
  AddressBookWindow* window = WindowOf(app);
  if (!window || !window->list) return;
  ListView& list = *window->list;
  // Selection goes by row number, not by item. With row 2 of three selected, removing an item
  // leaves two rows, and 2 >= 2 clears the selection. A number still in range is left alone here,
  // though another item may now stand there.
  const int32_t selected = list.SelectedRow();
  list.SetRowCount(static_cast<int32_t>(app.addressBook.Count()));
  if (selected >= list.Rows().RowCount()) list.SelectRow(-1);
  // Needed even when the count is unchanged: a renamed item alters the text of its row and perhaps
  // the order.
  InvalidateWholeView(&list);
}

void ZoomAddressBookWindow(Application& app) {
  AddressBookWindow* window = WindowOf(app);
  if (!window || !window->list) return;
  int32_t widest = 0;
  for (const auto& item : app.addressBook.Items())
    widest = std::max(widest, TextWidth(0u, reinterpret_cast<const uint8_t*>(item->name.Chars()), item->name.Length()));
  // Names must be measured in the font DrawItemRow uses. A widest name of 120 gives a list of 140
  // and a window of 155; drawing takes 14 of the 140 for margins, leaving 126 for the name. An
  // empty book gives 35, raised to 100.
  const int32_t listWidth = widest + 2 * NameInset;
  const int32_t listHeight = window->list->Rows().ContentHeight();
  ResizeWindow(window, std::max(listWidth + ZoomExtraWidth, ZoomMinimum),
               std::max(listHeight + ZoomExtraHeight, ZoomMinimum));
}

}  // namespace tandrel
