/*
 * Keeps the items in one vector sorted by name: lookups by login, identifier or pointer scan it
 * from the front, while insertion finds its place by halving. Positions are plain vector indexes
 * and can shift with an insertion or removal; the identifier is what ties an edited item to the
 * one it replaces. The popup's lines carry such positions, so they must be rebuilt after the book
 * changes.
 */
#include "app/address_book.h"

#include "app/commands.h"
#include "base/text_compare.h"

namespace tandrel {

namespace {

int CompareNames(const PString& a, const PString& b) {
  return CompareText(a.Chars(), a.Length(), b.Chars(), b.Length());
}

}  // namespace

AddressBookItem* AddressBook::FindItemByIncomingLogin(std::string_view login) const {
  if (login.empty()) return nullptr;
  for (const ItemPointer& item : items) {
    const PString& own = item->incomingLogin;
    if (EqualText(own.Chars(), own.Length(), login.data(), login.size(), true)) return item.get();
  }
  return nullptr;
}

AddressBookItem* AddressBook::FindItemByIdentifier(uint32_t identifier) const {
  for (const ItemPointer& item : items)
    if (item->identifier == identifier) return item.get();
  return nullptr;
}

ptrdiff_t AddressBook::PositionOf(const AddressBookItem* item) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == item) return static_cast<ptrdiff_t>(i);
  return -1;
}

size_t AddressBook::InsertItem(ItemPointer item) {
  // Halving search for the first item whose name does not sort before the new one.
  size_t low = 0;
  size_t high = items.size();
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (CompareNames(items[middle]->name, item->name) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  AddressBookItem* inserted = item.get();
  // Copied now because the insertion moves item away and leaves it null.
  uint32_t identifier = item->identifier;
  items.insert(items.begin() + static_cast<ptrdiff_t>(low), std::move(item));
  // The old copy goes only after the new one is in, and its removal can shift the new item, so the
  // position is looked up afresh. With Ann, Bob and Cid, renaming Bob to Dan inserts at 3, drops
  // the old Bob at 1 and returns 2.
  std::erase_if(items, [&](const ItemPointer& other) {
    return other.get() != inserted && other->identifier == identifier;
  });
  return static_cast<size_t>(PositionOf(inserted));
}

void AddressBook::RemoveAt(size_t position) {
  if (position < items.size()) items.erase(items.begin() + static_cast<ptrdiff_t>(position));
}

void AddressBook::RemoveIdentifier(uint32_t identifier) {
  std::erase_if(items, [&](const ItemPointer& item) { return item->identifier == identifier; });
}

uint32_t AddressBook::NewItemIdentifier() {
  uint32_t candidate = lastIdentifier;
  // Steps past numbers in use and past the 0 that follows 4294967295. With 1 and 2 in the book and
  // lastIdentifier still 0, the first call returns 3.
  do {
    ++candidate;
  } while (candidate == 0 || FindItemByIdentifier(candidate));
  lastIdentifier = candidate;
  return candidate;
}

std::vector<ConnectMenuLine> ConnectMenuLines(const AddressBook& book) {
  std::vector<ConnectMenuLine> lines;
  auto add = [&](const char* text, uint32_t command, bool enabled) {
    ConnectMenuLine line;
    line.text = PString::From(text);
    line.command = command;
    line.enabled = enabled;
    lines.push_back(line);
  };
  add("Connect To...", CmdConnectTo, true);
  add("New Item...", CmdNewItem, true);
  ConnectMenuLine separator;
  separator.separator = true;
  lines.push_back(separator);
  if (book.Count() == 0) {
    add("(Your", 0, false);
    add("Address Book", 0, false);
    add("Is Empty)", 0, false);
    return lines;
  }
  for (size_t i = 0; i < book.Count(); ++i) {
    ConnectMenuLine line;
    line.text = book.At(i)->name;
    line.command = CmdCallAddressBookEntry;
    line.value = static_cast<int32_t>(i);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tandrel
