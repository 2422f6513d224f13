/*
 * Checks a growable array of untyped pointers: growth and shrinking of its block, insertion,
 * removal, sorting, binary search and handing over by move. The pointers are never followed; they
 * carry small integers, which ListOf puts in and Values reads back for comparison. Sorting and
 * searching share one compare function, and their results are held against the standard library's
 * on many generated lists. The search tests need lists already in ascending order.
 */
#include "base/ptr_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "base/error.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

// Entries in these tests are small integers carried in the pointer itself.
void* Entry(intptr_t value) { return reinterpret_cast<void*>(value); }
intptr_t Value(const void* entry) { return reinterpret_cast<intptr_t>(entry); }

int CompareValues(void* context, const void* a, const void* b) {
  // The context is an optional call counter, which shows that the sort passes it through.
  if (context) ++*static_cast<int*>(context);
  // Gives -1, 0 or 1 without a subtraction, which could overflow for values far apart.
  return (Value(a) > Value(b)) - (Value(a) < Value(b));
}

PtrList ListOf(std::initializer_list<intptr_t> values) {
  PtrList list;
  for (intptr_t value : values) ListAppend(&list, Entry(value));
  return list;
}

std::vector<intptr_t> Values(const PtrList& list) {
  std::vector<intptr_t> values;
  for (size_t i = 0; i < list.count; ++i) values.push_back(Value(list.data[i]));
  return values;
}

TEST(PtrList, GrowsAtTheEntryStepsOfFourBytesAnEntry) {
  PtrList list;
  std::vector<size_t> grownAt;
  std::vector<size_t> capacities;
  for (intptr_t i = 0; i < 3000; ++i) {
    size_t before = list.capacity;
    // The result is the index of the new entry.
    EXPECT_EQ(ListAppend(&list, Entry(i)), static_cast<size_t>(i));
    if (list.capacity != before) {
      // Taken after the append, so it is the count that no longer fitted: capacity 4 is outgrown
      // at the fifth entry.
      grownAt.push_back(list.count);
      capacities.push_back(list.capacity);
    }
  }
  // The capacity doubles from 4 to 2048; after that the step is 1024, so entry 2049 brings 3072
  // and not 4096.
  EXPECT_EQ(grownAt, (std::vector<size_t>{1, 5, 9, 17, 33, 65, 129, 257, 513, 1025, 2049}));
  EXPECT_EQ(capacities, (std::vector<size_t>{4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 3072}));
  EXPECT_EQ(ListAt<void>(list, 2999), Entry(2999));

  // The count is clipped to the end, so this drops all entries from index 3 on. Adding index and
  // count unchecked would wrap around.
  ListRemoveRange(&list, 3, SIZE_MAX);
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{0, 1, 2}));
  // Removal gives room back too: three entries fit in the smallest capacity, and an empty list
  // keeps no block.
  EXPECT_EQ(list.capacity, 4u);
  ListRemoveRange(&list, 0, 3);
  EXPECT_EQ(list.capacity, 0u);
  EXPECT_EQ(list.data, nullptr);
}

TEST(PtrList, InsertBeyondTheEndAppends) {
  PtrList list = ListOf({1, 2, 3});
  ListInsert(&list, 0, Entry(0));
  // The list is 0, 1, 2, 3 by now, so index 2 puts the 9 in front of the 2.
  ListInsert(&list, 2, Entry(9));
  ListInsert(&list, 100, Entry(4));
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{0, 1, 9, 2, 3, 4}));
}

TEST(PtrList, RemoveAtTheCountReturnsNullAndChangesNothing) {
  PtrList list = ListOf({10, 20, 30});
  // The count is the first index without an entry, so it is refused like any larger one.
  EXPECT_EQ(ListRemoveAt(&list, 3), nullptr);
  EXPECT_EQ(ListRemoveAt(&list, SIZE_MAX), nullptr);
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{10, 20, 30}));
  EXPECT_EQ(ListRemoveAt(&list, 1), Entry(20));
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{10, 30}));
}

