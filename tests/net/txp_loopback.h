// Shared pieces of the transport tests: a side that drives its TxpConnection from
// its socket's callback as the call application does (step, status, take every
// message), a loopback listener that admits callers from a login table, and a plain
// blocking socket to play a hand-written peer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/pstring.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "net/txp_connection.h"
#include "net/txp_connection_record.h"
#include "net/txp_hello.h"
#include "net/txp_message.h"
#include "net/txp_message_format.h"
#include "tests/net/socket_fixture.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/loop_pump.h"

namespace tandrel::testing {

constexpr uint32_t TestProtocolId = 0x254E464F;  // "%NFO"

// The socket layer runs until the test program ends and is then shut down in
// order: its helper threads must not outlive the program's static objects.
class SocketLayerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { SocketLayerInit(); }
  void TearDown() override { SocketLayerShutdown(); }
};
inline ::testing::Environment* const socketLayerEnvironment =
    ::testing::AddGlobalTestEnvironment(new SocketLayerEnvironment);

struct ReceivedMessage {
  uint32_t type = 0;
  uint32_t id = 0;
  bool reply = false;
  std::string payload;
};

// The transport is declared after the socket it borrows, so that it goes first.
struct TxpSide {
  OwnedSocket socket;
  OwnedTransport txp;
  std::vector<ErrorCode> errors;  // what TxpStep and TxpReceive raised
  std::vector<ReceivedMessage> messages;
  uint32_t status = 0;      // the low half of the last TxpReadStatus
  size_t bytesRead = 0;     // the sum of TxpStep's results
  bool takeMessages = true; // false: the test calls TxpReceive itself
  std::function<void(TxpSide&)> onReady;  // once, when TxpReady first shows

  TxpSide() = default;
  TxpSide(const TxpSide&) = delete;
  TxpSide& operator=(const TxpSide&) = delete;

  void Reset() {
    txp.reset();
    socket.reset();
  }
  TxpHandshakeState State() { return TxpState(txp.get()); }
  bool Failed() const { return !errors.empty(); }
  std::string PeerName() {
    const uint8_t* name = TxpPeerName(txp.get());
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
  }
};

inline void TakeMessages(TxpSide* side) {
  size_t length = 0;
  uint32_t type = 0, id = 0;
  bool reply = false;
  while (const uint8_t* payload = TxpReceive(side->txp.get(), &length, &type, &id, &reply)) {
    ReceivedMessage message{type, id, reply, std::string(reinterpret_cast<const char*>(payload), length)};
    TxpRelease(side->txp.get());
    side->messages.push_back(std::move(message));
  }
}

// The application's order: step while the socket has no close reason, read the
// status, then take every complete message.
inline void TxpSideEvent(void* context, AsyncSocket* socket, SocketEvent) {
  auto* side = static_cast<TxpSide*>(context);
  if (!side->txp || SocketCloseReason(socket) != 0) return;
  try {
    side->bytesRead += TxpStep(side->txp.get());
    uint32_t status = TxpReadStatus(side->txp.get());
    side->status = status & 0xFFFF;
    if ((status & (TxpReady << 16)) && (status & TxpReady) && side->onReady) side->onReady(*side);
    if (side->takeMessages) TakeMessages(side);
  } catch (const SError& error) {
    side->errors.push_back(error.code);
    side->status = TxpReadStatus(side->txp.get()) & 0xFFFF;
  }
}

// Admits the names in keys; a guest is the empty name with the GuestKey.
struct LoginTable {
  std::map<std::string, LoginKey> keys;
  bool installCallback = true;
};

