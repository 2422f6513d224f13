/*
 * Carries out the user's actions on address book items: call, edit, save and delete. An item
 * reaches a function by row, but an open editor remembers it by identifier, because rows shift
 * whenever the book changes. Saving reads the fields, tests them, builds a fresh item and puts it
 * in the place of the old one. Changes to the book are followed by a rebuilt Connect popup and a
 * refreshed list, since both address items by position. The open editors are owned by
 * app.windows.itemEditors.
 */
#include "app/address_book_commands.h"

#include <string>

#include <algorithm>
#include <memory>

#include "app/address_book_window.h"
#include "app/app_alerts.h"
#include "app/application.h"
#include "app/connect_window.h"
#include "app/call.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "sound/sound_beep.h"
#include "ui/view/view_notice.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

// The most of the Address field that is read.
constexpr size_t AddressReadMax = 256;

// Texts longer than a PString holds are cut to 255 characters.
PString CutText(const std::string& text) { return PString::From(text); }

// Frees the editor, so a caller must copy what it still needs from it beforehand.
void RemoveEditor(Application& app, ItemEditor& editor) {
  auto& editors = app.windows.itemEditors;
  for (auto it = editors.begin(); it != editors.end(); ++it) {
    if (it->get() != &editor) continue;
    // The owner is moved out first, so that erase drops an empty slot and the window lives until
    // it has been closed. The erase invalidates the iterators, hence the return straight after.
    WindowOwner<ItemEditor> closing = std::move(*it);
    editors.erase(it);
    CloseDialogWindow(closing);
    return;
  }
}

ItemEditor* AddEditor(Application& app, std::string_view title) {
  if (!WindowLayerStarted()) return nullptr;
  app.windows.itemEditors.push_back(CreateItemEditorWindow(title));
  // The list keeps ownership; the plain pointer is good until RemoveEditor.
  return app.windows.itemEditors.back().get();
}

void Show(ItemEditor* editor) {
  ShowWindowInFront(editor);
}

}  // namespace

void CallAddressBookEntry(Application& app, size_t position) {
  const AddressBookItem* item = app.addressBook.At(position);
  if (!item) return;
  // Without an address there is nothing to dial, so the user gets the dialog to complete it.
  if (item->address.Length() == 0) {
    OpenConnectDialogForItem(app, position);
    return;
  }
  PlaceCall(app, "", item->address.View(), item->outgoingLogin.View(), item->key);
}

ItemEditor* OpenNewItemEditor(Application& app) {
  ItemEditor* editor = AddEditor(app, "New Address Book Item");
  Show(editor);
  return editor;
}

ItemEditor* OpenItemEditor(Application& app, size_t row) {
  const AddressBookItem* item = app.addressBook.At(row);
  if (!item) return nullptr;
  ItemEditor* editor = AddEditor(app, "Edit: " + std::string(item->name.View()));
  if (!editor) return nullptr;
  SetFieldText(editor->name, item->name.View());
  SetFieldText(editor->address, item->address.View());
  SetFieldText(editor->outgoingLogin, item->outgoingLogin.View());
  SetFieldText(editor->incomingLogin, item->incomingLogin.View());
  SetFieldText(editor->comments, item->comments.View());
  // Makes the later save replace this item. A new editor leaves it 0, which no item in the book
  // has.
  editor->identifier = item->identifier;
  // An item without a password has nothing to stand for: its field starts empty.
  if (!IsGuestKey(item->key)) editor->stored.KeepKey(item->key);
  Show(editor);
  return editor;
}

void OpenConnectDialogForItem(Application& app, size_t row) {
  const AddressBookItem* item = app.addressBook.At(row);
  if (!item) return;
  const bool lendsKey = item->outgoingLogin.Length() > 0;
  OpenFilledConnectDialog(app, item->address.View(), item->outgoingLogin.View(), lendsKey ? &item->key : nullptr);
}

void DeleteItemAt(Application& app, size_t row) {
  if (!app.addressBook.At(row)) return;
  app.addressBook.RemoveAt(row);
  RebuildConnectMenu(app);
  RefreshAddressBookList(app);
}

bool SaveItemEditor(Application& app, ItemEditor& editor) {
  const std::string name = FieldText(editor.name);
  if (name.empty()) {
    SoundBeep();
    return false;
  }
  PString address = FirstWordOfAddress(FieldText(editor.address, AddressReadMax));
  PString incoming = CutText(FieldText(editor.incomingLogin));
  if (incoming.Length() > 0) {
    const AddressBookItem* holder = app.addressBook.FindItemByIncomingLogin(incoming.View());
    // An item may keep its own login: editing item 7, a holder with identifier 7 passes. A new
    // editor has identifier 0, so whichever item holds the login refuses the save.
    if (holder && holder->identifier != editor.identifier) {
      ShowDuplicateLoginAlert();
      return false;
    }
  }

  auto item = std::make_unique<AddressBookItem>();
  item->identifier = editor.identifier != 0 ? editor.identifier : app.addressBook.NewItemIdentifier();
  // Taken after both refusals, so an editor that stays open still has its key.
  item->key = editor.stored.TakeKey();
  item->name = CutText(name);
  item->address = address;
  item->outgoingLogin = CutText(FieldText(editor.outgoingLogin));
  item->incomingLogin = incoming;
  item->comments = CutText(FieldText(editor.comments));

  // With a kept identifier this also drops the old version of the item, even when a new name moves
  // it to another row.
  app.addressBook.InsertItem(std::move(item));
  RemoveEditor(app, editor);
  RebuildConnectMenu(app);
  RefreshAddressBookList(app);
  // A failed write is shown; the item stays saved in memory and goes out with the
  // next save.
  SaveSettings(app);
  return true;
}

void DeleteEditedItem(Application& app, ItemEditor& editor) {
  // Copied now because RemoveEditor ends the editor. The row is looked up afterwards by
  // identifier, as the item may have moved or gone since the editor opened.
  uint32_t identifier = editor.identifier;
  RemoveEditor(app, editor);
  if (identifier == 0) return;
  ptrdiff_t row = app.addressBook.PositionOf(app.addressBook.FindItemByIdentifier(identifier));
  if (row >= 0) DeleteItemAt(app, static_cast<size_t>(row));
}

void CloseItemEditor(Application& app, ItemEditor& editor) { RemoveEditor(app, editor); }

ItemEditor* FindItemEditor(Application& app, const ViewNotice& notice) {
  // The notice's window is compared with the open editors and not cast, so a command from another
  // kind of window finds none.
  if (!notice.window) return nullptr;
  for (const WindowOwner<ItemEditor>& editor : app.windows.itemEditors)
    if (editor.get() == notice.window) return editor.get();
  return nullptr;
}

// Must follow each insertion or removal, because the lines carry positions. With Ann, Bob and Cy,
// deleting Ann moves Bob from 1 to 0, and an old line for Bob would call Cy.
void RebuildConnectMenu(Application& app) { FillConnectPopup(app, ConnectMenuLines(app.addressBook)); }

}  // namespace tandrel
