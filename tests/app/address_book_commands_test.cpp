/*
 * Drives the address book through its item editors, the command handler and the Connect popup, and
 * checks the item list, the popup's lines, the settings file and the alerts after each step. One
 * fixture holds a screen, an application and its main window, and clears the settings folder
 * around each test. Items enter either directly through Add, which touches neither popup nor file,
 * or through an editor and SaveItemEditor, which does the full work. Rows are looked up again by
 * name after each change, because the list is kept in name order and positions shift.
 */
#include "app/address_book_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/commands.h"
#include "app/settings_file.h"
#include "app/main_window.h"
#include "tests/app/app_screen.h"
#include "tests/support/alert_capture.h"
#include "ui/text/password_field.h"
#include "ui/text/text_field.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::AlertCapture;
using testing::TypePassword;

// Gives the key a password should end up as, so tests can compare stored keys without ever reading
// a password back from an item or a field.
LoginKey KeyOf(const std::string& password) {
  LoginKey key{};
  DeriveLoginKey(password.data(), password.size(), &key);
  return key;
}

// XDG_CONFIG_HOME must be set before the tests run, since a path cannot be built from a null
// pointer. It should name a scratch directory: the fixture deletes the tandrel folder below it.
std::filesystem::path SettingsFolder() { return std::filesystem::path(getenv("XDG_CONFIG_HOME")) / "tandrel"; }

// Members are built in the order they are declared, so the screen exists before the application
// and the application before its main window; they are destroyed in reverse. Keep that order when
// adding members.
class AddressBookCommandsTest : public ::testing::Test {
 protected:
  // Starting without the folder is what lets a test take the presence or absence of Tandrel.stg as
  // proof that it did or did not write the file. The error code overload keeps a failed removal
  // from throwing.
  void SetUp() override { std::filesystem::remove_all(SettingsFolder(), ignored); }
  void TearDown() override { std::filesystem::remove_all(SettingsFolder(), ignored); }

  // An item as the settings file would bring it.
  void Add(const char* name, uint32_t identifier, const char* incoming = "", const char* address = "",
           const char* outgoing = "", const LoginKey& key = GuestKey) {
    // The item goes in without the checks of SaveItemEditor and without a popup rebuild, so a test
    // that reads popup lines after Add calls RebuildConnectMenu first.
    auto item = std::make_unique<AddressBookItem>();
    item->name = PString::From(name);
    item->identifier = identifier;
    item->incomingLogin = PString::From(incoming);
    item->address = PString::From(address);
    item->outgoingLogin = PString::From(outgoing);
    item->key = key;
    app.addressBook.InsertItem(std::move(item));
  }

  // Fills a new editor and saves it.
  bool SaveNew(const std::string& name, const std::string& incoming = "", const std::string& password = "") {
    // When the save is refused the editor stays in app.windows.itemEditors, where a test can still
    // inspect it. After a successful save it has left that list, so the pointer is not used again.
    ItemEditor* editor = OpenNewItemEditor(app);
    SetFieldText(editor->name, name);
    SetFieldText(editor->incomingLogin, incoming);
    TypePassword(editor->password, password);
    return SaveItemEditor(app, *editor);
  }

  // Names in list order, so one comparison checks both which items are left and how they are
  // sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : app.addressBook.Items()) names.emplace_back(item->name.View());
    return names;
  }

  // Compares the exact name, case included, and gives the first match. A row holds only until the
  // next insert, rename or delete, so callers ask again each time.
  size_t RowOf(const std::string& name) const {
    for (size_t i = 0; i < app.addressBook.Count(); ++i)
      if (app.addressBook.At(i)->name.View() == name) return i;
    // Not a valid row. Narrowed to int32_t for a command argument it becomes -1, which the
    // commands treat as no row at all.
    return SIZE_MAX;
  }

  // The Connect popup's lines as the main window holds them.
  ControlMenu& Popup() { return TheMainWindow(app)->connect->Menu(); }
  const ControlMenuItem& Line(size_t index) { return Popup().Item(index); }

  testing::AppScreen screen;
  Application app;
  // The main window holds the Connect popup.
  const bool mainWindowMade = (CreateMainWindow(app), true);
  std::error_code ignored;
};

