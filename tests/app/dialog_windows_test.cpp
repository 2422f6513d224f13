// The application's dialogs driven as a user drives them: keys and clicks on the
// in-memory screen reach the program's own command handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/address_book_commands.h"
#include "app/address_book_window.h"
#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/chat.h"
#include "app/chat_window.h"
#include "app/commands.h"
#include "app/connect_window.h"
#include "sound/sound_channels.h"
#include "sound/sound_startup.h"
#include "tests/app/app_screen.h"
#include "tests/app/loopback_listener.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/scoped_environment.h"
#include "ui/text/list_context_menu.h"
#include "ui/text/list_view.h"
#include "ui/text/password_field.h"
#include "ui/text/text_field.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::AlertCapture;
using testing::PumpUntil;

// Derives the key the way a typed password does, so tests can compare keys without the dialog ever
// giving back the password's text.
LoginKey KeyOf(const std::string& password) {
  LoginKey key{};
  DeriveLoginKey(password.data(), password.size(), &key);
  return key;
}

// The sound layer on SDL's dummy driver, so that beeps and the chat sound open an
// output (which shows they were given) and play nowhere.
class DialogWindowsTest : public ::testing::Test {
 protected:
  // The members are made before this body runs, so the dummy driver is already in the environment.
  // The shutdown comes first because a sound layer left running by an earlier test would keep its
  // old driver.
  DialogWindowsTest() {
    SoundShutdown();
    SoundStartup();
    screen.Serve(app);
  }
  // This body runs before the members are destroyed, so sound stops while the dummy driver is
  // still set.
  ~DialogWindowsTest() override { SoundShutdown(); }

  // Puts an item straight into the book, past the editor and its checks. The list is refreshed by
  // hand because the insertion does not go through a command.
  void Add(const char* name, uint32_t identifier, const char* address, const char* outgoing, const char* incoming,
           const LoginKey& key) {
    auto item = std::make_unique<AddressBookItem>();
    item->name = PString::From(name);
    item->identifier = identifier;
    item->address = PString::From(address);
    item->outgoingLogin = PString::From(outgoing);
    item->incomingLogin = PString::From(incoming);
    item->key = key;
    app.addressBook.InsertItem(std::move(item));
    RefreshAddressBookList(app);
  }

  // Settling after the key lets its effects finish, so the tests can check the result on the next
  // line.
  void Key(uint16_t keyCode, uint16_t character, uint32_t modifiers = 0) {
    screen.screen.KeyDown(keyCode, character, modifiers);
    screen.screen.Settle();
  }
  void Return(uint32_t modifiers = 0) { Key(KeyReturn, '\r', modifiers); }
  void Escape() { Key(KeyEscape, 27); }

  // The order matters: the driver is set first and restored last, and the application is destroyed
  // before the screen its windows are on.
  testing::ScopedEnvironment driver{"SDL_AUDIODRIVER", "dummy"};
  testing::AppScreen screen;
  Application app;
};

TEST_F(DialogWindowsTest, ConnectDialogTypedAddressIsCalledOnReturnAndEscapeCancels) {
  AppCreate(app);
  HandleCommand(app, ViewNotice{.command = CmdConnectTo});
  ConnectDialog* dialog = app.windows.connectDialog.get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->platform->title, "Tandrel Connect");
  ASSERT_TRUE(testing::AppScreen::Shown(dialog));
  screen.Focus(dialog);
  EXPECT_TRUE(dialog->address->IsFocused());

  // Return with no address only beeps: the dialog stays.
  Return();
  // The same pointer shows that the dialog stayed open, not that a new one took its place.
  EXPECT_EQ(app.windows.connectDialog.get(), dialog);
  // The dummy driver plays nothing, so an opened output is the only trace a beep leaves.
  EXPECT_NE(FirstSoundOutput(), nullptr) << "no beep";
  EXPECT_TRUE(app.engine.calls.empty());

  screen.Type("127.0.0.1:1");
  Return();
  EXPECT_EQ(app.windows.connectDialog, nullptr);
  ASSERT_EQ(app.engine.calls.size(), 1u);
  // The name is set as soon as the call is placed, so nothing has to answer on port 1. The call is
  // then closed to leave the list empty for the check after Escape.
  EXPECT_EQ(app.engine.calls[0]->name.View(), "Connecting to 127.0.0.1:1");
  CloseCall(app, app.engine.calls[0].get());

  // A second Connect To... replaces the first; Escape closes it without a call.
  HandleCommand(app, ViewNotice{.command = CmdConnectTo});
  HandleCommand(app, ViewNotice{.command = CmdConnectTo});
  dialog = app.windows.connectDialog.get();
  ASSERT_NE(dialog, nullptr);
  // If the second command had left the first dialog open, there would be five windows.
  EXPECT_EQ(LiveWindows().Size(), 4u) << "the first dialog is gone: the main window, the address book, chat and one dialog";
  screen.Focus(dialog);
  screen.Type("somewhere.example");
  Escape();
  EXPECT_EQ(app.windows.connectDialog, nullptr);
  EXPECT_TRUE(app.engine.calls.empty());
}

