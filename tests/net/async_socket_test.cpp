/*
 * Drives the socket layer over real loopback connections and checks the events, states, close
 * reasons, raised codes and queued byte counts that come out. The other end is often a plain
 * blocking descriptor, so a test decides exactly when the peer reads, writes or closes. Events
 * arrive while the main loop runs: a test starts an operation, pumps until a condition holds, then
 * looks at what RecordEvent stored in the SocketOwner given at creation. That owner is the
 * callback context, so it has to outlive its socket. Sockets and send nodes are counted after each
 * test, so a test must let go of its sockets before it ends.
 */
#include "net/async_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/error_report.h"
#include "base/exit_routine.h"
#include "base/main_loop.h"
#include "base/main_thread_calls.h"
#include "net/host_address.h"
#include "net/host_lookup.h"
#include "net/socket_layer.h"
#include "tests/net/socket_fixture.h"
#include "tests/support/alert_capture.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::AlertCapture;
using testing::BlockOf;
using testing::LocalPort;
using testing::LoopbackText;
using testing::Pattern;
using testing::PlainAccept;
using testing::PlainConnect;
using testing::PlainListener;
using testing::PlainReadAll;
using testing::PlainWrite;
using testing::PumpUntil;
using testing::RaisedCode;
using testing::RecordEvent;
using testing::SocketOwner;
using testing::SocketPtr;

// Owns one plain descriptor and closes it on destruction; -1 stands for none, so an empty one
// closes nothing.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  // A copy would close the same number twice, and by then the number could belong to another
  // descriptor.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // Closes what is held before taking the new value. Without an argument it just closes, which is
  // how the tests make a peer hang up.
  void Reset(int value = -1) {
    if (fd >= 0) close(fd);
    fd = value;
  }
};

// Passes the address as text, which the final true selects. With false the same call takes the
// binary form, ten bytes long in these tests.
void Connect(AsyncSocket* socket, const std::string& text) { SocketConnect(socket, text.data(), text.size(), true); }

class AsyncSocketTest : public ::testing::Test {
 protected:
  // Runs before each test, mostly with the layer still up from the test before, so the init call
  // has to tolerate being repeated.
  void SetUp() override { SocketLayerInit(); }
  // Runs after the locals of the test body are destroyed, so the counts see what the test left
  // behind. Calls still posted to the main thread get up to 200 ms to run first.
  void TearDown() override {
    testing::PumpUntil([] { return !MainThreadCallsPending(); }, 200);
    // Every socket is gone and every send node is back in the pool.
    EXPECT_EQ(SocketCount(), 0u);
    EXPECT_EQ(FreeSendNodeCount(), SendNodeCount);
  }

  // Runs the loop for the whole time whatever happens, which gives an unwanted event the chance to
  // show up. The limit lies 100 ms past the end, so for Pump(50) the clock condition stops it at
  // 50 ms and the limit of 150 ms is not reached.
  void Pump(uint32_t ms) {
    uint64_t end = MonotonicMillis() + ms;
    PumpUntil([&] { return MonotonicMillis() >= end; }, ms + 100);
  }
};

// A listening socket of ours that accepts everything into `accepted`.
struct Listener {
  // Declared before the listening socket and therefore destroyed after it, because the socket
  // holds this address as its callback context.
  SocketOwner owner;
  std::vector<SocketPtr> accepted;
  std::vector<std::unique_ptr<SocketOwner>> acceptedOwners;
  // Gets one entry for each incoming event: the number of connections accepted during it, which
  // may be more than one.
  std::vector<size_t> acceptedPerIncoming;
  SocketPtr socket;
  uint16_t port = 0;

  Listener() {
    // The callback captures this object's address, so a Listener has to stay where it was built.
    owner.onEvent = [this](AsyncSocket* listening, SocketEvent event) {
      if (event != EventIncoming) return;
      size_t count = 0;
      // One incoming event can stand for several waiting connections, so it accepts until the call
      // gives null.
      for (;;) {
        // Each accepted socket needs its own context at a fixed address. The heap provides that,
        // while elements stored directly in the vector would move as it grows.
        auto acceptedOwner = std::make_unique<SocketOwner>();
        uint8_t peer[20] = {};
        // Goes in as the room in the buffer, 20 bytes, and comes back as the length of the
        // address, 10.
        uint32_t peerLength = sizeof peer;
        AsyncSocket* socket = SocketAccept(listening, RecordEvent, acceptedOwner.get(), peer, &peerLength);
        if (!socket) break;
        EXPECT_EQ(peerLength, 10u);
        EXPECT_EQ(peer[0], 127);
        accepted.emplace_back(socket);
        acceptedOwners.push_back(std::move(acceptedOwner));
        ++count;
      }
      acceptedPerIncoming.push_back(count);
    };
    socket.reset(SocketCreate(RecordEvent, &owner, SocketTcp));
    // Port 0 lets the system choose a free port, which is read back afterwards, so tests don't
    // collide on a fixed number.
    SocketListen(socket.get(), 0);
    port = LocalPort(socket.get());
  }
};

// Our socket connected to a plain blocking peer that does nothing unless told.
struct PlainPeer {
  Fd listener;
  Fd peer;
  // Comes before the socket for the same reason as in Listener: it is the socket's context and
  // must be destroyed later.
  SocketOwner owner;
  SocketPtr socket;

  // The tests that need a send queue ask for a receive buffer of 4096, so that a peer which
  // doesn't read soon stops taking bytes.
  explicit PlainPeer(int receiveBuffer = 0) {
    uint16_t port = 0;
    listener.Reset(PlainListener(&port, receiveBuffer));
    socket.reset(SocketCreate(RecordEvent, &owner, SocketTcp));
    Connect(socket.get(), LoopbackText(port));
    // The system completes the handshake from the listen backlog, so our side sees its connect
    // finish before the peer has accepted. The blocking accept that follows then finds the
    // connection waiting and doesn't stall the thread that runs the loop.
    EXPECT_TRUE(PumpUntil([&] { return owner.Count(EventConnected) == 1; }));
    peer.Reset(PlainAccept(listener.fd));
  }
};