// TakeKey consumes what it returns, so the order of the calls matters here: a second call without
// a new KeepKey or typing sees an empty field.
TEST_F(AddressBookCommandsTest, AStoredPasswordServesOnceAndTypingReplacesIt) {
  ItemEditor* editor = OpenNewItemEditor(app);
  StoredPassword& field = editor->stored;
  LoginKey stored = KeyOf("secret");
  field.KeepKey(stored);
  EXPECT_TRUE(field.Marked());
  // The field only shows that a password is stored: it holds nothing of it.
  EXPECT_TRUE(editor->password->ShowsStored());
  EXPECT_EQ(editor->password->Length(), 0u);
  EXPECT_EQ(field.TakeKey(), stored);
  // Once used, the kept key is gone: the empty field now stands for the guest key.
  EXPECT_FALSE(field.Marked());
  EXPECT_FALSE(editor->password->ShowsStored());
  EXPECT_EQ(field.TakeKey(), GuestKey);

  // The key is kept again because the first half used it up. This time typing comes before
  // TakeKey, and the typed password wins over the kept key.
  field.KeepKey(stored);
  TypePassword(editor->password, "other");
  EXPECT_FALSE(field.Marked());
  EXPECT_EQ(field.TakeKey(), KeyOf("other"));
}

TEST_F(AddressBookCommandsTest, SavedItemTakesTheFirstWordOfItsAddressAndCutTexts) {
  ItemEditor* editor = OpenNewItemEditor(app);
  EXPECT_EQ(editor->platform->title, "New Address Book Item");
  // Identifier 0 marks an editor for an item that does not exist yet; the real identifier, 1 in
  // the empty list here, is given out on saving.
  EXPECT_EQ(editor->identifier, 0u);
  // Longer than an item can hold: of the 300 characters the saved name keeps the first 255, and
  // the 400 of the comment are cut to the same length.
  SetFieldText(editor->name, std::string(300, 'n'));
  // Leading spaces are skipped and the text ends at the next space, which leaves
  // host.example:10300 with its port.
  SetFieldText(editor->address, "  host.example:10300 and more");
  SetFieldText(editor->outgoingLogin, "me");
  SetFieldText(editor->incomingLogin, "you");
  SetFieldText(editor->comments, std::string(400, 'c'));
  TypePassword(editor->password, "secret");
  ASSERT_TRUE(SaveItemEditor(app, *editor));
  EXPECT_TRUE(app.windows.itemEditors.empty());

  ASSERT_EQ(app.addressBook.Count(), 1u);
  const AddressBookItem& item = *app.addressBook.At(0);
  EXPECT_EQ(item.name.View(), std::string(255, 'n'));
  EXPECT_EQ(item.address.View(), "host.example:10300");
  EXPECT_EQ(item.outgoingLogin.View(), "me");
  EXPECT_EQ(item.incomingLogin.View(), "you");
  EXPECT_EQ(item.comments.Length(), 255u);
  EXPECT_EQ(item.identifier, 1u);
  EXPECT_EQ(item.key, KeyOf("secret"));
  // The Connect popup lists it, and the settings file holds it.
  ASSERT_EQ(Popup().ItemCount(), 4u);
  EXPECT_EQ(Line(3).text, std::string(255, 'n'));
  EXPECT_EQ(Line(3).command, CmdCallAddressBookEntry);
  std::ifstream file(SettingsFolder() / "Tandrel.stg", std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a vector.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A second application that knows nothing but these bytes, so an item and key found in it can
  // only have come through the file.
  Application loaded;
  ASSERT_TRUE(ApplySettingsFile(loaded, bytes, nullptr));
  ASSERT_EQ(loaded.addressBook.Count(), 1u);
  EXPECT_EQ(loaded.addressBook.At(0)->key, KeyOf("secret"));
}

// The name is the one thing missing, as an address is filled in. A refused save must leave no
// trace: the editor remains, no item is added and no file is written.
TEST_F(AddressBookCommandsTest, AnEmptyNameKeepsTheEditorOpen) {
  ItemEditor* editor = OpenNewItemEditor(app);
  SetFieldText(editor->address, "somewhere");
  EXPECT_FALSE(SaveItemEditor(app, *editor));
  EXPECT_EQ(app.windows.itemEditors.size(), 1u);
  EXPECT_EQ(app.addressBook.Count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(SettingsFolder() / "Tandrel.stg"));
}

// The item being edited is left out of the comparison, otherwise no item with an incoming login
// could be saved twice.
TEST_F(AddressBookCommandsTest, IncomingLoginsAreUniqueIgnoringCase) {
  Add("Carol", 1, "carol");
  AlertCapture alerts;
  // Differs from the stored "carol" only in its capital letter, so the refusal shows that case is
  // ignored.
  EXPECT_FALSE(SaveNew("Another Carol", "Carol"));
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].title, "Duplicate Login");
  EXPECT_EQ(alerts.shown()[0].text, "There is already an item with that incoming login.");
  EXPECT_EQ(alerts.shown()[0].icon, 1u);
  EXPECT_TRUE(alerts.shown()[0].beep);
  EXPECT_EQ(alerts.shown()[0].buttons, std::vector<std::string>{"OK"});
  // The editor stays open with what was typed; nothing changed.
  ASSERT_EQ(app.windows.itemEditors.size(), 1u);
  EXPECT_EQ(FieldText(app.windows.itemEditors[0]->incomingLogin), "Carol");
  EXPECT_EQ(app.addressBook.Count(), 1u);

  // The item itself may take its own login in other letters.
  ItemEditor* edit = OpenItemEditor(app, RowOf("Carol"));
  ASSERT_NE(edit, nullptr);
  SetFieldText(edit->incomingLogin, "CAROL");
  EXPECT_TRUE(SaveItemEditor(app, *edit));
  EXPECT_EQ(app.addressBook.At(0)->incomingLogin.View(), "CAROL");
  // Outgoing logins and addresses may be shared.
  Add("Dora", 2, "", "same.example", "shared");
  ItemEditor* twin = OpenNewItemEditor(app);
  SetFieldText(twin->name, "Dora's twin");
  SetFieldText(twin->address, "same.example");
  SetFieldText(twin->outgoingLogin, "shared");
  // Neither Dora nor her twin has an incoming login, so this save also shows that two empty ones
  // do not count as duplicates.
  EXPECT_TRUE(SaveItemEditor(app, *twin));
  // Still the one alert from the refused save: the two successful saves raised none.
  EXPECT_EQ(alerts.shown().size(), 1u);
}

