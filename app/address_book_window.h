// The address book window "Tandrel Address Book": one list of the items by name,
// filling the window. Made hidden at start-up; its close box only hides it.
// Double-click or Return edits an item; the context menu makes, edits, calls and
// deletes items; the window menu and Command+N make a new one.
#pragma once

#include "app/dialog_window.h"

namespace tandrel {

struct Application;
class ListView;

struct AddressBookWindow : DialogWindow {
  ListView* list = nullptr;
};

// The list's rows.
constexpr int32_t AddressBookRowHeight = 18;

// Makes the hidden window (once; nothing without a screen).
void CreateAddressBookWindow(Application& app);
// Command 14: shows it in front (made again if it was gone).
void ShowAddressBookWindow(Application& app);
// Command 40.
void HideAddressBookWindow(Application& app);
// The list follows the address book: one row per item, in its order.
void RefreshAddressBookList(Application& app);
// Its zoom box: the window fitted to the list's rows and widest name.
void ZoomAddressBookWindow(Application& app);

}  // namespace tandrel
