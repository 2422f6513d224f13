// Helpers of the end-to-end call tests: child processes whose standard output is read
// line by line (tandrel-peer, the program, sox), a tandrel-peer or the program
// listening on a free port, the program started on a settings file of the test's
// own, and reading the sound files and recordings those processes leave behind.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/settings_file.h"
#include "base/byte_order.h"
#include "tests/support/piped_process.h"
#include "tests/support/temp_folder.h"

namespace tandrel::integration {

using tandrel::testing::FreePort;
using tandrel::testing::NowMs;
using tandrel::testing::TempFolder;
using tandrel::testing::WaitUntilListening;

inline const std::string PeerPath = std::string(TANDREL_BINARY_DIR) + "/tools/tandrel-peer";
inline const std::string ProgramPath = std::string(TANDREL_BINARY_DIR) + "/tandrel";
inline const std::string SoxPath = "/usr/bin/sox";
inline const std::string EspeakPath = "/usr/bin/espeak-ng";

inline std::string Address(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

// A child process whose failure to start fails the test.
class ChildProcess : public testing::PipedProcess {
 public:
  ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {})
      : PipedProcess(path, arguments, environment) {
    if (!Started()) ADD_FAILURE() << Problem();
  }
};

// Runs a tool (sox, espeak-ng) to its end; its exit status, -1 when it failed.
inline int RunTool(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs = 30000) {
  ChildProcess child(program, arguments);
  return child.Wait(timeoutMs);
}
inline int RunSox(const std::vector<std::string>& arguments) { return RunTool(SoxPath, arguments); }

// A tandrel-peer listening on a free port of its own; another port is tried when a
// parallel test took the one chosen first.
struct Listener {
  uint16_t port = 0;
  bool listening = false;
  std::unique_ptr<ChildProcess> process;

  explicit Listener(const std::vector<std::string>& options) {
    for (int attempt = 0; attempt < 5 && !listening; ++attempt) {
      port = FreePort();
      std::vector<std::string> arguments = {"listen", "--port", std::to_string(port)};
      arguments.insert(arguments.end(), options.begin(), options.end());
      process = std::make_unique<ChildProcess>(PeerPath, arguments);
      listening = WaitUntilListening(process->Pid(), port);
    }
    if (!listening) ADD_FAILURE() << "the listener did not start:\n" << process->Transcript();
  }

  ChildProcess& operator*() { return *process; }
  ChildProcess* operator->() { return process.get(); }

  // Ends it as a terminal would and returns its exit status.
  int Stop() {
    process->Signal(SIGTERM);
    return process->Wait();
  }
};

inline std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline std::vector<uint8_t> AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

// Where the program started by StartProgram looks for its settings file.
inline constexpr const char* StoredSettingsName = "config/tandrel/Tandrel.stg";

// Writes the settings file of the program started by StartProgram.
inline bool WriteStoredSettings(const TempFolder& home, const Application& stored) {
  std::error_code error;
  std::filesystem::create_directories(home.PathOf("config/tandrel"), error);
  return home.WriteFile(StoredSettingsName, AsText(BuildSettingsFile(stored, {})));
}

// The program with its home and its configuration folder in the test's folder, with
// the changes to the environment on top.
inline std::unique_ptr<ChildProcess> StartProgram(const TempFolder& home, const std::vector<std::string>& environment) {
  std::vector<std::string> all = {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.PathOf("config")};
  all.insert(all.end(), environment.begin(), environment.end());
  return std::make_unique<ChildProcess>(ProgramPath, std::vector<std::string>{}, all);
}

// The program listening on a free port that its stored settings name, the UPnP offer
// answered and whatever configure adds; another port is tried when a parallel test
// took the one chosen first.
struct ProgramListener {
  uint16_t port = 0;
  std::unique_ptr<ChildProcess> process;  // null when it did not listen

  ProgramListener(const TempFolder& home, const std::function<void(Application&)>& configure,
                  const std::vector<std::string>& environment) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      port = FreePort();
      Application stored;
      stored.settings.port = port;
      stored.settings.upnpOfferAnswered = true;
      configure(stored);
      EXPECT_TRUE(WriteStoredSettings(home, stored));
      process = StartProgram(home, environment);
      if (WaitUntilListening(process->Pid(), port)) return;
      process->Signal(SIGTERM);
      process->Wait();
    }
    ADD_FAILURE() << "the program did not listen:\n" << process->ErrorText();
    process.reset();
  }
};

// 16-bit little-endian samples after a 44-byte header, as tandrel-peer and sox write
// them.
struct WavFile {
  uint32_t rate = 0;
  uint16_t channels = 0;
  std::vector<int16_t> samples;
};

inline std::vector<int16_t> LittleEndianSamples(std::string_view bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(ReadU16LE(data + 2 * i));
  return samples;
}

inline WavFile ParseWav(std::string_view bytes) {
  WavFile wav;
  if (bytes.size() < 44 || !bytes.starts_with("RIFF") || bytes.substr(36, 4) != "data") return wav;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  wav.channels = ReadU16LE(data + 22);
  wav.rate = ReadU32LE(data + 24);
  EXPECT_EQ(ReadU32LE(data + 40) + 44, bytes.size()) << "the header's sizes were not filled in";
  wav.samples = LittleEndianSamples(bytes.substr(44));
  return wav;
}

// What was heard against what was sent, over the shorter of the two.
inline double SnrDb(std::span<const int16_t> expected, std::span<const int16_t> heard) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < expected.size() && i < heard.size(); ++i) {
    signal += static_cast<double>(expected[i]) * expected[i];
    double difference = static_cast<double>(heard[i]) - expected[i];
    noise += difference * difference;
  }
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

}  // namespace tandrel::integration