// An editor opened on an item with a password holds the key apart from the visible field. Saving
// untouched must write that key back, even though the field's length is 0.
TEST_F(AddressBookCommandsTest, EditingKeepsOrReplacesTheStoredKey) {
  Add("Guest Only", 1);
  Add("With Password", 2, "", "", "", KeyOf("secret"));

  ItemEditor* guest = OpenItemEditor(app, RowOf("Guest Only"));
  ASSERT_NE(guest, nullptr);
  EXPECT_EQ(guest->platform->title, "Edit: Guest Only");
  EXPECT_FALSE(guest->stored.Marked());
  EXPECT_FALSE(guest->password->ShowsStored());
  ItemEditor* named = OpenItemEditor(app, RowOf("With Password"));
  ASSERT_NE(named, nullptr);
  EXPECT_TRUE(named->stored.Marked());
  EXPECT_TRUE(named->password->ShowsStored());
  EXPECT_EQ(named->password->Length(), 0u);
  EXPECT_EQ(named->identifier, 2u);

  // Both editors are open at the same time and saved one after the other, so each must write its
  // own key to its own item.
  ASSERT_TRUE(SaveItemEditor(app, *guest));
  ASSERT_TRUE(SaveItemEditor(app, *named));
  EXPECT_EQ(app.addressBook.At(RowOf("Guest Only"))->key, GuestKey);
  EXPECT_EQ(app.addressBook.At(RowOf("With Password"))->key, KeyOf("secret"));

  // Typing a new password replaces the key; typing nothing after that gives none.
  ItemEditor* again = OpenItemEditor(app, RowOf("With Password"));
  TypePassword(again->password, "fresh");
  ASSERT_TRUE(SaveItemEditor(app, *again));
  EXPECT_EQ(app.addressBook.At(RowOf("With Password"))->key, KeyOf("fresh"));
  // The saved editor has closed, so a new one is opened; it now starts with the key of "fresh"
  // marked as stored.
  again = OpenItemEditor(app, RowOf("With Password"));
  // Backspace empties a password field, the stored mark with it.
  KeyEvent backspace;
  backspace.keyCode = KeyBackspace;
  again->password->KeyDown(backspace);
  ASSERT_TRUE(SaveItemEditor(app, *again));
  EXPECT_EQ(app.addressBook.At(RowOf("With Password"))->key, GuestKey);
  // Four saves and still two items: saving an existing item replaces it instead of adding another.
  EXPECT_EQ(app.addressBook.Count(), 2u);
}

