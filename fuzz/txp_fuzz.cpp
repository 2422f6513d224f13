// Arbitrary bytes from a peer into the transport, over real loopback connections:
// into a listener's and a caller's handshake, and, as the plaintext of the encrypted
// stream, into an open connection on either side. Whatever arrives, the connection
// either goes on or fails with one of its documented errors, never holds more than
// its limit, and an open connection hands out exactly the messages a plain reading
// of the stream finds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/main_loop.h"
#include "base/main_thread_calls.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "net/net_address.h"
#include "net/txp_connection.h"
#include "net/txp_connection_record.h"
#include "net/txp_hello.h"
#include "net/txp_message.h"
#include "net/txp_message_format.h"

using namespace tandrel;

namespace {

constexpr uint32_t ProtocolId = 0x254E464F;
constexpr uint32_t MaxPayload = 1000;
const uint32_t Challenge[3] = {0x01020304, 0x05060708, 0x090A0B0C};

void Check(bool condition) {
  if (!condition) std::abort();
}

void IgnoreEvent(void*, AsyncSocket*, SocketEvent) {}

LoginKey FuzzKey() {
  LoginKey key;
  DeriveLoginKey("pw", 2, &key);
  return key;
}

bool LookUp(void*, const uint8_t* name, uint32_t, LoginKey* key) {
  if (name[0] == 0) {
    *key = GuestKey;
    return true;
  }
  if (name[0] == 1 && name[1] == 'a') {
    *key = FuzzKey();
    return true;
  }
  return false;
}

struct Endpoints {
  AsyncSocket* listener = nullptr;  // for the listener modes
  uint16_t listenerPort = 0;
  int plainListener = -1;           // for the caller modes
  uint16_t plainPort = 0;
};

uint16_t PortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

Endpoints& Setup() {
  static Endpoints endpoints = [] {
    Endpoints made;
    SocketLayerInit();
    std::atexit(SocketLayerShutdown);  // before the layer's own statics go
    made.listener = SocketCreate(IgnoreEvent, nullptr, SocketTcp);
    SocketListen(made.listener, 0);
    uint8_t address[NetAddressSize] = {};
    SocketLocalAddress(made.listener, address, sizeof address);
    made.listenerPort = NetAddressPort(address);
    made.plainListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = Loopback(0);
    bind(made.plainListener, reinterpret_cast<sockaddr*>(&local), sizeof local);
    listen(made.plainListener, 16);
    made.plainPort = PortOf(made.plainListener);
    return made;
  }();
  return endpoints;
}

// Closes with a reset, so that no connection lingers in TIME_WAIT across runs: a
// run of an hour makes millions of connections, and every port in TIME_WAIT is one
// the next connect cannot use for a minute.
void CloseHard(int fd) {
  linger off{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
  close(fd);
}

// How long the harness waits for the system to make or hand over a loopback
// connection. On a busy machine that can take a while; libFuzzer's watchdog alarm
// (every 601 s by default) interrupts a connect that is waiting; the system may be
// out of ports for a moment (other programs' connections in TIME_WAIT). Such a
// failure is tried again rather than taken for a fault of the transport.
constexpr int ConnectAttempts = 500;
constexpr int ConnectRetryMicros = 10000;
constexpr int AcceptWaitMs = 5000;

bool Transient(int error) {
  return error == EADDRNOTAVAIL || error == EADDRINUSE || error == EAGAIN || error == EINTR || error == ECONNREFUSED ||
         error == ETIMEDOUT || error == ENOBUFS;
}

// A plain socket connected to the loopback port.
int ConnectPlain(uint16_t port) {
  for (int attempt = 0; attempt < ConnectAttempts; ++attempt) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(fd >= 0);
    sockaddr_in target = Loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) return fd;
    int error = errno;
    CloseHard(fd);
    if (!Transient(error)) std::fprintf(stderr, "txp_fuzz: connect failed: %s\n", std::strerror(error));
    Check(Transient(error));
    usleep(ConnectRetryMicros);
  }
  std::abort();
}

// The connection from the given port waiting on the plain listener, or -1 when none
// came in time. What an attempt that was given up left queued there is dropped.
int AcceptPlain(int listener, uint16_t fromPort) {
  for (int round = 0; round < AcceptWaitMs / 10; ++round) {
    pollfd entry{listener, POLLIN, 0};
    if (poll(&entry, 1, 10) <= 0) continue;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    int fd = accept4(listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (ntohs(from.sin_port) == fromPort) return fd;
    CloseHard(fd);
  }
  return -1;
}

void WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;  // libFuzzer's watchdog alarm
    if (sent <= 0) return;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
}

bool Documented(ErrorCode code) {
  switch (code) {
    case ErrNetUnknownProtocol:
    case ErrNetPeerTooOld:
    case ErrNetPeerTooNew:
    case ErrNetBadData:
    case ErrNetLimitExceeded:
    case ErrNetBadLogin:
    case ErrNetInvalidState:  // a send on a socket the peer already reset
    case ErrNetNoResources:
      return true;
    default:
      return false;
  }
}

