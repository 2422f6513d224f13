/*
 * Places calls between two applications in one process over a real loopback connection, after two
 * plain tests of how a typed address is read. A test dials from the caller, pumps the event loop
 * until both call lists reach the expected state, and then compares names, alerts and list sizes.
 * One alert capture serves both applications, so its count also shows which end stayed silent.
 * Peers that never speak are played by bare sockets, and awkward messages are sent straight
 * through a call's transport, past the code that would normally build them.
 */
#include "app/call.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call_messages.h"
#include "app/commands.h"
#include "net/txp_message.h"
#include "app/chat_window.h"
#include "tests/app/app_screen.h"
#include "tests/app/loopback_listener.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/raised_code.h"
#include "tests/support/scoped_environment.h"
#include "sound/sound_devices.h"
#include "sound/sound_startup.h"

namespace tandrel {
namespace {

using testing::AlertCapture;
using testing::PumpUntil;

TEST(PlaceCallAddress, FirstWordPortAndControlCharacters) {
  struct Case {
    std::string typed;
    std::string dialled;
  } cases[] = {
      {"  1.2.3.4 second", "1.2.3.4:10200"},
      {"\r\tpeer.example", "peer.example:10200"},
      {"peer.example:80", "peer.example:80"},
      {"peer\x01name", "peerxname:10200"},
      {"10.1.2.3:10300 x", "10.1.2.3:10300"},
  };
  for (const Case& c : cases) {
    PString word = FirstWordOfAddress(c.typed);
    EXPECT_EQ(DialText(word).View(), c.dialled) << c.typed;
  }
  // An overlong word is cut, not refused: 300 characters give 255.
  std::string longText(300, 'a');
  EXPECT_EQ(FirstWordOfAddress(longText).Length(), 255u);
  // Blanks alone give an empty word, the case in which PlaceCall raises ErrNetInvalidAddress
  // further down.
  EXPECT_EQ(FirstWordOfAddress(" \r ").Length(), 0u);
}

TEST(PlaceCallAddress, LanWarningPrefixes) {
  struct Case {
    const char* address;
    bool warns;
  } cases[] = {
      {"192.168.0.7", true}, {"10.1.2.3:10300", true}, {"192.168", false},
      {"172.16.0.1", false}, {"100.1.1.1", false},     {"10.", true},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeLanAddress(PString::From(c.address)), c.warns) << c.address;
}

// Members are built before SetUp runs and destroyed in reverse order, so their order matters: the
// sound variables are in place first, then the window layer, then the applications that use both.
class CallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Calls open outputs for the peer's voice and the ring: the disk driver opens any
    // number of them (the dummy driver only one).
    SoundShutdown();
    port = testing::StartLoopbackListener(listener);
    // Port 0 means the listener did not start. A fatal failure in SetUp keeps the test body from
    // running, so no test dials port 0.
    ASSERT_NE(port, 0);
    listener.settings.name = PString::From("Lena");
    AppCreate(caller);
    caller.settings.name = PString::From("Carl");
  }

  // Alice may call in with the login "alice" and the password "secret".
  void AddAliceWithPassword() {
    auto item = std::make_unique<AddressBookItem>();
    item->name = PString::From("Alice");
    item->incomingLogin = PString::From("alice");
    item->identifier = 1;
    // The item holds a key derived from the six bytes of the password. A caller gets in by
    // deriving the same key from the same bytes, as the named login test does.
    DeriveLoginKey("secret", 6, &item->key);
    listener.addressBook.InsertItem(std::move(item));
  }

  std::string LoopbackAddress() const { return testing::LoopbackTarget(port); }

  // The call belongs to caller.engine.calls. The returned pointer is good only until the call
  // leaves that list, which can happen while the loop is pumped.
  Call* Dial(const std::string& address, const std::string& login, const LoginKey& key) {
    return PlaceCall(caller, "", address, login, key);
  }

  // Looks at the first call of each end and tests for empty lists before indexing. A test that
  // dials twice has to wait for something else.
  bool BothReady() {
    return !caller.engine.calls.empty() && !listener.engine.calls.empty() && CallIsReady(*caller.engine.calls[0]) &&
           CallIsReady(*listener.engine.calls[0]);
  }