TEST_F(AddressBookCommandsTest, RenamingMovesTheItemAndKeepsItsIdentifier) {
  Add("Bea", 1);
  Add("Zed", 9);
  // Fills the popup with the old order, Bea before Zed, so the lines checked below show that
  // saving the rename refreshed it.
  RebuildConnectMenu(app);
  ItemEditor* editor = OpenItemEditor(app, RowOf("Zed"));
  SetFieldText(editor->name, "Adam");
  ASSERT_TRUE(SaveItemEditor(app, *editor));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Adam", "Bea"}));
  // Zed was in row 1 and Adam is in row 0, but identifier 9 stays with the item.
  EXPECT_EQ(app.addressBook.At(0)->identifier, 9u);
  EXPECT_EQ(Line(3).text, "Adam");
  // The line's value is the row, 0, and not the identifier 9. Values therefore go stale when the
  // order changes, and the popup has to be rebuilt with the list.
  EXPECT_EQ(Line(3).value, 0u);
  EXPECT_EQ(Line(4).text, "Bea");
}

// With 1, 2 and 5 taken, the three new items get 3, 4 and then 6, passing over the 5 in use.
TEST_F(AddressBookCommandsTest, NewIdentifiersFillGapsAndNeverComeBack) {
  Add("One", 1);
  Add("Two", 2);
  Add("Five", 5);
  for (const char* name : {"Three", "Four", "Six"}) ASSERT_TRUE(SaveNew(name));
  EXPECT_EQ(app.addressBook.At(RowOf("Three"))->identifier, 3u);
  EXPECT_EQ(app.addressBook.At(RowOf("Four"))->identifier, 4u);
  EXPECT_EQ(app.addressBook.At(RowOf("Six"))->identifier, 6u);
  // Identifier 3 is free again after this, yet the next item gets 7: a deleted item's number is
  // not handed to a different one.
  HandleCommand(app, ViewNotice{.command = CmdDeleteItem, .argument = static_cast<int32_t>(RowOf("Three"))});
  ASSERT_TRUE(SaveNew("Seven"));
  EXPECT_EQ(app.addressBook.At(RowOf("Seven"))->identifier, 7u);
}

