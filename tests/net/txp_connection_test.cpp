/*
 * Drives the login handshake from both ends and checks states, status bits and errors along the
 * way. The caller sends its hello, the listener answers with a hello holding a challenge, the
 * caller returns a proof made from its key and that hello, and a verdict opens or refuses the
 * connection. Some tests join two real ends through TxpLoopback; others replace one end with a
 * plain socket, so that faulty or split bytes can be written by hand. The tested side works
 * through the event loop, hence the PumpUntil calls before results are checked.
 */
#include "net/txp_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/net/txp_loopback.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::HelloBytes;
using testing::KeyOf;
using testing::PlainAccept;
using testing::PlainConnect;
using testing::PlainListener;
using testing::PlainPeer;
using testing::ProofBytes;
using testing::PumpUntil;
using testing::RaisedCode;
using testing::TestProtocolId;
using testing::TxpLoopback;
using testing::TxpSide;

// Hand-written caller hellos carry zeros here, because the challenge comes from the listener.
constexpr uint32_t NoChallenge[3] = {0, 0, 0};

TEST(TxpConnection, GuestCallReachesReadyOnBothSides) {
  TxpLoopback loop;
  loop.logins.keys[""] = GuestKey;
  // Sending from onReady lets the caller find the verdict and a message in one read, so it must
  // keep what follows the verdict byte.
  loop.server.onReady = [](TxpSide& side) { TxpSend(side.txp.get(), 100, 0, "hello", 5); };  // right behind the verdict
  loop.Call("", "");
  ASSERT_TRUE(loop.PumpUntilBothReady());
  EXPECT_EQ(loop.caller.status, TxpCaller | TxpConnected | TxpReady);
  EXPECT_EQ(loop.server.status, uint32_t{TxpReady});
  EXPECT_EQ(loop.caller.State(), TxpOpen);
  EXPECT_EQ(loop.server.State(), TxpOpen);
  EXPECT_EQ(loop.server.PeerName(), "");
  ASSERT_TRUE(PumpUntil([&] { return loop.caller.messages.size() == 1; }));
  EXPECT_EQ(loop.caller.messages[0].payload, "hello");
  EXPECT_TRUE(loop.caller.errors.empty());
  EXPECT_TRUE(loop.server.errors.empty());
}

TEST(TxpConnection, NamedLoginWithItsPasswordReachesReady) {
  TxpLoopback loop;
  loop.logins.keys["Ada"] = KeyOf("analytical engine");
  // A second login with another key: the listener must pick the key by the name in the hello.
  loop.logins.keys["Bo"] = KeyOf("other");
  loop.Call("Ada", "analytical engine");
  ASSERT_TRUE(loop.PumpUntilBothReady());
  EXPECT_EQ(loop.server.PeerName(), "Ada");
  // Both ends encrypt under the same key: a message each way arrives intact.
  TxpSend(loop.caller.txp.get(), 300, 0, "to listener", 11);
  TxpSend(loop.server.txp.get(), 300, 0, "to caller", 9);
  ASSERT_TRUE(PumpUntil([&] { return loop.caller.messages.size() == 1 && loop.server.messages.size() == 1; }));
  EXPECT_EQ(loop.server.messages[0].payload, "to listener");
  EXPECT_EQ(loop.caller.messages[0].payload, "to caller");
}

