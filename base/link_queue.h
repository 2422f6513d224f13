// An intrusive queue: records are chained through a pointer-sized link field inside
// each record, at a fixed offset, so queuing never allocates. A record is in at most
// one queue through a given link field; its link is null when it is last or not
// queued. The queue owns nothing.
#pragma once

#include <bit>
#include <cstddef>

namespace tandrel {

struct LinkQueue {
  void* head = nullptr;
  void* tail = nullptr;
  size_t linkOffset = 0;  // of the link field inside each record

  constexpr LinkQueue() = default;
  constexpr explicit LinkQueue(size_t offset) : linkOffset(offset) {}
};

// A null queue or record does nothing.
void QueuePutFirst(LinkQueue* queue, void* record);
void QueueAppend(LinkQueue* queue, void* record);
// The first record, its link cleared, or null when the queue is empty or null.
void* QueueTakeFirst(LinkQueue* queue);
// Whether the record was queued; if so it is unlinked, its link cleared, and the
// record before it becomes the tail when it was last.
bool QueueRemove(LinkQueue* queue, void* record);

// A LinkQueue of T records chained through the field Link (a T*), checked by type:
//   struct SendNode { SendNode* next; ... };
//   LinkQueueOf<SendNode, &SendNode::next> sendQueue;
template <class T, T* T::*Link>
class LinkQueueOf {
 public:
  LinkQueueOf() : queue_(LinkOffset()) {}

  void PutFirst(T* record) { QueuePutFirst(&queue_, record); }
  void Append(T* record) { QueueAppend(&queue_, record); }
  T* TakeFirst() { return static_cast<T*>(QueueTakeFirst(&queue_)); }
  bool Remove(T* record) { return QueueRemove(&queue_, record); }

  T* First() const { return static_cast<T*>(queue_.head); }
  T* Last() const { return static_cast<T*>(queue_.tail); }
  static T* Next(const T* record) { return record->*Link; }
  bool Empty() const { return queue_.head == nullptr; }

  LinkQueue* Raw() { return &queue_; }
  const LinkQueue* Raw() const { return &queue_; }

  // Under the Itanium C++ ABI (GCC and Clang on Linux) a data member pointer is the
  // member's byte offset, which is what the untyped queue needs.
  static size_t LinkOffset() { return static_cast<size_t>(std::bit_cast<ptrdiff_t>(Link)); }

 private:
  static_assert(sizeof(T* T::*) == sizeof(ptrdiff_t), "data member pointers are expected to be offsets");
  LinkQueue queue_;
};

}  // namespace tandrel