  // The disk driver would write the sound to a file; sending it to /dev/null leaves nothing
  // behind.
  testing::ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
  testing::ScopedEnvironment discard{"SDL_DISKAUDIOFILE", "/dev/null"};
  // The chat windows that show the peers' lines.
  testing::AppScreen screen;
  Application listener;
  Application caller;
  uint16_t port = 0;
};

TEST_F(CallTest, GuestCallExchangesNamesBothWays) {
  AlertCapture capture;
  Call* call = Dial(LoopbackAddress(), "", GuestKey);
  // Until the peer has sent its name, the call carries the dialled address in its place.
  EXPECT_EQ(call->name.View(), "Connecting to " + LoopbackAddress());
  EXPECT_TRUE(call->outgoing);
  ASSERT_TRUE(PumpUntil([&] { return BothReady(); }));
  // A ready call need not have its names yet: each end sends its own in a separate message, so
  // they are waited for on their own.
  ASSERT_TRUE(PumpUntil([&] {
    return caller.engine.calls[0]->name.View() == "Lena" && listener.engine.calls[0]->name.View() == "Carl";
  }));
  // The peer name is length-prefixed: byte 0 holds 5 and the text "guest" starts at byte 1. An
  // empty login arrives under that name.
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(TxpPeerName(listener.engine.calls[0]->transport.get()) + 1),
                             TxpPeerName(listener.engine.calls[0]->transport.get())[0]),
            "guest");
  EXPECT_FALSE(listener.engine.calls[0]->outgoing);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{});

  // Hanging up on one side removes the call silently on both.
  CloseCall(caller, caller.engine.calls[0].get());
  // The closing side drops its call at once, inside CloseCall. The other side learns of it from
  // the connection, which takes some pumping.
  EXPECT_TRUE(caller.engine.calls.empty());
  EXPECT_TRUE(PumpUntil([&] { return listener.engine.calls.empty(); }));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{});
}

TEST_F(CallTest, NamedLoginAdmitsTheRightPasswordIgnoringCase) {
  AddAliceWithPassword();
  // With guests shut out, the call can get in only through Alice's item, so success proves that
  // "ALICE" matched "alice".
  listener.settings.gest = false;

  LoginKey key;
  DeriveLoginKey("secret", 6, &key);
  Dial(LoopbackAddress(), "ALICE", key);
  EXPECT_TRUE(PumpUntil([&] { return BothReady(); }));
}

TEST_F(CallTest, WrongPasswordFailsTheCallerAndClosesTheListenerSilently) {
  AddAliceWithPassword();

  AlertCapture capture;
  // An empty password means the guest key, which the listener's item does not hold.
  Dial(LoopbackAddress(), "alice", GuestKey);
  ASSERT_TRUE(PumpUntil([&] { return caller.engine.calls.empty() && listener.engine.calls.empty(); }));
  // Both ends dropped the call but one alert was shown, so the listener said nothing.
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].text.substr(0, 32), "Incorrect login and/or password.");
}

// A guest who is not allowed and a login that is not in the address book get the same text as a
// wrong password, so the answer does not tell the caller which logins exist. Two calls give two
// alerts, again none from the listener.
TEST_F(CallTest, GuestsRefusedWhenNotAllowedAndUnknownLoginsRefused) {
  listener.settings.gest = false;
  AlertCapture capture;
  Dial(LoopbackAddress(), "", GuestKey);
  Dial(LoopbackAddress(), "nobody", GuestKey);
  ASSERT_TRUE(PumpUntil([&] { return caller.engine.calls.empty() && listener.engine.calls.empty(); }));
  ASSERT_EQ(capture.shown().size(), 2u);
  for (const auto& shown : capture.shown()) EXPECT_EQ(shown.text.substr(0, 32), "Incorrect login and/or password.");
}

TEST_F(CallTest, RefusedConnectionIsShownAndTheCallRemoved) {
  AlertCapture capture;
  // The listener's port, closed again: nothing listens there any more.
  listener.engine.listeningSocket.reset();
  Dial(LoopbackAddress(), "", GuestKey);
  ASSERT_TRUE(PumpUntil([&] { return caller.engine.calls.empty(); }));
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].text.substr(0, 31), "Remote host refused connection.");
}

