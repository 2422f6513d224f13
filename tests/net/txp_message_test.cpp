/*
 * Tests sending and receiving messages over real loopback sockets once the handshake is done. One
 * fixture joins two TxpConnections, for sizes, ids and the receive and release order; the other
 * puts a plain socket in the caller's place, to control how the bytes are cut up and to send
 * headers that TxpSend would not produce. Received messages and raised errors are gathered in
 * loop.server by its socket callback, so a test must pump the loop before it looks at them.
 */
#include "net/txp_message.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/net/txp_loopback.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::HandshakeByHand;
using testing::KeyOf;
using testing::MessageBytes;
using testing::PlainConnect;
using testing::PlainPeer;
using testing::PumpUntil;
using testing::RaisedCode;
using testing::ReceivedMessage;
using testing::TxpLoopback;

constexpr uint32_t TestMax = 100000;  // not a multiple of 16: the last block is padded

// The pattern repeats after 251 bytes, which is no multiple of the 16-byte block, so a lost or
// swapped block changes the text. Different seeds below 251 give different texts, which shows up
// messages out of order.
std::string Pattern(size_t size, size_t seed) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 31 + seed) % 251);
  return text;
}

// A ready guest call over loopback whose listener accepts payloads up to TestMax.
class TxpMessageTest : public ::testing::Test {
 protected:
  // The login and the maximum are set before the call because the listener applies them when it
  // accepts the connection.
  void SetUp() override {
    loop.logins.keys[""] = GuestKey;
    loop.serverMaxMessage = TestMax;
    loop.Call("", "");
    ASSERT_TRUE(loop.PumpUntilBothReady());
  }
  // A failure ends the wait too, so true does not prove that the messages came; callers must still
  // look at messages or errors.
  bool PumpUntilServerHas(size_t count) {
    return PumpUntil([&] { return loop.server.messages.size() >= count || loop.server.Failed(); });
  }
  TxpLoopback loop;
};

TEST_F(TxpMessageTest, PayloadsUpToTheMaximumArriveIntact) {
  const size_t sizes[] = {0, 1, 15, 16, 17, 2760, 65536, TestMax};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::string payload = Pattern(sizes[i], i);
    // All the sends are made before the loop is pumped, so the receiver has to find the message
    // borders in one continuous stream.
    TxpSend(loop.caller.txp.get(), 201, 0, payload.data(), payload.size());
  }
  ASSERT_TRUE(PumpUntilServerHas(std::size(sizes)));
  ASSERT_TRUE(loop.server.errors.empty());
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const ReceivedMessage& message = loop.server.messages[i];
    EXPECT_EQ(message.type, 201u);
    EXPECT_FALSE(message.reply);
    EXPECT_EQ(message.payload, Pattern(sizes[i], i)) << sizes[i];
  }
}

// The sender does not check the receiver's maximum; the receiver fails the
// connection, and its own sends then meet the closed socket.
TEST_F(TxpMessageTest, OneByteOverTheMaximumFailsTheReceiver) {
  std::string payload = Pattern(TestMax + 1, 3);
  TxpSend(loop.caller.txp.get(), 201, 0, payload.data(), payload.size());
  ASSERT_TRUE(PumpUntilServerHas(1));
  EXPECT_TRUE(loop.server.messages.empty());
  EXPECT_EQ(loop.server.errors, std::vector<ErrorCode>{ErrNetLimitExceeded});
  EXPECT_EQ(loop.server.State(), TxpDead);
  // TxpReady stays set after the failure, so code that asks whether the connection is usable must
  // look at TxpClosed as well.
  EXPECT_EQ(loop.server.status, TxpReady | TxpClosed);
  EXPECT_EQ(RaisedCode([&] { TxpSend(loop.server.txp.get(), 1, 0, "x", 1); }), ErrNetInvalidState);
  // On a dead connection TxpReceive returns null where TxpSend raises, and all its out pointers
  // may be null.
  EXPECT_EQ(TxpReceive(loop.server.txp.get(), nullptr, nullptr, nullptr, nullptr), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return SocketState(loop.caller.socket.get()) == SocketClosed; }));
}