// Two applications share the process: app calls and listener answers. The stored key is the only
// secret app has, so a finished login proves that the dialog passed it on although the password
// field holds no text.
TEST_F(DialogWindowsTest, ConnectDialogFromAnItemCallsWithTheStoredKeyItNeverShows) {
  Application listener;
  Add("Lena", 1, "", "carl", "", KeyOf("secret"));
  uint16_t port = testing::StartLoopbackListener(listener);
  ASSERT_NE(port, 0);
  // Starting the listener made it the program's command handler: the caller's again.
  screen.Serve(app);
  // The listener's side of the same account: the login that is outgoing in the caller's book is
  // incoming here, with the same key.
  auto known = std::make_unique<AddressBookItem>();
  known->name = PString::From("Carl");
  known->identifier = 1;
  known->incomingLogin = PString::From("carl");
  known->key = KeyOf("secret");
  listener.addressBook.InsertItem(std::move(known));
  listener.settings.gest = false;

  // "Connect..." in the list's context menu: the item has no address, so one is typed.
  HandleCommand(app, ViewNotice{.command = CmdConnectToItem, .argument = 0});
  ConnectDialog* dialog = app.windows.connectDialog.get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FieldText(dialog->login), "carl");
  EXPECT_TRUE(dialog->password->ShowsStored());
  // The field marks that a password is stored but gives back no text, so code that reads it must
  // not take an empty result for "no password".
  EXPECT_EQ(dialog->password->Password(), "");
  screen.Focus(dialog);
  screen.Type(testing::LoopbackTarget(port));
  Return();
  ASSERT_EQ(app.windows.connectDialog, nullptr);
  ASSERT_EQ(app.engine.calls.size(), 1u);
  // The listener admits only the caller that holds the stored key.
  EXPECT_TRUE(PumpUntil([&] {
    // The lists are tested for being empty before their first element is used, since a call may
    // not have arrived yet or may already have ended while the loop is pumped.
    return !app.engine.calls.empty() && CallIsReady(*app.engine.calls[0]) && !listener.engine.calls.empty() &&
           CallIsReady(*listener.engine.calls[0]);
  }));
  // CloseCall takes the call out of the list, so the loop closes the first one until none is left
  // instead of walking the list.
  for (auto* side : {&app, &listener})
    while (!side->engine.calls.empty()) CloseCall(*side, side->engine.calls[0].get());
}

TEST_F(DialogWindowsTest, TypingInAStoredPasswordReplacesIt) {
  Add("Lena", 1, "lena.example", "carl", "", KeyOf("secret"));
  HandleCommand(app, ViewNotice{.command = CmdConnectToItem, .argument = 0});
  ConnectDialog* dialog = app.windows.connectDialog.get();
  ASSERT_NE(dialog, nullptr);
  screen.Focus(dialog);
  // Tab twice: address, login, password.
  Key(0, 9);
  // The key code is 0: the tab is recognised by its character, 9.
  Key(0, 9);
  ASSERT_TRUE(dialog->password->IsFocused());
  screen.Type("other");
  // The first typed letter drops the stored key; from then on the key comes from the text, as the
  // check of TakeKey below shows.
  EXPECT_FALSE(dialog->stored.Marked());
  EXPECT_EQ(dialog->password->Password(), "other");
  EXPECT_EQ(dialog->stored.TakeKey(), KeyOf("other"));
}

