// call-load [--peer PATH] [--seconds S] [--calls N[,N...]]
//
// Load benchmark of calls between real processes: one `tandrel-peer listen` and one
// `tandrel-peer call --calls N`, both streaming live voice (11025 Hz, 80 ms blocks)
// to every call, each call up for S seconds (20). For each N (10, 100, 500) it prints
// the CPU time of each process per call-minute and the sound packets that did not
// arrive, in each direction. Each side streams a voice file half a second shorter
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
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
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

void RunOne(const std::string& peer, const std::string& voice, uint32_t blocks, uint32_t calls, double seconds) {
  uint16_t port = FreePort();
  std::string rate = std::to_string(Rate), latency = std::to_string(LatencyMs);
  // The listener's own limit lies beyond the call: the caller hangs up.
  char listenerDuration[32];
  std::snprintf(listenerDuration, sizeof listenerDuration, "%.3f", seconds + 60);
  auto listener = StartPeer(peer, {"listen", "--port", std::to_string(port), "--send-wav", voice, "--rate", rate,
                                   "--latency", latency, "--duration", listenerDuration});
  WaitUntilListening(listener->Pid(), port);
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3f", seconds);
  auto caller = StartPeer(peer, {"call", "127.0.0.1:" + std::to_string(port), "--calls", std::to_string(calls),
                                 "--send-wav", voice, "--rate", rate, "--latency", latency, "--duration", duration});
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
  listener->Signal(SIGTERM);
  int listenerStatus = listener->Wait(10000);
  Tally heard = TallyOf(*listener), placed = TallyOf(*caller);

  uint64_t due = uint64_t{blocks} * calls;
  double callMinutes = calls * seconds / 60.0;
  std::printf("%5u calls  ready %u/%u  listener %.3f cpu-s/call-min  caller %.3f cpu-s/call-min\n", calls,
              static_cast<unsigned>(heard.ready), static_cast<unsigned>(placed.ready),
              listener->CpuSeconds() / callMinutes, caller->CpuSeconds() / callMinutes);
  auto direction = [&](const char* name, const Tally& from, const Tally& to) {
    long long skipped = static_cast<long long>(due) - static_cast<long long>(from.sentPackets);
    long long lost = static_cast<long long>(from.sentPackets) - static_cast<long long>(to.receivedPackets);
    std::printf("       %-18s due %8llu  sent %8llu  received %8llu  not sent %6lld  lost in transit %6lld\n", name,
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
    std::printf("       %s: exit %d, %u error lines\n", side.name, side.exitStatus,
                static_cast<unsigned>(side.tally.errors));
    for (const std::string& line : side.tally.errorLines) std::printf("         %s\n", line.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string peer = (std::filesystem::canonical("/proc/self/exe").parent_path() / "tandrel-peer").string();
  double seconds = 20;
  std::vector<uint32_t> counts = {10, 100, 500};
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: call-load [--peer PATH] [--seconds S] [--calls N[,N...]]\n");
      return 2;
    }
    std::string value = argv[++i];
    if (option == "--peer") {
      peer = value;
    } else if (option == "--seconds") {
      seconds = std::atof(value.c_str());
    } else if (option == "--calls") {
      counts.clear();
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) counts.push_back(static_cast<uint32_t>(std::stoul(item)));
    } else {
      std::fprintf(stderr, "usage: call-load [--peer PATH] [--seconds S] [--calls N[,N...]]\n");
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
  for (uint32_t calls : counts) RunOne(peer, voice, blocks, calls, seconds);
  return 0;
}
