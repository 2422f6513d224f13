/*
 * Checks the address book's order, its lookups and its supply of identifiers, then the connect
 * menu built from it. Items go in through InsertItem, which finds the sorted place itself, so the
 * tests read the order back from the book instead of setting it. The menu test relies on that
 * order, because a menu line refers to an item by its position in the book.
 */
#include "app/address_book.h"

#include <gtest/gtest.h>

#include "app/commands.h"

namespace tandrel {
namespace {

std::unique_ptr<AddressBookItem> Item(const char* name, uint32_t identifier, const char* incoming = "") {
  auto item = std::make_unique<AddressBookItem>();
  item->name = PString::From(name);
  item->incomingLogin = PString::From(incoming);
  item->identifier = identifier;
  return item;
}

std::vector<std::string> Names(const AddressBook& book) {
  std::vector<std::string> names;
  for (const auto& item : book.Items()) names.emplace_back(item->name.View());
  return names;
}

TEST(AddressBook, SortedByFoldedNameThenBytes) {
  AddressBook book;
  // The hex escape ends at the m, so the last name is the byte C9 followed by mile. Folded it
  // reads emile and lands just after its prefix emil.
  for (const char* name : {"bob", "\xC9mile", "Bob", "emil", "alice", "Al", "bob"})
    book.InsertItem(Item(name, book.NewItemIdentifier()));
  // Accents and case fold; a prefix sorts first; equal folded names by their bytes.
  EXPECT_EQ(Names(book), (std::vector<std::string>{"Al", "alice", "Bob", "bob", "bob", "emil", "\xC9mile"}));
  // An item equal to one already there goes before the first of them.
  size_t position = book.InsertItem(Item("bob", 100));
  // Position 3 follows Al, alice and Bob; the two older items spelled bob move on to 4 and 5.
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(book.At(3)->identifier, 100u);
}

TEST(AddressBook, InsertReplacesTheItemWithTheSameIdentifier) {
  AddressBook book;
  book.InsertItem(Item("Adam", 1));
  book.InsertItem(Item("Zed", 2));
  // Renaming Zed to Aaron moves it to the top and keeps its identifier.
  book.InsertItem(Item("Aaron", 2));
  EXPECT_EQ(Names(book), (std::vector<std::string>{"Aaron", "Adam"}));
  EXPECT_EQ(book.At(0)->identifier, 2u);
  // Pointers are compared, so the lookup must return the very item held at the top.
  EXPECT_EQ(book.FindItemByIdentifier(2), book.At(0));
}

TEST(AddressBook, IncomingLoginsIgnoreCaseAndEmptyFindsNothing) {
  AddressBook book;
  book.InsertItem(Item("Anon", 1, ""));
  book.InsertItem(Item("Carol", 2, "carol"));
  EXPECT_EQ(book.FindItemByIncomingLogin("CAROL"), book.FindItemByIdentifier(2));
  EXPECT_EQ(book.FindItemByIncomingLogin("Carol"), book.FindItemByIdentifier(2));
  // One letter short and one letter long: the whole login has to match, not a prefix in either
  // direction.
  EXPECT_EQ(book.FindItemByIncomingLogin("caro"), nullptr);
  EXPECT_EQ(book.FindItemByIncomingLogin("carols"), nullptr);
  // An item without an incoming login must not admit a caller who gives none.
  EXPECT_EQ(book.FindItemByIncomingLogin(""), nullptr);
}

TEST(AddressBook, NewIdentifiersSkipUsedOnesAndNeverGoBack) {
  AddressBook book;
  // The gap at 3 and 4 is filled first, then 5 is skipped as used, which gives 6.
  for (uint32_t identifier : {1u, 2u, 5u}) book.InsertItem(Item("x", identifier));
  uint32_t third = book.NewItemIdentifier();
  book.InsertItem(Item("x", third));
  uint32_t fourth = book.NewItemIdentifier();
  book.InsertItem(Item("x", fourth));
  uint32_t sixth = book.NewItemIdentifier();
  book.InsertItem(Item("x", sixth));
  EXPECT_EQ(third, 3u);
  EXPECT_EQ(fourth, 4u);
  EXPECT_EQ(sixth, 6u);
  // Freeing 3 does not bring it back: 6 was handed out last, so 7 comes next.
  book.RemoveIdentifier(3);
  EXPECT_EQ(book.NewItemIdentifier(), 7u);
}

TEST(ConnectMenu, LinesForAnEmptyAndAFilledBook) {
  AddressBook book;
  std::vector<ConnectMenuLine> lines = ConnectMenuLines(book);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].text.View(), "Connect To...");
  EXPECT_EQ(lines[0].command, CmdConnectTo);
  EXPECT_EQ(lines[1].text.View(), "New Item...");
  EXPECT_EQ(lines[1].command, CmdNewItem);
  EXPECT_TRUE(lines[2].separator);
  EXPECT_EQ(lines[3].text.View(), "(Your");
  EXPECT_EQ(lines[4].text.View(), "Address Book");
  EXPECT_EQ(lines[5].text.View(), "Is Empty)");
  for (size_t i = 3; i < 6; ++i) EXPECT_FALSE(lines[i].enabled);

  book.InsertItem(Item("Bea", 1));
  book.InsertItem(Item("Ann", 2));
  lines = ConnectMenuLines(book);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3].text.View(), "Ann");
  EXPECT_EQ(lines[3].command, CmdCallAddressBookEntry);
  // The value is the sorted position, not the identifier: Ann went in second with identifier 2,
  // yet gets 0.
  EXPECT_EQ(lines[3].value, 0);
  EXPECT_EQ(lines[4].text.View(), "Bea");
  EXPECT_EQ(lines[4].value, 1);
}

}  // namespace
}  // namespace tandrel