TEST_F(DialogWindowsTest, ItemEditorSavesOnReturnAndAnEmptyNameOnlyBeeps) {
  AppCreate(app);
  HandleCommand(app, ViewNotice{.command = CmdNewItem});
  ASSERT_EQ(app.windows.itemEditors.size(), 1u);
  ItemEditor* editor = app.windows.itemEditors[0].get();
  EXPECT_EQ(editor->platform->title, "New Address Book Item");
  screen.Focus(editor);
  ASSERT_TRUE(editor->name->IsFocused());

  // The name is still empty, so Return must neither save nor close: the editor stays open and is
  // used again below.
  Return();
  EXPECT_NE(FirstSoundOutput(), nullptr) << "no beep";
  ASSERT_EQ(app.windows.itemEditors.size(), 1u);
  EXPECT_TRUE(testing::AppScreen::Shown(editor));

  screen.Type("Zoe");
  Return();
  EXPECT_TRUE(app.windows.itemEditors.empty());
  ASSERT_EQ(app.addressBook.Count(), 1u);
  EXPECT_EQ(app.addressBook.At(0)->name.View(), "Zoe");
  // The list in the address book window follows the save without a refresh by the test.
  EXPECT_EQ(app.windows.addressBook->list->Rows().RowCount(), 1);

  // Escape closes an editor without saving.
  HandleCommand(app, ViewNotice{.command = CmdEditItem, .argument = 0});
  ASSERT_EQ(app.windows.itemEditors.size(), 1u);
  editor = app.windows.itemEditors[0].get();
  EXPECT_EQ(editor->platform->title, "Edit: Zoe");
  screen.Focus(editor);
  // The letter changes the name field, so the unchanged name in the book below shows that Escape
  // threw the edit away.
  screen.Type("y");
  Escape();
  EXPECT_TRUE(app.windows.itemEditors.empty());
  EXPECT_EQ(app.addressBook.At(0)->name.View(), "Zoe");
}

TEST_F(DialogWindowsTest, DuplicateIncomingLoginAlertKeepsTheEditorAsTyped) {
  Add("Carol", 1, "", "", "carol", GuestKey);
  AlertCapture alerts;
  ItemEditor* editor = OpenNewItemEditor(app);
  screen.Focus(editor);
  screen.Type("Another");
  // Set directly instead of tabbing to the field. The capitals check that logins are compared
  // without regard to case: "CAROL" collides with the stored "carol".
  SetFieldText(editor->incomingLogin, "CAROL");
  Return();
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].title, "Duplicate Login");
  ASSERT_EQ(app.windows.itemEditors.size(), 1u);
  // The typed name is still there and the book still holds one item, so the user can correct the
  // login and try again.
  EXPECT_EQ(FieldText(editor->name), "Another");
  EXPECT_EQ(app.addressBook.Count(), 1u);
}

