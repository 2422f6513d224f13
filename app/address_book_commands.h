// What the address book's commands do: calling an item from the Connect popup, the
// item editor (new, edit, save, delete, cancel), deleting from the list, the Connect
// dialog filled in from an item, and the Connect popup's lines. The editors and the
// Connect dialog are windows: without a screen none is opened.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/item_editor_window.h"

namespace tandrel {

struct Application;
struct ViewNotice;

// Command 3: calls the item at that position at once, or opens the Connect dialog
// filled from it when it has no address. Nothing for a position without an item.
void CallAddressBookEntry(Application& app, size_t position);

// Command 19: a new, empty editor titled "New Address Book Item", shown. Null (and
// nothing opened) without a screen.
ItemEditor* OpenNewItemEditor(Application& app);
// Command 20: an editor of the item at the row, titled "Edit: " and its name, its
// password field marked unless the item's key is the GuestKey. Null (and nothing
// opened) for a row without an item or without a screen.
ItemEditor* OpenItemEditor(Application& app, size_t row);

// Command 21: replaces any open Connect dialog by one filled from the item at the
// row; an item with an outgoing login lends it its key as the stored password.
void OpenConnectDialogForItem(Application& app, size_t row);

// Command 22: removes the item at the row (no confirmation; the file is not written)
// and rebuilds the Connect popup.
void DeleteItemAt(Application& app, size_t row);

// Command 23. An empty name beeps and a taken incoming login shows "Duplicate Login":
// both leave the editor open and return false. Otherwise the item is stored under the
// editor's identifier (or a new one), the editor closes, the Connect popup is rebuilt
// and the settings are saved; returns true.
bool SaveItemEditor(Application& app, ItemEditor& editor);
// Command 24: closes the editor and deletes the item it edits, if it has one.
void DeleteEditedItem(Application& app, ItemEditor& editor);
// Command 41: closes the editor without saving.
void CloseItemEditor(Application& app, ItemEditor& editor);

// The editor a command came from: the one whose window is the notice's window.
ItemEditor* FindItemEditor(Application& app, const ViewNotice& notice);

// Refills the main window's Connect popup from the address book.
void RebuildConnectMenu(Application& app);

}  // namespace tandrel
