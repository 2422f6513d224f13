// The address book: the people the user knows, kept sorted by name. An item gives
// the address, login and key for calling that person, and the incoming login by
// which that person's own calls are recognised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/pstring.h"
#include "net/login_key.h"

namespace tandrel {

struct AddressBookItem {
  PString name;           // shown in the lists; the sort key; never empty once saved
  PString address;        // what to dial; may be empty
  PString outgoingLogin;  // presented when calling this person
  PString incomingLogin;  // recognises this person's calls; empty: none
  PString comments;
  uint32_t identifier = 0;  // never 0 in the book; unique; kept across edits
  LoginKey key{};  // derived from the password; never the password itself
};

class AddressBook {
 public:
  using ItemPointer = std::unique_ptr<AddressBookItem>;

  const std::vector<ItemPointer>& Items() const { return items; }
  size_t Count() const { return items.size(); }
  AddressBookItem* At(size_t position) const { return position < items.size() ? items[position].get() : nullptr; }

  // The first item, in list order, whose incoming login equals the text ignoring
  // case. An empty text finds nothing: an item without an incoming login admits no
  // one by it.
  AddressBookItem* FindItemByIncomingLogin(std::string_view login) const;
  AddressBookItem* FindItemByIdentifier(uint32_t identifier) const;
  ptrdiff_t PositionOf(const AddressBookItem* item) const;

  // Puts the item at its place by name (before items whose name compares equal), then
  // drops any other item with the same identifier. Returns the item's position.
  size_t InsertItem(ItemPointer item);
  // Removes and frees the item at that position; nothing when there is none.
  void RemoveAt(size_t position);
  // Removes and frees the item with that identifier, if any.
  void RemoveIdentifier(uint32_t identifier);

  // The next free identifier after the last one handed out, never 0.
  uint32_t NewItemIdentifier();

 private:
  std::vector<ItemPointer> items;
  uint32_t lastIdentifier = 0;
};

// One line of the main window's Connect popup.
struct ConnectMenuLine {
  PString text;
  uint32_t command = 0;  // 0 for a separator or a disabled line
  int32_t value = 0;     // the item's position for command 3
  bool separator = false;
  bool enabled = true;
};

// The Connect popup's lines: "Connect To...", "New Item...", a separator, then one
// line per item, or three disabled lines saying the book is empty.
std::vector<ConnectMenuLine> ConnectMenuLines(const AddressBook& book);

}  // namespace tandrel