TEST_F(TxpMessageTest, RepliesCarryTheirIdAndLeaveTheCounter) {
  uint32_t first = TxpSend(loop.caller.txp.get(), 300, 0, "a", 1);
  // A nonzero id makes the message a reply: it is sent and returned unchanged, and the counter
  // does not move. If the first id were 10, the three sends would return 10, 77 and 11.
  EXPECT_EQ(TxpSend(loop.caller.txp.get(), 300, 77, "b", 1), 77u);
  uint32_t next = TxpSend(loop.caller.txp.get(), 300, 0, "c", 1);
  EXPECT_EQ(next, first + 1 == 0 ? 1 : first + 1);
  ASSERT_TRUE(PumpUntilServerHas(3));
  EXPECT_EQ(loop.server.messages[0].id, first);
  EXPECT_FALSE(loop.server.messages[0].reply);
  EXPECT_EQ(loop.server.messages[1].id, 77u);
  EXPECT_TRUE(loop.server.messages[1].reply);
  EXPECT_EQ(loop.server.messages[2].id, next);
  EXPECT_FALSE(loop.server.messages[2].reply);
}

TEST_F(TxpMessageTest, CounterWrapsFromTheLastIdToOne) {
  // The counter holds the last id given out, so the next send gets 0xFFFFFFFF and the one after it
  // skips 0.
  loop.caller.txp->messageCounter = 0xFFFFFFFE;
  EXPECT_EQ(TxpSend(loop.caller.txp.get(), 300, 0, "a", 1), 0xFFFFFFFFu);
  EXPECT_EQ(TxpSend(loop.caller.txp.get(), 300, 0, "b", 1), 1u);
  EXPECT_EQ(TxpSend(loop.caller.txp.get(), 300, 0, "c", 1), 2u);
  ASSERT_TRUE(PumpUntilServerHas(3));
  EXPECT_EQ(loop.server.messages[1].id, 1u);
}

TEST_F(TxpMessageTest, HeldMessageMustBeReleasedBeforeTheNext) {
  // Without this the socket callback would take and release both messages before the test could
  // hold one.
  loop.server.takeMessages = false;
  TxpSend(loop.caller.txp.get(), 5, 0, nullptr, 0);
  TxpSend(loop.caller.txp.get(), 6, 0, "12345", 5);
  // The empty message is a header alone, 16 bytes; the 5-byte one is a header and one padded
  // block, 32 bytes.
  ASSERT_TRUE(PumpUntil([&] { return loop.server.txp->receive.Total() == 16 + 32; }));
  // The out values start out wrong on purpose, to show that TxpReceive writes them even for an
  // empty message.
  size_t length = 99;
  uint32_t type = 0, id = 0;
  bool reply = true;
  const uint8_t* empty = TxpReceive(loop.server.txp.get(), &length, &type, &id, &reply);
  // Null means that no complete message is there, so an empty one needs a real pointer; otherwise
  // a loop like TakeMessages would stop at it.
  EXPECT_NE(empty, nullptr);  // present, with nothing to read
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(type, 5u);
  EXPECT_FALSE(reply);
  EXPECT_EQ(RaisedCode([&] { TxpReceive(loop.server.txp.get(), &length, &type, &id, &reply); }), ErrProtocolBreach);
  TxpRelease(loop.server.txp.get());
  const uint8_t* payload = TxpReceive(loop.server.txp.get(), &length, &type, &id, &reply);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload), length), "12345");
  TxpRelease(loop.server.txp.get());
  TxpRelease(loop.server.txp.get());  // nothing held: nothing happens
  // With nothing to take, the out values are cleared and do not keep those of the last message.
  EXPECT_EQ(TxpReceive(loop.server.txp.get(), &length, &type, &id, &reply), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(id, 0u);
}

