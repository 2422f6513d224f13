// voice-delay [--calls N[,N...]] [--blocks M] [--latency MS]
//
// Measures the delay that the program's voice path adds on top of the capture block
// and the receiver's cushion: from the moment a captured block reaches the sending
// program's capture callback to the moment its decoded samples have been queued on
// the receiving program's call output, over loopback.
//
// For each N (1 and 50 by default) one sending process holds N calls to N receiving
// processes of one call each, as N people would. Both sides are the program's own
// Application, calls and voice path; sound runs on SDL's disk driver reading and
// writing /dev/null, whose capture delivers silence in real time, with the silence
// threshold at 0 so that every block is sent. The sender opens the capture channel itself only so that it can note the
// time before the program's CaptureBlockReady runs; each receiver notes the time at
// the end of the loop round in which a packet was queued. Block k of the sender is
// packet k of every receiver (TCP loses nothing and no call is skipped: the counts
// are checked). Prints the median, 99th percentile and maximum per N, and the median
// of the first and of the last call, which waits for the others' sends. Run it on a
// release build: the sanitizers would dominate the figures.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/call.h"
#include "app/voice_path.h"
#include "base/alert_presenter.h"
#include "base/main_loop.h"
#include "base/memory.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "sound/sound_devices.h"
#include "sound/sound_input.h"
#include "sound/sound_startup.h"