TEST_F(DialogWindowsTest, AddressBookListDeletesAndEditsFromItsContextMenu) {
  Add("Ann", 1, "", "", "", GuestKey);
  Add("Ben", 2, "", "", "", GuestKey);
  HandleCommand(app, ViewNotice{.command = CmdShowAddressBook});
  AddressBookWindow* book = app.windows.addressBook.get();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->platform->title, "Tandrel Address Book");
  ASSERT_TRUE(testing::AppScreen::Shown(book));
  screen.screen.Settle();

  // A stand-in for the pop-up menu layer: it chooses the item named, or records the menu.
  std::string choose;
  std::vector<ContextMenuItem> seen;
  // The menu belongs to this function and ends with it, so its items are copied out. It answers
  // before it returns: with the index of the entry whose text matches, or with -1 for no choice.
  SetContextMenuOpener([&](std::unique_ptr<ContextMenu> menu, Point, ContextMenuDone done) {
    seen = menu->items;
    for (size_t i = 0; i < menu->items.size(); ++i)
      if (menu->items[i].text == choose) return done(static_cast<int32_t>(i));
    done(-1);
  });
  ListView* list = book->list;
  // RowRect is in the list's content coordinates, which scrolling shifts; the click needs the
  // window's. Row 1 is Ben.
  Rect row1 = list->GetScroller().ContentToOwner(list->Rows().RowRect(1));
  // Takes only a height because x = 30 lies inside every row. Button 2 opens the context menu.
  auto rightClick = [&](int32_t y) {
    screen.screen.Press(screen.At(book, 30, y), 2);
    screen.screen.Release(screen.At(book, 30, y), 2);
    screen.screen.Settle();
  };

  // Away from the rows only "New..." can be chosen.
  rightClick(180);
  // The opener has copied the menu by now. The first entry is checked as enabled, those at 1, 2
  // and 4 as dimmed.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen[0].enabled);
  for (size_t i : {1, 2, 4}) EXPECT_FALSE(seen[i].enabled) << seen[i].text;

  choose = "Delete";
  rightClick((row1.top + row1.bottom) / 2);
  ASSERT_EQ(app.addressBook.Count(), 1u);
  EXPECT_EQ(app.addressBook.At(0)->name.View(), "Ann");
  EXPECT_EQ(list->Rows().RowCount(), 1);

  // Double-clicking a row edits it.
  Rect row0 = list->GetScroller().ContentToOwner(list->Rows().RowRect(0));
  // Measured again after the deletion: Ann is the only row left.
  Point at = screen.At(book, 30, (row0.top + row0.bottom) / 2);
  screen.screen.Click(at);
  // A double-click is a full click followed by a press whose last argument, the click count, is 2.
  screen.screen.Press(at, 1, 0, 2);
  screen.screen.Release(at);
  screen.screen.Settle();
  ASSERT_EQ(app.windows.itemEditors.size(), 1u);
  EXPECT_EQ(app.windows.itemEditors[0]->platform->title, "Edit: Ann");

  // Command+N in it makes a new item; its window menu offers the same.
  CloseItemEditor(app, *app.windows.itemEditors[0]);
  screen.Focus(book);
  // Letter key codes run on from KeyA, so 'n' is KeyA + 13. The editor was closed above, so the
  // one found at index 0 is new.
  Key(KeyA + ('n' - 'a'), 'n', ModControl | ModControlOrCommand);
  ASSERT_EQ(app.windows.itemEditors.size(), 1u);
  EXPECT_EQ(app.windows.itemEditors[0]->platform->title, "New Address Book Item");
  WindowMenuItems menu;
  // Calls the window's menu callback directly, which fills the menu without opening it.
  book->onWindowMenu(*book, menu, 0);
  ASSERT_EQ(menu.items.size(), 1u);
  EXPECT_EQ(menu.items[0].text, "New...");
  EXPECT_EQ(menu.items[0].command, CmdNewItem);

  // The zoom box fits the window to the list: at least 100 by 100.
  book->onBox(*book, 0, 0);
  Rect zoomed = PlatformGetFrame(book->platform);
  // One row needs less than the minimum, so the height is exactly 100. The width may be larger, as
  // the text decides it.
  EXPECT_EQ(RectHeight(zoomed), 100);
  EXPECT_GE(RectWidth(zoomed), 100);
  EXPECT_EQ(RectHeight(list->frame), 100) << "the list follows the window's edges";

  // Its close box hides it; Command+B brings it back.
  SendWindowCommand(book, book->closeCommand, 0);
  // The window is hidden, not destroyed, so the book pointer stays good for the checks below.
  EXPECT_FALSE(testing::AppScreen::Shown(book));
  HandleCommand(app, ViewNotice{.command = CmdShowAddressBook});
  EXPECT_TRUE(testing::AppScreen::Shown(book));
  // The opener refers to this test's local variables, so it must be removed before they go out of
  // scope.
  SetContextMenuOpener(nullptr);
}