TEST(PtrList, RemoveValueTakesTheFirstEqualEntry) {
  PtrList list = ListOf({5, 7, 5, 9});
  EXPECT_EQ(ListIndexOf(&list, Entry(5)), 0);
  EXPECT_EQ(ListRemoveValue(&list, Entry(5)), 0);
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{7, 5, 9}));
  // The second 5 started at index 2 and moved down to 1 when the first was taken out.
  EXPECT_EQ(ListRemoveValue(&list, Entry(5)), 1);
  EXPECT_EQ(ListRemoveValue(&list, Entry(5)), -1);
  EXPECT_EQ(ListIndexOf(&list, Entry(5)), -1);
  EXPECT_FALSE(ListContains(&list, Entry(5)));
  EXPECT_TRUE(ListContains(&list, Entry(9)));
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{7, 9}));
}

TEST(PtrList, RemoveRangeIsClippedToTheList) {
  struct Case {
    size_t index;
    size_t count;
    std::vector<intptr_t> left;
  };
  // From index 3 a count of 10 takes the two entries there are; from index 1 a count of SIZE_MAX
  // leaves just the 1. An index at or past the count of 5 takes nothing.
  const Case cases[] = {
      {0, 2, {3, 4, 5}}, {3, 2, {1, 2, 3}}, {3, 10, {1, 2, 3}}, {1, SIZE_MAX, {1}},
      {5, 1, {1, 2, 3, 4, 5}}, {SIZE_MAX, 3, {1, 2, 3, 4, 5}}, {2, 0, {1, 2, 3, 4, 5}}, {0, 5, {}},
  };
  for (const Case& c : cases) {
    PtrList list = ListOf({1, 2, 3, 4, 5});
    ListRemoveRange(&list, c.index, c.count);
    EXPECT_EQ(Values(list), c.left) << c.index << "+" << c.count;
  }
}

// Sorts a list of the values and expects the order std::sort gives. Pass at least two values: a
// shorter list needs no comparison, and the check on the calls would fail.
void ExpectSortsLike(std::vector<intptr_t> values) {
  PtrList list;
  for (intptr_t value : values) ListAppend(&list, Entry(value));
  int calls = 0;
  ListSort(&list, CompareValues, &calls);
  std::vector<intptr_t> expected = values;
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(Values(list), expected);
  ASSERT_GT(calls, 0);  // the context reaches the compare function
}

TEST(PtrList, SortOrdersEveryShortPermutation) {
  for (intptr_t size = 2; size <= 7; ++size) {
    std::vector<intptr_t> values;
    // Ascending to begin with, as next_permutation reaches all the orders only when it starts from
    // the first. Sizes 2 to 7 make 2 + 6 + 24 + 120 + 720 + 5040 = 5912 lists.
    for (intptr_t i = 0; i < size; ++i) values.push_back(i);
    do {
      ExpectSortsLike(values);
    } while (std::next_permutation(values.begin(), values.end()));
  }
}

TEST(PtrList, SortOrdersLongListsWithRepeats) {
  // A fixed seed gives the same lists on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (size_t size : {10, 257, 1000}) {
    // Five possible values make long runs of equal entries; a million make repeats rare.
    for (uint32_t range : {5u, 1000000u}) {
      std::vector<intptr_t> values;
      for (size_t i = 0; i < size; ++i) values.push_back(static_cast<intptr_t>(random() % range));
      ExpectSortsLike(values);
    }
  }
}

TEST(PtrList, SortLeavesShortListsAlone) {
  int calls = 0;
  PtrList empty;
  ListSort(&empty, CompareValues, &calls);
  PtrList one = ListOf({42});
  ListSort(&one, CompareValues, &calls);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Values(one), (std::vector<intptr_t>{42}));
}

