// Calling a person of the address book as a user does: the item's line in the main
// window's Connect popup dials at once; "Connect..." of the book's context menu
// brings the Connect dialog with the item's address, and Return dials.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"

namespace tandrel::testing {
namespace {

using integration::Address;
using integration::Listener;

// The calls list's rows in the main window; rows of 16 pixels in the menus below a
// margin of 2, and in the address book's list from its top at 10.
constexpr int ListLeft = 13, ListTop = 218, ListRight = 362, ListBottom = 312;
int MenuRowY(const ShownWindow& menu, int row) { return menu.y + 2 + 16 * row + 8; }

class AddressBookCallTest : public DesktopTest {
 protected:
  static void AddItem(Application& stored, const char* name, uint32_t identifier, const std::string& address) {
    auto item = std::make_unique<AddressBookItem>();
    item->name = PString::From(name);
    item->identifier = identifier;
    item->address = PString::From(address);
    item->key = GuestKey;
    stored.addressBook.InsertItem(std::move(item));
  }
};

TEST_F(AddressBookCallTest, TheConnectPopupAndTheBooksContextMenuCallTheItemsAddress) {
  Listener peer({"--name", "Bob"});
  ASSERT_TRUE(peer.listening);
  // Adam first in the book: a line that dialled him would reach nobody.
  const std::string nobody = Address(FreePort());
  std::unique_ptr<PipedProcess> program = StartNamed([&](Application& stored) {
    AddItem(stored, "Adam", 1, nobody);
    AddItem(stored, "Bob", 2, Address(peer.port));
  });
  ASSERT_TRUE(program);
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();
  const ScreenImage noCalls = X().GrabContent(*main, ListLeft, ListTop, ListRight, ListBottom);

  // "Connect To...", "New Item...", a separator, Adam, Bob.
  X().ClickContent(*main, 85, 20);
  std::optional<ShownWindow> menu = X().WaitForPopup();
  ASSERT_TRUE(menu) << "the Connect popup showed no menu";
  X().Click(menu->x + 40, MenuRowY(*menu, 4));
  EXPECT_TRUE(peer->WaitForLine("ready")) << peer->Transcript();
  EXPECT_TRUE(peer->WaitForLine("name Ann")) << peer->Transcript();
  EXPECT_TRUE(X().WaitForChange(*main, ListLeft, ListTop, ListRight, ListBottom, noCalls))
      << "the call was not listed";
  EXPECT_FALSE(X().FindWindow(ConnectDialogKind.title, ConnectDialogKind.width, ConnectDialogKind.height))
      << "an item with an address dials without the Connect dialog";

  // The book's context menu on Bob's row: "New...", "Edit", "Connect...".
  X().Press(XK_b, HoldControl);
  std::optional<ShownWindow> book = WaitFor(AddressBookKind);
  ASSERT_TRUE(book) << "Control+B showed no address book";
  ASSERT_TRUE(X().WaitUntilFocused(*book));
  X().ClickContent(*book, 60, 10 + 16, 3);
  menu = X().WaitForPopup();
  ASSERT_TRUE(menu) << "no context menu on the book's row";
  X().Click(menu->x + 40, MenuRowY(*menu, 2));
  std::optional<ShownWindow> dialog = WaitFor(ConnectDialogKind);
  ASSERT_TRUE(dialog) << "\"Connect...\" showed no Connect dialog";
  ASSERT_TRUE(X().WaitUntilFocused(*dialog));
  X().Press(XK_Return);
  EXPECT_TRUE(X().WaitUntilGone(ConnectDialogKind.title)) << "the dialog stayed up after Return";
  EXPECT_TRUE(peer->WaitForCount("ready", 2)) << peer->Transcript();

  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
  // Both calls were the peer's, and quitting ended both.
  EXPECT_EQ(peer.Stop(), 0) << peer->Transcript();
  EXPECT_EQ(peer->CountPrefix("closed "), 2u) << peer->Transcript();
}

}  // namespace
}  // namespace tandrel::testing
