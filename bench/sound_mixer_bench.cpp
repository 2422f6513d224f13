// The device stream's mixing, as the audio thread runs it once per device buffer:
// N channels of 16-bit mono at 11025 Hz (each at 80 % volume, as a turned-down call
// is) summed into one 256-frame buffer and held to range. The counter
// cpu_per_channel_second is the CPU the mixing costs for one channel and one second
// of sound; the channels here never run dry, the costly case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/sound_channels.h"
#include "sound/sound_mixer.h"

namespace tandrel {
namespace {

constexpr uint32_t Rate = 11025;
constexpr size_t BufferFrames = 256;
constexpr size_t BlockBytes = 2 * Rate;  // one second per queued block

void MixChannels(benchmark::State& state) {
  const size_t channelCount = static_cast<size_t>(state.range(0));
  MixedStream stream;
  stream.format = SoundFormat{Rate, 1, 16};
  std::vector<std::unique_ptr<SoundOutput>> channels;
  for (size_t c = 0; c < channelCount; ++c) {
    auto channel = std::make_unique<SoundOutput>();
    channel->id = static_cast<uint32_t>(c + 1);
    channel->deviceLeft = channel->deviceRight = 0xcccc;
    channel->slots[0].data = MemBlockAllocate(BlockBytes);
    for (size_t i = 0; i < BlockBytes; ++i) channel->slots[0].data[i] = static_cast<uint8_t>(i * 7 + c);
    channel->slots[0].length = BlockBytes;
    channel->playOrder.Push(0);
    stream.channels.push_back(channel.get());
    channels.push_back(std::move(channel));
  }
  std::vector<uint8_t> out(BufferFrames * 2);
  for (auto _ : state) {
    MixerMix(stream, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    // A block that has played is queued again, as the next packet would be.
    if (!stream.notices.empty()) {
      for (auto& channel : channels) channel->playOrder.Push(0);
      stream.notices.clear();
    }
  }
  double seconds = static_cast<double>(state.iterations()) * BufferFrames / Rate;
  state.counters["channel_seconds"] = benchmark::Counter(seconds * channelCount, benchmark::Counter::kIsRate);
  state.counters["cpu_per_channel_second"] =
      benchmark::Counter(seconds * channelCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixChannels)->Arg(1)->Arg(20)->Arg(100);

}  // namespace
}  // namespace tandrel