TEST(PtrList, SearchFindsOrPlacesTheKey) {
  struct Case {
    intptr_t key;
    bool found;
    // Where the key is, or where it would have to be inserted to keep the order.
    size_t index;
  };
  // 25 belongs between 20 and 30, so its place is 2; 35 belongs after the last entry, so its place
  // is the count, 3.
  const Case cases[] = {
      {25, false, 2}, {5, false, 0}, {30, true, 2}, {10, true, 0}, {20, true, 1}, {15, false, 1}, {35, false, 3},
  };
  PtrList list = ListOf({10, 20, 30});
  for (const Case& c : cases) {
    // Not a possible result here, so an index that was never written shows.
    size_t index = 99;
    EXPECT_EQ(ListSearch(&list, Entry(c.key), &index, CompareValues, nullptr), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  PtrList empty;
  size_t index = 99;
  EXPECT_FALSE(ListSearch(&empty, Entry(1), &index, CompareValues, nullptr));
  EXPECT_EQ(index, 0u);
  EXPECT_TRUE(ListSearch(&list, Entry(20), nullptr, CompareValues, nullptr));
}

TEST(PtrList, SearchAgreesWithLowerBoundOnLongLists) {
  for (size_t size = 1; size <= 40; ++size) {
    PtrList list;
    std::vector<intptr_t> values;
    for (size_t i = 0; i < size; ++i) {
      values.push_back(static_cast<intptr_t>(10 * i + 10));
      ListAppend(&list, Entry(values.back()));
    }
    // Runs from below the first value to beyond the last, so each gap and both ends are tried.
    // With values 10 and 20, key 11 gives index 1 and key 21 gives 2.
    for (intptr_t key = 0; key <= static_cast<intptr_t>(10 * size + 15); ++key) {
      size_t expected = std::lower_bound(values.begin(), values.end(), key) - values.begin();
      // For a key above all values the place equals the size, so the bound is tested before the
      // element is read.
      bool present = expected < size && values[expected] == key;
      size_t index = 99;
      ASSERT_EQ(ListSearch(&list, Entry(key), &index, CompareValues, nullptr), present) << size << " " << key;
      ASSERT_EQ(index, expected) << size << " " << key;
    }
  }
}

TEST(PtrList, NullListRaisesExceptOnRemovalAndFree) {
  EXPECT_EQ(RaisedCode([] { ListAppend(nullptr, Entry(1)); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { ListInsert(nullptr, 0, Entry(1)); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { ListIndexOf(nullptr, Entry(1)); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { ListSort(nullptr, CompareValues, nullptr); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { ListSearch(nullptr, Entry(1), nullptr, CompareValues, nullptr); }), ErrInvalidValue);
  // Removing from no list is like finding no match: -1 or null comes back and nothing is raised.
  EXPECT_EQ(ListRemoveValue(nullptr, Entry(1)), -1);
  EXPECT_EQ(ListRemoveAt(nullptr, 0), nullptr);
  // 0 is what the helper gives when nothing was raised.
  EXPECT_EQ(RaisedCode([] { ListRemoveRange(nullptr, 0, 1); }), 0u);
  EXPECT_EQ(RaisedCode([] { FreeList(nullptr); }), 0u);

  // Two entries, so the sort can't finish early for want of something to compare.
  PtrList list = ListOf({2, 1});
  EXPECT_EQ(RaisedCode([&] { ListSort(&list, nullptr, nullptr); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { ListSearch(&list, Entry(1), nullptr, nullptr, nullptr); }), ErrInvalidValue);
}

TEST(PtrList, MovingHandsTheBlockOver) {
  PtrList source = ListOf({1, 2});
  PtrList target(std::move(source));
  EXPECT_EQ(source.data, nullptr);
  EXPECT_EQ(source.count, 0u);
  PtrList other = ListOf({3});
  // The target already holds an entry; it has to be replaced, not joined with the new ones.
  other = std::move(target);
  EXPECT_EQ(Values(other), (std::vector<intptr_t>{1, 2}));
  FreeList(&other);
  EXPECT_EQ(other.count, 0u);
  EXPECT_EQ(other.capacity, 0u);
}

}  // namespace
}  // namespace tandrel