inline bool LookUpLogin(void* context, const uint8_t* name, uint32_t, LoginKey* key) {
  auto* table = static_cast<LoginTable*>(context);
  auto found = table->keys.find(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
  if (found == table->keys.end()) return false;
  *key = found->second;
  return true;
}

inline LoginKey KeyOf(const std::string& password) {
  LoginKey key;
  DeriveLoginKey(password.data(), password.size(), &key);
  return key;
}

// A listening AsyncSocket on a free loopback port whose connections become
// listener sides, and one caller side that dials it.
class TxpLoopback {
 public:
  TxpLoopback() {
    SocketLayerInit();
    listener_.reset(SocketCreate(OnIncoming, this, SocketTcp));
    SocketListen(listener_.get(), 0);
    port = LocalPort(listener_.get());
  }
  ~TxpLoopback() {
    caller.Reset();
    server.Reset();
    laterServers.clear();
  }

  uint16_t port = 0;
  LoginTable logins;
  uint32_t serverMaxMessage = TxpDefaultMaxMessage;
  uint32_t challenge[3] = {0x11111111, 0x22222222, 0x33333333};
  TxpSide caller;
  TxpSide server;  // the first connection accepted
  std::vector<std::unique_ptr<TxpSide>> laterServers;  // every one after it

  // Dials with the name and the key of the password (the GuestKey for none).
  void Call(const std::string& name, const std::string& password, uint32_t maxMessage = TxpDefaultMaxMessage) {
    caller.socket.reset(SocketCreate(TxpSideEvent, &caller, SocketTcp));
    caller.txp.reset(TxpCreate(caller.socket.get(), TestProtocolId, 1));
    TxpSetMaxMessage(caller.txp.get(), maxMessage);
    TxpSetLogin(caller.txp.get(), name.data(), name.size(), KeyOf(password));
    TxpStart(caller.txp.get(), true);
    std::string address = "127.0.0.1:" + std::to_string(port);
    SocketConnect(caller.socket.get(), address.data(), address.size(), true);
  }

  bool PumpUntilBothReady(uint32_t ms = 5000) {
    return PumpUntil([&] { return BothSettled(); }, ms) && (caller.status & TxpReady) && (server.status & TxpReady);
  }
  // Both sides ready, or one of them closed.
  bool BothSettled() {
    auto settled = [](TxpSide& side) { return side.txp && (side.status & (TxpReady | TxpClosed)); };
    return settled(caller) && settled(server);
  }

 private:
  static void OnIncoming(void* context, AsyncSocket* listener, SocketEvent event) {
    auto* self = static_cast<TxpLoopback*>(context);
    if (event != EventIncoming) return;
    TxpSide* side = &self->server;
    if (self->server.socket) {
      self->laterServers.push_back(std::make_unique<TxpSide>());
      side = self->laterServers.back().get();
    }
    uint8_t address[NetAddressSize];
    uint32_t length = sizeof address;
    AsyncSocket* socket = SocketAccept(listener, TxpSideEvent, side, address, &length);
    if (!socket) {
      if (side != &self->server) self->laterServers.pop_back();
      return;
    }
    side->socket.reset(socket);
    TxpConnection* txp = TxpCreate(socket, TestProtocolId, 1);
    TxpSetChallenge(txp, self->challenge[0], self->challenge[1], self->challenge[2]);
    if (self->logins.installCallback) TxpSetLoginCallback(txp, LookUpLogin, &self->logins);
    TxpSetMaxMessage(txp, self->serverMaxMessage);
    TxpStart(txp, false);
    side->txp.reset(txp);
  }

  OwnedSocket listener_;
};

// A plain blocking loopback socket for a hand-written peer. Reads give up after the
// timeout so that a test fails instead of hanging.
class PlainPeer {
 public:
  PlainPeer() = default;
  explicit PlainPeer(int fd) : fd_(fd) {}
  PlainPeer(const PlainPeer&) = delete;
  PlainPeer& operator=(const PlainPeer&) = delete;
  ~PlainPeer() {
    if (fd_ >= 0) close(fd_);
  }

  int fd() const { return fd_; }
  void Write(const std::string& bytes) { PlainWrite(fd_, bytes); }
  // Exactly count bytes, pumping the loop while they are not there; "" on timeout or
  // end of stream.
  std::string Read(size_t count, uint32_t ms = 3000) {
    std::string bytes;
    bool done = PumpUntil(
        [&] {
          char chunk[4096];
          while (bytes.size() < count && Readable()) {
            ssize_t got = recv(fd_, chunk, std::min(sizeof chunk, count - bytes.size()), MSG_DONTWAIT);
            if (got <= 0) {
              ended_ = true;
              return true;
            }
            bytes.append(chunk, static_cast<size_t>(got));
          }
          return bytes.size() == count;
        },
        ms);
    return done && bytes.size() == count ? bytes : std::string();
  }
  // True once the other end has closed (end of stream or reset), pumping the loop.
  bool SeesEnd(uint32_t ms = 3000) {
    return PumpUntil(
        [&] {
          if (ended_) return true;
          char chunk[4096];
          ssize_t got = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
          if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ended_ = true;
          return ended_;
        },
        ms);
  }

 private:
  bool Readable() {
    pollfd entry{fd_, POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
  }
  int fd_ = -1;
  bool ended_ = false;
};

inline std::string HelloBytes(uint32_t protocolId, uint8_t protocolVersion, const std::string& name,
                              const uint32_t (&challenge)[3]) {
  PString pname = PString::From(name);
  size_t size = 0;
  MemBlock hello = BuildTxpHello(protocolId, protocolVersion, pname.Ref(), challenge, &size);
  return std::string(reinterpret_cast<const char*>(hello.get()), size);
}

inline std::string ProofBytes(const LoginKey& key, const std::string& listenerHello) {
  uint8_t challenge[TxpChallengeSize];
  std::memcpy(challenge, listenerHello.data() + TxpChallengeOffset, sizeof challenge);
  uint8_t proof[TxpProofSize];
  ComputeTxpProof(key, challenge, proof);
  return std::string(reinterpret_cast<const char*>(proof), sizeof proof);
}

// The encrypted wire form of a message under key, for a hand-written peer.
inline std::string MessageBytes(const LoginKey& key, const TxpHeader& header, const std::string& payload) {
  TwofishKey cipher;
  TwofishSetKey(&cipher, key.data());
  size_t size = 0;
  MemBlock wire = EncodeTxpMessage(cipher, header, reinterpret_cast<const uint8_t*>(payload.data()), &size);
  return std::string(reinterpret_cast<const char*>(wire.get()), size);
}

// The encrypted header block alone, for a header whose payload is never sent.
inline std::string HeaderBytes(const LoginKey& key, const TxpHeader& header) {
  TwofishKey cipher;
  TwofishSetKey(&cipher, key.data());
  uint8_t block[TxpHeaderSize];
  WriteTxpHeader(block, header);
  TwofishEncrypt(cipher, block, block, 1);
  return std::string(reinterpret_cast<const char*>(block), sizeof block);
}

// Plays the caller by hand up to the verdict against loop's listener; returns the
// verdict byte, or "" when the listener did not answer.
inline std::string HandshakeByHand(TxpLoopback* loop, PlainPeer* peer, const std::string& name,
                                   const std::string& password) {
  uint32_t none[3] = {0, 0, 0};
  if (!PumpUntil([&] { return loop->server.txp != nullptr; })) return "";
  peer->Write(HelloBytes(TestProtocolId, 1, name, none));
  std::string hello = peer->Read(99);
  if (hello.size() != 99) return "";
  peer->Write(ProofBytes(KeyOf(password), hello));
  return peer->Read(1);
}

}  // namespace tandrel::testing
