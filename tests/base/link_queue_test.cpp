/*
 * Checks a singly linked queue whose link lives inside the queued objects, through the typed
 * wrapper and through the untyped functions that take a byte offset. The fixture owns four records
 * and one queue; its tests link the records, then read the chain back with Values and compare the
 * head, the tail and the link fields themselves. As the records carry the chain, a link left over
 * from earlier use would pull foreign records in.
 */
#include "base/link_queue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace tandrel {
namespace {

// The link sits after other fields, so a wrong offset would show.
struct Record {
  int value = 0;
  // A second field of the same type, so that a queue can run through either one and the two
  // offsets must differ.
  Record* other = nullptr;
  Record* next = nullptr;
};

using RecordQueue = LinkQueueOf<Record, &Record::next>;

std::vector<int> Values(const RecordQueue& queue) {
  std::vector<int> values;
  // Stops only at a null link, so a stale link on the last record would show up as extra values.
  for (Record* record = queue.First(); record; record = RecordQueue::Next(record)) values.push_back(record->value);
  return values;
}

struct LinkQueueTest : ::testing::Test {
  // Each value is one more than its index: records[2] holds 3. Both links start out null.
  Record records[4] = {{1}, {2}, {3}, {4}};
  RecordQueue queue;

  void AppendThree() {
    for (int i = 0; i < 3; ++i) queue.Append(&records[i]);
  }
};

TEST(LinkQueueOf, OffsetIsThatOfTheLinkField) {
  EXPECT_EQ(RecordQueue::LinkOffset(), offsetof(Record, next));
  // The outer parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((LinkQueueOf<Record, &Record::other>::LinkOffset()), offsetof(Record, other));
  EXPECT_EQ(RecordQueue().Raw()->linkOffset, offsetof(Record, next));
}

TEST_F(LinkQueueTest, RemovingTheLastOfThreeMakesTheSecondTheTail) {
  AppendThree();
  EXPECT_TRUE(queue.Remove(&records[2]));
  EXPECT_EQ(queue.Last(), &records[1]);
  EXPECT_EQ(records[1].next, nullptr);
  queue.Append(&records[3]);  // a stale tail would lose this one
  EXPECT_EQ(Values(queue), (std::vector<int>{1, 2, 4}));
}

TEST_F(LinkQueueTest, RemoveUnlinksAnywhereAndClearsTheLink) {
  AppendThree();
  EXPECT_TRUE(queue.Remove(&records[1]));
  EXPECT_EQ(records[1].next, nullptr);
  EXPECT_EQ(Values(queue), (std::vector<int>{1, 3}));
  // A record already removed and one never queued both give false, and the rest of the chain stays
  // in place.
  EXPECT_FALSE(queue.Remove(&records[1]));
  EXPECT_FALSE(queue.Remove(&records[3]));
  EXPECT_TRUE(queue.Remove(&records[0]));
  // With one record left, head and tail are the same, so removing it has to reset both.
  EXPECT_EQ(queue.First(), &records[2]);
  EXPECT_EQ(queue.Last(), &records[2]);
  EXPECT_TRUE(queue.Remove(&records[2]));
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Last(), nullptr);
  EXPECT_FALSE(queue.Remove(&records[2]));
}

TEST_F(LinkQueueTest, TakeFirstIsInOrderAndEmptiesTheQueue) {
  AppendThree();
  queue.PutFirst(&records[3]);
  std::vector<int> taken;
  while (Record* record = queue.TakeFirst()) {
    EXPECT_EQ(record->next, nullptr);
    taken.push_back(record->value);
  }
  EXPECT_EQ(taken, (std::vector<int>{4, 1, 2, 3}));
  EXPECT_EQ(queue.Last(), nullptr);
  queue.Append(&records[0]);  // usable again after running empty
  EXPECT_EQ(Values(queue), (std::vector<int>{1}));
}

TEST_F(LinkQueueTest, PutFirstOnAnEmptyQueueSetsTheTail) {
  queue.PutFirst(&records[1]);
  // The first record in is head and tail at once; without the tail, the next append would have
  // nothing to link from.
  EXPECT_EQ(queue.Last(), &records[1]);
  queue.Append(&records[2]);
  queue.PutFirst(&records[0]);
  EXPECT_EQ(Values(queue), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(queue.Last(), &records[2]);
}

TEST_F(LinkQueueTest, AppendClearsAStaleLink) {
  // If the append kept this link, the walk would run on into records[3] and give 1, 4.
  records[0].next = &records[3];
  queue.Append(&records[0]);
  EXPECT_EQ(Values(queue), (std::vector<int>{1}));
}

TEST(LinkQueue, UntypedQueueUsesTheGivenOffsetAndIgnoresNulls) {
  Record records[2] = {{1}, {2}};
  // Linked through other, so next has to stay null in both records.
  LinkQueue queue(offsetof(Record, other));
  QueueAppend(&queue, &records[0]);
  QueueAppend(&queue, &records[1]);
  // A null record or a null queue turns the call into nothing; the links checked below are those
  // of the first two appends.
  QueueAppend(&queue, nullptr);
  QueuePutFirst(&queue, nullptr);
  QueueAppend(nullptr, &records[0]);
  QueuePutFirst(nullptr, &records[0]);
  EXPECT_EQ(records[0].other, &records[1]);
  EXPECT_EQ(records[0].next, nullptr);
  using OtherLinks = LinkQueueOf<Record, &Record::other>;
  EXPECT_EQ(OtherLinks::Next(&records[0]), &records[1]);
  EXPECT_EQ(OtherLinks::Next(&records[1]), nullptr);
  EXPECT_EQ(QueueTakeFirst(nullptr), nullptr);
  EXPECT_FALSE(QueueRemove(nullptr, &records[0]));
  EXPECT_FALSE(QueueRemove(&queue, nullptr));
  EXPECT_EQ(QueueTakeFirst(&queue), &records[0]);
  EXPECT_EQ(QueueTakeFirst(&queue), &records[1]);
  EXPECT_EQ(QueueTakeFirst(&queue), nullptr);
  EXPECT_EQ(queue.head, nullptr);
  EXPECT_EQ(queue.tail, nullptr);
}

}  // namespace
}  // namespace tandrel
