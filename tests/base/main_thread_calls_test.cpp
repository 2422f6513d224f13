/*
 * Checks the queue that carries calls from any thread to the main thread. Calls are posted with a
 * function and four words, and run either directly with RunMainThreadCalls or by the message loop,
 * which a post has to wake. The tests cover posting order, reuse of the queue's nodes, a call that
 * raises midway, and posts from several threads at once. What the calls see is kept in globals, as
 * a posted function has no other context than its words.
 */
#include "base/main_thread_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/main_loop.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"

namespace tandrel {
namespace {

std::vector<uint32_t> ran;

void Record(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  ran.push_back(a);
  // Each word differs from the others, so swapped or lost words show.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, a + 2);
  EXPECT_EQ(d, a + 3);
}

void RaiseOnSeven(uint32_t a, uint32_t, uint32_t, uint32_t) {
  ran.push_back(a);
  if (a == 7) RaiseError(ErrAborted);
}

TEST(MainThreadCalls, RunInPostingOrderWithTheirWords) {
  MainThreadCallsStart();
  ran.clear();
  for (uint32_t i = 0; i < 500; ++i) PostMainThreadCall(Record, i, i + 1, i + 2, i + 3);
  EXPECT_TRUE(MainThreadCallsPending());
  RunMainThreadCalls();
  EXPECT_FALSE(MainThreadCallsPending());
  ASSERT_EQ(ran.size(), 500u);
  for (uint32_t i = 0; i < 500; ++i) EXPECT_EQ(ran[i], i);
  // 500 calls at once need three blocks of 170 nodes; running returns them all, so
  // the next 500 need no more.
  uint32_t pool = MainThreadCallPoolSize();
  // The pool grows by whole blocks: two hold 340 calls, three hold 510. It may already be larger,
  // hence no exact size.
  EXPECT_EQ(pool % 170, 0u);
  EXPECT_GE(pool, 510u);
  for (uint32_t i = 0; i < 500; ++i) PostMainThreadCall(Record, i, i + 1, i + 2, i + 3);
  RunMainThreadCalls();
  EXPECT_EQ(MainThreadCallPoolSize(), pool);
}

TEST(MainThreadCalls, ARaisingCallLeavesTheRestQueuedInOrder) {
  ran.clear();
  for (uint32_t i = 5; i < 10; ++i) PostMainThreadCall(RaiseOnSeven, i, 0, 0, 0);
  EXPECT_THROW(RunMainThreadCalls(), SError);
  // 7 appears once here and isn't run again below, so a call has left the queue by the time it
  // raises.
  EXPECT_EQ(ran, (std::vector<uint32_t>{5, 6, 7}));
  EXPECT_TRUE(MainThreadCallsPending());
  // Posted after the raise, it still has to run behind the waiting 8 and 9.
  PostMainThreadCall(RaiseOnSeven, 10, 0, 0, 0);
  RunMainThreadCalls();
  EXPECT_EQ(ran, (std::vector<uint32_t>{5, 6, 7, 8, 9, 10}));
}

std::atomic<uint32_t> counted{0};
void Count(uint32_t, uint32_t, uint32_t, uint32_t) { counted.fetch_add(1, std::memory_order_relaxed); }

// The next sequence number expected from each thread. It is filled before the posters start and
// then touched only by calls on the main thread, so it needs no lock.
std::vector<uint32_t> lastFromThread;
void CheckOrderPerThread(uint32_t thread, uint32_t sequence, uint32_t, uint32_t) {
  EXPECT_TRUE(IsMainThread());
  // Order holds within one posting thread; calls from different threads may interleave freely.
  EXPECT_EQ(sequence, lastFromThread[thread]) << "thread " << thread;
  lastFromThread[thread] = sequence + 1;
  counted.fetch_add(1, std::memory_order_relaxed);
}

TEST(MainThreadCalls, PostsFromOtherThreadsWakeTheRunningLoop) {
  constexpr uint32_t Threads = 4;
  constexpr uint32_t PerThread = 20000;
  counted = 0;
  lastFromThread.assign(Threads, 0);
  std::vector<std::thread> posters;
  for (uint32_t t = 0; t < Threads; ++t) {
    posters.emplace_back([t] {
      for (uint32_t i = 0; i < PerThread; ++i) {
        PostMainThreadCall(CheckOrderPerThread, t, i, 0, 0);
        if (i % 1000 == 0) std::this_thread::yield();
      }
    });
  }
  // The loop sleeps in its wait between bursts: only the posts wake it.
  bool all = testing::PumpUntil([] { return counted.load() == Threads * PerThread; }, 20000);
  // Joined before the checks, as destroying a std::thread that is still joinable ends the process.
  for (auto& poster : posters) poster.join();
  EXPECT_TRUE(all);
  EXPECT_EQ(counted.load(), Threads * PerThread);
}

TEST(MainThreadCalls, AWaitingLoopWakesForASinglePost) {
  counted = 0;
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMainThreadCall(Count, 0, 0, 0, 0);
  });
  // Waits without a limit (a wait may end early for an old wake-up): only the post
  // can end this, and a lost wake-up would hang the test.
  while (counted.load() == 0) RunMessageLoopOnce(-1);
  poster.join();
  EXPECT_EQ(counted.load(), 1u);
}

}  // namespace
}  // namespace tandrel
