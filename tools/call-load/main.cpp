// call-load [--peer PATH] [--lean PATH] [--seconds S] [--calls N[,N...]]
//
// Load benchmark of calls between real processes: one `tandrel-peer listen` and one
// `tandrel-peer call --calls N`, both streaming live voice (11025 Hz, 80 ms blocks)
// to every call, each call up for S seconds (20). For each N (10, 100, 500) it prints
// the CPU time of each process per call-minute and the sound packets that did not
// arrive, in each direction; then the listener's system calls and context switches
// per message pair (one sent and one received), and the same run of the lean
// reference `call-load-lean` (one thread, one epoll loop, the same wire work and
// pacing, no codec) with the ratio of the two listeners' CPU. System calls are
// counted by `perf stat` attached to the listener while the calls run (shown as
// n/a without perf); context switches come from the listener's resource use. Each side streams a voice file half a second shorter
// than the call, so every block is due while both ends are up: "due" is one packet
// per block and call, "sent" what the sender handed to the transport (a block skips
// a call whose send queue is full), "received" what the other side counted. Run it
// on a release build: the sanitizers would dominate the figures.
#include <signal.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/voice_path.h"
#include "base/byte_order.h"
#include "tests/support/piped_process.h"
#include "tests/support/temp_folder.h"

namespace {

using tandrel::WriteU16LE;
using tandrel::WriteU32LE;
using tandrel::testing::FreePort;
using tandrel::testing::NowMs;
using tandrel::testing::PipedProcess;
using tandrel::testing::TempFolder;
using tandrel::testing::WaitUntilListening;

constexpr uint32_t Rate = 11025;
constexpr uint32_t LatencyMs = 80;

// A peer process whose output is read line by line, its standard error on ours; its
// CPU time comes from wait4.
std::unique_ptr<PipedProcess> StartPeer(const std::string& path, const std::vector<std::string>& arguments) {
  auto peer = std::make_unique<PipedProcess>(path, arguments, std::vector<std::string>{},
                                             PipedProcess::ErrorOutput::Inherited);
  if (!peer->Started()) {
    std::fprintf(stderr, "call-load: %s\n", peer->Problem().c_str());
    std::exit(3);
  }
  return peer;
}

// What a peer printed: its calls, its errors and its last packet counts.
struct Tally {
  size_t ready = 0;
  size_t closed = 0;
  size_t errors = 0;
  uint64_t sentPackets = 0;
  uint64_t sentBytes = 0;
  uint64_t receivedPackets = 0;
  std::vector<std::string> errorLines;  // the first five
};

Tally TallyOf(const PipedProcess& peer) {
  Tally tally;
  for (const std::string& line : peer.Lines()) {
    if (line == "ready") ++tally.ready;
    if (line.starts_with("closed ")) ++tally.closed;
    if (line.starts_with("error ")) {
      ++tally.errors;
      if (tally.errorLines.size() < 5) tally.errorLines.push_back(line);
    }
    unsigned long long sp = 0, sb = 0, rp = 0, rb = 0;
    if (std::sscanf(line.c_str(), "stats sent=%llu/%llu received=%llu/%llu", &sp, &sb, &rp, &rb) == 4) {
      tally.sentPackets = sp;
      tally.sentBytes = sb;
      tally.receivedPackets = rp;
    }
  }
  return tally;
}

// Speech-like test voice: a wandering tone with a syllable rhythm, loud enough for
// any silence threshold, 16-bit mono at the call rate. Returns the count of blocks
// the peer cuts it into.
uint32_t WriteVoice(const TempFolder& folder, const std::string& name, double seconds) {
  auto count = static_cast<uint32_t>(seconds * Rate);
  std::vector<uint8_t> bytes(44 + size_t{count} * 2);
  std::memcpy(bytes.data(), "RIFF", 4);
  WriteU32LE(&bytes[4], static_cast<uint32_t>(bytes.size() - 8));
  std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
  WriteU32LE(&bytes[16], 16);
  WriteU16LE(&bytes[20], 1);
  WriteU16LE(&bytes[22], 1);
  WriteU32LE(&bytes[24], Rate);
  WriteU32LE(&bytes[28], Rate * 2);
  WriteU16LE(&bytes[32], 2);
  WriteU16LE(&bytes[34], 16);
  std::memcpy(bytes.data() + 36, "data", 4);
  WriteU32LE(&bytes[40], count * 2);
  double phase = 0;
  for (uint32_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / Rate;
    double pitch = 180 + 60 * std::sin(2 * M_PI * 0.7 * t);
    phase += 2 * M_PI * pitch / Rate;
    double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 4 * t);
    double sample = envelope * (0.6 * std::sin(phase) + 0.25 * std::sin(3 * phase) + 0.1 * std::sin(5 * phase));
    WriteU16LE(&bytes[44 + size_t{i} * 2], static_cast<uint16_t>(static_cast<int16_t>(sample * 12000)));
  }
  folder.WriteFile(name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  uint32_t blockBytes = tandrel::CaptureLayoutFor(Rate, LatencyMs, false).blockBytes;
  return (count * 2 + blockBytes - 1) / blockBytes;
}

// How to start one kind of peer: tandrel-peer, or the lean reference.
struct Flavour {
  std::string path;
  std::vector<std::string> listenArguments;  // the port follows
  std::vector<std::string> callArguments;    // the address and the call count follow
};

// System calls of a process while it runs, counted by perf attached to it.
class SyscallCounter {
 public:
  SyscallCounter(pid_t pid, const TempFolder& folder) : output_(folder.PathOf("perf-" + std::to_string(pid))) {
    perf_ = std::make_unique<PipedProcess>(
        "/usr/bin/perf",
        std::vector<std::string>{"stat", "-x,", "-e", "raw_syscalls:sys_enter", "-p", std::to_string(pid), "-o",
                                 output_},
        std::vector<std::string>{}, PipedProcess::ErrorOutput::File);
    if (perf_->Started()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  // Stops counting; -1 when perf could not count.
  long long Stop() {
    if (!perf_->Started()) return -1;
    perf_->Signal(SIGINT);
    perf_->Wait(5000);
    std::ifstream file(output_);
    for (std::string line; std::getline(file, line);) {
      if (line.find("raw_syscalls:sys_enter") == std::string::npos) continue;
      char* end = nullptr;
      long long count = std::strtoll(line.c_str(), &end, 10);
      if (end != line.c_str()) return count;
    }
    return -1;
  }

 private:
  std::string output_;
  std::unique_ptr<PipedProcess> perf_;
};

struct RunFigures {
  double listenerCpuPerCallMinute = 0;
  uint64_t listenerSentBytes = 0;
  uint64_t listenerSentPackets = 0;
};

RunFigures RunOne(const char* title, const Flavour& flavour, const TempFolder& folder, uint32_t blocks,
                  uint32_t calls, double seconds) {
  uint16_t port = FreePort();
  std::vector<std::string> listenArguments = flavour.listenArguments;
  listenArguments.push_back(std::to_string(port));
  auto listener = StartPeer(flavour.path, listenArguments);
  WaitUntilListening(listener->Pid(), port);
  SyscallCounter syscalls(listener->Pid(), folder);
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3f", seconds);
  std::vector<std::string> callArguments = {"call", "127.0.0.1:" + std::to_string(port), "--calls",
                                            std::to_string(calls), "--duration", duration};
  callArguments.insert(callArguments.end(), flavour.callArguments.begin(), flavour.callArguments.end());
  auto caller = StartPeer(flavour.path, callArguments);
  // Both outputs are read while the calls run, so that neither process blocks on its pipe.
  uint64_t until = NowMs() + static_cast<uint64_t>(seconds * 1000) + 30000;
  while (NowMs() < until) {
    bool callerRunning = caller->ReadFor(5);
    listener->ReadFor(0);
    if (!callerRunning) break;
  }
  int callerStatus = caller->Wait(5000);
  for (uint64_t wait = NowMs() + 5000; listener->CountPrefix("closed ") < calls && NowMs() < wait;)
    listener->ReadFor(10);
  long long syscallCount = syscalls.Stop();
  listener->Signal(SIGTERM);
  int listenerStatus = listener->Wait(10000);
  Tally heard = TallyOf(*listener), placed = TallyOf(*caller);

  uint64_t due = uint64_t{blocks} * calls;
  double callMinutes = calls * seconds / 60.0;
  RunFigures figures;
  figures.listenerCpuPerCallMinute = listener->CpuSeconds() / callMinutes;
  figures.listenerSentBytes = heard.sentBytes;
  figures.listenerSentPackets = heard.sentPackets;
  std::printf("%-7s %5u calls  ready %u/%u  listener %.4f cpu-s/call-min  caller %.4f cpu-s/call-min\n", title, calls,
              static_cast<unsigned>(heard.ready), static_cast<unsigned>(placed.ready), figures.listenerCpuPerCallMinute,
              caller->CpuSeconds() / callMinutes);
  double pairs = static_cast<double>(heard.sentPackets + heard.receivedPackets) / 2;
  if (pairs > 0) {
    char syscallText[32] = "n/a";
    if (syscallCount >= 0) std::snprintf(syscallText, sizeof syscallText, "%.2f", syscallCount / pairs);
    std::printf("        listener per message pair: %s system calls, %.2f context switches (%.0f pairs)\n",
                syscallText, static_cast<double>(listener->ContextSwitches()) / pairs, pairs);
  }
  auto direction = [&](const char* name, const Tally& from, const Tally& to) {
    long long skipped = static_cast<long long>(due) - static_cast<long long>(from.sentPackets);
    long long lost = static_cast<long long>(from.sentPackets) - static_cast<long long>(to.receivedPackets);
    std::printf("        %-18s due %8llu  sent %8llu  received %8llu  not sent %6lld  lost in transit %6lld\n", name,
                static_cast<unsigned long long>(due), static_cast<unsigned long long>(from.sentPackets),
                static_cast<unsigned long long>(to.receivedPackets), skipped, lost);
  };
  direction("caller->listener", placed, heard);
  direction("listener->caller", heard, placed);
  struct Side {
    const char* name;
    const Tally& tally;
    int exitStatus;
  } sides[] = {{"listener", heard, listenerStatus}, {"caller", placed, callerStatus}};
  for (const Side& side : sides) {
    if (side.tally.errors == 0 && side.exitStatus == 0) continue;
    std::printf("        %s: exit %d, %u error lines\n", side.name, side.exitStatus,
                static_cast<unsigned>(side.tally.errors));
    for (const std::string& line : side.tally.errorLines) std::printf("          %s\n", line.c_str());
  }
  std::fflush(stdout);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  std::string peer = (here / "tandrel-peer").string();
  std::string lean = (here.parent_path() / "call-load-lean" / "call-load-lean").string();
  if (!std::filesystem::exists(lean)) lean = (here / "call-load-lean").string();
  double seconds = 20;
  std::vector<uint32_t> counts = {10, 100, 500};
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: call-load [--peer PATH] [--lean PATH] [--seconds S] [--calls N[,N...]]\n");
      return 2;
    }
    std::string value = argv[++i];
    if (option == "--peer") {
      peer = value;
    } else if (option == "--lean") {
      lean = value;
    } else if (option == "--seconds") {
      seconds = std::atof(value.c_str());
    } else if (option == "--calls") {
      counts.clear();
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) counts.push_back(static_cast<uint32_t>(std::stoul(item)));
    } else {
      std::fprintf(stderr, "usage: call-load [--peer PATH] [--lean PATH] [--seconds S] [--calls N[,N...]]\n");
      return 2;
    }
  }
  if (seconds <= 0 || counts.empty()) return 2;

