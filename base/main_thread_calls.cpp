/*
 * Carries calls from the posting threads to the main thread in nodes that move between a free list
 * and a pending list, both guarded by one lock. A post takes a free node, fills it and links it at
 * the pending tail. RunMainThreadCalls detaches the whole pending list, runs it without the lock
 * so that calls can post in turn, and then gives the nodes back together. IsMainThread gives false
 * until MainThreadCallsStart has run, but posting works before that because the pool grows on
 * demand.
 */
#include "base/main_thread_calls.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "base/error.h"
#include "base/error_report.h"
#include "base/memory.h"

namespace tandrel {

namespace {

struct CallNode {
  CallNode* next;
  MainThreadFunction function;
  uint32_t words[4];
};

// The pool grows a block at a time and never shrinks; blocks live as long as the process.
constexpr uint32_t NodesPerBlock = 170;

// A length byte and its characters: 0x26 counts the 38 that follow.
constexpr uint8_t GrowFailedText[] = "\x26" "Oh no! Couldn't alloc more net msgs!!!";

struct CallQueue {
  std::mutex lock;
  // Head and tail are both null or both set; a post relies on the tail to tell which of the two
  // cases it has.
  CallNode* pendingHead = nullptr;
  CallNode* pendingTail = nullptr;
  CallNode* freeNodes = nullptr;
  uint32_t poolSize = 0;
  bool growFailed = false;  // shown on the main thread, never from the poster's
  bool started = false;
  std::thread::id mainThread;
};

CallQueue queue;
std::atomic<MainThreadWake> wakeFunction{nullptr};

// Under the lock.
bool GrowPool() {
  void* block = nullptr;
  try {
    // Exhaustion is raised as an SError; it ends here as false, so that a poster on another thread
    // gets no exception from it.
    block = MemAllocateZero(NodesPerBlock * sizeof(CallNode));
  } catch (const SError&) {
    return false;
  }
  CallNode* nodes = static_cast<CallNode*>(block);
  // Each node goes in front, so the last one of the block is handed out first.
  for (uint32_t i = 0; i < NodesPerBlock; ++i) {
    nodes[i].next = queue.freeNodes;
    queue.freeNodes = &nodes[i];
  }
  queue.poolSize += NodesPerBlock;
  return true;
}

// Under the lock: puts a detached list back in front of what was posted meanwhile.
void Requeue(CallNode* head, CallNode* tail) {
  tail->next = queue.pendingHead;
  queue.pendingHead = head;
  if (!queue.pendingTail) queue.pendingTail = tail;
}

}  // namespace

void MainThreadCallsStart() {
  std::lock_guard guard(queue.lock);
  if (queue.started) return;
  queue.started = true;
  queue.mainThread = std::this_thread::get_id();
  if (!queue.freeNodes) GrowPool();
}

bool IsMainThread() { return queue.started && std::this_thread::get_id() == queue.mainThread; }

void SetMainThreadWake(MainThreadWake wake) { wakeFunction.store(wake); }

void PostMainThreadCall(MainThreadFunction function, uint32_t word0, uint32_t word1, uint32_t word2,
                        uint32_t word3) {
  bool wasEmpty;
  {
    std::lock_guard guard(queue.lock);
    if (!queue.freeNodes && !GrowPool()) {
      queue.growFailed = true;
      return;
    }
    CallNode* node = queue.freeNodes;
    queue.freeNodes = node->next;
    node->next = nullptr;
    node->function = function;
    node->words[0] = word0;
    node->words[1] = word1;
    node->words[2] = word2;
    node->words[3] = word3;
    wasEmpty = queue.pendingHead == nullptr;
    if (queue.pendingTail)
      queue.pendingTail->next = node;
    else
      queue.pendingHead = node;
    queue.pendingTail = node;
  }
  // A queue that already held calls has a wake-up on its way.
  if (wasEmpty) {
    // Runs after the lock is released. With no wake function set, the call just stays queued.
    if (MainThreadWake wake = wakeFunction.load()) wake();
  }
}

void RunMainThreadCalls() {
  CallNode* head;
  bool growFailed;
  {
    std::lock_guard guard(queue.lock);
    head = queue.pendingHead;
    // The tail must go with the head, or the next post would link its node behind one that is
    // already running.
    queue.pendingHead = queue.pendingTail = nullptr;
    growFailed = queue.growFailed;
    queue.growFailed = false;
  }
  if (growFailed) DebugMessageText(GrowFailedText);

  CallNode* done = head;  // nodes from head up to (not including) node have run
  CallNode* node = head;
  CallNode* lastDone = nullptr;
  try {
    while (node) {
      CallNode* current = node;
      // Stepping on before the call leaves node at the first call not yet started, which is where
      // the handler below resumes if this one raises.
      node = node->next;
      // Set before the call, so that a call that raises counts as done and is not run again.
      lastDone = current;
      current->function(current->words[0], current->words[1], current->words[2], current->words[3]);
    }
  } catch (...) {
    std::lock_guard guard(queue.lock);
    // If B raises in A, B, C while D was posted meanwhile, A and B go to the free list and C is
    // put back before D.
    if (node) {
      CallNode* tail = node;
      while (tail->next) tail = tail->next;
      Requeue(node, tail);
    }
    if (lastDone) {
      lastDone->next = queue.freeNodes;
      queue.freeNodes = done;
    }
    bool pending = queue.pendingHead != nullptr;
    if (pending) {
      // Posts wake only for an empty queue, so calls put back need a wake of their own. The lock
      // is still held here: the wake function must not use the queue.
      if (MainThreadWake wake = wakeFunction.load()) wake();
    }
    throw;
  }
  if (lastDone) {
    std::lock_guard guard(queue.lock);
    // Links the whole batch to the free list at once. Until then its nodes stay taken: if the
    // batch uses all 170, a call that posts makes the pool grow to 340.
    lastDone->next = queue.freeNodes;
    queue.freeNodes = done;
  }
}

bool MainThreadCallsPending() {
  std::lock_guard guard(queue.lock);
  return queue.pendingHead != nullptr;
}

uint32_t MainThreadCallPoolSize() {
  std::lock_guard guard(queue.lock);
  return queue.poolSize;
}

}  // namespace tandrel