TEST_F(TxpMessageTest, SendChecksItsArguments) {
  EXPECT_EQ(RaisedCode([&] { TxpSend(loop.caller.txp.get(), 0, 0, "x", 1); }), ErrInvalidValue);
  // A null payload is refused only with a nonzero length; the held-message test sends null with
  // length 0.
  EXPECT_EQ(RaisedCode([&] { TxpSend(loop.caller.txp.get(), 1, 0, nullptr, 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { TxpSend(nullptr, 1, 0, "x", 1); }), ErrInvalidValue);
}

TEST(TxpMessage, SendBeforeTheHandshakeIsABreach) {
  TxpLoopback loop;
  loop.Call("", "");
  // The loop has not been pumped since Call, so the handshake cannot have finished. This early
  // send raises ErrProtocolBreach, while a send after the connection has failed raises
  // ErrNetInvalidState.
  EXPECT_EQ(RaisedCode([&] { TxpSend(loop.caller.txp.get(), 1, 0, "x", 1); }), ErrProtocolBreach);
  EXPECT_EQ(TxpReceive(loop.caller.txp.get(), nullptr, nullptr, nullptr, nullptr), nullptr);
}

// A hand-written caller past the handshake, to send exactly the bytes a test needs.
class TxpRawMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.logins.keys["raw"] = KeyOf("pw");
    loop.serverMaxMessage = TestMax;
    peer = std::make_unique<PlainPeer>(PlainConnect(loop.port));
    ASSERT_EQ(HandshakeByHand(&loop, peer.get(), "raw", "pw"), "\x10");
    // The peer can read the verdict before the listener's callback has stored its new status, so
    // wait for that too.
    ASSERT_TRUE(PumpUntil([&] { return loop.server.status & TxpReady; }));
  }
  std::string Message(const TxpHeader& header, const std::string& payload) {
    return MessageBytes(KeyOf("pw"), header, payload);
  }
  // Writes the bytes and pumps until the listener has read them.
  bool Deliver(const std::string& bytes) {
    // The count already includes the handshake, so only its growth matters. A TxpStep that raises
    // adds nothing to it, which is why the wait also ends on failure.
    size_t before = loop.server.bytesRead;
    peer->Write(bytes);
    return PumpUntil([&] { return loop.server.bytesRead == before + bytes.size() || loop.server.Failed(); });
  }
  TxpLoopback loop;
  std::unique_ptr<PlainPeer> peer;
};

TEST_F(TxpRawMessageTest, MessageArrivingByteByByteIsTakenAtItsLastByte) {
  // 336 bytes on the wire: more single-byte blocks than the buffer has places, so
  // they are merged on the way, and blocks straddle every border.
  std::string payload = Pattern(317, 9);
  std::string wire = Message({42, 200, 0, 0, 317}, payload);
  // 317 bytes are padded to 320, plus 16 for the header. The last three bytes are padding, and the
  // message is still held back until they are in.
  ASSERT_EQ(wire.size(), 336u);
  for (size_t i = 0; i < wire.size(); ++i) {
    ASSERT_TRUE(Deliver(wire.substr(i, 1))) << i;
    ASSERT_LE(loop.server.txp->receive.ChunkCount(), TxpReceiveBuffer::ChunkCapacity);
    if (i + 1 < wire.size()) {
      ASSERT_TRUE(loop.server.messages.empty()) << i;
      ASSERT_EQ(loop.server.txp->receive.Total(), i + 1);
    }
  }
  ASSERT_EQ(loop.server.messages.size(), 1u);
  EXPECT_EQ(loop.server.messages[0].id, 42u);
  EXPECT_EQ(loop.server.messages[0].type, 200u);
  EXPECT_EQ(loop.server.messages[0].payload, payload);
  EXPECT_EQ(loop.server.txp->receive.Total(), 0u);
}