// The caller learns of a refusal from the verdict; the listener refuses silently and
// closes once the verdict is out.
TEST(TxpConnection, RefusedLoginsFailTheCallerAndCloseTheListenerSilently) {
  struct Case {
    const char* what;
    const char* name;
    const char* password;
    bool installCallback;
  };
  const Case cases[] = {
      {"wrong password", "Ada", "wrong", true},
      {"unknown login", "Eve", "analytical engine", true},
      {"guest not admitted", "", "", true},
      {"no login callback", "Ada", "analytical engine", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TxpLoopback loop;
    loop.logins.keys["Ada"] = KeyOf("analytical engine");
    // Without the callback the listener has nothing to ask about a login, and must refuse even the
    // right password.
    loop.logins.installCallback = c.installCallback;
    loop.Call(c.name, c.password);
    ASSERT_TRUE(PumpUntil([&] { return loop.caller.Failed(); }));
    EXPECT_EQ(loop.caller.errors, std::vector<ErrorCode>{ErrNetBadLogin});
    // TxpConnected stays set, since the TCP connection was made before the login was refused.
    EXPECT_EQ(loop.caller.status, TxpCaller | TxpConnected | TxpClosed | TxpLoginFailed);
    EXPECT_EQ(loop.caller.State(), TxpDead);
    EXPECT_EQ(SocketState(loop.caller.socket.get()), SocketClosed);
    EXPECT_TRUE(loop.server.errors.empty());
    EXPECT_EQ(loop.server.status, TxpClosed | TxpLoginFailed);
    EXPECT_EQ(loop.server.State(), TxpDead);
    EXPECT_EQ(SocketCloseReason(loop.server.socket.get()), ErrNetLocalClosed);
    EXPECT_THROW(TxpSend(loop.caller.txp.get(), 1, 0, "x", 1), SError);
  }
}

// A hand-written caller's hello, changed in one way, fails the listener with its
// error; the listener sends nothing and aborts the connection.
TEST(TxpConnection, ListenerRejectsFaultyHellos) {
  struct Case {
    const char* what;
    void (*change)(std::string* hello);
    ErrorCode error;
  };
  // Positions count from the start of the hello: a 32-byte header, then 67 bytes of banner, so a
  // banner length of 68 is one too many. In the last case bytes 16 and 17 hold 0x079E = 1950, and
  // 99 + 1950 = 2049, one past the limit.
  const Case cases[] = {
      {"magic", [](std::string* h) { (*h)[1] = 'U'; }, ErrNetUnknownProtocol},
      {"protocol id", [](std::string* h) { (*h)[7] = 'X'; }, ErrNetUnknownProtocol},
      {"framing version 2", [](std::string* h) { (*h)[8] = 2; }, ErrNetPeerTooNew},
      {"framing version 0", [](std::string* h) { (*h)[8] = 0; }, ErrNetPeerTooOld},
      {"protocol version 0", [](std::string* h) { (*h)[9] = 0; }, ErrNetPeerTooOld},
      {"protocol version 2", [](std::string* h) { (*h)[9] = 2; }, ErrNetPeerTooNew},
      {"hello version 2", [](std::string* h) { (*h)[10] = 2; }, ErrNetPeerTooNew},
      {"banner length", [](std::string* h) { (*h)[19] = 68; }, ErrNetBadData},
      {"banner text", [](std::string* h) { (*h)[40] ^= 1; }, ErrNetBadData},
      // Only the header is sent: its claim of 2049 bytes fails it at once.
      {"2049 bytes", [](std::string* h) { h->resize(32); (*h)[11] = 0; (*h)[16] = 0x07; (*h)[17] = 0x9E; },
       ErrNetLimitExceeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TxpLoopback loop;
    PlainPeer peer(PlainConnect(loop.port));
    std::string hello = HelloBytes(TestProtocolId, 1, "Mallory", NoChallenge);
    c.change(&hello);
    ASSERT_TRUE(PumpUntil([&] { return loop.server.txp != nullptr; }));
    peer.Write(hello);
    ASSERT_TRUE(PumpUntil([&] { return loop.server.Failed(); }));
    EXPECT_EQ(loop.server.errors, std::vector<ErrorCode>{c.error});
    EXPECT_EQ(loop.server.status, uint32_t{TxpClosed});
    EXPECT_EQ(loop.server.State(), TxpDead);
    EXPECT_EQ(SocketState(loop.server.socket.get()), SocketClosed);
    EXPECT_TRUE(peer.SeesEnd());
  }
}

// The caller's side of the same checks, against a hand-written listener.
TEST(TxpConnection, CallerRejectsFaultyListenerHellos) {
  struct Case {
    const char* what;
    void (*change)(std::string* hello);
    ErrorCode error;
  };
  // Byte 98 is the banner's last, so the comparison must cover its full length. A high length byte
  // of 8 claims at least 8 * 256 = 2048 bytes of extension, which the 99 fixed bytes carry past
  // the limit.
  const Case cases[] = {
      {"protocol version 2", [](std::string* h) { (*h)[9] = 2; }, ErrNetPeerTooNew},
      {"banner text", [](std::string* h) { (*h)[98] = '2'; }, ErrNetBadData},
      {"extension past 2048", [](std::string* h) { (*h)[16] = 0x08; }, ErrNetLimitExceeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SocketLayerInit();
    uint16_t port = 0;
    PlainPeer listener(PlainListener(&port));
    TxpSide caller;
    caller.socket.reset(SocketCreate(testing::TxpSideEvent, &caller, SocketTcp));
    caller.txp.reset(TxpCreate(caller.socket.get(), TestProtocolId, 1));
    // Started before SocketConnect, so the connection is already in TxpWaitConnect when the socket
    // reports that it is connected.
    TxpStart(caller.txp.get(), true);
    std::string address = "127.0.0.1:" + std::to_string(port);
    SocketConnect(caller.socket.get(), address.data(), address.size(), true);
    // This accept blocks without pumping the loop; it returns because SocketConnect has already
    // begun the connection to the numeric address and the kernel completes it.
    PlainPeer peer(PlainAccept(listener.fd()));
    ASSERT_EQ(peer.Read(99).size(), 99u);
    std::string hello = HelloBytes(TestProtocolId, 1, "", {1, 2, 3});
    c.change(&hello);
    peer.Write(hello);
    ASSERT_TRUE(PumpUntil([&] { return caller.Failed(); }));
    EXPECT_EQ(caller.errors, std::vector<ErrorCode>{c.error});
    EXPECT_EQ(caller.State(), TxpDead);
    EXPECT_EQ(caller.status & TxpClosed, uint32_t{TxpClosed});
    EXPECT_TRUE(peer.SeesEnd());
  }
}

// Each byte comes as its own block; the hello is taken only with its last byte, and
// nothing is answered before.
TEST(TxpConnection, HelloArrivingByteByByteCompletesAtItsLastByte) {
  TxpLoopback loop;
  loop.logins.keys["Ada"] = KeyOf("pw");
  PlainPeer peer(PlainConnect(loop.port));
  ASSERT_TRUE(PumpUntil([&] { return loop.server.txp != nullptr; }));
  std::string hello = HelloBytes(TestProtocolId, 1, "Ada", NoChallenge);
  for (size_t i = 0; i < hello.size(); ++i) {
    peer.Write(hello.substr(i, 1));
    // Waiting until this byte is read keeps TCP from joining it with the next, so each step hands
    // the listener a single byte.
    ASSERT_TRUE(PumpUntil([&] { return loop.server.bytesRead == i + 1; })) << i;
    if (i + 1 < hello.size()) {
      ASSERT_EQ(loop.server.State(), TxpWaitClientHello) << i;
    }
  }
  EXPECT_EQ(loop.server.State(), TxpWaitProof);
  EXPECT_EQ(loop.server.PeerName(), "Ada");
  std::string listenerHello = peer.Read(99);
  ASSERT_EQ(listenerHello.size(), 99u);
  // The challenge is the 12 bytes from position 20; the loopback's listener uses three fixed
  // words, so the value can be compared.
  EXPECT_EQ(testing::HexText(reinterpret_cast<const uint8_t*>(listenerHello.data()) + 20, 12),
            "111111112222222233333333");
  std::string proof = ProofBytes(KeyOf("pw"), listenerHello);
  for (size_t i = 0; i < proof.size(); ++i) {
    peer.Write(proof.substr(i, 1));
    // The count goes on from the hello, so proof byte i is number hello.size() + i + 1.
    ASSERT_TRUE(PumpUntil([&] { return loop.server.bytesRead == hello.size() + i + 1; })) << i;
    if (i + 1 < proof.size()) {
      ASSERT_EQ(loop.server.State(), TxpWaitProof) << i;
    }
  }
  EXPECT_EQ(loop.server.State(), TxpOpen);
  // The verdict for an accepted login; in the next test the same byte makes the caller ready.
  EXPECT_EQ(peer.Read(1), "\x10");
}

TEST(TxpConnection, CallerAnswersTheChallengeWithItsProof) {
  SocketLayerInit();
  uint16_t port = 0;
  PlainPeer listener(PlainListener(&port));
  TxpSide caller;
  caller.socket.reset(SocketCreate(testing::TxpSideEvent, &caller, SocketTcp));
  caller.txp.reset(TxpCreate(caller.socket.get(), TestProtocolId, 1));
  std::string name(40, 'c');
  TxpSetLogin(caller.txp.get(), name.data(), name.size(), KeyOf("secret"));
  TxpStart(caller.txp.get(), true);
  // A second start is refused and leaves the first in force: the handshake below still completes.
  EXPECT_EQ(RaisedCode([&] { TxpStart(caller.txp.get(), true); }), ErrProtocolBreach);
  std::string address = "127.0.0.1:" + std::to_string(port);
  SocketConnect(caller.socket.get(), address.data(), address.size(), true);
  PlainPeer peer(PlainAccept(listener.fd()));
  std::string callerHello = peer.Read(99 + 31);  // the name is cut to 31
  ASSERT_EQ(callerHello.size(), 130u);
  EXPECT_EQ(callerHello.substr(99), std::string(31, 'c'));
  EXPECT_EQ(callerHello.substr(20, 12), std::string(12, '\0'));  // a caller's challenge stays 0

  // The words differ in size and top bit, so a mistake in byte order or sign would change the
  // proof. The 8-letter name makes this hello 107 bytes, and the caller may not answer before the
  // name has arrived too.
  std::string hello = HelloBytes(TestProtocolId, 1, "listener", {0xCAFEF00D, 7, 0x80000000});
  for (size_t i = 0; i < hello.size(); ++i) {
    peer.Write(hello.substr(i, 1));
    ASSERT_TRUE(PumpUntil([&] { return caller.bytesRead == i + 1; })) << i;
    if (i + 1 < hello.size()) {
      ASSERT_EQ(caller.State(), TxpWaitServerHello) << i;
    }
  }
  EXPECT_EQ(caller.State(), TxpWaitVerdict);
  EXPECT_EQ(caller.PeerName(), "");  // the caller keeps no name from the listener
  EXPECT_EQ(peer.Read(20), ProofBytes(KeyOf("secret"), hello));
  peer.Write("\x10");
  ASSERT_TRUE(PumpUntil([&] { return caller.status & TxpReady; }));
  EXPECT_EQ(caller.State(), TxpOpen);
}

TEST(TxpConnection, HostilePeerFailsOnlyItsOwnConnection) {
  TxpLoopback loop;
  loop.logins.keys[""] = GuestKey;
  loop.Call("", "");
  ASSERT_TRUE(loop.PumpUntilBothReady());
  PlainPeer hostile(PlainConnect(loop.port));
  ASSERT_TRUE(PumpUntil([&] { return loop.laterServers.size() == 1 && loop.laterServers[0]->txp; }));
  // 64 bytes are more than the 32-byte header, so the listener can judge the magic without waiting
  // for more.
  hostile.Write(std::string(64, 'G'));
  ASSERT_TRUE(PumpUntil([&] { return loop.laterServers[0]->Failed(); }));
  EXPECT_EQ(loop.laterServers[0]->errors, std::vector<ErrorCode>{ErrNetUnknownProtocol});
  TxpSend(loop.caller.txp.get(), 300, 0, "still here", 10);
  ASSERT_TRUE(PumpUntil([&] { return loop.server.messages.size() == 1; }));
  EXPECT_EQ(loop.server.messages[0].payload, "still here");
  EXPECT_TRUE(loop.server.errors.empty());
}

TEST(TxpConnection, StatusReportsWhatChangedSinceItWasLastRead) {
  SocketLayerInit();
  // A null context will do because this socket is never connected and the loop is not pumped, so
  // no event reaches the callback.
  AsyncSocket* socket = SocketCreate(testing::TxpSideEvent, nullptr, SocketTcp);
  TxpConnection* txp = TxpCreate(socket, TestProtocolId, 1);
  EXPECT_EQ(TxpState(txp), TxpIdle);
  EXPECT_EQ(TxpReadStatus(txp), 0u);
  TxpStart(txp, true);
  EXPECT_EQ(TxpState(txp), TxpWaitConnect);
  // The low 16 bits are the present status and the high 16 the bits changed since the last read.
  // Starting sets TxpCaller, so it shows in both halves; that read clears the change, and the next
  // gives the low half alone.
  EXPECT_EQ(TxpReadStatus(txp), TxpCaller | (TxpCaller << 16));
  EXPECT_EQ(TxpReadStatus(txp), uint32_t{TxpCaller});
  TxpSetPeerName(txp, "a name of more than thirty-one characters", 41);
  // The name is stored with its length in byte 0: 41 characters are cut to 31.
  EXPECT_EQ(TxpPeerName(txp)[0], 31);
  TxpDestroy(txp);
  SocketDestroy(socket);
}

TEST(TxpConnection, NullAndStaleConnectionsRaise) {
  SocketLayerInit();
  EXPECT_EQ(RaisedCode([] { TxpCreate(nullptr, TestProtocolId, 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { TxpStep(nullptr); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { TxpReadStatus(nullptr); }), ErrInvalidValue);
  AsyncSocket* socket = SocketCreate(testing::TxpSideEvent, nullptr, SocketTcp);
  TxpConnection* txp = TxpCreate(socket, TestProtocolId, 1);
  TxpDestroy(txp);
  // A destroyed connection is told apart from null: ErrInvalidObject here, ErrInvalidValue above.
  EXPECT_EQ(RaisedCode([&] { TxpStep(txp); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { TxpStart(txp, false); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { TxpSend(txp, 1, 0, nullptr, 0); }), ErrInvalidObject);
  TxpDestroy(txp);  // stale and null: nothing
  TxpDestroy(nullptr);
  TxpRelease(txp);
  TxpRelease(nullptr);
  SocketDestroy(socket);
}

}  // namespace
}  // namespace tandrel
