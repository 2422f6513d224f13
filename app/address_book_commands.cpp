#include "app/address_book_commands.h"

#include <string.h>

#include <algorithm>
#include <memory>

#include "app/app_alerts.h"
#include "app/application.h"
#include "app/call.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "sound/sound_beep.h"
#include "ui/view/view_notice.h"

namespace tandrel {

namespace {

// Texts longer than a PString holds are cut to 255 characters.
PString CutText(const std::string& text) { return PString::From(text); }

void RemoveEditor(Application& app, ItemEditor& editor) {
  std::erase_if(app.windows.itemEditors,
                [&](const std::unique_ptr<ItemEditor>& open) { return open.get() == &editor; });
}

ItemEditor& AddEditor(Application& app, const char* title) {
  auto editor = std::make_unique<ItemEditor>();
  editor->title = PString::From(title);
  app.windows.itemEditors.push_back(std::move(editor));
  return *app.windows.itemEditors.back();
}

std::string Text(const PString& text) { return std::string(text.View()); }

}  // namespace

PasswordFieldState::~PasswordFieldState() { Wipe(); }

void PasswordFieldState::Wipe() {
  explicit_bzero(typed_.data(), typed_.size());
  typed_.clear();
  explicit_bzero(kept_.data(), kept_.size());
  marked_ = false;
}

void PasswordFieldState::KeepKey(const LoginKey& key) {
  Wipe();
  kept_ = key;
  marked_ = true;
}

void PasswordFieldState::Type(std::string_view text) {
  Wipe();
  typed_.assign(text);
}

LoginKey PasswordFieldState::TakeKey() {
  LoginKey key{};
  if (marked_) {
    key = kept_;
    explicit_bzero(kept_.data(), kept_.size());
    marked_ = false;
    return key;
  }
  DeriveLoginKey(typed_.data(), typed_.size(), &key);
  return key;
}

void CallAddressBookEntry(Application& app, size_t position) {
  const AddressBookItem* item = app.addressBook.At(position);
  if (!item) return;
  if (item->address.Length() == 0) {
    OpenConnectDialogForItem(app, position);
    return;
  }
  PlaceCall(app, "", item->address.View(), item->outgoingLogin.View(), item->key);
}

ItemEditor& OpenNewItemEditor(Application& app) { return AddEditor(app, "New Address Book Item"); }

ItemEditor* OpenItemEditor(Application& app, size_t row) {
  const AddressBookItem* item = app.addressBook.At(row);
  if (!item) return nullptr;
  ItemEditor& editor = AddEditor(app, "Edit: ");
  PStringAppendChars(editor.title.Ref(), item->name.Chars(), item->name.Length());
  editor.name = Text(item->name);
  editor.address = Text(item->address);
  editor.outgoingLogin = Text(item->outgoingLogin);
  editor.incomingLogin = Text(item->incomingLogin);
  editor.comments = Text(item->comments);
  editor.identifier = item->identifier;
  // An item without a password has nothing to stand for: its field starts empty.
  if (!IsGuestKey(item->key)) editor.password.KeepKey(item->key);
  return &editor;
}

void OpenConnectDialogForItem(Application& app, size_t row) {
  const AddressBookItem* item = app.addressBook.At(row);
  if (!item) return;
  app.windows.connectDialogFields.reset();
  auto dialog = std::make_unique<ConnectDialogFields>();
  dialog->address = Text(item->address);
  dialog->login = Text(item->outgoingLogin);
  if (item->outgoingLogin.Length() > 0) dialog->password.KeepKey(item->key);
  app.windows.connectDialogFields = std::move(dialog);
}

void DeleteItemAt(Application& app, size_t row) {
  if (!app.addressBook.At(row)) return;
  app.addressBook.RemoveAt(row);
  RebuildConnectMenu(app);
}

bool SaveItemEditor(Application& app, ItemEditor& editor) {
  if (editor.name.empty()) {
    SoundBeep();
    return false;
  }
  PString address = FirstWordOfAddress(editor.address);
  PString incoming = CutText(editor.incomingLogin);
  if (incoming.Length() > 0) {
    const AddressBookItem* holder = app.addressBook.FindItemByIncomingLogin(incoming.View());
    if (holder && holder->identifier != editor.identifier) {
      ShowDuplicateLoginAlert();
      return false;
    }
  }

  auto item = std::make_unique<AddressBookItem>();
  item->identifier = editor.identifier != 0 ? editor.identifier : app.addressBook.NewItemIdentifier();
  item->key = editor.password.TakeKey();
  item->name = CutText(editor.name);
  item->address = address;
  item->outgoingLogin = CutText(editor.outgoingLogin);
  item->incomingLogin = incoming;
  item->comments = CutText(editor.comments);

  app.addressBook.InsertItem(std::move(item));
  RemoveEditor(app, editor);
  RebuildConnectMenu(app);
  // A failed write is shown; the item stays saved in memory and goes out with the
  // next save.
  SaveSettings(app);
  return true;
}

void DeleteEditedItem(Application& app, ItemEditor& editor) {
  uint32_t identifier = editor.identifier;
  RemoveEditor(app, editor);
  if (identifier == 0) return;
  ptrdiff_t row = app.addressBook.PositionOf(app.addressBook.FindItemByIdentifier(identifier));
  if (row >= 0) DeleteItemAt(app, static_cast<size_t>(row));
}

void CloseItemEditor(Application& app, ItemEditor& editor) { RemoveEditor(app, editor); }

ItemEditor* FindItemEditor(Application& app, const ViewNotice& notice) {
  for (const std::unique_ptr<ItemEditor>& editor : app.windows.itemEditors) {
    if (notice.window ? editor->window.get() == notice.window : editor.get() == notice.view) return editor.get();
  }
  return nullptr;
}

void RebuildConnectMenu(Application& app) { FillConnectPopup(app, ConnectMenuLines(app.addressBook)); }

}  // namespace tandrel