struct Outcome {
  std::vector<std::string> payloads;
  ErrorCode error = 0;
  size_t bytesRead = 0;  // the sum of TxpStep's results
};

// The application's loop, until the connection has read target bytes in all (or
// is dead) and a step neither reads nor moves any more. Loopback bytes may take a
// moment to become readable, so an empty step waits a little before the next.
void Drive(TxpConnection* txp, Outcome* outcome, size_t target) {
  for (int idle = 0; outcome->error == 0 && TxpState(txp) != TxpDead;) {
    TxpHandshakeState before = TxpState(txp);
    size_t read = 0;
    try {
      read = TxpStep(txp);
      outcome->bytesRead += read;
      TxpReadStatus(txp);
      size_t length = 0;
      uint32_t type = 0, id = 0;
      bool reply = false;
      while (const uint8_t* payload = TxpReceive(txp, &length, &type, &id, &reply)) {
        Check(length <= MaxPayload && type != 0 && id != 0);
        outcome->payloads.emplace_back(reinterpret_cast<const char*>(payload), length);
        TxpRelease(txp);
      }
    } catch (const SError& error) {
      outcome->error = error.code;
      Check(Documented(error.code));
      Check(TxpState(txp) == TxpDead && (TxpReadStatus(txp) & TxpClosed));
    }
    Check(txp->receive.Total() <= ReceiveLimit(txp) + 4 * SocketBufferSize);
    if (read > 0 || TxpState(txp) != before) {
      idle = 0;
      continue;
    }
    if (outcome->bytesRead >= target) break;
    Check(++idle < 20000);  // two seconds without a byte: the data is lost
    usleep(100);
  }
}

// A plain reading of a decrypted stream: the messages it holds and how it must end.
Outcome ReadPlainStream(const uint8_t* bytes, size_t size) {
  Outcome expected;
  size_t at = 0;
  while (size - at >= TxpHeaderSize) {
    uint8_t block[TxpHeaderSize];
    std::memcpy(block, bytes + at, sizeof block);
    TxpHeader header = ReadTxpHeader(block);
    if (header.length > MaxPayload || header.reserved != 0) {
      expected.error = ErrNetLimitExceeded;
      break;
    }
    size_t wire = static_cast<size_t>(TxpWireSize(header.length));
    if (size - at < wire) break;
    if (header.id == 0 || header.type == 0) {
      expected.error = ErrNetBadData;
      break;
    }
    expected.payloads.emplace_back(reinterpret_cast<const char*>(bytes + at + TxpHeaderSize), header.length);
    at += wire;
  }
  return expected;
}

// The bytes as the plaintext of whole blocks (zeros fill the last one), encrypted.
std::string Padded(const uint8_t* bytes, size_t size) {
  std::string plain(reinterpret_cast<const char*>(bytes), size);
  plain.resize((size + 15) / 16 * 16, '\0');
  return plain;
}

std::string Encrypted(const LoginKey& key, const std::string& plain) {
  TwofishKey cipher;
  TwofishSetKey(&cipher, key.data());
  std::string out(plain.size(), '\0');
  TwofishEncrypt(cipher, reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(plain.data()),
                 plain.size() / 16);
  return out;
}

std::string Hello(const std::string& name, const uint32_t (&challenge)[3]) {
  uint8_t pname[32] = {static_cast<uint8_t>(name.size())};
  std::memcpy(pname + 1, name.data(), name.size());
  size_t size = 0;
  MemBlock hello = BuildTxpHello(ProtocolId, 1, pname, challenge, &size);
  return std::string(reinterpret_cast<const char*>(hello.get()), size);
}

