// Speed of the sound path in samples per second: the codec, the resampler and the
// level measure, and side by side in the same run ffmpeg's adpcm_ima_apm codec on the
// same hour of sound (a whole ffmpeg process each time, input and output in files),
// whose output must equal ours byte for byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "sound/adpcm.h"
#include "sound/resample.h"
#include "sound/sound_convert.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace tandrel {
namespace {

constexpr uint32_t Rate = 11025;
constexpr size_t HourSamples = size_t{Rate} * 3600;

// Thirty seconds of speech-like sound: a voice whose pitch wanders between 100 and
// 220 Hz, eight harmonics shaped by formants that change with every syllable, a
// syllable rhythm of about four a second, and hissing consonants; then repeated.
std::vector<uint8_t> MakeHour() {
  constexpr size_t segment = size_t{Rate} * 30;
  std::vector<int16_t> voice(segment);
  std::mt19937 random(5);
  std::normal_distribution<double> hiss(0, 1);
  double phase = 0;
  for (size_t i = 0; i < segment; ++i) {
    double t = static_cast<double>(i) / Rate;
    double pitch = 160 + 60 * std::sin(2 * std::numbers::pi * 0.3 * t);
    phase += 2 * std::numbers::pi * pitch / Rate;
    size_t syllable = static_cast<size_t>(t * 4);
    double formant = 500 + 300 * static_cast<double>((syllable * 7919) % 5);
    double value = 0;
    for (int h = 1; h <= 8; ++h) {
      double distance = (h * pitch - formant) / 400;
      value += std::sin(h * phase) / (1 + distance * distance);
    }
    double envelope = std::pow(std::sin(std::numbers::pi * std::fmod(t * 4, 1.0)), 2);
    bool consonant = syllable % 3 == 2 && std::fmod(t * 4, 1.0) < 0.3;
    double sample = consonant ? 2500 * hiss(random) : 7000 * value * envelope;
    voice[i] = static_cast<int16_t>(std::lround(std::clamp(sample, -32768.0, 32767.0)));
  }
  std::vector<uint8_t> bytes(HourSamples * 2);
  for (size_t i = 0; i < HourSamples; ++i) {
    int16_t sample = voice[i % segment];
    bytes[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(sample);
  }
  return bytes;
}

const std::vector<uint8_t>& Hour() {
  static const std::vector<uint8_t> hour = MakeHour();
  return hour;
}

const std::vector<uint8_t>& HourCoded() {
  static const std::vector<uint8_t> coded = [] {
    std::vector<uint8_t> out(AdpcmEncodedSize(HourSamples));
    AdpcmState state;
    AdpcmEncode(state, Hour().data(), Hour().size(), out.data());
    return out;
  }();
  return coded;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void BM_AdpcmEncode(benchmark::State& state) {
  const std::vector<uint8_t>& pcm = Hour();
  std::vector<uint8_t> out(AdpcmEncodedSize(HourSamples));
  for (auto _ : state) {
    AdpcmState codec;
    benchmark::DoNotOptimize(AdpcmEncode(codec, pcm.data(), pcm.size(), out.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * HourSamples));
}
BENCHMARK(BM_AdpcmEncode)->Unit(benchmark::kMillisecond);

void BM_AdpcmDecode(benchmark::State& state) {
  const std::vector<uint8_t>& coded = HourCoded();
  std::vector<uint8_t> out(AdpcmDecodedSize(coded.size()));
  for (auto _ : state) {
    AdpcmState codec;
    benchmark::DoNotOptimize(AdpcmDecode(codec, coded.data(), coded.size(), out.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * coded.size() * 2));
}
BENCHMARK(BM_AdpcmDecode)->Unit(benchmark::kMillisecond);

// Ten seconds at the source rate into the call rate; items are output samples.
void BM_SoundResample(benchmark::State& state) {
  uint32_t sourceRate = static_cast<uint32_t>(state.range(0));
  size_t sourceBytes = size_t{sourceRate} * 10 * 2;
  const uint8_t* source = Hour().data();
  uint32_t capacity = SoundScaledSize(Rate, static_cast<uint32_t>(sourceBytes), sourceRate);
  std::vector<uint8_t> out(capacity);
  size_t written = 0;
  for (auto _ : state) {
    written = SoundResample(out.data(), out.size(), Rate, source, sourceBytes, sourceRate);
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (written / 2)));
}
BENCHMARK(BM_SoundResample)->Arg(44100)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The voice path measures every captured block; here blocks of one second.
void BM_SoundLevel(benchmark::State& state) {
  const uint8_t* pcm = Hour().data();
  size_t blocks = 600;
  for (auto _ : state) {
    for (size_t b = 0; b < blocks; ++b) benchmark::DoNotOptimize(SoundLevel(pcm + b * Rate * 2, Rate * 2));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks * Rate));
}
BENCHMARK(BM_SoundLevel)->Unit(benchmark::kMillisecond);

struct ProcessTimes {
  double wall = 0;
  double user = 0;
  double system = 0;
  bool ok = false;
};

ProcessTimes RunProcess(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  ProcessTimes times;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return times;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return times;
  times.wall = Seconds(std::chrono::steady_clock::now() - start);
  times.user = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  times.system = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  times.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return times;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One direction against ffmpeg: each iteration runs the whole ffmpeg process on the
// hour and then our codec on the same samples in memory; the best of each counts.
// The iteration time is ours; the counters give both speeds and the ratios.
void VersusFfmpeg(benchmark::State& state, bool encode) {
  // ffmpeg's files, removed at the end of the benchmark.
  testing::TempFolder folder;
  if (folder.Path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string input = folder.PathOf(encode ? "hour.s16be" : "hour.ima");
  std::string output = folder.PathOf(encode ? "out.ima" : "out.s16be");
  const std::vector<uint8_t>& pcm = Hour();
  const std::vector<uint8_t>& coded = HourCoded();
  WriteBytes(input, encode ? pcm : coded);
  std::vector<std::string> command =
      encode ? std::vector<std::string>{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "s16be", "-ar", "11025", "-ac",
                                        "1", "-i", input, "-c:a", "adpcm_ima_apm", "-f", "u8", output}
             : std::vector<std::string>{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "u8", "-ar", "11025", "-ac",
                                        "1", "-c:a", "adpcm_ima_apm", "-i", input, "-f", "s16be", output};
  std::vector<uint8_t> out(encode ? coded.size() : pcm.size());
  double bestOurs = 1e9, bestWall = 1e9, bestUser = 1e9, bestCpu = 1e9;
  for (auto _ : state) {
    ProcessTimes ffmpeg = RunProcess(command);
    if (!ffmpeg.ok) {
      state.SkipWithError("ffmpeg failed or is not installed");
      return;
    }
    auto start = std::chrono::steady_clock::now();
    AdpcmState codec;
    if (encode) {
      AdpcmEncode(codec, pcm.data(), pcm.size(), out.data());
    } else {
      AdpcmDecode(codec, coded.data(), coded.size(), out.data());
    }
    benchmark::ClobberMemory();
    double ours = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(ours);
    bestOurs = std::min(bestOurs, ours);
    bestWall = std::min(bestWall, ffmpeg.wall);
    bestUser = std::min(bestUser, ffmpeg.user);
    bestCpu = std::min(bestCpu, ffmpeg.user + ffmpeg.system);
  }
  // The same bytes, or the speed means nothing. ffmpeg's encoder leaves out nothing
  // here: an hour at 11025 Hz is an even number of samples.
  if (ReadBytes(output) != out) {
    state.SkipWithError("ffmpeg's output differs from ours");
    return;
  }
  double samples = static_cast<double>(HourSamples);
  state.counters["ours_Msps"] = samples / bestOurs / 1e6;
  state.counters["ffmpeg_user_Msps"] = samples / bestUser / 1e6;
  state.counters["ffmpeg_cpu_Msps"] = samples / bestCpu / 1e6;
  state.counters["ffmpeg_wall_Msps"] = samples / bestWall / 1e6;
  state.counters["ratio_vs_user"] = bestUser / bestOurs;
  state.counters["ratio_vs_wall"] = bestWall / bestOurs;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * HourSamples));
}

void BM_EncodeVersusFfmpeg(benchmark::State& state) { VersusFfmpeg(state, true); }
void BM_DecodeVersusFfmpeg(benchmark::State& state) { VersusFfmpeg(state, false); }
BENCHMARK(BM_EncodeVersusFfmpeg)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVersusFfmpeg)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tandrel