namespace tandrel {
namespace {

constexpr uint32_t Rate = 11025;
constexpr uint64_t SetUpLimitUs = 30'000'000;

struct Options {
  std::vector<uint32_t> calls = {1, 50};
  uint32_t blocks = 250;
  uint32_t latency = 80;
};

uint64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

bool WriteAll(int fd, const void* bytes, size_t size) {
  const uint8_t* at = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    ssize_t written = write(fd, at, size);
    if (written <= 0) return false;
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, void* bytes, size_t size) {
  uint8_t* at = static_cast<uint8_t*>(bytes);
  while (size > 0) {
    ssize_t got = read(fd, at, size);
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

void SendTimes(int fd, const std::vector<uint64_t>& times) {
  uint32_t count = static_cast<uint32_t>(times.size());
  WriteAll(fd, &count, sizeof count);
  WriteAll(fd, times.data(), times.size() * sizeof(uint64_t));
}

std::vector<uint64_t> ReceiveTimes(int fd) {
  uint32_t count = 0;
  if (!ReadAll(fd, &count, sizeof count)) return {};
  std::vector<uint64_t> times(count);
  if (!ReadAll(fd, times.data(), times.size() * sizeof(uint64_t))) return {};
  return times;
}

// SDL's disk driver on /dev/null: outputs play into nothing and capture delivers
// silence, both paced in real time, and (unlike the dummy driver) any number of
// outputs open at once.
void StartLayers() {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIOFILEIN", "/dev/null", 1);
  SocketLayerInit();
  SoundStartup();
}

// One receiving program: listens, reports its port, and notes when each packet of
// its one call has been queued; reports those times when the call has ended.
[[noreturn]] void RunReceiver(int fd, uint32_t packetBytes) {
  StartLayers();
  Application& app = *new Application;  // lives until the process ends, as the program's
  app.settings.ring = 0;
  StartListening(app, 0);
  uint8_t address[10];
  SocketLocalAddress(app.engine.listeningSocket.get(), address, sizeof address);
  uint16_t port = static_cast<uint16_t>(address[8] << 8 | address[9]);
  WriteAll(fd, &port, sizeof port);

  std::vector<uint64_t> queued;
  uint64_t counted = 0;
  bool hadCall = false;
  uint64_t limit = NowUs() + 10 * SetUpLimitUs;
  while (NowUs() < limit) {
    RunMessageLoopOnce(100);
    if (app.engine.calls.empty()) {
      if (hadCall) break;
      continue;
    }
    hadCall = true;
    uint64_t received = app.engine.calls[0]->received;
    if (received == counted) continue;
    uint64_t now = NowUs();
    for (; counted + packetBytes <= received; counted += packetBytes) queued.push_back(now);
  }
  SendTimes(fd, queued);
  _exit(0);
}

uint32_t alertsShown = 0;

void CountAlert(const AlertRequest&) { ++alertsShown; }

struct Capture {
  Application* app = nullptr;
  uint32_t packetBytes = 0;
  std::vector<uint64_t> times;  // one per block sent, when its capture callback began
  bool measuring = false;
};

// The capture channel's callback: the time, then the program's own handling.
void NoteAndHandle(void* context, SoundInput* input, uint32_t event) {
  Capture& capture = *static_cast<Capture*>(context);
  uint64_t start = NowUs();
  if (!capture.measuring) {
    // Until every call is up, blocks are let go unsent, so that block k is packet k
    // for every receiver.
    bool more = true;
    while (more && SoundNextBlock(input, &more).data) {
    }
    return;
  }
  uint64_t before = capture.app->engine.calls.empty() ? 0 : capture.app->engine.calls[0]->sent;
  CaptureBlockReady(capture.app, input, event);
  if (capture.app->engine.calls.empty()) return;
  for (uint64_t sent = before; sent + capture.packetBytes <= capture.app->engine.calls[0]->sent;
       sent += capture.packetBytes)
    capture.times.push_back(start);
}

// The sending program: calls every receiver, waits until every call has the other
// side's format, then captures and sends `blocks` blocks.
[[noreturn]] void RunSender(int fd, const std::vector<uint16_t>& ports, const Options& options,
                            uint32_t packetBytes) {
  StartLayers();
  Application& app = *new Application;
  app.settings.ring = 0;
  app.settings.latency = options.latency;
  app.settings.silence = 0;
  // Capture is open before the calls: SDL opens at most 16 devices in a process, and
  // the calls' outputs would otherwise take them all.
  Capture capture;
  capture.app = &app;
  capture.packetBytes = packetBytes;
  CaptureLayout layout = CaptureLayoutFor(app.settings.rate, app.settings.latency, app.settings.r44d);
  app.engine.captureWork.data = MemBlockAllocate(layout.workSize);
  app.engine.captureWork.length = layout.workSize;
  app.engine.capture.reset(
      SoundOpenInput(NoteAndHandle, &capture, SoundDefaultDevice, layout.blockBytes, 1, layout.captureRate, 16, 0));
  SoundStartInput(app.engine.capture.get());
  for (uint16_t port : ports) {
    std::string address = "127.0.0.1:" + std::to_string(port);
    PlaceCall(app, "", address, "", GuestKey);
  }
  // The other sides send no voice: whether this side could open an output for each
  // of them does not matter here (SDL opens at most 16 devices per process).
  SetAlertPresenter(CountAlert);
  auto allUp = [&] {
    return std::all_of(app.engine.calls.begin(), app.engine.calls.end(),
                       [](const std::unique_ptr<Call>& call) { return CallIsReady(*call) && call->peerRate != 0; });
  };
  uint64_t limit = NowUs() + SetUpLimitUs;
  while (app.engine.calls.size() == ports.size() && !allUp() && NowUs() < limit) RunMessageLoopOnce(100);
  if (app.engine.calls.size() != ports.size() || !allUp()) {
    std::fprintf(stderr, "voice-delay: only %zu of %zu calls came up\n", app.engine.calls.size(), ports.size());
    SendTimes(fd, {});
    _exit(1);
  }

  capture.measuring = true;
  limit = NowUs() + SetUpLimitUs + uint64_t{options.blocks} * options.latency * 2000;
  while (capture.times.size() < options.blocks && NowUs() < limit) RunMessageLoopOnce(100);
  app.engine.capture.reset();
  // The last packets reach their receivers, then every call ends.
  uint64_t drain = NowUs() + 500'000;
  while (NowUs() < drain) RunMessageLoopOnce(50);
  for (const std::unique_ptr<Call>& call : app.engine.calls)
    if (call->sent != capture.times.size() * packetBytes)
      std::fprintf(stderr, "voice-delay: a call missed packets (%llu bytes sent for %zu blocks)\n",
                   static_cast<unsigned long long>(call->sent), capture.times.size());
  size_t withoutOutput = 0;
  for (const std::unique_ptr<Call>& call : app.engine.calls) withoutOutput += call->output == nullptr;
  if (alertsShown > withoutOutput)
    std::fprintf(stderr, "voice-delay: %u alerts on the sending side\n", alertsShown);
  while (!app.engine.calls.empty()) CloseCall(app, app.engine.calls.back().get());
  SendTimes(fd, capture.times);
  _exit(0);
}

double Ms(uint64_t us) { return static_cast<double>(us) / 1000.0; }

uint64_t Percentile(std::vector<uint64_t> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t rank = static_cast<size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// Ends and reaps the given children, so that a failed round leaves none running and
// none is waited for on a call that never came. SIGKILL, as SDL takes SIGTERM for a
// quit request that nothing here reads.
void StopChildren(std::vector<pid_t>& children) {
  for (pid_t child : children) kill(child, SIGKILL);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  children.clear();
}

// Forks the receivers and the sender for one N and prints its figures; false when a
// side failed. The forking process itself starts no threads, so each child starts
// from a clean single thread.
bool MeasureCalls(uint32_t calls, const Options& options) {
  uint32_t packetBytes = CaptureLayoutFor(Rate, options.latency, false).blockBytes / 4;
  std::vector<int> receiverPipes;
  std::vector<pid_t> children;
  std::vector<uint16_t> ports;
  auto fail = [&] {
    StopChildren(children);
    for (int fd : receiverPipes) close(fd);
    return false;
  };
  for (uint32_t i = 0; i < calls; ++i) {
    int ends[2];
    if (pipe(ends) != 0) return fail();
    pid_t child = fork();
    if (child < 0) {
      close(ends[0]);
      close(ends[1]);
      return fail();
    }
    if (child == 0) {
      close(ends[0]);
      RunReceiver(ends[1], packetBytes);
    }
    close(ends[1]);
    children.push_back(child);
    receiverPipes.push_back(ends[0]);
    uint16_t port = 0;
    if (!ReadAll(ends[0], &port, sizeof port)) return fail();
    ports.push_back(port);
  }
  int ends[2];
  if (pipe(ends) != 0) return fail();
  pid_t sender = fork();
  if (sender < 0) {
    close(ends[0]);
    close(ends[1]);
    return fail();
  }
  if (sender == 0) {
    close(ends[0]);
    RunSender(ends[1], ports, options, packetBytes);
  }
  close(ends[1]);
  children.push_back(sender);
  std::vector<uint64_t> captured = ReceiveTimes(ends[0]);
  close(ends[0]);
  // Without a single block sent, the receivers have nothing to wait for: some may never
  // have had a call and would sit out their whole limit.
  if (captured.empty()) StopChildren(children);

  std::vector<uint64_t> all;
  std::vector<uint64_t> firstCall, lastCall;
  bool complete = !captured.empty();
  for (size_t r = 0; r < receiverPipes.size(); ++r) {
    std::vector<uint64_t> queued = ReceiveTimes(receiverPipes[r]);
    close(receiverPipes[r]);
    if (queued.size() != captured.size()) complete = false;
    for (size_t k = 0; k < queued.size() && k < captured.size(); ++k) {
      uint64_t delay = queued[k] > captured[k] ? queued[k] - captured[k] : 0;
      all.push_back(delay);
      if (r == 0) firstCall.push_back(delay);
      if (r + 1 == receiverPipes.size()) lastCall.push_back(delay);
    }
  }
  for (pid_t child : children) waitpid(child, nullptr, 0);

  std::printf("calls %u, latency %u ms, %zu blocks, %zu deliveries%s\n", calls, options.latency, captured.size(),
              all.size(), complete ? "" : " (INCOMPLETE: some packets did not arrive)");
  std::printf("  delay median %.3f ms, p99 %.3f ms, max %.3f ms\n", Ms(Percentile(all, 0.5)),
              Ms(Percentile(all, 0.99)), Ms(Percentile(all, 1.0)));
  if (calls > 1)
    std::printf("  first call median %.3f ms, last call median %.3f ms\n", Ms(Percentile(firstCall, 0.5)),
                Ms(Percentile(lastCall, 0.5)));
  std::fflush(stdout);
  return complete;
}

bool ParseNumbers(const char* text, std::vector<uint32_t>& numbers) {
  numbers.clear();
  std::string all = text;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string part = all.substr(start, end - start);
    char* stop = nullptr;
    unsigned long value = std::strtoul(part.c_str(), &stop, 10);
    if (part.empty() || *stop != 0 || value == 0 || value > 100000) return false;
    numbers.push_back(static_cast<uint32_t>(value));
    start = end + 1;
  }
  return !numbers.empty();
}

}  // namespace
}  // namespace tandrel

int main(int argc, char** argv) {
  using namespace tandrel;
  Options options;
  // Every option takes one value: the arguments go in pairs.
  for (int i = 1; i < argc; i += 2) {
    std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::vector<uint32_t> numbers;
    if (option == "--calls" && value && ParseNumbers(value, numbers)) {
      options.calls = numbers;
    } else if (option == "--blocks" && value && ParseNumbers(value, numbers) && numbers.size() == 1) {
      options.blocks = numbers[0];
    } else if (option == "--latency" && value && ParseNumbers(value, numbers) && numbers.size() == 1) {
      options.latency = numbers[0];
    } else {
      std::fprintf(stderr, "usage: voice-delay [--calls N[,N...]] [--blocks M] [--latency MS]\n");
      return 2;
    }
  }
  // A receiver that has gone must not end the sender in the middle of a send.
  signal(SIGPIPE, SIG_IGN);
  bool complete = true;
  for (uint32_t calls : options.calls) complete = MeasureCalls(calls, options) && complete;
  return complete ? 0 : 1;
}