// The bytes as the plaintext of an open connection's stream: the connection must
// read exactly what a plain reading of that stream finds, and fail as it does.
void FeedOpenConnection(TxpConnection* txp, int peer, Outcome* outcome, const uint8_t* data, size_t size) {
  std::string plain = Padded(data, size);
  std::string stream = Encrypted(FuzzKey(), plain);
  WriteAll(peer, reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
  Drive(txp, outcome, outcome->bytesRead + stream.size());
  Outcome expected = ReadPlainStream(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
  Check(outcome->payloads == expected.payloads && outcome->error == expected.error);
}

// A listener's connection with the bytes from a plain caller; open first when asked.
void FuzzListener(const uint8_t* data, size_t size, bool open) {
  Endpoints& endpoints = Setup();
  int peer = ConnectPlain(endpoints.listenerPort);
  const uint16_t peerPort = PortOf(peer);
  AsyncSocket* socket = nullptr;
  // The connection reaches the listener's queue a moment after connect returns. An
  // interrupted attempt that was given up may have got there too: only the
  // connection from this run's port is taken.
  for (int waited = 0; !socket && waited < AcceptWaitMs * 10; ++waited) {
    uint8_t address[NetAddressSize] = {};
    uint32_t length = sizeof address;
    AsyncSocket* accepted = SocketAccept(endpoints.listener, IgnoreEvent, nullptr, address, &length);
    if (!accepted) {
      usleep(100);
    } else if (NetAddressPort(address) == peerPort) {
      socket = accepted;
    } else {
      SocketDestroy(accepted);
    }
  }
  Check(socket != nullptr);
  TxpConnection* txp = TxpCreate(socket, ProtocolId, 1);
  TxpSetChallenge(txp, Challenge[0], Challenge[1], Challenge[2]);
  TxpSetLoginCallback(txp, LookUp, nullptr);
  TxpSetMaxMessage(txp, MaxPayload);
  TxpStart(txp, false);

  Outcome outcome;
  if (open) {
    std::string hello = Hello("a", {0, 0, 0});
    WriteAll(peer, reinterpret_cast<const uint8_t*>(hello.data()), hello.size());
    Drive(txp, &outcome, hello.size());
    uint8_t challenge[TxpChallengeSize];
    TxpChallengeBytes(Challenge, challenge);
    uint8_t proof[TxpProofSize];
    ComputeTxpProof(FuzzKey(), challenge, proof);
    WriteAll(peer, proof, sizeof proof);
    Drive(txp, &outcome, hello.size() + sizeof proof);
    Check(TxpState(txp) == TxpOpen && outcome.error == 0);
    FeedOpenConnection(txp, peer, &outcome, data, size);
  } else {
    // In up to four pieces, each followed by the steps it allows.
    size_t piece = size / 4 + 1;
    for (size_t at = 0; at < size && TxpState(txp) != TxpDead; at += piece) {
      WriteAll(peer, data + at, std::min(piece, size - at));
      Drive(txp, &outcome, std::min(at + piece, size));
    }
  }
  CloseHard(peer);
  TxpDestroy(txp);
  SocketDestroy(socket);
}

// A caller's connection with the bytes from a plain listener; open first when asked.
void FuzzCaller(const uint8_t* data, size_t size, bool open) {
  Endpoints& endpoints = Setup();
  uint8_t address[NetAddressSize] = {127, 0, 0, 1, 0, 0, 0, 0, static_cast<uint8_t>(endpoints.plainPort >> 8),
                                     static_cast<uint8_t>(endpoints.plainPort)};
  AsyncSocket* socket = nullptr;
  int peer = -1;
  for (int attempt = 0; peer < 0; ++attempt) {
    Check(attempt < ConnectAttempts);
    socket = SocketCreate(IgnoreEvent, nullptr, SocketTcp);
    try {
      SocketConnect(socket, address, sizeof address, false);
    } catch (const SError&) {
      // Out of ports, say: the attempt is given up below like one that failed later.
    }
    for (int rounds = 0; SocketState(socket) == SocketConnecting && rounds < 1000; ++rounds) RunMessageLoopOnce(5);
    if (SocketState(socket) == SocketConnected) {
      uint8_t local[NetAddressSize] = {};
      SocketLocalAddress(socket, local, sizeof local);
      peer = AcceptPlain(endpoints.plainListener, NetAddressPort(local));
    }
    if (peer >= 0) break;
    // The transport has not seen a byte yet: whatever failed here was the system's.
    SocketDestroy(socket);
    usleep(ConnectRetryMicros);
  }
  TxpConnection* txp = TxpCreate(socket, ProtocolId, 1);
  TxpSetLogin(txp, "a", 1, FuzzKey());
  TxpSetMaxMessage(txp, MaxPayload);
  TxpStart(txp, true);

  Outcome outcome;
  Drive(txp, &outcome, 0);  // sends the hello
  Check(TxpState(txp) == TxpWaitServerHello);
  if (open) {
    std::string hello = Hello("", Challenge);
    hello += '\x10';
    WriteAll(peer, reinterpret_cast<const uint8_t*>(hello.data()), hello.size());
    Drive(txp, &outcome, hello.size());
    Check(TxpState(txp) == TxpOpen && outcome.error == 0);
    FeedOpenConnection(txp, peer, &outcome, data, size);
  } else {
    WriteAll(peer, data, size);
    Drive(txp, &outcome, size);
  }
  CloseHard(peer);
  TxpDestroy(txp);
  SocketDestroy(socket);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 4;
  ++data;
  --size;
  switch (mode) {
    case 0:
      FuzzListener(data, size, false);
      break;
    case 1:
      FuzzListener(data, size, true);
      break;
    case 2:
      FuzzCaller(data, size, false);
      break;
    default:
      FuzzCaller(data, size, true);
      break;
  }
  // The notices the helper thread posted for these sockets find nothing now.
  RunMainThreadCalls();
  return 0;
}