TEST_F(AsyncSocketTest, ConnectByNumberAcceptAndExchangeBothWays) {
  Listener listener;
  SocketOwner clientOwner;
  SocketPtr client(SocketCreate(RecordEvent, &clientOwner, SocketTcp));
  EXPECT_EQ(SocketState(client.get()), SocketNew);
  Connect(client.get(), LoopbackText(listener.port));
  EXPECT_EQ(SocketState(client.get()), SocketConnecting);
  // Waits for both ends, because the connect and the incoming connection are separate notices and
  // either may be handled first.
  ASSERT_TRUE(PumpUntil([&] { return clientOwner.Count(EventConnected) == 1 && listener.accepted.size() == 1; }));
  EXPECT_EQ(SocketState(client.get()), SocketConnected);
  AsyncSocket* server = listener.accepted[0].get();
  EXPECT_EQ(SocketState(server), SocketNew);  // accepted sockets stay new although connected

  uint8_t peer[10];
  ASSERT_EQ(SocketPeerAddress(server, peer, sizeof peer), 10u);
  char text[32];
  EXPECT_EQ(std::string(text, FormatNetAddress(peer, 10, text, sizeof text)), LoopbackText(LocalPort(client.get())));

  SocketSendCopy(client.get(), "hello", 5);
  ASSERT_TRUE(PumpUntil([&] { return listener.acceptedOwners[0]->received == "hello"; }));
  // SocketSend is given a memory block, while SocketSendCopy above takes plain bytes; both have to
  // deliver.
  SocketSend(server, BlockOf("welcome"), 7);
  ASSERT_TRUE(PumpUntil([&] { return clientOwner.received == "welcome"; }));
  // Comparing the whole list also rules out extra events, such as a second connect or an early
  // close.
  EXPECT_EQ(clientOwner.events, (std::vector<SocketEvent>{EventConnected, EventReadable}));
  EXPECT_EQ(SocketCloseReason(client.get()), 0u);
}

TEST_F(AsyncSocketTest, ConnectByNameFromTheHostsFileAndToTheZeroAddress) {
  Listener listener;
  // The blank and the carriage return in front are skipped and the address ends at the blank after
  // the port. With port 5000, " \rlocalhost:5000 and the rest" connects to localhost on port 5000.
  const std::string texts[] = {" \rlocalhost:" + std::to_string(listener.port) + " and the rest",
                               "0.0.0.0:" + std::to_string(listener.port)};
  for (const std::string& text : texts) {
    SocketOwner owner;
    SocketPtr client(SocketCreate(RecordEvent, &owner, SocketTcp));
    Connect(client.get(), text);
    // The state is connecting from the start, also for the name, whose lookup has yet to give an
    // address.
    EXPECT_EQ(SocketState(client.get()), SocketConnecting) << text;
    ASSERT_TRUE(PumpUntil([&] { return !owner.events.empty(); })) << text;
    EXPECT_EQ(owner.events[0], EventConnected) << text;
    uint8_t peer[10];
    SocketPeerAddress(client.get(), peer, sizeof peer);
    // The first and fourth bytes are those of 127.0.0.1. The zero address must end up there as
    // well, since connecting to it reaches the local host.
    EXPECT_EQ(peer[0], 127) << text;
    EXPECT_EQ(peer[3], 1) << text;
  }
  EXPECT_TRUE(PumpUntil([&] { return listener.accepted.size() == 2; }));
}

