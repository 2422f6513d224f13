/*
 * Keeps an array of pointers whose block is sized by the capacity rule. Adding goes through
 * GrowForOne, which resizes only a full block, and removing goes through RemoveEntries, which
 * closes the gap and then refits the block. Either can move the block, so pointers into data do
 * not outlast such a call. ListSearch needs the order that ListSort makes, with a compare function
 * that agrees with it.
 */
#include "base/ptr_list.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "base/capacity_rule.h"
#include "base/error.h"
#include "base/memory.h"

namespace tandrel {
namespace {

// Entries are counted at 4 bytes each by the capacity rule, whatever the size of a
// pointer, so the list grows at the same entry counts everywhere.
constexpr size_t RuleBytesPerEntry = 4;

size_t CapacityForEntries(size_t count) {
  // Keeps the byte sizes computed from the count from overflowing; the factor 2 leaves room for
  // rounding the capacity up.
  if (count > SIZE_MAX / (2 * sizeof(void*))) RaiseError(ErrMemFull);
  // Five entries count as 20 bytes and get a block for 8, which Resize then allocates at the real
  // pointer size.
  return CapacityFor(count * RuleBytesPerEntry) / RuleBytesPerEntry;
}

void CheckList(const PtrList* list) {
  if (!list) RaiseError(ErrInvalidValue);
}

void Resize(PtrList* list, size_t capacity) {
  // MemResize raises on a zero size, so an empty block is freed instead.
  if (capacity == 0) {
    MemFree(list->data);
    list->data = nullptr;
  } else {
    // When this raises, data and capacity still describe the old block.
    list->data = static_cast<void**>(MemResize(list->data, capacity * sizeof(void*)));
  }
  list->capacity = capacity;
}

// Room for one more entry; the block grows only when it is full.
void GrowForOne(PtrList* list) {
  if (list->count < list->capacity) return;
  Resize(list, CapacityForEntries(list->count + 1));
}

void FitBlock(PtrList* list) {
  size_t capacity = CapacityForEntries(list->count);
  if (capacity != list->capacity) Resize(list, capacity);
}

void RemoveEntries(PtrList* list, size_t index, size_t count) {
  // Callers pass a range inside the list. Removing 2 at index 1 of 5 entries moves the last 2
  // down. Skipping a count of 0 also avoids arithmetic on the null data of an empty list.
  if (count != 0) {
    void** at = list->data + index;
    std::memmove(at, at + count, (list->count - index - count) * sizeof(void*));
    list->count -= count;
  }
  FitBlock(list);
}

// Restores a heap with the largest entry on top, given that both subtrees of root are heaps
// already. The larger child moves up until the sinking entry is not below either child; entries
// from count on are left alone.
void SiftDown(void** entries, size_t root, size_t count, ListCompare compare, void* context) {
  for (;;) {
    size_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && compare(context, entries[child], entries[child + 1]) < 0) ++child;
    if (compare(context, entries[root], entries[child]) >= 0) return;
    std::swap(entries[root], entries[child]);
    root = child;
  }
}

}  // namespace

PtrList::~PtrList() { FreeList(this); }

PtrList::PtrList(PtrList&& other) noexcept : data(other.data), count(other.count), capacity(other.capacity) {
  // Emptied so that the other list's destructor does not free the block taken over.
  other.data = nullptr;
  other.count = 0;
  other.capacity = 0;
}

PtrList& PtrList::operator=(PtrList&& other) noexcept {
  // Assigning a list to itself would otherwise free the very block it is to keep.
  if (this != &other) {
    FreeList(this);
    data = other.data;
    count = other.count;
    capacity = other.capacity;
    other.data = nullptr;
    other.count = 0;
    other.capacity = 0;
  }
  return *this;
}

size_t ListAppend(PtrList* list, void* entry) {
  CheckList(list);
  // Grows before anything is written, so a failure leaves the list as it was.
  GrowForOne(list);
  list->data[list->count] = entry;
  return list->count++;
}

void ListInsert(PtrList* list, size_t index, void* entry) {
  CheckList(list);
  if (index > list->count) index = list->count;
  GrowForOne(list);
  // Taken after growing, because the block may have moved.
  void** at = list->data + index;
  std::memmove(at + 1, at, (list->count - index) * sizeof(void*));
  *at = entry;
  ++list->count;
}

ptrdiff_t ListRemoveValue(PtrList* list, const void* entry) {
  if (!list) return -1;
  ptrdiff_t index = ListIndexOf(list, entry);
  if (index >= 0) RemoveEntries(list, static_cast<size_t>(index), 1);
  return index;
}

void* ListRemoveAt(PtrList* list, size_t index) {
  if (!list || index >= list->count) return nullptr;
  void* entry = list->data[index];
  RemoveEntries(list, index, 1);
  return entry;
}

void ListRemoveRange(PtrList* list, size_t index, size_t count) {
  if (!list) return;
  if (index > list->count) index = list->count;
  // Compared by subtraction, as index + count could overflow: a count of SIZE_MAX from index 3 of
  // 5 entries becomes 2.
  if (count > list->count - index) count = list->count - index;
  RemoveEntries(list, index, count);
}

ptrdiff_t ListIndexOf(const PtrList* list, const void* entry) {
  CheckList(list);
  for (size_t index = 0; index < list->count; ++index) {
    if (list->data[index] == entry) return static_cast<ptrdiff_t>(index);
  }
  return -1;
}

bool ListContains(const PtrList* list, const void* entry) { return ListIndexOf(list, entry) >= 0; }

void ListSort(PtrList* list, ListCompare compare, void* context) {
  if (!list || !compare) RaiseError(ErrInvalidValue);
  size_t count = list->count;
  if (count < 2) return;
  void** entries = list->data;
  // Builds the heap from the last entry that has a child up to the top: for 5 entries the roots
  // are 1, then 0. Testing before the decrement keeps the unsigned root from wrapping inside the
  // loop.
  for (size_t root = count / 2; root-- > 0;) SiftDown(entries, root, count, compare, context);
  // The top is the largest entry left; it goes to the end and the heap shrinks by one. Equal
  // entries may change their order.
  for (size_t end = count - 1; end > 0; --end) {
    std::swap(entries[0], entries[end]);
    SiftDown(entries, 0, end, compare, context);
  }
}

bool ListSearch(const PtrList* list, const void* key, size_t* index, ListCompare compare, void* context) {
  if (!list || !compare) RaiseError(ErrInvalidValue);
  size_t place = 0;
  bool found = false;
  if (list->count != 0) {
    // The key is the first argument of each comparison here, so it may be of another type than the
    // entries if compare allows for it. A key below entry 0 belongs at 0 and needs no search.
    int order = compare(context, key, list->data[0]);
    if (order == 0) {
      found = true;
    } else if (order > 0) {
      // Everything before low compares below the key, everything from high on above.
      size_t low = 1;
      size_t high = list->count;
      while (low < high) {
        // For key 25 in 10, 20, 30, 40 the probes are 30 and then 20, and low ends at 2, where 25
        // belongs. Among equal entries the one found need not be the first.
        size_t middle = low + (high - low) / 2;
        order = compare(context, key, list->data[middle]);
        if (order == 0) {
          low = middle;
          found = true;
          break;
        }
        if (order > 0) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      place = low;
    }
  }
  if (index) *index = place;
  return found;
}

void FreeList(PtrList* list) {
  if (!list) return;
  MemFree(list->data);
  // Leaves a valid empty list, so it can be filled again, and the destructor can run after an
  // explicit FreeList.
  list->data = nullptr;
  list->count = 0;
  list->capacity = 0;
}

}  // namespace tandrel