// The warning does not hold the call back: nobody answers the alert, yet both numeric addresses
// end up in the list. The blank address raises before a call is added, which is why the count
// stays at 2. The loop is not pumped here, so no failed connection can remove a call before it is
// counted.
TEST_F(CallTest, LanWarningUnlessSwitchedOffAndEmptyAddressRaises) {
  AlertCapture capture;
  Dial("10.255.255.1:9", "", GuestKey);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].title, "Connect to LAN-only address?");
  EXPECT_EQ(capture.shown()[0].commands, (std::vector<uint32_t>{CmdLanWarningOk, CmdLanWarningDontShow}));
  caller.settings.noLanWarning = true;
  Dial("192.168.255.1:9", "", GuestKey);
  EXPECT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(testing::RaisedCode([&] { Dial("   ", "", GuestKey); }), ErrNetInvalidAddress);
  EXPECT_EQ(caller.engine.calls.size(), 2u);
}

TEST_F(CallTest, DisconnectFromTheCallsListClosesThatCallOnBothSides) {
  Dial(LoopbackAddress(), "", GuestKey);
  ASSERT_TRUE(PumpUntil([&] { return BothReady(); }));
  ViewNotice disconnect;
  disconnect.command = CmdCallDisconnect;
  // With one call in the list, row 0 is the only valid one; -1 lies before it and 1 just past the
  // end. Both must be ignored, not used as an index.
  for (int32_t row : {-1, 1}) {
    disconnect.argument = row;
    HandleCommand(caller, disconnect);
    EXPECT_EQ(caller.engine.calls.size(), 1u) << "row " << row << " names no call";
  }
  disconnect.argument = 0;
  HandleCommand(caller, disconnect);
  EXPECT_TRUE(caller.engine.calls.empty());
  EXPECT_TRUE(PumpUntil([&] { return listener.engine.calls.empty(); }));
}

TEST_F(CallTest, ShortAndOverlongUserNamesFromThePeer) {
  Dial(LoopbackAddress(), "", GuestKey);
  ASSERT_TRUE(PumpUntil([&] { return BothReady() && caller.engine.calls[0]->name.View() == "Lena"; }));
  Call& atListener = *listener.engine.calls[0];
  // 11 bytes: ignored. 70 characters: cut to 63.
  uint8_t shortMessage[11] = {};
  // The text of this message starts at byte 12, so 11 bytes end inside the part before it.
  TxpSend(atListener.transport.get(), UserNameMessage, 0, shortMessage, sizeof shortMessage);
  // A chat line sent after it shows that the short message has been read.
  std::vector<uint8_t> chat = BuildChat("after", false);
  TxpSend(atListener.transport.get(), ChatMessage, 0, chat.data(), chat.size());
  ASSERT_TRUE(PumpUntil([&] { return !ChatTranscriptText(caller).empty(); }));
  EXPECT_EQ(caller.engine.calls[0]->name.View(), "Lena");
  // Twelve leading bytes, zero except for the length 70 at byte 10, then the 70 characters. The
  // caller keeps the first 63.
  std::vector<uint8_t> longName(12 + 70, 'z');
  std::fill(longName.begin(), longName.begin() + 12, 0);
  longName[10] = 70;
  TxpSend(atListener.transport.get(), UserNameMessage, 0, longName.data(), longName.size());
  EXPECT_TRUE(PumpUntil([&] { return caller.engine.calls[0]->name.View() == std::string(63, 'z'); }));
}

// A plain loopback socket that plays a peer which never says a word.
struct SilentPeer {
  // The object owns the descriptor and closes it when it goes out of scope, so the connection
  // lasts as long as the peer object.
  SilentPeer() : fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~SilentPeer() { close(fd); }
  sockaddr_in Loopback(uint16_t port) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  // This blocking connect returns once the system has completed the connection, before the
  // application accepts it. That is why it works on the one thread that also has to pump the loop.
  bool Connect(uint16_t port) const {
    sockaddr_in address = Loopback(port);
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  // Listens without ever accepting: the system completes the connection regardless.
  uint16_t Listen() const {
    // Binding to port 0 lets the system choose a free port, and getsockname reads the choice back.
    // A result of 0 means failure.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) return 0;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
  }
  // Whether the other side has closed: the socket reads its end (or a reset).
  bool SeesClose() const {
    // Does not wait, because the loop that makes the other side close runs between two calls of
    // this method. recv gives 0 at an orderly end and -1 after a reset. Data that came first is
    // eaten one byte per call and counts as not closed, so repeated calls get past it to the end.
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 0) <= 0) return false;
    char byte;
    return recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
  }
  int fd;
};