TEST_F(AsyncSocketTest, RefusedPortFailsTheConnect) {
  // A bound port that nobody listens on refuses.
  Fd reserved(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address = testing::Loopback(0);
  // Binding without listening keeps the port from being given to anyone else, so the refusal is
  // certain for the whole test.
  ASSERT_EQ(bind(reserved.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  uint16_t port = testing::PortOfFd(reserved.fd);
  // Covers the direct connect and the one that first goes through a lookup; both must fail in the
  // same way.
  for (const std::string& text : {LoopbackText(port), "localhost:" + std::to_string(port)}) {
    SocketOwner owner;
    SocketPtr client(SocketCreate(RecordEvent, &owner, SocketTcp));
    Connect(client.get(), text);
    ASSERT_TRUE(PumpUntil([&] { return !owner.events.empty(); })) << text;
    // Leaves time for a second event, so that the comparison below proves the failure is told once
    // and no close follows it.
    Pump(50);
    EXPECT_EQ(owner.events, std::vector<SocketEvent>{EventConnectFailed}) << text;
    EXPECT_EQ(SocketState(client.get()), SocketClosed);
    EXPECT_EQ(SocketCloseReason(client.get()), ErrNetRefused);
  }
}

TEST_F(AsyncSocketTest, SeveralPendingConnectionsAreAcceptedInOneIncoming) {
  Listener listener;
  Fd clients[3];
  // The loop doesn't run between these connects, so all three wait in the backlog when the first
  // incoming event comes.
  for (Fd& client : clients) client.Reset(PlainConnect(listener.port));
  ASSERT_TRUE(PumpUntil([&] { return listener.accepted.size() == 3; }));
  EXPECT_EQ(listener.acceptedPerIncoming.front(), 3u);
  // The accepted sockets work on their own.
  PlainWrite(clients[1].fd, "second");
  ASSERT_TRUE(PumpUntil([&] {
    // Joins what all accepted sockets received, because the order of acceptance isn't assumed. The
    // result equals "second" only if one socket got the text and the other two got nothing.
    std::string all;
    for (auto& owner : listener.acceptedOwners) all += owner->received;
    return all == "second";
  }));
}

// The peer reads everything in a thread of its own until it has `size` bytes.
std::thread ReadInBackground(int fd, size_t size, std::string* out) {
  return std::thread([fd, size, out] {
    char chunk[65536];
    while (out->size() < size) {
      ssize_t count = recv(fd, chunk, sizeof chunk, 0);
      if (count <= 0) break;
      out->append(chunk, static_cast<size_t>(count));
    }
  });
}

TEST_F(AsyncSocketTest, PartialSendKeepsItsOffsetAndFlushesWhenWritable) {
  PlainPeer pair(4096);
  // 4 << 20 is 4,194,304 bytes, far more than the connection's buffers take while the peer isn't
  // reading, so the first send can only go out in part.
  const size_t big = 4 << 20;
  const std::string first = Pattern(big);
  const std::string second = Pattern(1000, 7);
  SocketSend(pair.socket.get(), BlockOf(first), big);
  size_t queued = SocketQueuedBytes(pair.socket.get());
  EXPECT_GT(queued, 0u);
  EXPECT_LT(queued, big);  // part went out at once
  // While earlier bytes wait, a new send must line up behind them, even a small one. If 3,000,000
  // bytes were queued, the count becomes exactly 3,001,000.
  SocketSendCopy(pair.socket.get(), second.data(), second.size());
  EXPECT_EQ(SocketQueuedBytes(pair.socket.get()), queued + second.size());

  std::string got;
  std::thread reader = ReadInBackground(pair.peer.fd, big + second.size(), &got);
  bool drained = PumpUntil([&] { return SocketQueuedBytes(pair.socket.get()) == 0; }, 20000);
  // Joined before the ASSERT lines, since those return from the test on failure, and destroying a
  // thread that is still joinable terminates the process.
  reader.join();
  ASSERT_TRUE(drained);
  ASSERT_EQ(got.size(), big + second.size());
  // Compares with == inside EXPECT_TRUE, so that a failure doesn't print megabytes of data.
  EXPECT_TRUE(got == first + second) << "bytes lost, repeated or out of order";
}

TEST_F(AsyncSocketTest, CloseWaitsForTheQueueThenClosesLocally) {
  PlainPeer pair(4096);
  const std::string data = Pattern(2 << 20);
  SocketSendCopy(pair.socket.get(), data.data(), data.size());
  ASSERT_GT(SocketQueuedBytes(pair.socket.get()), 0u);
  // With bytes still queued the close is just noted: the state stays connected and the reason
  // stays 0 until the peer has drained the queue.
  SocketClose(pair.socket.get());
  EXPECT_EQ(SocketState(pair.socket.get()), SocketConnected);
  EXPECT_EQ(SocketCloseReason(pair.socket.get()), 0u);

  std::string got;
  std::thread reader([&] { got = PlainReadAll(pair.peer.fd); });  // until the close
  bool closed = PumpUntil([&] { return pair.owner.Count(EventClosed) == 1; }, 20000);
  reader.join();
  ASSERT_TRUE(closed);
  EXPECT_EQ(SocketState(pair.socket.get()), SocketClosed);
  EXPECT_EQ(SocketCloseReason(pair.socket.get()), ErrNetLocalClosed);
  EXPECT_TRUE(got == data);
  // After our own close a send raises an error. After a close by the peer it doesn't, as
  // UnexpectedSendErrorsAreShownLostConnectionsAreNot relies on.
  EXPECT_EQ(RaisedCode([&] { SocketSend(pair.socket.get(), BlockOf("late"), 4); }), ErrNetInvalidState);
}

TEST_F(AsyncSocketTest, PeerCloseOrResetIsRemoteClosedAndAbortKeepsIt) {
  for (bool reset : {false, true}) {
    PlainPeer pair;
    if (reset) {
      // Lingering switched on with a time of zero makes close send a reset instead of an orderly
      // end, and both must give the same close reason.
      linger abortive{1, 0};
      setsockopt(pair.peer.fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    pair.peer.Reset();
    ASSERT_TRUE(PumpUntil([&] { return pair.owner.Count(EventClosed) == 1; })) << reset;
    EXPECT_EQ(SocketState(pair.socket.get()), SocketClosed);
    EXPECT_EQ(SocketCloseReason(pair.socket.get()), ErrNetRemoteClosed) << reset;
    // Aborting a socket that is already closed must neither replace the reason with a local close
    // nor add an event; the pump and the list comparison below check the latter.
    SocketAbort(pair.socket.get());
    EXPECT_EQ(SocketCloseReason(pair.socket.get()), ErrNetRemoteClosed);
    Pump(30);
    EXPECT_EQ(pair.owner.events, (std::vector<SocketEvent>{EventConnected, EventClosed})) << reset;
  }
}

TEST_F(AsyncSocketTest, AbortAnnouncesItsCloseExceptDuringALookup) {
  Listener listener;
  struct Case {
    const char* name;
    bool waitForConnect;
    std::string text;
    std::vector<SocketEvent> after;  // events that follow the abort
  };
  const std::string numeric = LoopbackText(listener.port);
  const std::string named = "localhost:" + std::to_string(listener.port);
  // The same abort ends in three ways: a connected socket tells of a close, a connecting one of a
  // failed connect, and one still waiting for its lookup tells nothing.
  const Case cases[] = {
      {"connected", true, numeric, {EventClosed}},
      {"connecting", false, numeric, {EventConnectFailed}},
      {"looking up", false, named, {}},
  };
  for (const Case& item : cases) {
    SocketOwner owner;
    SocketPtr client(SocketCreate(RecordEvent, &owner, SocketTcp));
    Connect(client.get(), item.text);
    // The other two cases go straight to the abort without running the loop. Even if the system
    // has already completed the loopback connection, the socket hasn't been told and still counts
    // as connecting.
    if (item.waitForConnect) {
      ASSERT_TRUE(PumpUntil([&] { return owner.Count(EventConnected) == 1; }));
    }
    // Marks where the events after the abort begin: index 1 in the connected case, behind
    // EventConnected, and 0 in the other two.
    size_t before = owner.events.size();
    SocketAbort(client.get());
    // State and reason change within the abort call itself, while the event, if there is one,
    // comes later from the loop.
    EXPECT_EQ(SocketState(client.get()), SocketClosed) << item.name;
    EXPECT_EQ(SocketCloseReason(client.get()), ErrNetLocalClosed) << item.name;
    Pump(100);
    EXPECT_EQ(std::vector<SocketEvent>(owner.events.begin() + before, owner.events.end()), item.after) << item.name;
  }
}

TEST_F(AsyncSocketTest, DataSentJustBeforeTheCloseIsReadFirst) {
  for (bool ownerReads : {true, false}) {
    PlainPeer pair;
    pair.owner.readOnReadable = ownerReads;
    // The data and the close are both under way before the loop runs again, so the layer can meet
    // them together and has to tell of the data first.
    PlainWrite(pair.peer.fd, "verdict:16");
    pair.peer.Reset();
    ASSERT_TRUE(PumpUntil([&] { return pair.owner.Count(EventClosed) == 1; })) << ownerReads;
    EXPECT_EQ(pair.owner.events, (std::vector<SocketEvent>{EventConnected, EventReadable, EventClosed}));
    if (!ownerReads) {
      // An owner that let the data pass still gets the close, and the bytes stay readable.
      size_t size = 0;
      MemBlock block = SocketReceive(pair.socket.get(), &size, nullptr);
      pair.owner.received.assign(reinterpret_cast<const char*>(block.get()), size);
    }
    EXPECT_EQ(pair.owner.received, "verdict:16");
  }
}

TEST_F(AsyncSocketTest, ASocketHoldsAtMostItsShareOfTheSendNodes) {
  for (int round = 0; round < 2; ++round) {  // the second round shows the nodes came back
    // Built anew in each round; its destruction at the end of the round must return every node the
    // socket still held.
    PlainPeer pair(4096);
    const std::string big = Pattern(4 << 20);
    SocketSendCopy(pair.socket.get(), big.data(), big.size());  // partly taken: one node
    ASSERT_GT(SocketQueuedBytes(pair.socket.get()), 0u);
    // Starts at 1 because the rest of the big block already occupies one node. One plus
    // SendNodeShare - 1 more fills the share exactly, so the next send of either kind must raise.
    for (uint32_t i = 1; i < SendNodeShare; ++i) SocketSend(pair.socket.get(), BlockOf("x"), 1);
    EXPECT_EQ(RaisedCode([&] { SocketSend(pair.socket.get(), BlockOf("over"), 4); }), ErrNetNoResources);
    EXPECT_EQ(RaisedCode([&] { SocketSendCopy(pair.socket.get(), "over", 4); }), ErrNetNoResources);
  }
}

// Peers that stop reading fill the pool down to the reserve; a socket with an empty
// queue still sends, and the rest of a block the system takes in part still waits,
// so that its peer gets every byte.
TEST_F(AsyncSocketTest, StalledPeersLeaveTheOtherSocketsSending) {
  const std::string big = Pattern(4 << 20);
  std::vector<std::unique_ptr<PlainPeer>> stalled;
  uint32_t queued = 0;
  bool refused = false;
  // Adds stalled sockets until a send is refused. The limit of 8 ends the loop if that doesn't
  // happen, and the check after it then fails.
  while (!refused && stalled.size() < 8) {
    stalled.push_back(std::make_unique<PlainPeer>(4096));
    AsyncSocket* socket = stalled.back()->socket.get();
    SocketSendCopy(socket, big.data(), big.size());
    // Counts nodes, not bytes: one for the rest of the big block and one for each small send
    // accepted behind it.
    ++queued;
    for (uint32_t i = 1; i < SendNodeShare; ++i) {
      // A refusal within a socket's share means the pool as a whole is down to its reserve.
      if (RaisedCode([&] { SocketSend(socket, BlockOf("x"), 1); }) == ErrNetNoResources) {
        refused = true;
        break;
      }
      ++queued;
    }
  }
  ASSERT_TRUE(refused);
  EXPECT_EQ(queued, SendNodeCount - SendNodeReserve);
  EXPECT_EQ(FreeSendNodeCount(), SendNodeReserve);

  PlainPeer healthy;
  SocketSendCopy(healthy.socket.get(), "still heard", 11);
  // The system took all 11 bytes at once, so this send needed no node and works however full the
  // pool is.
  EXPECT_EQ(SocketQueuedBytes(healthy.socket.get()), 0u);
  PlainPeer slow(4096);
  SocketSendCopy(slow.socket.get(), big.data(), big.size());
  EXPECT_GT(SocketQueuedBytes(slow.socket.get()), 0u);  // the rest waits in a reserve node
  EXPECT_EQ(FreeSendNodeCount(), SendNodeReserve - 1);
  // A whole block that would only wait may not take the reserve.
  EXPECT_EQ(RaisedCode([&] { SocketSend(slow.socket.get(), BlockOf("over"), 4); }), ErrNetNoResources);

  std::string heard;
  char chunk[64];
  // Repeats because a stream may deliver the 11 bytes in several pieces.
  while (heard.size() < 11) {
    ssize_t count = recv(healthy.peer.fd, chunk, sizeof chunk, 0);
    if (count <= 0) break;
    heard.append(chunk, static_cast<size_t>(count));
  }
  EXPECT_EQ(heard, "still heard");
  std::thread reader([&] { heard = PlainReadAll(slow.peer.fd); });
  ASSERT_TRUE(PumpUntil([&] { return SocketQueuedBytes(slow.socket.get()) == 0; }, 20000));
  // The reader thread runs until the connection ends, so the close has to be finished before the
  // join or the join would wait forever.
  SocketClose(slow.socket.get());
  PumpUntil([&] { return SocketState(slow.socket.get()) == SocketClosed; });
  reader.join();
  EXPECT_EQ(heard, big);
}

TEST_F(AsyncSocketTest, InvalidUseRaises) {
  SocketOwner owner;
  // Without a callback there would be nobody to tell, so creation refuses it.
  EXPECT_EQ(RaisedCode([] { SocketCreate(nullptr, nullptr, SocketTcp); }), ErrInvalidValue);
  SocketPtr tcp(SocketCreate(RecordEvent, &owner, SocketTcp));
  // Four bytes hold an IP address without a port. The binary form needs more, so this raises an
  // address error rather than the value error for null or empty input.
  const uint8_t shortAddress[4] = {127, 0, 0, 1};
  EXPECT_EQ(RaisedCode([&] { SocketConnect(tcp.get(), "", 0, true); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { SocketConnect(tcp.get(), nullptr, 10, false); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { SocketConnect(tcp.get(), shortAddress, 4, false); }), ErrNetInvalidAddress);
  EXPECT_EQ(RaisedCode([&] { SocketSend(tcp.get(), nullptr, 4); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { SocketState(nullptr); }), ErrInvalidValue);
  // From here on the socket is listening, which makes both a second listen and a connect invalid.
  SocketListen(tcp.get(), 0);
  EXPECT_EQ(RaisedCode([&] { SocketListen(tcp.get(), 0); }), ErrNetInvalidState);
  EXPECT_EQ(RaisedCode([&] { Connect(tcp.get(), "127.0.0.1:1"); }), ErrNetInvalidState);
  // The same port again is in use.
  SocketPtr second(SocketCreate(RecordEvent, &owner, SocketTcp));
  EXPECT_EQ(RaisedCode([&] { SocketListen(second.get(), LocalPort(tcp.get())); }), ErrNetAddressInUse);

  // Released so that the SocketPtr doesn't destroy it again; the pointer to the destroyed socket
  // is then used on purpose.
  AsyncSocket* stale = tcp.release();
  SocketDestroy(stale);
  EXPECT_EQ(RaisedCode([&] { SocketState(stale); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { SocketSend(stale, BlockOf("x"), 1); }), ErrInvalidObject);
  // Unlike the query and the send above, destroy, close and abort ignore a destroyed socket and
  // null. RaisedCode gives 0 when nothing was raised.
  EXPECT_EQ(RaisedCode([&] {
              SocketDestroy(stale);
              SocketClose(stale);
              SocketAbort(stale);
              SocketDestroy(nullptr);
              SocketClose(nullptr);
              SocketAbort(nullptr);
            }),
            0u);
}

struct Datagram {
  std::string bytes;
  uint8_t from[10];
};

// Reads until no block comes back, so several datagrams behind one readable event are all
// collected.
void ReadDatagrams(AsyncSocket* socket, std::vector<Datagram>* into) {
  for (;;) {
    Datagram datagram{};
    // Has to be set again for each datagram, because the call replaces the room given with the
    // length of the address.
    uint32_t fromLength = sizeof datagram.from;
    size_t size = 0;
    bool more = false;
    MemBlock block = SocketReceiveFrom(socket, datagram.from, &fromLength, &size, &more);
    if (!block) return;
    EXPECT_EQ(fromLength, 10u);
    datagram.bytes.assign(reinterpret_cast<const char*>(block.get()), size);
    into->push_back(datagram);
  }
}

TEST_F(AsyncSocketTest, DatagramsToNumbersAndNamesArriveWithTheirSender) {
  SocketOwner receiverOwner, senderOwner;
  std::vector<Datagram> got;
  // Keeps RecordEvent from reading the data itself, so that the callback below receives it
  // together with the sender's address.
  receiverOwner.readOnReadable = false;
  receiverOwner.onEvent = [&](AsyncSocket* socket, SocketEvent event) {
    if (event == EventReadable) ReadDatagrams(socket, &got);
  };
  SocketPtr receiver(SocketCreate(RecordEvent, &receiverOwner, SocketUdp));
  SocketListen(receiver.get(), 0);
  EXPECT_EQ(SocketState(receiver.get()), SocketListening);
  uint16_t port = LocalPort(receiver.get());
  SocketPtr sender(SocketCreate(RecordEvent, &senderOwner, SocketUdp));

  const std::string numeric = LoopbackText(port);
  SocketSendToCopy(sender.get(), numeric.data(), numeric.size(), "one", 3, true);
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 1; }));
  uint8_t address[10];
  std::copy_n(ReadAddressText(numeric.data(), numeric.size()).address.bytes, 10, address);
  // The same destination in binary form, marked by the final false.
  SocketSendTo(sender.get(), address, 10, BlockOf("two"), 3, false);
  const std::string named = "localhost:" + std::to_string(port);
  SocketSendToCopy(sender.get(), named.data(), named.size(), "three", 5, true);
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 3; }));
  EXPECT_EQ(got[0].bytes, "one");
  EXPECT_EQ(got[1].bytes, "two");
  // "three" was sent last and also had to wait for a lookup, so it is expected behind "two".
  EXPECT_EQ(got[2].bytes, "three");
  uint16_t senderPort = LocalPort(sender.get());
  for (const Datagram& datagram : got) {
    EXPECT_EQ(datagram.from[0], 127);
    // One socket sent all three, so they must carry the same port, whichever form the destination
    // had.
    EXPECT_EQ(NetAddressPort(datagram.from), senderPort);
  }
  // Sending datagrams, even by name, gives the sender no events: there is no connection to report
  // and nobody replied.
  EXPECT_TRUE(senderOwner.events.empty());
}

TEST_F(AsyncSocketTest, AnEmptyDatagramDoesNotHideTheOnesBehindIt) {
  SocketOwner owner;
  std::vector<Datagram> got;
  owner.readOnReadable = false;
  owner.onEvent = [&](AsyncSocket* socket, SocketEvent event) {
    if (event == EventReadable) ReadDatagrams(socket, &got);
  };
  SocketPtr receiver(SocketCreate(RecordEvent, &owner, SocketUdp));
  SocketListen(receiver.get(), 0);
  sockaddr_in target = testing::Loopback(LocalPort(receiver.get()));
  Fd plain(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  // A datagram of zero bytes is valid in UDP and really arrives, so it stands in front of "after"
  // in the receive queue.
  sendto(plain.fd, "", 0, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
  sendto(plain.fd, "after", 5, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
  ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }));
  // The empty datagram doesn't become an entry, which would be an empty string here, nor does it
  // keep the next one from arriving.
  EXPECT_EQ(got[0].bytes, "after");
}

TEST_F(AsyncSocketTest, ReadinessForASocketDestroyedAfterItWasCollectedIsDropped) {
  // Both sockets are ready in the same round: the first one handled destroys the
  // other and makes a new socket, which may get the other's descriptor number.
  auto one = std::make_unique<PlainPeer>();
  auto two = std::make_unique<PlainPeer>();
  SocketOwner fresh;
  SocketPtr another;
  PlainPeer* destroyed = nullptr;
  auto destroyOther = [&](PlainPeer* other) {
    // The returned callback takes the other peer by value, as the parameter is gone once this
    // returns. The flag is shared by both callbacks, so just the first readable event of the two
    // destroys anything.
    return [&, other](AsyncSocket*, SocketEvent event) {
      if (event != EventReadable || destroyed) return;
      destroyed = other;
      // Released first, so that the PlainPeer no longer owns the socket and doesn't destroy it a
      // second time.
      SocketDestroy(other->socket.release());
      another.reset(SocketCreate(RecordEvent, &fresh, SocketUdp));
      SocketListen(another.get(), 0);
    };
  };
  one->owner.onEvent = destroyOther(two.get());
  two->owner.onEvent = destroyOther(one.get());
  PlainWrite(one->peer.fd, "data");
  PlainWrite(two->peer.fd, "data");
  // Sleeps without running the loop, so that both sockets are ready by the time it next looks.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  size_t oneBefore = one->owner.events.size(), twoBefore = two->owner.events.size();
  Pump(50);
  ASSERT_NE(destroyed, nullptr);
  // Which socket is handled first isn't fixed, so the survivor is worked out from what happened.
  PlainPeer* survivor = destroyed == one.get() ? two.get() : one.get();
  // The event count of the destroyed socket's owner must stand where it was before the loop ran,
  // which shows the readiness already collected was dropped.
  EXPECT_EQ(destroyed->owner.events.size(), destroyed == one.get() ? oneBefore : twoBefore);
  EXPECT_EQ(survivor->owner.received, "data");
  EXPECT_TRUE(fresh.events.empty());
  // A nudge posted before its socket went is dropped too.
  SocketNudgeAll();
  // Cleared so that the check after the pump can only be met by an event that the nudge brought.
  survivor->owner.events.clear();
  Pump(400);
  EXPECT_FALSE(survivor->owner.events.empty());
  EXPECT_EQ(destroyed->owner.events.size(), destroyed == one.get() ? oneBefore : twoBefore);
}

TEST_F(AsyncSocketTest, ANoticeDuringAnotherIsReportedAndHandledAfterIt) {
  AlertCapture alerts;
  PlainPeer first, second;
  bool nested = false;
  first.owner.onEvent = [&](AsyncSocket*, SocketEvent event) {
    // The flag limits the inner loop to the first readable event; later ones pass straight
    // through.
    if (event != EventReadable || nested) return;
    nested = true;
    // A callback that runs a loop of its own while another socket becomes ready.
    PlainWrite(second.peer.fd, "meanwhile");
    // The inner loop ends as soon as the alert appears. The 300 ms limit keeps the test from
    // hanging if it doesn't, and the check on the alerts then fails.
    uint64_t end = MonotonicMillis() + 300;
    while (alerts.lines().empty() && MonotonicMillis() < end) RunMessageLoopOnce(20);
    EXPECT_TRUE(second.owner.received.empty()) << "handled inside the other's callback";
  };
  PlainWrite(first.peer.fd, "first");
  // The postponed notice must not be lost: once the outer callback has returned, the second socket
  // still gets its data.
  ASSERT_TRUE(PumpUntil([&] { return second.owner.received == "meanwhile"; }));
  EXPECT_EQ(first.owner.received, "first");
  ASSERT_FALSE(alerts.shown().empty());
  EXPECT_EQ(alerts.shown()[0].title, "Debug Message");
  EXPECT_EQ(alerts.shown()[0].text, "**CODE 86** Winsock reentry bug!! Please report this!");
}

// Lives outside the tests because a plain function fills it, so the test clears it before use.
std::vector<ErrorCode> reported;
void RecordReport(void*, const SError* error) { reported.push_back(error->code); }

TEST_F(AsyncSocketTest, ACallbackErrorIsReportedAndTheSocketGoesOn) {
  reported.clear();
  SetErrorReportHook(RecordReport, nullptr);
  PlainPeer pair;
  pair.owner.onEvent = [](AsyncSocket*, SocketEvent event) {
    // Raised inside the callback on each readable event. The layer has to catch it, report it and
    // still let the data be received.
    if (event == EventReadable) RaiseError(ErrAborted);
  };
  PlainWrite(pair.peer.fd, "a");
  ASSERT_TRUE(PumpUntil([&] { return pair.owner.received == "a"; }));
  // A second byte after the first error shows that the socket is still being served.
  PlainWrite(pair.peer.fd, "b");
  ASSERT_TRUE(PumpUntil([&] { return pair.owner.received == "ab"; }));
  // The hook is global, so it is removed before the test ends and later tests don't report into
  // this list.
  SetErrorReportHook(nullptr, nullptr);
  EXPECT_EQ(reported, (std::vector<ErrorCode>{ErrAborted, ErrAborted}));
}

// The pointer hook carries no context argument, so its calls are collected here.
std::vector<bool> pointerChanges;
void RecordPointer(bool busy) { pointerChanges.push_back(busy); }

TEST_F(AsyncSocketTest, AReadableLeftUnreadIsGivenOnceUntilANudge) {
  PlainPeer pair;
  pair.owner.readOnReadable = false;
  PlainWrite(pair.peer.fd, "unread");
  ASSERT_TRUE(PumpUntil([&] { return pair.owner.Count(EventReadable) == 1; }));
  Pump(200);
  EXPECT_EQ(pair.owner.Count(EventReadable), 1u) << "an unread readable must not repeat by itself";

  pointerChanges.clear();
  SetSocketBusyPointerHook(RecordPointer);
  // The busy pointer goes on within this call, before the loop runs, and goes off again once the
  // nudge has been carried out.
  SocketNudgeAll();
  EXPECT_EQ(pointerChanges, std::vector<bool>{true});
  // One pass without waiting isn't enough for the second readable event, which shows that the
  // nudge is delayed.
  RunMessageLoopOnce(0);
  EXPECT_EQ(pair.owner.Count(EventReadable), 1u);  // the nudge waits first
  ASSERT_TRUE(PumpUntil([&] { return pair.owner.Count(EventReadable) == 2; }));
  EXPECT_EQ(pointerChanges, (std::vector<bool>{true, false}));
  SetSocketBusyPointerHook(nullptr);
}

TEST_F(AsyncSocketTest, UnexpectedSendErrorsAreShownLostConnectionsAreNot) {
  AlertCapture alerts;
  PlainPeer pair;
  linger abortive{1, 0};
  setsockopt(pair.peer.fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  pair.peer.Reset();
  ASSERT_TRUE(PumpUntil([&] { return pair.owner.Count(EventClosed) == 1; }));
  SocketSendCopy(pair.socket.get(), "to nobody", 9);  // the closed socket queues it
  // Losing the connection is an ordinary event for which the owner got EventClosed, so no alert
  // may appear on top of it.
  EXPECT_TRUE(alerts.lines().empty());

  SocketOwner owner;
  SocketPtr udp(SocketCreate(RecordEvent, &owner, SocketUdp));
  SocketSendCopy(udp.get(), "x", 1);  // a stream send on a datagram socket with no peer
  // The send doesn't raise; the failure is shown as one alert with the system's error number in
  // parentheses.
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].text, "Winsock send error!  (" + std::to_string(EDESTADDRREQ) + ")");
}

TEST_F(AsyncSocketTest, EverySocketGetsTheBufferNagleAndKeepAliveOptions) {
  Listener listener;
  PlainPeer pair;
  Fd client(PlainConnect(listener.port));
  ASSERT_TRUE(PumpUntil([&] { return listener.accepted.size() == 1; }));
  // Covers the three ways a socket comes about here: listening, connecting and accepted. An
  // accepted one is made by the system, so it is checked on its own.
  for (AsyncSocket* socket : {listener.socket.get(), pair.socket.get(), listener.accepted[0].get()}) {
    int value = 0;
    socklen_t length = sizeof value;
    getsockopt(socket->fd, SOL_SOCKET, SO_SNDBUF, &value, &length);
    EXPECT_GE(value, SocketBufferSize);  // the system doubles what it is given
    getsockopt(socket->fd, SOL_SOCKET, SO_RCVBUF, &value, &length);
    EXPECT_GE(value, SocketBufferSize);
    getsockopt(socket->fd, IPPROTO_TCP, TCP_NODELAY, &value, &length);
    EXPECT_EQ(value, 1);
    getsockopt(socket->fd, SOL_SOCKET, SO_KEEPALIVE, &value, &length);
    EXPECT_EQ(value, 1);
  }
}

TEST_F(AsyncSocketTest, ARestartListensAgainAtOnceOnItsPort) {
  auto listener = std::make_unique<Listener>();
  uint16_t port = listener->port;
  Fd client(PlainConnect(port));
  ASSERT_TRUE(PumpUntil([&] { return listener->accepted.size() == 1; }));
  // Our side closes first, so its end of the connection lingers in TIME_WAIT.
  SocketClose(listener->accepted[0].get());
  EXPECT_EQ(PlainReadAll(client.fd), "");
  client.Reset();
  ASSERT_TRUE(PumpUntil([&] { return listener->acceptedOwners[0]->Count(EventClosed) == 1; }));
  listener.reset();
  SocketOwner owner;
  SocketPtr again(SocketCreate(RecordEvent, &owner, SocketTcp));
  // While the old connection lingers, the system refuses an ordinary bind to the port as in use.
  // The 0 shows that listening gets past that.
  EXPECT_EQ(RaisedCode([&] { SocketListen(again.get(), port); }), 0u);
}

TEST_F(AsyncSocketTest, ListeningSocketsGiveTheHostsOwnAddress) {
  SocketOwner owner;
  SocketPtr tcp(SocketCreate(RecordEvent, &owner, SocketTcp));
  SocketListen(tcp.get(), 0);
  SocketPtr udp(SocketCreate(RecordEvent, &owner, SocketUdp));
  SocketListen(udp.get(), 0);
  uint32_t own = HostOwnAddress();
  for (AsyncSocket* socket : {tcp.get(), udp.get()}) {
    uint8_t address[10] = {};
    ASSERT_EQ(SocketLocalAddress(socket, address, sizeof address), 10u);
    // Compares raw bytes, so the host's address has to be in network order, as the first four
    // bytes of the socket address are.
    EXPECT_EQ(std::memcmp(address, &own, 4), 0);
    EXPECT_NE(NetAddressPort(address), 0);
    uint8_t shortCopy[4] = {};
    // A smaller buffer gets as much as fits, and the result is the number of bytes written, 4
    // instead of 10.
    EXPECT_EQ(SocketLocalAddress(socket, shortCopy, 4), 4u);
  }
}

TEST_F(AsyncSocketTest, NothingLeaksWhateverStateASocketIsDestroyedIn) {
  Listener listener;
  {  // a first lookup starts a worker, which outlives this test's sockets
    SocketOwner warm;
    SocketPtr socket(SocketCreate(RecordEvent, &warm, SocketTcp));
    Connect(socket.get(), "localhost:" + std::to_string(listener.port));
    ASSERT_TRUE(PumpUntil([&] { return !warm.events.empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return listener.accepted.size() == 1; }));
    listener.accepted.clear();
  }
  // Counted after the first lookup and with the accepted socket gone, so that lasting resources
  // are part of the starting figure.
  size_t descriptors = testing::OpenDescriptorCount();
  // Lookup workers may be added during the rounds and stay on, so they are left out of the count
  // here and at the end.
  size_t threads = testing::ThreadCount() - HostLookupWorkerCount();
  // Repeats the whole set, so that even a small leak in each round adds up to a difference.
  for (int round = 0; round < 3; ++round) {
    SocketOwner owner;
    std::vector<SocketPtr> sockets;
    // The vector owns the sockets, and the returned pointers stay valid while it grows because
    // just the owning pointers move.
    auto add = [&](SocketKind kind) -> AsyncSocket* {
      sockets.emplace_back(SocketCreate(RecordEvent, &owner, kind));
      return sockets.back().get();
    };
    add(SocketTcp);                                                     // new
    SocketListen(add(SocketTcp), 0);                                    // listening
    Connect(add(SocketTcp), "localhost:" + std::to_string(listener.port));  // lookup pending
    Connect(add(SocketTcp), LoopbackText(listener.port));               // connecting
    AsyncSocket* aborted = add(SocketTcp);
    Connect(aborted, "localhost:" + std::to_string(listener.port));
    SocketAbort(aborted);                                               // aborted during its lookup
    AsyncSocket* udp = add(SocketUdp);
    const std::string named = "localhost:9";
    SocketSendToCopy(udp, named.data(), named.size(), "x", 1, true);    // datagram lookup pending
    {
      PlainPeer queued(4096);                                           // queued data
      const std::string big = Pattern(1 << 20);
      SocketSendCopy(queued.socket.get(), big.data(), big.size());
      for (int i = 0; i < 10; ++i) SocketSend(queued.socket.get(), BlockOf("block"), 5);
      PlainPeer closed;                                                 // closed by the peer, data unread
      PlainWrite(closed.peer.fd, "unread");
      closed.peer.Reset();
      // Set in time although the data has already been sent, because the loop hasn't run since and
      // no readable event was given.
      closed.owner.readOnReadable = false;
      ASSERT_TRUE(PumpUntil([&] { return closed.owner.Count(EventClosed) == 1; }));
    }
    // At least the numeric connect gets through. The ones by name may still be in their lookups,
    // which is the state they should be destroyed in.
    ASSERT_TRUE(PumpUntil([&] { return listener.accepted.size() >= 1; }));
    sockets.clear();
    listener.accepted.clear();                                          // accepted
    Pump(100);  // late lookups and notices find nothing
  }
  EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
  EXPECT_EQ(testing::ThreadCount() - HostLookupWorkerCount(), threads);
}

TEST_F(AsyncSocketTest, ShutdownReleasesEverythingAndInitStartsAgain) {
  EXPECT_TRUE(ExitHookAdded(&SocketLayerShutdown));
  RunMessageLoopOnce(0);  // the main loop's own epoll set and wake-up exist before the count
  size_t descriptors = testing::OpenDescriptorCount();
  SocketOwner owner;
  // Held as a plain pointer because the shutdown is what has to release it, along with the
  // datagram socket below, whose pointer isn't even kept.
  AsyncSocket* listening = SocketCreate(RecordEvent, &owner, SocketTcp);
  SocketListen(listening, 0);
  SocketCreate(RecordEvent, &owner, SocketUdp);
  SocketLayerShutdown();
  EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);  // the layer keeps no descriptor besides its sockets
  // Between shutdown and the next init no socket can be created, and the attempt raises instead of
  // starting the layer by itself.
  EXPECT_EQ(RaisedCode([&] { SocketCreate(RecordEvent, &owner, SocketTcp); }), ErrNetUnknown);
  SocketLayerInit();
  EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
  // A full listen and accept shows that the layer works after the restart, not just that init
  // returned.
  Listener again;
  Fd client(PlainConnect(again.port));
  EXPECT_TRUE(PumpUntil([&] { return again.accepted.size() == 1; }));
}

}  // namespace
}  // namespace tandrel
