// Set-ups for the sound device tests: the sound layer started on a chosen SDL audio
// driver (disk, dummy, or one that does not exist), and a private PulseAudio server
// with null sinks, started and stopped by the test itself.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound_startup.h"
#include "tests/sound/sound_test_tools.h"
#include "tests/support/scoped_environment.h"

namespace tandrel::sound_test {

// The environment variables a test sets, each put back as it was when the test ends;
// the latest goes first, so a variable set twice gets its first value back.
class EnvironmentChanges {
 public:
  ~EnvironmentChanges() {
    while (!changes_.empty()) changes_.pop_back();
  }
  void Set(const std::string& name, const std::string& value) {
    changes_.push_back(std::make_unique<testing::ScopedEnvironment>(name.c_str(), value.c_str()));
  }

 private:
  std::vector<std::unique_ptr<testing::ScopedEnvironment>> changes_;
};

// The sound layer runs on the driver a test chooses and is shut down after it, so
// the next test may choose another.
class SoundDriverTest : public ::testing::Test {
 protected:
  void StartDriver(const std::string& driver) {
    environment.Set("SDL_AUDIODRIVER", driver);
    SoundStartup();
  }
  void TearDown() override { SoundShutdown(); }

  TempFolder folder;
  EnvironmentChanges environment;
};

// SDL's disk driver: every output device writes played.raw, every capture device
// reads captured.raw in real time (zeros after its end).
class DiskSoundTest : public SoundDriverTest {
 protected:
  void SetUp() override {
    environment.Set("SDL_DISKAUDIOFILE", PlayedFile());
    environment.Set("SDL_DISKAUDIOFILEIN", CapturedFile());
    StartDriver("disk");
  }
  std::string PlayedFile() const { return folder.PathOf("played.raw"); }
  std::string CapturedFile() const { return folder.PathOf("captured.raw"); }
};

// Ends a process the test started, by its id.
inline void EndProgram(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A PulseAudio server of the test's own: null sinks at 11025 Hz stereo (the rate
// at which playing and capturing through a monitor is bit-exact), each kept busy by
// a low-latency reader of its monitor so that monitor data flows from the start.
class PulseServer {
 public:
  struct Sink {
    std::string name;         // the sink's name; its monitor is name + ".monitor"
    std::string description;  // the name the sound layer lists (no blanks)
  };

  explicit PulseServer(const TempFolder& folder) : folder_(folder) {}
  ~PulseServer() { Stop(); }

  // Starts the server; on failure the reason is in *reason.
  bool Start(const std::vector<Sink>& sinks, std::string* reason) {
    for (const char* name : {"home", "run", "state"}) std::filesystem::create_directories(folder_.PathOf(name));
    std::ofstream config(folder_.PathOf("server.pa"));
    for (size_t i = 0; i < sinks.size(); ++i) {
      config << "load-module module-null-sink sink_name=" << sinks[i].name
             << " rate=11025 channels=2 sink_properties=device.description=" << sinks[i].description << "\n";
      modules_[sinks[i].name] = static_cast<int>(i);
    }
    config << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << SocketPath() << "\n";
    if (!sinks.empty()) config << "set-default-sink " << sinks[0].name << "\n";
    config.close();

    std::string log = folder_.PathOf("server.log");
    server_ = SpawnProgram({"pulseaudio", "-n", "-F", folder_.PathOf("server.pa"), "--daemonize=no",
                            "--exit-idle-time=-1", "--system=no", "--disallow-exit", "--use-pid-file=no",
                            "--log-target=file:" + log},
                           ServerEnvironment(), folder_.PathOf("server.out"));
    if (server_ < 0) {
      *reason = "pulseaudio could not be started (is it installed? make test installs it)";
      return false;
    }
    for (int i = 0; i < 100 && !Answers(); ++i) {
      if (waitpid(server_, nullptr, WNOHANG) == server_) {
        server_ = -1;
        *reason = "pulseaudio ended at once:\n" + ReadLog(folder_.PathOf("server.out")) + ReadLog(log);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!Answers()) {
      *reason = "pulseaudio did not answer within 5 s:\n" + ReadLog(log);
      return false;
    }
    for (const Sink& sink : sinks) {
      keepers_[sink.name] = SpawnProgram({"pacat", "-r", "--raw", "--latency-msec=10", "--device=" + sink.name + ".monitor"},
                                         ClientEnvironment(), "/dev/null");
    }
    return true;
  }

  void Stop() {
    for (auto& [name, pid] : keepers_) EndProgram(pid);
    keepers_.clear();
    EndProgram(server_);
    server_ = -1;
  }

  // Removes a sink while the test runs: its streams lose their device.
  bool RemoveSink(const std::string& name) {
    auto module = modules_.find(name);
    if (module == modules_.end()) return false;
    if (keepers_.count(name)) {
      EndProgram(keepers_[name]);
      keepers_.erase(name);
    }
    return RunClient({"pactl", "unload-module", std::to_string(module->second)}) == 0;
  }

  // The environment under which this process's sound layer uses the server.
  void UseFromThisProcess(EnvironmentChanges& environment) const {
    environment.Set("SDL_AUDIODRIVER", "pulseaudio");
    environment.Set("SDL_AUDIO_INCLUDE_MONITORS", "1");
    for (const std::string& entry : ClientEnvironment()) {
      size_t equals = entry.find('=');
      environment.Set(entry.substr(0, equals), entry.substr(equals + 1));
    }
  }

 private:
  std::string SocketPath() const { return folder_.PathOf("native"); }

  std::vector<std::string> ClientEnvironment() const {
    return {"PULSE_SERVER=unix:" + SocketPath(), "PULSE_COOKIE=" + folder_.PathOf("cookie"),
            "PULSE_RUNTIME_PATH=" + folder_.PathOf("run"), "PULSE_STATE_PATH=" + folder_.PathOf("state")};
  }
  std::vector<std::string> ServerEnvironment() const {
    std::vector<std::string> entries = ClientEnvironment();
    entries.push_back("HOME=" + folder_.PathOf("home"));
    entries.push_back("XDG_RUNTIME_DIR=" + folder_.PathOf("run"));
    entries.push_back("XDG_CONFIG_HOME=" + folder_.PathOf("home"));
    return entries;
  }

  int RunClient(const std::vector<std::string>& arguments) const {
    return RunTool(arguments, folder_.PathOf("client.log"), ClientEnvironment());
  }

  bool Answers() const { return RunClient({"pactl", "info"}) == 0; }

  const TempFolder& folder_;
  pid_t server_ = -1;
  std::map<std::string, pid_t> keepers_;
  std::map<std::string, int> modules_;
};

}  // namespace tandrel::sound_test