TEST_F(TxpRawMessageTest, MessagesInArbitraryPiecesArriveWholeAndInOrder) {
  // The fixed seed makes each run cut the stream in the same places.
  std::mt19937 random(1234);
  std::vector<std::string> payloads;
  std::string stream;
  // Ids start at 1 because an id of 0 would fail the connection.
  for (uint32_t i = 1; i <= 60; ++i) {
    payloads.push_back(Pattern(random() % 3000, i));
    stream += Message({i, 201, 0, 0, static_cast<uint32_t>(payloads.back().size())}, payloads.back());
  }
  for (size_t at = 0; at < stream.size();) {
    // Pieces of 1 to 700 bytes against payloads of 0 to 2999 let a message span several pieces and
    // a piece hold parts of several messages.
    size_t piece = std::min<size_t>(1 + random() % 700, stream.size() - at);
    ASSERT_TRUE(Deliver(stream.substr(at, piece)));
    at += piece;
  }
  // No more pumping is needed: the callback that counts the last bytes also takes the messages
  // they complete.
  ASSERT_EQ(loop.server.messages.size(), payloads.size());
  for (size_t i = 0; i < payloads.size(); ++i) EXPECT_EQ(loop.server.messages[i].payload, payloads[i]) << i;
}

// A length over the maximum or a reserved field fails at the header, before any
// payload; an id or type of 0 once the whole message is in.
TEST_F(TxpRawMessageTest, FaultyHeadersFailTheConnection) {
  // A payload of exactly TestMax is accepted first, so the failure that follows comes from the one
  // extra byte announced.
  EXPECT_TRUE(Deliver(Message({1, 2, 0, 0, TestMax}, Pattern(TestMax, 1))));
  ASSERT_EQ(loop.server.messages.size(), 1u);
  ASSERT_TRUE(Deliver(testing::HeaderBytes(KeyOf("pw"), {5, 2, 0, 0, TestMax + 1})));
  EXPECT_EQ(loop.server.errors, std::vector<ErrorCode>{ErrNetLimitExceeded});
  EXPECT_EQ(loop.server.State(), TxpDead);
  EXPECT_EQ(SocketState(loop.server.socket.get()), SocketClosed);
  EXPECT_TRUE(peer->SeesEnd());
}

TEST(TxpRawMessage, HeaderFieldsThatFail) {
  struct Case {
    const char* what;
    TxpHeader header;
    bool failsAtHeader;
    ErrorCode error;
  };
  // The last case fails at its header because, with length 0, the header is already the whole
  // message and the id and type check runs at once.
  const Case cases[] = {
      {"reserved not 0", {1, 2, 0, 1, 16}, true, ErrNetLimitExceeded},
      {"largest length", {1, 2, 0, 0, 0xFFFFFFFF}, true, ErrNetLimitExceeded},
      {"id 0", {0, 2, 0, 0, 16}, false, ErrNetBadData},
      {"type 0", {1, 0, 0, 0, 40}, false, ErrNetBadData},
      {"type 0 without payload", {1, 0, 0, 0, 0}, true, ErrNetBadData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case ends its connection, so each needs a new listener and handshake.
    TxpLoopback loop;
    loop.logins.keys["raw"] = KeyOf("pw");
    PlainPeer peer(PlainConnect(loop.port));
    ASSERT_EQ(HandshakeByHand(&loop, &peer, "raw", "pw"), "\x10");
    // Only the chosen branch runs, so no payload of 0xFFFFFFFF bytes is ever built.
    std::string wire = c.failsAtHeader ? testing::HeaderBytes(KeyOf("pw"), c.header)
                                       : MessageBytes(KeyOf("pw"), c.header, Pattern(c.header.length, 0));
    size_t before = loop.server.bytesRead;
    peer.Write(wire.substr(0, 16));
    ASSERT_TRUE(PumpUntil([&] { return loop.server.bytesRead >= before + 16 || loop.server.Failed(); }));
    // After just the 16 header bytes, the connection must have failed in the header cases and
    // still be alive in the others.
    EXPECT_EQ(loop.server.Failed(), c.failsAtHeader);
    if (!c.failsAtHeader) {
      peer.Write(wire.substr(16));
      ASSERT_TRUE(PumpUntil([&] { return loop.server.Failed(); }));
    }
    // Exactly one error is expected: once the socket has a close reason, the callback returns
    // before it steps again.
    EXPECT_EQ(loop.server.errors, std::vector<ErrorCode>{c.error});
    EXPECT_TRUE(loop.server.messages.empty());
    EXPECT_EQ(loop.server.State(), TxpDead);
  }
}

}  // namespace
}  // namespace tandrel