  TempFolder folder;
  // Ends half a second before the calls do, so that nothing is still on its way.
  uint32_t blocks = WriteVoice(folder, "voice.wav", seconds > 1 ? seconds - 0.5 : seconds / 2);
  std::string voice = folder.PathOf("voice.wav");
  std::printf("live voice %u Hz, %u ms blocks, both directions, calls of %.1f s, %u packets per call and direction\n",
              Rate, LatencyMs, seconds, blocks);
  std::string rate = std::to_string(Rate), latency = std::to_string(LatencyMs);
  // The listener's own limit lies beyond the call: the caller hangs up.
  char listenerDuration[32];
  std::snprintf(listenerDuration, sizeof listenerDuration, "%.3f", seconds + 60);
  Flavour tandrel{peer,
                  {"listen", "--send-wav", voice, "--rate", rate, "--latency", latency, "--duration", listenerDuration,
                   "--port"},
                  {"--send-wav", voice, "--rate", rate, "--latency", latency}};
  for (uint32_t calls : counts) {
    RunFigures figures = RunOne("tandrel", tandrel, folder, blocks, calls, seconds);
    if (!std::filesystem::exists(lean) || figures.listenerSentPackets == 0) continue;
    // The same payload size as the voice packets just sent, the same pacing.
    std::string payload = std::to_string(figures.listenerSentBytes / figures.listenerSentPackets);
    std::vector<std::string> common = {"--payload", payload, "--latency", latency, "--blocks", std::to_string(blocks)};
    Flavour reference{lean, {"listen"}, common};
    reference.listenArguments.insert(reference.listenArguments.end(), common.begin(), common.end());
    reference.listenArguments.push_back("--port");
    RunFigures leanFigures = RunOne("lean", reference, folder, blocks, calls, seconds);
    if (leanFigures.listenerCpuPerCallMinute > 0)
      std::printf("        listener cpu against the lean reference: %.2f times\n\n",
                  figures.listenerCpuPerCallMinute / leanFigures.listenerCpuPerCallMinute);
    std::fflush(stdout);
  }
  return 0;
}
