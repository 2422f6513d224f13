/*
 * Drives the message loop through real pipes and checks when it calls descriptor handlers, when it
 * pumps the event source and when it stops. The callbacks take no context pointer, so they report
 * through the namespace variables seen, pumps and sourcePipe, which the tests reset before use.
 * The loop's event source and quit flag also outlast a single call, so tests that set them put
 * them back before their pipe closes.
 */
#include "base/main_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/main_thread_calls.h"

namespace tandrel {
namespace {

struct Readiness {
  uint32_t token;
  uint32_t events;
};
std::vector<Readiness> seen;
void RecordReadiness(uint32_t token, uint32_t events) { seen.push_back({token, events}); }

struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    close(ends[0]);
    close(ends[1]);
  }
  void Write() { EXPECT_EQ(write(ends[1], "x", 1), 1); }
  void Drain() {
    char bytes[16];
    // Ends when the empty pipe makes read return -1; without O_NONBLOCK this last read would hang,
    // as the write end is still open.
    while (read(ends[0], bytes, sizeof bytes) > 0) {
    }
  }
};

TEST(MainLoop, AWatchedDescriptorReachesItsHandlerWhileItsInterestHolds) {
  Pipe pipe;
  seen.clear();
  ASSERT_TRUE(LoopWatchFd(pipe.ends[0], EPOLLIN, RecordReadiness, 7));
  RunMessageLoopOnce(0);
  EXPECT_TRUE(seen.empty());
  pipe.Write();
  RunMessageLoopOnce(1000);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].token, 7u);
  EXPECT_TRUE(seen[0].events & EPOLLIN);
  // Level-triggered: unread, it is reported again; without interest it is not.
  RunMessageLoopOnce(0);
  EXPECT_EQ(seen.size(), 2u);
  // The byte is still unread here, so only the empty interest keeps the count at 2.
  ASSERT_TRUE(LoopChangeFd(pipe.ends[0], 0, RecordReadiness, 7));
  RunMessageLoopOnce(0);
  EXPECT_EQ(seen.size(), 2u);
  LoopForgetFd(pipe.ends[0]);
  EXPECT_FALSE(LoopChangeFd(pipe.ends[0], EPOLLIN, RecordReadiness, 7));
  EXPECT_FALSE(LoopWatchFd(-1, EPOLLIN, RecordReadiness, 1));
}

int pumps = 0;
Pipe* sourcePipe = nullptr;
void PumpSource() {
  ++pumps;
  if (sourcePipe) sourcePipe->Drain();
}

TEST(MainLoop, TheEventSourceIsPumpedBeforeEveryWaitAndWhenItIsReadable) {
  Pipe source;
  sourcePipe = &source;
  pumps = 0;
  SetLoopEventSource(source.ends[0], PumpSource);
  RunMessageLoopOnce(0);
  EXPECT_EQ(pumps, 1);  // before the wait
  // Written while the loop waits: the wait ends long before its limit and the
  // source is pumped again, after the pump before the wait.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source.Write();
  });
  auto start = std::chrono::steady_clock::now();
  RunMessageLoopOnce(20000);
  writer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  // One pump from the first call, then two from the second: before its wait and after the write
  // woke it.
  EXPECT_EQ(pumps, 3);
  SetLoopEventSource(-1, nullptr);
  source.Write();
  RunMessageLoopOnce(0);
  EXPECT_EQ(pumps, 3);
  sourcePipe = nullptr;
}


void PumpAskingToQuit() {
  ++pumps;
  if (sourcePipe) sourcePipe->Drain();
  SetLoopQuitFlag();
}

TEST(MainLoop, AQuitAskedForInThePumpBeforeTheWaitEndsTheLoopWithoutWaiting) {
  Pipe source;
  sourcePipe = &source;
  pumps = 0;
  ClearLoopQuitFlag();
  SetLoopEventSource(source.ends[0], PumpAskingToQuit);
  // A loop that waited anyway would be woken by this late write and pump once more.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread guard([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is checked under the mutex before waiting, so a finish signalled before this
    // thread gets here is not missed.
    if (!done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; })) source.Write();
  });
  RunMessageLoop();
  {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  done.notify_one();
  guard.join();
  // A loop that waited would return only after the guard's write at 20 seconds, with pumps at 2.
  EXPECT_EQ(pumps, 1);
  EXPECT_TRUE(LoopQuitFlag());
  SetLoopEventSource(-1, nullptr);
  ClearLoopQuitFlag();
  sourcePipe = nullptr;
}

}  // namespace
}  // namespace tandrel
