/*
 * Maintains a singly linked chain from head to tail through the link bytes inside the records.
 * Head and tail are either both null or both set, and the tail's link is null; each operation
 * restores this before it returns. Adding at either end and taking the first need no walk, while
 * removal searches from the head. Adding does not check membership: appending the current tail
 * again would link it to itself, and a walk would not end.
 */
#include "base/link_queue.h"

#include <cstdint>
#include <cstring>

namespace tandrel {
namespace {

// The link is read and written as bytes, so records may declare it with their own
// pointer type without breaking the aliasing rules; each copy compiles to one move.
void* GetLink(const LinkQueue* queue, const void* record) {
  void* link;
  std::memcpy(&link, static_cast<const uint8_t*>(record) + queue->linkOffset, sizeof link);
  return link;
}

void SetLink(const LinkQueue* queue, void* record, void* link) {
  std::memcpy(static_cast<uint8_t*>(record) + queue->linkOffset, &link, sizeof link);
}

}  // namespace

void QueuePutFirst(LinkQueue* queue, void* record) {
  if (!queue || !record) return;
  SetLink(queue, record, queue->head);
  queue->head = record;
  if (!queue->tail) queue->tail = record;
}

void QueueAppend(LinkQueue* queue, void* record) {
  if (!queue || !record) return;
  SetLink(queue, record, nullptr);
  if (queue->tail) {
    SetLink(queue, queue->tail, record);
  } else {
    queue->head = record;
  }
  queue->tail = record;
}

void* QueueTakeFirst(LinkQueue* queue) {
  if (!queue || !queue->head) return nullptr;
  void* record = queue->head;
  queue->head = GetLink(queue, record);
  // Without this the next append would link onto the record just taken and leave head null.
  if (!queue->head) queue->tail = nullptr;
  SetLink(queue, record, nullptr);
  return record;
}

bool QueueRemove(LinkQueue* queue, void* record) {
  if (!queue || !record) return false;
  // Links run one way, so the walk remembers the record before the current one.
  void* previous = nullptr;
  for (void* current = queue->head; current; current = GetLink(queue, current)) {
    if (current != record) {
      previous = current;
      continue;
    }
    void* next = GetLink(queue, record);
    if (previous) {
      SetLink(queue, previous, next);
    } else {
      queue->head = next;
    }
    // For a sole record previous is null, so head and tail both become null.
    if (queue->tail == record) queue->tail = previous;
    SetLink(queue, record, nullptr);
    return true;
  }
  return false;
}

}  // namespace tandrel
