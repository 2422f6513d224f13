// Helpers shared by the sound tests: a private temporary folder, running the outside
// reference tools (sox, ffmpeg, espeak-ng) with an argument vector, whole-file reads
// and writes, and the test signals as 16-bit samples.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace tandrel::sound_test {

using tandrel::testing::TempFolder;

// True when the program can be found on the search path. The tests that need a tool
// assert this, so a missing tool fails the suite instead of passing it unseen.
inline bool HaveTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

#define ASSERT_TOOL(name) \
  ASSERT_TRUE(::tandrel::sound_test::HaveTool(name)) << (name) << " is not installed (make test installs it)"

// Starts a program with the given arguments and extra environment entries (ahead of
// this process's own), its output appended to log. Returns the process id, or -1.
inline pid_t SpawnProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                          const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environmentText(extraEnvironment);
  for (char** each = environ; *each; ++each) environmentText.push_back(*each);
  std::vector<char*> envp;
  for (std::string& entry : environmentText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: the terminal's signals stay with the test.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed ? -1 : pid;
}

// Runs a program to its end, as SpawnProgram starts it; returns the exit status (or -1
// when it could not be started or was killed).
inline int RunTool(const std::vector<std::string>& arguments, const std::string& log = "/dev/null",
                   const std::vector<std::string>& extraEnvironment = {}) {
  pid_t pid = SpawnProgram(arguments, extraEnvironment, log);
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

inline std::string ReadLog(const std::string& log) {
  std::ifstream in(log);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

#define ASSERT_RUNS(arguments, log)                                                \
  do {                                                                             \
    int status_ = ::tandrel::sound_test::RunTool(arguments, log);                 \
    ASSERT_EQ(status_, 0) << (arguments)[0] << " failed:\n"                        \
                          << ::tandrel::sound_test::ReadLog(log);                 \
  } while (0)

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a device stream plays for 8-bit signed samples: each widened to 16 bits
// (b x 256), little-endian.
inline std::vector<uint8_t> Widened8(const std::vector<uint8_t>& signedSamples) {
  std::vector<uint8_t> bytes(signedSamples.size() * 2);
  for (size_t i = 0; i < signedSamples.size(); ++i) bytes[2 * i + 1] = signedSamples[i];
  return bytes;
}

// 16-bit samples to and from the program's big-endian byte order.
inline std::vector<uint8_t> ToBigEndian(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(samples[i]);
  }
  return bytes;
}

inline std::vector<int16_t> FromBigEndian(const uint8_t* bytes, size_t length) {
  std::vector<int16_t> samples(length / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  }
  return samples;
}

inline std::vector<int16_t> FromBigEndian(const std::vector<uint8_t>& bytes) {
  return FromBigEndian(bytes.data(), bytes.size());
}

inline int16_t ToSample(double value) {
  return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

// A sine gliding exponentially from 50 Hz to 5000 Hz at 11025 Hz, near full scale.
inline std::vector<int16_t> Sweep(size_t count) {
  std::vector<int16_t> samples(count);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    double frequency = 50 * std::pow(100.0, static_cast<double>(i) / count);
    phase += 2 * std::numbers::pi * frequency / 11025;
    samples[i] = ToSample(30000 * std::sin(phase));
  }
  return samples;
}

// Uniform white noise over the whole 16-bit range, repeatable.
inline std::vector<int16_t> Noise(size_t count, uint32_t seed = 7) {
  std::mt19937 random(seed);
  std::vector<int16_t> samples(count);
  for (int16_t& sample : samples) sample = static_cast<int16_t>(random() & 0xffff);
  return samples;
}

// A full-scale square wave: -32768 and 32767 alternating every period / 2 samples.
inline std::vector<int16_t> Square(size_t count, size_t period = 50) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = (i % period) < period / 2 ? 32767 : -32768;
  return samples;
}

// Real speech from espeak-ng, as 16-bit samples at 11025 Hz (converted by sox).
inline std::vector<int16_t> Speech(const TempFolder& folder) {
  std::string wav = folder.PathOf("speech.wav");
  std::string raw = folder.PathOf("speech.s16be");
  std::string log = folder.PathOf("speech.log");
  std::vector<std::string> speak = {"espeak-ng", "-w", wav,
                                    "Good morning. This is a call over the network, sent a few "
                                    "bytes at a time. Can you hear me clearly, or should I speak up?"};
  if (RunTool(speak, log) != 0) return {};
  std::vector<std::string> convert = {"sox", "-D", wav, "-r", "11025", "-e", "signed", "-b", "16", "-B", "-t", "raw",
                                      raw};
  if (RunTool(convert, log) != 0) return {};
  return FromBigEndian(ReadBytes(raw));
}

}  // namespace tandrel::sound_test
