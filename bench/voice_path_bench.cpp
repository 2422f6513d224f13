// The sending side of the voice path: one captured block (80 ms at 11025 Hz, or at
// 44100 Hz resampled with r44d) measured, coded in the work buffer and sent to every
// ready call, for 1, 10 and 50 calls over loopback. The counter allocs_per_block
// counts the heap allocations made while the block is handled on the main thread:
// the voice path itself makes none, so it is one per call, the transport's buffer
// for the encrypted message. The receiving side runs in the same process between
// the timed blocks, so that no send queue fills.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/call.h"
#include "app/voice_path.h"
#include "base/alert_presenter.h"
#include "base/byte_order.h"
#include "base/clock.h"
#include "base/main_loop.h"
#include "base/main_thread_calls.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "sound/sound_startup.h"

// Counts the allocations of the main thread while `countingAllocations` is set.
// glibc's own allocator does the work; only the count is added.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

namespace {
thread_local bool countingAllocations = false;
thread_local uint64_t allocationCount = 0;
}  // namespace

extern "C" void* malloc(size_t size) {
  if (countingAllocations) ++allocationCount;
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  if (countingAllocations) ++allocationCount;
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  if (countingAllocations) ++allocationCount;
  return __libc_realloc(block, size);
}

namespace tandrel {
namespace {

void QuietAlert(const AlertRequest&) {}

// One sender with `calls` ready calls to one listener in this process. Outputs play
// on the disk driver into /dev/null; SDL opens at most 16 devices, so the listener's
// later calls have none, which does not matter to the sending side.
struct VoiceRig {
  explicit VoiceRig(uint32_t calls, bool r44d) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIOFILEIN", "/dev/null", 1);
    SetAlertPresenter(QuietAlert);
    SocketLayerInit();
    SoundStartup();
    listener.settings.ring = 0;
    StartListening(listener, 0);
    uint8_t address[10];
    SocketLocalAddress(listener.engine.listeningSocket.get(), address, sizeof address);
    std::string text = "127.0.0.1:" + std::to_string(ReadU16BE(address + 8));
    sender.settings.latency = 80;
    sender.settings.r44d = r44d;
    sender.settings.silence = 0;
    for (uint32_t i = 0; i < calls; ++i) PlaceCall(sender, "", text, "", GuestKey);
    uint64_t deadline = MonotonicMillis() + 20000;
    while (!Ready(calls) && MonotonicMillis() < deadline) RunMessageLoopOnce(20);
    CaptureLayout layout = CaptureLayoutFor(sender.settings.rate, sender.settings.latency, sender.settings.r44d);
    sender.engine.captureWork.data = MemBlockAllocate(layout.workSize);
    sender.engine.captureWork.length = layout.workSize;
    block.resize(layout.blockBytes);
    for (size_t i = 0; i < block.size() / 2; ++i)
      WriteU16BE(&block[2 * i], static_cast<uint16_t>(std::lround(8000 * std::sin(i * 0.07))));
  }

  bool Ready(uint32_t calls) const {
    if (sender.engine.calls.size() != calls || listener.engine.calls.size() != calls) return false;
    for (const auto& call : sender.engine.calls)
      if (!CallIsReady(*call)) return false;
    for (const auto& call : listener.engine.calls)
      if (!CallIsReady(*call)) return false;
    return true;
  }

  size_t Queued() const {
    size_t total = 0;
    for (const auto& call : sender.engine.calls) total += SocketQueuedBytes(call->socket.get());
    return total;
  }

  Application sender;
  Application listener;
  std::vector<uint8_t> block;
};

void BM_CapturedBlockToCalls(benchmark::State& state) {
  uint32_t calls = static_cast<uint32_t>(state.range(0));
  VoiceRig rig(calls, state.range(1) != 0);
  if (!rig.Ready(calls)) {
    state.SkipWithError("the calls did not come up");
    return;
  }
  uint64_t allocations = 0;
  uint64_t blocks = 0;
  uint64_t packetBytes = 0;
  for (auto _ : state) {
    allocationCount = 0;
    countingAllocations = true;
    HandleCapturedBlock(rig.sender, rig.block.data(), rig.block.size());
    countingAllocations = false;
    allocations += allocationCount;
    if (++blocks == 1) packetBytes = rig.sender.engine.calls[0]->sent;
    state.PauseTiming();
    // The listener takes this block's packets before the next one is captured.
    for (int round = 0; round < 50 && (rig.Queued() > 0 || round < 3 || MainThreadCallsPending()); ++round)
      RunMessageLoopOnce(1);
    state.ResumeTiming();
  }
  uint64_t skipped = 0;
  for (const auto& call : rig.sender.engine.calls) skipped += blocks - (packetBytes ? call->sent / packetBytes : 0);
  state.counters["allocs_per_block"] = static_cast<double>(allocations) / static_cast<double>(blocks);
  state.counters["skipped_sends"] = static_cast<double>(skipped);
}
BENCHMARK(BM_CapturedBlockToCalls)
    ->ArgNames({"calls", "r44d"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({50, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tandrel
