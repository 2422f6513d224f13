// A growable list of borrowed references. Its block follows the capacity rule
// (base/capacity_rule.h) applied to 4 bytes an entry, so it holds 4, 8, 16 ... 512
// entries, then multiples of 1024; adding grows it only when the entries no longer
// fit, removing fits it to the new count every time.
#pragma once

#include <cstddef>

namespace tandrel {

struct PtrList {
  void** data = nullptr;  // owned block; the entries themselves are not owned
  size_t count = 0;
  size_t capacity = 0;    // entries the block holds

  PtrList() = default;
  ~PtrList();
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;
  PtrList(PtrList&& other) noexcept;
  PtrList& operator=(PtrList&& other) noexcept;
};

// Negative, zero or positive as a is below, equal to or above b.
using ListCompare = int (*)(void* context, const void* a, const void* b);

// A null list raises ErrInvalidValue, except in the removing operations, which
// ignore it (giving -1 or null), and in FreeList. When the block cannot grow,
// ErrMemFull is raised and the list is unchanged.
size_t ListAppend(PtrList* list, void* entry);  // the new entry's index
// An index beyond the end means the end.
void ListInsert(PtrList* list, size_t index, void* entry);
// Removes the first entry equal to entry; its index, or -1 when there is none.
ptrdiff_t ListRemoveValue(PtrList* list, const void* entry);
// The entry removed, or null when the index is out of range (nothing changes then).
void* ListRemoveAt(PtrList* list, size_t index);
// The range is clipped to the list.
void ListRemoveRange(PtrList* list, size_t index, size_t count);
ptrdiff_t ListIndexOf(const PtrList* list, const void* entry);  // or -1
bool ListContains(const PtrList* list, const void* entry);
// Heap sort into ascending order by compare(context, a, b); lists of fewer than 2
// entries are left alone. A null compare raises ErrInvalidValue.
void ListSort(PtrList* list, ListCompare compare, void* context);
// Binary search of a list sorted by compare(context, key, entry). Gives whether the
// key is there; *index (when index is not null) receives where it is, or where it
// belongs: after the last entry that compares below it. An empty list gives false
// at 0. A null compare raises ErrInvalidValue.
bool ListSearch(const PtrList* list, const void* key, size_t* index, ListCompare compare, void* context);
// Frees the block and empties the list; a null list is ignored.
void FreeList(PtrList* list);

// The entry at index as a T*; the index is not checked.
template <class T>
T* ListAt(const PtrList& list, size_t index) {
  return static_cast<T*>(list.data[index]);
}

}  // namespace tandrel