TEST_F(CallTest, HandshakesThatDoNotFinishInTimeFailOnBothSides) {
  EXPECT_EQ(Application().settings.handshakeTimeoutMs, 30000u);
  // The default of 30 seconds, checked above, would make the test far too slow.
  listener.settings.handshakeTimeoutMs = 300;
  caller.settings.handshakeTimeoutMs = 300;
  AlertCapture capture;

  // Accepted, and never a hello from the other end.
  SilentPeer incoming;
  ASSERT_TRUE(incoming.Connect(port));
  // Seeing the call arrive first matters: the list starts empty, so the next wait alone would pass
  // before anything was accepted.
  ASSERT_TRUE(PumpUntil([&] { return listener.engine.calls.size() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return listener.engine.calls.empty(); }));
  EXPECT_TRUE(PumpUntil([&] { return incoming.SeesClose(); }));

  // Placed to an end that takes the connection and never answers the hello.
  SilentPeer mute;
  uint16_t mutePort = mute.Listen();
  ASSERT_NE(mutePort, 0);
  Dial(testing::LoopbackTarget(mutePort), "", GuestKey);
  ASSERT_TRUE(PumpUntil([&] { return caller.engine.calls.empty(); }));

  // One alert comes from the listener for the silent caller and one from the caller for the mute
  // listener. Here the listening side reports too, unlike after a wrong password.
  ASSERT_EQ(capture.shown().size(), 2u);
  for (const auto& shown : capture.shown()) EXPECT_EQ(shown.text.substr(0, 21), "Connection timed out.");

  // A call that becomes ready in time stays (the time is generous, for a loaded machine).
  listener.settings.handshakeTimeoutMs = 2000;
  caller.settings.handshakeTimeoutMs = 2000;
  Dial(LoopbackAddress(), "", GuestKey);
  ASSERT_TRUE(PumpUntil([&] { return BothReady(); }));
  // The condition is never true, so this just pumps for 2200 ms, past the limit of 2000. A timeout
  // still running after the handshake would end the call in that time.
  PumpUntil([] { return false; }, 2200);
  EXPECT_TRUE(BothReady());
  EXPECT_EQ(capture.shown().size(), 2u);
}

TEST_F(CallTest, MessagesBehindOneWhoseHandlingFailsAreStillHandled) {
  Dial(LoopbackAddress(), "", GuestKey);
  // The output must exist first, or finding none at the end would prove nothing.
  ASSERT_TRUE(PumpUntil([&] { return BothReady() && caller.engine.calls[0]->output != nullptr; }));
  AlertCapture capture;
  Call& atListener = *listener.engine.calls[0];
  // A rate the caller cannot play: handling the format raises and leaves the call
  // without an output.
  AudioFormat format;
  format.rate = 1;
  format.latency = 500;
  uint8_t payload[AudioFormatSize];
  WriteAudioFormat(format, payload);
  // All three are sent before the caller reads, so they arrive in one read.
  TxpSend(atListener.transport.get(), AudioFormatMessage, 0, payload, sizeof payload);
  for (const char* line : {"first", "second"}) {
    std::vector<uint8_t> chat = BuildChat(line, false);
    TxpSend(atListener.transport.get(), ChatMessage, 0, chat.data(), chat.size());
  }
  EXPECT_TRUE(PumpUntil([&] { return ChatTranscriptText(caller) == " <Lena> first\r <Lena> second"; }))
      << ChatTranscriptText(caller);
  // The failed format costs one alert and the output; the call itself stays ready.
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(caller.engine.calls[0]->output, nullptr);
  EXPECT_TRUE(CallIsReady(*caller.engine.calls[0]));
}

}  // namespace
}  // namespace tandrel