TEST_F(DialogWindowsTest, ChatReturnSendsEscapeAndCommandBackspaceEmpty) {
  AppCreate(app);
  app.settings.name = PString::From("Carl");
  ChatWindow* chat = app.windows.chat.get();
  ASSERT_NE(chat, nullptr);
  EXPECT_FALSE(testing::AppScreen::Shown(chat)) << "made hidden";
  HandleCommand(app, ViewNotice{.command = CmdShowChat});
  ASSERT_TRUE(testing::AppScreen::Shown(chat));
  EXPECT_EQ(chat->platform->title, "Tandrel Chat");
  screen.Focus(chat);
  ASSERT_TRUE(chat->input->IsFocused());

  screen.Type("hello");
  Return();
  // Return sends the text as a spoken line and clears the input. With Alt, below, it becomes an
  // action line that starts with stars.
  EXPECT_EQ(ChatTranscriptText(app), " <Carl> hello");
  EXPECT_EQ(ChatInputText(app), "");
  screen.Type("waves");
  Return(ModAlt);
  // Lines are parted by a carriage return, and none follows the last one.
  EXPECT_EQ(ChatTranscriptText(app), " <Carl> hello\r *** Carl waves");

  screen.Type("half typed");
  // Escape empties the input alone; the transcript has its own key, Command+Backspace.
  Escape();
  EXPECT_EQ(ChatInputText(app), "");
  EXPECT_EQ(ChatTranscriptText(app), " <Carl> hello\r *** Carl waves");
  Key(KeyBackspace, 8, ModControl | ModControlOrCommand);
  EXPECT_EQ(ChatTranscriptText(app), "");

  // Its close box hides it; a line that comes in then neither shows nor raises it.
  SendWindowCommand(chat, chat->closeCommand, 0);
  EXPECT_FALSE(testing::AppScreen::Shown(chat));
  ShowChatLine(app, "Lena", "are you there?", 0);
  EXPECT_FALSE(testing::AppScreen::Shown(chat));
  // The transcript was emptied above, so this one line shows that a hidden chat still collects
  // what comes in.
  EXPECT_EQ(ChatTranscriptText(app), " <Lena> are you there?");
}

TEST_F(DialogWindowsTest, TheTranscriptFollowsNewLinesUnlessTheUserIsInIt) {
  AppCreate(app);
  HandleCommand(app, ViewNotice{.command = CmdShowChat});
  ChatWindow* chat = app.windows.chat.get();
  // Forty lines are more than the transcript can show. The offset above 0 proves it: a text that
  // fits would count as scrolled to the bottom without moving.
  for (int i = 0; i < 40; ++i) ShowChatLine(app, "Lena", "line " + std::to_string(i), 0);
  EXPECT_TRUE(chat->transcript->GetScroller().IsScrolledToBottom());
  EXPECT_GT(chat->transcript->GetScroller().Offset().y, 0);

  // Reading back in the transcript keeps the place there.
  screen.Focus(chat);
  screen.ClickView(chat, chat->transcript);
  // The focus is what stops the following. While the input has it, new lines scroll the transcript
  // down.
  ASSERT_TRUE(chat->transcript->IsFocused());
  chat->transcript->GetScroller().ScrollToTop();
  ShowChatLine(app, "Lena", "one more", 0);
  // A transcript that followed the new line would have left the top, as it did for the forty lines
  // before.
  EXPECT_EQ(chat->transcript->GetScroller().Offset().y, 0);
}

// Uses no fixture, so there is no screen. Commands and chat lines reach code that normally has a
// window, and each must do nothing when its window pointer is null.
TEST(DialogWindowsHeadless, WithoutAScreenNoWindowIsMadeAndLinesGoNowhere) {
  testing::ScopedEnvironment driver{"SDL_AUDIODRIVER", "dummy"};
  Application app;
  AppCreate(app);
  EXPECT_EQ(app.windows.chat, nullptr);
  EXPECT_EQ(app.windows.addressBook, nullptr);
  // There is nothing to check after each command: the test is that it returns without touching a
  // missing window.
  for (uint32_t command : {CmdConnectTo, CmdNewItem, CmdShowAddressBook, CmdShowChat, CmdHideChat,
                           CmdConnectDialogConnect, CmdConnectDialogCancel, CmdHideUpnpJournal})
    HandleCommand(app, ViewNotice{.command = command});
  EXPECT_EQ(app.windows.connectDialog, nullptr);
  EXPECT_TRUE(app.windows.itemEditors.empty());
  ShowChatLine(app, "Lena", "hello", 0);
  EXPECT_EQ(ChatTranscriptText(app), "");
  // Sending reads the input of a chat window that does not exist here, so it must return early as
  // well.
  SendChat(app, false);
}

}  // namespace
}  // namespace tandrel
