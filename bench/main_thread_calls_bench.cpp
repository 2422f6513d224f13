// The main-thread call queue: how many posts per second reach the running loop from
// one and from four threads, and how long a post takes to run when the loop sleeps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/main_loop.h"
#include "base/main_thread_calls.h"

namespace tandrel {
namespace {

std::atomic<uint64_t> callsRun{0};
std::atomic<int64_t> ranAtNanos{0};

void CountCall(uint32_t, uint32_t, uint32_t, uint32_t) { callsRun.fetch_add(1, std::memory_order_relaxed); }

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void MarkRun(uint32_t, uint32_t, uint32_t, uint32_t) { ranAtNanos.store(NowNanos(), std::memory_order_release); }

// Plays the main thread: runs the real loop, sleeping in its wait between posts.
class LoopThread {
 public:
  LoopThread() : thread([this] {
    while (!stop.load(std::memory_order_acquire)) RunMessageLoopOnce(20);
  }) {}
  ~LoopThread() {
    stop.store(true, std::memory_order_release);
    PostMainThreadCall(CountCall, 0, 0, 0, 0);
    thread.join();
  }

 private:
  std::atomic<bool> stop{false};
  std::thread thread;
};

LoopThread* loop = nullptr;

void StartLoop(const benchmark::State& state) {
  if (state.thread_index() == 0 && !loop) loop = new LoopThread;
}
void StopLoop(const benchmark::State& state) {
  if (state.thread_index() == 0) {
    delete loop;
    loop = nullptr;
  }
}

// Posts while the loop drains; the figure is posts per second over all threads.
void BM_PostToRunningLoop(benchmark::State& state) {
  if (state.thread_index() == 0) callsRun = 0;
  for (auto _ : state) PostMainThreadCall(CountCall, 1, 2, 3, 4);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostToRunningLoop)->Setup(StartLoop)->Teardown(StopLoop)->Threads(1)->Threads(4)->UseRealTime();

// One post at a time into a sleeping loop: the time until the call runs.
void BM_PostToRunLatency(benchmark::State& state) {
  LoopThread sleeping;
  std::vector<double> micros;
  micros.reserve(100000);
  for (auto _ : state) {
    ranAtNanos.store(0, std::memory_order_relaxed);
    int64_t posted = NowNanos();
    PostMainThreadCall(MarkRun, 0, 0, 0, 0);
    int64_t ran;
    while ((ran = ranAtNanos.load(std::memory_order_acquire)) == 0) {
    }
    micros.push_back(static_cast<double>(ran - posted) / 1000.0);
    state.PauseTiming();
    // Let the loop go back to sleep in its wait before the next post.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    state.ResumeTiming();
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(BM_PostToRunLatency)->Iterations(2000)->UseRealTime();

}  // namespace
}  // namespace tandrel