TEST_F(AddressBookCommandsTest, DeletingFromTheListAndFromTheEditor) {
  Add("Ann", 1);
  Add("Ben", 2);
  Add("Cid", 3);
  RebuildConnectMenu(app);
  // From the list: gone at once, the popup follows, the file is not written.
  HandleCommand(app, ViewNotice{.command = CmdDeleteItem, .argument = 0});
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ben", "Cid"}));
  // Three fixed lines and the two items left.
  EXPECT_EQ(Popup().ItemCount(), 5u);
  EXPECT_FALSE(std::filesystem::exists(SettingsFolder() / "Tandrel.stg"));
  // Away from any row, or past the last: nothing.
  HandleCommand(app, ViewNotice{.command = CmdDeleteItem, .argument = -1});
  HandleCommand(app, ViewNotice{.command = CmdDeleteItem, .argument = 7});
  EXPECT_EQ(app.addressBook.Count(), 2u);

  // From an editor: the edited item goes, whatever its row is by now.
  ItemEditor* editor = OpenItemEditor(app, RowOf("Cid"));
  // The window, not a row, tells the handler which item is meant. Deleting also closes the editor.
  HandleCommand(app, ViewNotice{.window = editor, .command = CmdDeleteEditedItem});
  EXPECT_TRUE(app.windows.itemEditors.empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ben"}));
  // A new item's editor only closes.
  ItemEditor* fresh = OpenNewItemEditor(app);
  HandleCommand(app, ViewNotice{.window = fresh, .command = CmdDeleteEditedItem});
  EXPECT_TRUE(app.windows.itemEditors.empty());
  EXPECT_EQ(app.addressBook.Count(), 1u);
  // Deleting the last item leaves the three disabled lines.
  HandleCommand(app, ViewNotice{.command = CmdDeleteItem, .argument = 0});
  // The three fixed lines stay, and three disabled ones take the place of the items, so an empty
  // book gives a longer popup than a single item, which gives 4.
  ASSERT_EQ(Popup().ItemCount(), 6u);
  EXPECT_EQ(Line(4).text, "Address Book");
  EXPECT_FALSE((Line(4).flags & MenuItemDisabled) == 0);
}

TEST_F(AddressBookCommandsTest, CommandsReachTheEditorThatSentThem) {
  HandleCommand(app, ViewNotice{.command = CmdNewItem});
  HandleCommand(app, ViewNotice{.command = CmdNewItem});
  ASSERT_EQ(app.windows.itemEditors.size(), 2u);
  // The later of two editors is used on purpose: a handler that simply took the first in the list
  // would save the wrong one.
  ItemEditor* second = app.windows.itemEditors[1].get();
  SetFieldText(second->name, "Saved");
  HandleCommand(app, ViewNotice{.window = second, .command = CmdSaveItem});
  ASSERT_EQ(app.windows.itemEditors.size(), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Saved"}));
  ItemEditor* first = app.windows.itemEditors[0].get();
  // A valid name, so the item could have been saved; the unchanged count below is then due to the
  // cancel alone.
  SetFieldText(first->name, "Not saved");
  HandleCommand(app, ViewNotice{.window = first, .command = CmdCancelItemEditor});
  EXPECT_TRUE(app.windows.itemEditors.empty());
  EXPECT_EQ(app.addressBook.Count(), 1u);
  // A command from no known editor does nothing.
  HandleCommand(app, ViewNotice{.command = CmdSaveItem});
  HandleCommand(app, ViewNotice{.command = CmdEditItem, .argument = -1});
  EXPECT_TRUE(app.windows.itemEditors.empty());
}

// The stored password is offered only together with an outgoing login. Both items have the same
// key, so the login is the only reason for the different marks.
TEST_F(AddressBookCommandsTest, ConnectDialogFilledFromAnItem) {
  Add("Has Login", 1, "", "peer.example", "me", KeyOf("secret"));
  Add("No Login", 2, "", "other.example", "", KeyOf("secret"));
  HandleCommand(app, ViewNotice{.command = CmdConnectToItem, .argument = static_cast<int32_t>(RowOf("Has Login"))});
  ConnectDialog* dialog = app.windows.connectDialog.get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(testing::AppScreen::Shown(dialog));
  EXPECT_EQ(FieldText(dialog->address), "peer.example");
  EXPECT_EQ(FieldText(dialog->login), "me");
  EXPECT_TRUE(dialog->stored.Marked());
  // The stored password is never in the field, only the sign that one is stored.
  EXPECT_TRUE(dialog->password->ShowsStored());
  EXPECT_EQ(dialog->password->Length(), 0u);
  EXPECT_EQ(dialog->stored.TakeKey(), KeyOf("secret"));
  // A new one replaces it; without an outgoing login nothing is stored in it.
  HandleCommand(app, ViewNotice{.command = CmdConnectToItem, .argument = static_cast<int32_t>(RowOf("No Login"))});
  // Read again from the application, because the second command puts a new dialog in place of the
  // one the old pointer named.
  dialog = app.windows.connectDialog.get();
  EXPECT_EQ(FieldText(dialog->address), "other.example");
  EXPECT_FALSE(dialog->stored.Marked());
  EXPECT_FALSE(dialog->password->ShowsStored());
}

// An item with an address is called directly; one without opens the Connect dialog, filled with
// what the item does have.
TEST_F(AddressBookCommandsTest, ChoosingAnItemCallsItOrAsksForAnAddress) {
  AppCreate(app);
  Add("No Address", 1, "", "", "me", KeyOf("secret"));
  Add("Somewhere", 2, "", "127.0.0.1:1", "me", KeyOf("secret"));
  RebuildConnectMenu(app);
  AlertCapture alerts;
  // The popup's lines carry the item's position as their value.
  const ControlMenuItem& noAddress = Line(3);
  // Popup choices bring the row in argument2, while commands from the item list bring it in
  // argument.
  HandleCommand(app, ViewNotice{.command = noAddress.command, .argument2 = static_cast<int32_t>(noAddress.value)});
  EXPECT_TRUE(app.engine.calls.empty());
  ASSERT_NE(app.windows.connectDialog, nullptr);
  EXPECT_EQ(FieldText(app.windows.connectDialog->login), "me");
  EXPECT_TRUE(app.windows.connectDialog->stored.Marked());

  const ControlMenuItem& somewhere = Line(4);
  HandleCommand(app, ViewNotice{.command = somewhere.command, .argument2 = static_cast<int32_t>(somewhere.value)});
  // The call is in the list as soon as the command returns, before the main loop has run, so the
  // test does not depend on whether anything answers at that address.
  ASSERT_EQ(app.engine.calls.size(), 1u);
  EXPECT_EQ(app.engine.calls[0]->name.View(), "Connecting to 127.0.0.1:1");
  EXPECT_TRUE(app.engine.calls[0]->outgoing);
  // Ends the attempt while the application and its window still exist, before the fixture is taken
  // down.
  CloseCall(app, app.engine.calls[0].get());
}

}  // namespace
}  // namespace tandrel
