// The secure transport over loopback with the real loop: message throughput from
// TxpSend to TxpReceive for voice-sized (2760-byte) and 64 KiB payloads, beside the
// raw Twofish cost of the same bytes (encrypted once and decrypted once, as the two
// ends do), with the ratio of the two; and whole handshakes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/main_loop.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "net/net_address.h"
#include "net/txp_cipher.h"
#include "net/txp_connection.h"
#include "net/txp_message.h"

namespace tandrel {
namespace {

constexpr uint32_t ProtocolId = 0x254E464F;

// The transport is declared after the socket it borrows, so that it goes first.
struct Side {
  OwnedSocket socket;
  OwnedTransport txp;
  uint64_t received = 0;  // messages taken
  bool failed = false;
};

void SideEvent(void* context, AsyncSocket* socket, SocketEvent) {
  auto* side = static_cast<Side*>(context);
  if (!side->txp || SocketCloseReason(socket) != 0) {
    side->failed = side->failed || SocketCloseReason(socket) != 0;
    return;
  }
  try {
    TxpStep(side->txp.get());
    TxpReadStatus(side->txp.get());
    size_t length = 0;
    uint32_t type = 0, id = 0;
    bool reply = false;
    while (TxpReceive(side->txp.get(), &length, &type, &id, &reply)) {
      benchmark::DoNotOptimize(length);
      TxpRelease(side->txp.get());
      ++side->received;
    }
  } catch (const SError&) {
    side->failed = true;
  }
}

bool AdmitGuest(void*, const uint8_t* name, uint32_t, LoginKey* key) {
  if (name[0] != 0) return false;
  *key = GuestKey;
  return true;
}

template <class Condition>
bool Pump(Condition&& condition, uint32_t ms = 10000) {
  uint64_t deadline = MonotonicMillis() + ms;
  while (!condition()) {
    if (MonotonicMillis() >= deadline) return false;
    RunMessageLoopOnce(10);
  }
  return true;
}

class Listener {
 public:
  Listener() {
    SocketLayerInit();
    socket_.reset(SocketCreate(OnIncoming, this, SocketTcp));
    SocketListen(socket_.get(), 0);
    uint8_t address[NetAddressSize] = {};
    SocketLocalAddress(socket_.get(), address, sizeof address);
    text_ = "127.0.0.1:" + std::to_string(NetAddressPort(address));
  }

  // A guest call; both sides ready, or null.
  bool Call(Side* caller, Side* server, uint32_t maxMessage) {
    pending_ = server;
    maxMessage_ = maxMessage;
    caller->socket.reset(SocketCreate(SideEvent, caller, SocketTcp));
    caller->txp.reset(TxpCreate(caller->socket.get(), ProtocolId, 1));
    TxpSetMaxMessage(caller->txp.get(), maxMessage);
    TxpSetLogin(caller->txp.get(), "", 0, GuestKey);
    TxpStart(caller->txp.get(), true);
    SocketConnect(caller->socket.get(), text_.data(), text_.size(), true);
    return Pump([&] {
             return caller->failed || server->failed ||
                    (server->txp && (TxpReadStatus(caller->txp.get()) & TxpReady) &&
                     (TxpReadStatus(server->txp.get()) & TxpReady));
           }) &&
           !caller->failed && !server->failed;
  }

 private:
  static void OnIncoming(void* context, AsyncSocket* listener, SocketEvent event) {
    auto* self = static_cast<Listener*>(context);
    if (event != EventIncoming || !self->pending_) return;
    AsyncSocket* socket = SocketAccept(listener, SideEvent, self->pending_, nullptr, nullptr);
    if (!socket) return;
    Side* server = self->pending_;
    self->pending_ = nullptr;
    server->socket.reset(socket);
    TxpConnection* txp = TxpCreate(socket, ProtocolId, 1);
    TxpSetChallenge(txp, 1, 2, 3);
    TxpSetLoginCallback(txp, AdmitGuest, nullptr);
    TxpSetMaxMessage(txp, self->maxMessage_);
    TxpStart(txp, false);
    server->txp.reset(txp);
  }

  OwnedSocket socket_;
  std::string text_;
  Side* pending_ = nullptr;
  uint32_t maxMessage_ = 0;
};

Listener& SharedListener() {
  static Listener* listener = [] {
    auto* made = new Listener;
    std::atexit(SocketLayerShutdown);
    return made;
  }();
  return *listener;
}

// Raw Twofish on the same bytes, in MB/s: one encryption and one decryption. Reported
// beside each transport figure, so it is measured here rather than as a benchmark of
// its own.
double RawTwofishMBps(size_t payload) {
  static std::vector<std::pair<size_t, double>> measured;
  for (auto& [size, speed] : measured) {
    if (size == payload) return speed;
  }
  uint8_t keyBytes[TwofishKeySize] = {};
  TwofishKey key;
  TwofishSetKey(&key, keyBytes);
  size_t blocks = (payload + 15) / 16 + 1;  // the header block as well
  std::vector<uint8_t> bytes(blocks * 16, 0x5A);
  auto start = std::chrono::steady_clock::now();
  size_t done = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
    TwofishEncrypt(key, bytes.data(), bytes.data(), blocks);
    TwofishDecrypt(key, bytes.data(), bytes.data(), blocks);
    done += payload;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double speed = done / seconds / 1e6;
  measured.emplace_back(payload, speed);
  return speed;
}

void BM_TxpThroughput(benchmark::State& state) {
  size_t payloadSize = static_cast<size_t>(state.range(0));
  Side caller, server;
  if (!SharedListener().Call(&caller, &server, 1048576)) {
    state.SkipWithError("handshake failed");
    return;
  }
  std::vector<uint8_t> payload(payloadSize, 0xA5);
  // About 1 MiB a round, sent in windows of 256 KiB so that the send queue stays
  // short, as the application keeps it by watching SocketQueuedBytes.
  const uint64_t perRound = std::max<uint64_t>(1, (1u << 20) / payloadSize);
  const uint64_t window = std::max<uint64_t>(1, (256u << 10) / payloadSize);
  uint64_t sent = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    uint64_t target = sent + perRound;
    while (sent < target) {
      while (sent < target && sent - server.received < window) {
        TxpSend(caller.txp.get(), 201, 0, payload.data(), payload.size());
        ++sent;
      }
      if (!Pump([&] { return sent - server.received < window / 2 + 1 || server.failed; })) break;
    }
    if (!Pump([&] { return server.received == sent || server.failed; }) || server.failed) {
      state.SkipWithError("messages lost");
      return;
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double bytes = static_cast<double>(sent) * static_cast<double>(payloadSize);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["messages/s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
  double transport = bytes / seconds / 1e6;
  double raw = RawTwofishMBps(payloadSize);
  state.counters["txp_MBps"] = transport;
  state.counters["raw_twofish_MBps"] = raw;
  state.counters["txp_vs_raw"] = transport / raw;
}
BENCHMARK(BM_TxpThroughput)->Arg(2760)->Arg(65536)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TxpHandshake(benchmark::State& state) {
  for (auto _ : state) {
    Side caller, server;
    if (!SharedListener().Call(&caller, &server, 1048576)) {
      state.SkipWithError("handshake failed");
      return;
    }
  }
  state.counters["handshakes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TxpHandshake)->UseRealTime();

}  // namespace
}  // namespace tandrel
