// Calls between real processes on loopback: tandrel-peer against tandrel-peer, and
// against the program itself, checked through the lines each side prints.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/address_book.h"
#include "app/application.h"
#include "net/login_key.h"
#include "tests/integration/peer_process.h"

namespace tandrel::integration {
namespace {

// Runs tandrel-peer and the program as real processes and judges each call by exit status and
// printed lines alone. Most tests start a listening side first, whose constructor returns once its
// port accepts, then place a call through this helper, which puts "call" before the arguments. The
// caller is waited for first, then the listener's "closed" line, and only then is the listener
// stopped; stopping it earlier could make the listener the side that hangs up and change the lines
// on both ends. Later tests put the program in the listener's place, through a fixture that writes
// its settings file.
std::unique_ptr<ChildProcess> Caller(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all = {"call"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return std::make_unique<ChildProcess>(PeerPath, all, environment);
}

bool Has(const ChildProcess& process, const std::string& line) { return process.Count(line) > 0; }

// Covers the text side of a call with no sound in it. Each side sends a name and several chat
// lines, and what the other side prints shows how a line was split or turned into an action.
TEST(PeerCall, GuestCallCarriesNamesChatAndActionsBothWays) {
  Listener listener({"--name", "Lena", "--chat", "hello from Lena", "--chat", "/me waves", "--chat",
                     "two\nlines"});
  // Only the first word of the address is dialled.
  auto caller = Caller({"  " + Address(listener.port) + " second-word", "--name", "Zoë", "--chat", "hi Lena",
                        "--chat", "\\ME nods", "--chat", "/me", "--duration", "0.5"});
  // The caller ends the call itself after half a second. The listener may still be handling the
  // hang-up when the caller has exited, so its "closed" line is awaited before SIGTERM is sent.
  EXPECT_EQ(caller->Wait(), 0) << caller->Transcript();
  ASSERT_TRUE(listener->WaitForLine("closed Remote host terminated connection.")) << listener->Transcript();
  EXPECT_EQ(listener.Stop(), 0) << listener->Transcript();

  // "/me waves" turns into an action line, and "two\nlines" arrives as two chat lines. In the
  // other direction "\ME nods" shows that a backslash and capitals work too, while "/me" with
  // nothing after it stays ordinary chat. Neither side is given --rate or --latency, so "format
  // 11025 500" is the default format.
  for (const char* line : {"ready", "name Lena", "format 11025 500", "chat Lena: hello from Lena",
                           "action Lena waves", "chat Lena: two", "chat Lena: lines",
                           "closed Local host disconnected."})
    EXPECT_TRUE(Has(*caller, line)) << line << "\n" << caller->Transcript();
  // The peer's name arrives before its chat lines, so they carry it.
  for (const char* line : {"ready", "name Zoë", "format 11025 500", "chat Zoë: hi Lena", "action Zoë nods",
                           "chat Zoë: /me"})
    EXPECT_TRUE(Has(*listener, line)) << line << "\n" << listener->Transcript();
  EXPECT_EQ(caller->CountPrefix("error"), 0u) << caller->Transcript();
  EXPECT_EQ(listener->CountPrefix("error"), 0u) << listener->Transcript();
  // The statistics are the last line a peer prints. Chat and names do not count in them, so a call
  // without sound ends with zeros.
  EXPECT_EQ(caller->Lines().back(), "stats sent=0/0 received=0/0");
  EXPECT_EQ(listener->Lines().back(), "stats sent=0/0 received=0/0");
}

TEST(PeerCall, NamedLoginWithTheRightPasswordIsAdmitted) {
  // With guests turned away, a "ready" line can only come from a matching login. The option is
  // split at its first colon: "alice:s3cr:et" gives the login alice and the password s3cr:et.
  Listener listener({"--no-guest", "--user", "alice:s3cr:et", "--user", "bob:other"});
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  } cases[] = {
      // The login is matched ignoring case; the password may hold a colon.
      {{"--login", "ALICE", "--password", "s3cr:et"}, {}},
      {{"--login", "alice"}, {"TANDREL_PASSWORD=s3cr:et"}},
      // The command line wins over the environment.
      {{"--login", "Bob", "--password", "other"}, {"TANDREL_PASSWORD=wrong"}},
  };
  // One listener serves all the cases one after another, so its lines add up over the calls. This
  // counter holds the total expected at the end, 3 for the three cases.
  size_t readyCalls = 0;
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {Address(listener.port), "--duration", "0.2"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    auto caller = Caller(arguments, c.environment);
    EXPECT_EQ(caller->Wait(), 0) << caller->Transcript();
    EXPECT_TRUE(Has(*caller, "ready")) << caller->Transcript();
    ++readyCalls;
  }
  // The last caller may exit before the listener has noted the hang-up, so the full count is
  // awaited before the listener is read and stopped.
  EXPECT_TRUE(listener->WaitForCount("closed Remote host terminated connection.", readyCalls));
  EXPECT_EQ(listener->Count("ready"), readyCalls);
  EXPECT_EQ(listener.Stop(), 0) << listener->Transcript();
}

TEST(PeerCall, RefusedLoginsFailOnTheCallerAndCloseSilentlyOnTheListener) {
  struct Case {
    const char* what;
    std::vector<std::string> listenerOptions;
    std::vector<std::string> callerOptions;
  } cases[] = {
      {"wrong password", {"--user", "alice:secret"}, {"--login", "alice", "--password", "guess"}},
      {"unknown login", {"--user", "alice:secret"}, {"--login", "mallory", "--password", "secret"}},
      {"guest refused", {"--no-guest"}, {}},
  };
  for (const Case& c : cases) {
    // A fresh listener for each case keeps its counts at zero and lets each case choose its own
    // options.
    Listener listener(c.listenerOptions);
    std::vector<std::string> arguments = {Address(listener.port)};
    arguments.insert(arguments.end(), c.callerOptions.begin(), c.callerOptions.end());
    auto caller = Caller(arguments);
    EXPECT_EQ(caller->Wait(), 1) << c.what << "\n" << caller->Transcript();
    // All three refusals give the same text, so the caller cannot tell an unknown login from a
    // wrong password or from a listener that takes no guests.
    EXPECT_EQ(caller->Count("error Incorrect login and/or password. (ID 4/112)"), 1u)
        << c.what << "\n" << caller->Transcript();
    // Together with the exact count above, a prefix count of one proves that no other error line
    // was printed.
    EXPECT_EQ(caller->CountPrefix("error"), 1u) << c.what << "\n" << caller->Transcript();
    EXPECT_EQ(caller->Count("ready"), 0u) << c.what;

    // The listener is the side that closes a refused call, hence "Local host". A refusal is not a
    // failure of the listener: it prints no error and still exits with 0, unlike the handshake
    // timeout tested further down, which makes it exit with 1.
    ASSERT_TRUE(listener->WaitForLine("closed Local host disconnected.")) << c.what << "\n" << listener->Transcript();
    EXPECT_EQ(listener.Stop(), 0) << c.what << "\n" << listener->Transcript();
    EXPECT_EQ(listener->CountPrefix("error"), 0u) << c.what << "\n" << listener->Transcript();
    EXPECT_EQ(listener->Count("ready"), 0u) << c.what;
  }
}

// The side whose --duration runs out reports a local disconnect and the other a remote one. Each
// block lets a different side end the call, and the caller exits with 0 in both.
TEST(PeerCall, EitherSideHangsUp) {
  {
    Listener listener({});
    // A name with control characters cannot steer the other side's terminal.
    auto caller = Caller({Address(listener.port), "--duration", "0.3", "--name", "Eve\x1b]0;owned\x07\n"});
    EXPECT_EQ(caller->Wait(), 0) << caller->Transcript();
    EXPECT_TRUE(Has(*caller, "closed Local host disconnected.")) << caller->Transcript();
    EXPECT_TRUE(listener->WaitForLine("closed Remote host terminated connection.")) << listener->Transcript();
    EXPECT_EQ(listener.Stop(), 0);
    // Each control character becomes one space: the escape gives the space after "Eve", and the
    // bell and the newline give the two at the end. The printable "]0;owned" between them is kept.
    EXPECT_TRUE(Has(*listener, "name Eve ]0;owned  ")) << listener->Transcript();
  }
  {
    Listener listener({"--duration", "0.3"});
    // The clock starts before the caller process does, so the measured time covers its start-up as
    // well as the call. That makes 300 ms a sound lower bound; there is no upper bound that a slow
    // machine could break.
    uint64_t start = NowMs();
    auto caller = Caller({Address(listener.port)});
    EXPECT_EQ(caller->Wait(), 0) << caller->Transcript();
    EXPECT_GE(NowMs() - start, 300u);
    EXPECT_TRUE(Has(*caller, "closed Remote host terminated connection.")) << caller->Transcript();
    EXPECT_EQ(caller->CountPrefix("error"), 0u) << caller->Transcript();
    EXPECT_TRUE(listener->WaitForLine("closed Local host disconnected.")) << listener->Transcript();
    EXPECT_EQ(listener.Stop(), 0);
  }
}

// SIGHUP would by default kill a process on the spot. Exit status 0 and exactly one statistics
// line show that the listener handles it and finishes as it does on SIGTERM.
TEST(PeerCall, AClosedTerminalEndsAListenerInOrder) {
  Listener listener({});
  listener->Signal(SIGHUP);
  EXPECT_EQ(listener->Wait(), 0) << listener->Transcript();
  EXPECT_EQ(listener->CountPrefix("stats"), 1u) << listener->Transcript();
}

// Takes the port in host byte order and converts it. Port 0 is useful for bind, which then lets
// the system choose a free one.
sockaddr_in LoopbackPort(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A plain socket plays the silent end in both halves, since a real peer would answer the hello.
// The listener is tested first, then the caller, each with a handshake limit of 0.3 s.
TEST(PeerCall, HandshakesThatDoNotFinishInTimeFailOnBothSides) {
  {
    // Accepted, and never a hello from the other end.
    Listener listener({"--handshake-timeout", "0.3"});
    int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Keeps the recv below from blocking forever if the listener never closes. After 5 s it would
    // return -1 with an errno other than ECONNRESET, and the check would fail instead of hanging.
    timeval limit{5, 0};
    setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address = LoopbackPort(listener.port);
    ASSERT_EQ(connect(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(listener->WaitForLine("closed Connection timed out.")) << listener->Transcript();
    EXPECT_EQ(listener->CountPrefix("error Connection timed out."), 1u) << listener->Transcript();
    char byte;
    // A recv that succeeds leaves errno as it was, so an old ECONNRESET could otherwise pass for a
    // closed connection.
    errno = 0;
    // An orderly close gives 0 and an abrupt one ECONNRESET; either shows that the listener let go
    // of the connection.
    EXPECT_TRUE(recv(silent, &byte, 1, 0) == 0 || errno == ECONNRESET) << "the listener kept the connection";
    close(silent);
    // A handshake that timed out counts as an error, so the listener exits with 1 even though it
    // is stopped in the usual way.
    EXPECT_EQ(listener.Stop(), 1);
  }
  // Placed to an end that takes the connection and never answers the hello.
  int mute = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackPort(0);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(mute, reinterpret_cast<const sockaddr*>(&address), length), 0);
  // accept is never called. The system completes connections from the backlog by itself, so the
  // caller's connect succeeds and it is left waiting for a hello.
  ASSERT_EQ(listen(mute, 4), 0);
  // bind was given port 0, so the port actually chosen has to be read back before it can be
  // dialled.
  getsockname(mute, reinterpret_cast<sockaddr*>(&address), &length);
  auto caller = Caller({Address(ntohs(address.sin_port)), "--handshake-timeout", "0.3"});
  EXPECT_EQ(caller->Wait(), 1) << caller->Transcript();
  EXPECT_EQ(caller->CountPrefix("error Connection timed out."), 1u) << caller->Transcript();
  EXPECT_TRUE(Has(*caller, "closed Connection timed out.")) << caller->Transcript();
  // The socket stays open until the caller has exited; closing it sooner would end the call with a
  // remote disconnect rather than a timeout.
  close(mute);
}

// One caller process holds all fifty calls, so its output mixes their lines and only totals are
// compared. Each total must be exactly 50: a lost call or a line printed twice would both show.
TEST(PeerCall, FiftySimultaneousCallsAllBecomeReady) {
  constexpr size_t Calls = 50;
  Listener listener({"--name", "Hub"});
  auto caller = Caller({Address(listener.port), "--calls", std::to_string(Calls), "--duration", "1"});
  EXPECT_EQ(caller->Wait(20000), 0) << caller->Transcript();
  EXPECT_EQ(caller->Count("ready"), Calls) << caller->Transcript();
  EXPECT_EQ(caller->Count("name Hub"), Calls);
  EXPECT_EQ(caller->Count("closed Local host disconnected."), Calls);
  EXPECT_TRUE(listener->WaitForCount("closed Remote host terminated connection.", Calls)) << listener->Transcript();
  EXPECT_EQ(listener->Count("ready"), Calls);
  EXPECT_EQ(listener.Stop(), 0);
}

// 80 ms at 11025 Hz: 1764 bytes, rounded up to 1792 (896 samples), coded into 448.
constexpr size_t BlockSamples = 896;
// Two samples are coded into one byte, so 896 samples make 448 bytes.
constexpr size_t PacketBytes = 448;

TEST(PeerCall, SentSoundArrivesAsPacedVoiceAndIsRecorded) {
  ASSERT_EQ(access("/usr/bin/sox", X_OK), 0) << "sox is not installed (make test installs it)";
  TempFolder folder;
  // A stereo file at another rate: it is converted to mono 11025 Hz before it is cut.
  std::string source = folder.PathOf("tone.wav");
  ASSERT_EQ(RunSox({"-n", "-r", "22050", "-c", "2", "-b", "16", source, "synth", "1.0", "sine", "440", "gain", "-6"}),
            0);
  // The same source converted by sox alone is the reference for the comparison at the end. -D
  // turns dithering off, which would otherwise add random noise to it.
  ASSERT_EQ(RunSox({"-D", source, "-r", "11025", "-c", "1", "-b", "16", "-e", "signed", "-L", "-t", "raw",
                    folder.PathOf("reference.raw")}),
            0);
  std::vector<int16_t> expected = LittleEndianSamples(folder.ReadFile("reference.raw"));
  ASSERT_EQ(expected.size(), 11025u);
  // Rounds up: (11025 + 895) / 896 gives 13 blocks, or 11648 samples, of which the last 623 are
  // padding.
  const size_t blocks = (expected.size() + BlockSamples - 1) / BlockSamples;  // the last one padded

  // --verbose is what makes the listener print a line for each packet, counted below.
  Listener listener({"--record-wav", folder.PathOf("heard.wav"), "--verbose"});
  uint64_t start = NowMs();
  auto caller = Caller({Address(listener.port), "--send-wav", source, "--latency", "80", "--rate", "11025"});
  EXPECT_EQ(caller->Wait(), 0) << caller->Transcript();
  // Paced at playback speed: the caller hangs up once its last block has gone.
  EXPECT_GE(NowMs() - start, blocks * 80);
  // For 13 blocks this is "stats sent=13/5824 received=0/0", packets before the slash and coded
  // bytes after it. The listener must later report the same two numbers as received.
  std::string stats = "stats sent=" + std::to_string(blocks) + "/" + std::to_string(blocks * PacketBytes) +
                      " received=0/0";
  EXPECT_EQ(caller->Lines().back(), stats) << caller->Transcript();
  EXPECT_TRUE(listener->WaitForLine("closed Remote host terminated connection.")) << listener->Transcript();
  EXPECT_EQ(listener.Stop(), 0);
  EXPECT_TRUE(Has(*listener, "format 11025 80"));
  EXPECT_EQ(listener->Count("packet " + std::to_string(PacketBytes)), blocks) << listener->Transcript();
  EXPECT_EQ(listener->Lines().back(), "stats sent=0/0 received=" + std::to_string(blocks) + "/" +
                                          std::to_string(blocks * PacketBytes));

  // Read only after the listener has exited, so the recording is complete. ParseWav also checks
  // that the size in the header agrees with the length of the file.
  WavFile heard = ParseWav(folder.ReadFile("heard.wav"));
  EXPECT_EQ(heard.rate, 11025u);
  EXPECT_EQ(heard.channels, 1u);
  // Whole blocks are recorded, padding included: 13 * 896 = 11648 samples against the 11025 of the
  // reference. The noise comparison stops at the shorter of the two, so the padding needs the
  // separate check at the end.
  ASSERT_EQ(heard.samples.size(), blocks * BlockSamples);
  // What was heard is the sent sound, in order: within the coding noise of sox's
  // own conversion, and silent where the last block was filled up.
  EXPECT_GT(SnrDb(expected, heard.samples), 15.0);
  // The first 64 samples of the padding are passed over, as the decoded sound may still be dying
  // away there. From sample 11089 on, only small coding noise is accepted.
  for (size_t i = expected.size() + 64; i < heard.samples.size(); ++i) ASSERT_LE(std::abs(heard.samples[i]), 16) << i;
}

TEST(PeerCall, QuietBlocksAreNotSent) {
  ASSERT_EQ(access("/usr/bin/sox", X_OK), 0) << "sox is not installed (make test installs it)";
  TempFolder folder;
  // 0.8 s of silence (8820 samples: 9 whole blocks and part of the tenth), then 0.8 s
  // of tone: 17640 samples in 20 blocks, of which the first 9 are below any threshold.
  std::string source = folder.PathOf("half.wav");
  // "pad 0.8 0" puts the silence before the tone and adds nothing after it.
  ASSERT_EQ(RunSox({"-n", "-r", "11025", "-c", "1", "-b", "16", source, "synth", "0.8", "sine", "440", "gain", "-6",
                    "pad", "0.8", "0"}),
            0);
  // A threshold of 0 leaves nothing out, so even pure silence is sent: 20 packets. With 100, the 9
  // silent blocks are dropped and 11 remain; the tenth holds the start of the tone and goes out
  // whole.
  struct Case {
    const char* silence;
    size_t packets;
  } cases[] = {{"0", 20}, {"100", 11}};
  for (const Case& c : cases) {
    // The totals run for the life of a process, so each threshold gets its own listener.
    Listener listener({});
    auto caller = Caller({Address(listener.port), "--send-wav", source, "--latency", "80", "--silence", c.silence});
    EXPECT_EQ(caller->Wait(), 0) << caller->Transcript();
    // 20 packets are 8960 bytes and 11 are 4928. The listener has to report the same, which shows
    // that skipped blocks are not sent in some other form.
    EXPECT_EQ(caller->Lines().back(), "stats sent=" + std::to_string(c.packets) + "/" +
                                          std::to_string(c.packets * PacketBytes) + " received=0/0")
        << "--silence " << c.silence;
    EXPECT_TRUE(listener->WaitForLine("closed Remote host terminated connection."));
    EXPECT_EQ(listener.Stop(), 0);
    EXPECT_EQ(listener->Lines().back(), "stats sent=0/0 received=" + std::to_string(c.packets) + "/" +
                                            std::to_string(c.packets * PacketBytes));
  }
}

TEST(PeerCall, VoiceFlowsBothWaysAtEachSidesOwnFormat) {
  ASSERT_EQ(access("/usr/bin/sox", X_OK), 0) << "sox is not installed (make test installs it)";
  TempFolder folder;
  std::string source = folder.PathOf("tone.wav");
  ASSERT_EQ(RunSox({"-n", "-r", "44100", "-c", "1", "-b", "16", source, "synth", "0.6", "sine", "300"}), 0);
  // 22050 Hz and 125 ms: 5512 bytes rounded up to 5536, coded into 1384; 0.6 s is 5 blocks.
  Listener listener({"--send-wav", source, "--rate", "22050", "--latency", "125", "--duration", "2"});
  // The caller hangs up at 1.2 s, before the listener's own 2 s are over. Both sounds are through
  // by then: 8 blocks of 80 ms take 640 ms and 5 of 125 ms take 625 ms.
  auto caller = Caller({Address(listener.port), "--send-wav", source, "--latency", "80", "--duration", "1.2"});
  EXPECT_EQ(caller->Wait(), 0) << caller->Transcript();
  EXPECT_TRUE(listener->WaitForLine("closed Remote host terminated connection."));
  EXPECT_EQ(listener.Stop(), 0);
  // 0.6 s at 11025 Hz is 6615 samples: 8 blocks of 896.
  EXPECT_TRUE(Has(*caller, "format 22050 125"));
  // Each side prints the format the other one sends in, so the two lines are crossed: the
  // listener's 22050 Hz shows at the caller, and the caller's 11025 Hz here.
  EXPECT_TRUE(Has(*listener, "format 11025 80"));
  // 8 packets of 448 bytes are 3584 and 5 of 1384 are 6920. What one side sent must be what the
  // other received, so the two lines mirror each other.
  EXPECT_EQ(caller->Lines().back(), "stats sent=8/3584 received=5/6920") << caller->Transcript();
  EXPECT_EQ(listener->Lines().back(), "stats sent=5/6920 received=8/3584") << listener->Transcript();
}

// The program, started with a settings file of its own: a free port, the UPnP offer
// answered, and one address book item that admits the login alice.
class ProgramPeerTest : public ::testing::Test {
 protected:
  // Starts the program before each test. This happens here and not in a constructor so that the
  // virtual Configure reaches the override of a derived fixture.
  void SetUp() override {
    ProgramListener started(
        home,
        [this](Application& stored) {
          // The function runs once for each attempt at a port, each time on new settings, so the
          // item must be made afresh; one made outside would already have been moved away on a
          // second attempt.
          auto item = std::make_unique<AddressBookItem>();
          item->name = PString::From("Alice");
          item->incomingLogin = PString::From("alice");
          // Only a key derived from the password is put in the item; 6 is the length of "secret".
          DeriveLoginKey("secret", 6, &item->key);
          item->identifier = stored.addressBook.NewItemIdentifier();
          stored.addressBook.InsertItem(std::move(item));
          // Comes last, so a derived fixture can change anything set above.
          Configure(stored);
        },
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + home.PathOf("played.raw")});
    port = started.port;
    // Takes the process over from the local helper, which ends with this method. It is null if the
    // program did not listen, and the assertion then keeps the test body from running.
    program = std::move(started.process);
    ASSERT_TRUE(program);
  }

  // What the settings file holds beyond the port and the item "alice".
  virtual void Configure(Application&) {}

  // Declared before the process, so it is destroyed after it: the folder outlives the object that
  // runs the program in it.
  TempFolder home;
  uint16_t port = 0;
  std::unique_ptr<ChildProcess> program;
};

// Both calls go to the same running program, so the second also shows that it is ready again after
// the first. The named login is typed in capitals although the item stores "alice".
TEST_F(ProgramPeerTest, AnswersAGuestAndANamedLogin) {
  struct Case {
    std::vector<std::string> options;
  } cases[] = {{{}}, {{"--login", "ALICE", "--password", "secret"}}};
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {Address(port), "--name", "Bob", "--chat", "hi", "--duration", "0.3"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto caller = Caller(arguments);
    EXPECT_EQ(caller->Wait(), 0) << caller->Transcript();
    // The fixture stores no user name, so the caller is shown "unnamed".
    for (const char* line : {"ready", "name unnamed", "format 11025 500", "closed Local host disconnected."})
      EXPECT_TRUE(Has(*caller, line)) << line << "\n" << caller->Transcript();
    EXPECT_EQ(caller->CountPrefix("error"), 0u) << caller->Transcript();
  }
  // SIGTERM must lead to an orderly exit with status 0. The error text is searched only after the
  // exit, when nothing more can be added to it.
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(), 0) << program->ErrorText();
  EXPECT_EQ(program->ErrorText().find("Error"), std::string::npos) << program->ErrorText();
}

// The settings file names the user and turns guests away.
class ProgramWithoutGuestsTest : public ProgramPeerTest {
 protected:
  // The item for alice is already in the address book when this runs, so a named login still works
  // while guests are refused.
  void Configure(Application& stored) override {
    stored.settings.name = PString::From("Mira");
    stored.settings.gest = false;
  }
};

TEST_F(ProgramWithoutGuestsTest, ANamedLoginSeesTheStoredNameAndAGuestIsRefused) {
  auto named = Caller({Address(port), "--login", "alice", "--password", "secret", "--duration", "0.3"});
  EXPECT_EQ(named->Wait(), 0) << named->Transcript();
  EXPECT_TRUE(Has(*named, "ready")) << named->Transcript();
  EXPECT_TRUE(Has(*named, "name Mira")) << named->Transcript();

  // The same program has just admitted alice, so this refusal is due to the missing login and not
  // to a program that takes no calls at all.
  auto guest = Caller({Address(port)});
  EXPECT_EQ(guest->Wait(), 1) << guest->Transcript();
  EXPECT_EQ(guest->Count("error Incorrect login and/or password. (ID 4/112)"), 1u) << guest->Transcript();
  EXPECT_EQ(guest->Count("ready"), 0u);
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(), 0) << program->ErrorText();
}

// The caller is told why it failed, but the program writes no "Error" to its error output and
// still exits with 0.
TEST_F(ProgramPeerTest, RefusesAWrongPasswordSilently) {
  auto caller = Caller({Address(port), "--login", "alice", "--password", "guess"});
  EXPECT_EQ(caller->Wait(), 1) << caller->Transcript();
  EXPECT_EQ(caller->Count("error Incorrect login and/or password. (ID 4/112)"), 1u) << caller->Transcript();
  EXPECT_EQ(caller->Count("ready"), 0u);
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(), 0) << program->ErrorText();
  EXPECT_EQ(program->ErrorText().find("Error"), std::string::npos) << program->ErrorText();
}

// Status 2 is kept for a bad command line, while a call or file that fails gives 1. The complaint
// goes to the error output, so a reader of the standard output sees no line at all, not even the
// statistics.
TEST(PeerCall, BadUsageExitsWithTwoAndPrintsNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"dial", "127.0.0.1"},
      {"call"},
      {"call", "a", "b"},
      {"call", "127.0.0.1", "--port", "10300"},
      {"listen", "--calls", "3"},
      {"listen", "--login", "x"},
      {"listen", "--user", ":secret"},
      {"listen", "--user", "alice"},  // no password and no TANDREL_PASSWORD
      {"listen", "--port", "65536"},
      {"listen", "--rate", "0"},
      {"listen", "--latency", "70000"},
      {"listen", "--rate", "1000000", "--latency", "5000"},  // the block would not fit in 32 bits
      {"listen", "--duration", "-1"},
      {"listen", "--duration"},
      {"listen", "--guest=yes"},
      {"listen", "--bogus"},
      {"call", "127.0.0.1", "--calls", "0"},
      {"listen", "--handshake-timeout", "0"},
  };
  for (const auto& arguments : cases) {
    // "--user alice" is bad usage only while no password comes from the environment, so
    // TANDREL_PASSWORD is named here without a value.
    ChildProcess peer(PeerPath, arguments, {"TANDREL_PASSWORD"});
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    EXPECT_EQ(peer.Wait(), 2) << shown;
    EXPECT_TRUE(peer.Lines().empty()) << shown << "\n" << peer.Transcript();
    EXPECT_NE(peer.ErrorText().find("tandrel-peer: "), std::string::npos) << shown;
  }
  // Asking for help is not an error, so it exits with 0 and prints to the standard output.
  ChildProcess help(PeerPath, {"call", "x", "--help"});
  EXPECT_EQ(help.Wait(), 0);
  bool mentionsEnvironment = false;
  for (const std::string& line : help.Lines()) mentionsEnvironment |= line.find("TANDREL_PASSWORD") != std::string::npos;
  EXPECT_TRUE(mentionsEnvironment) << help.Transcript();
}

// Unlike bad usage, these command lines are well formed and fail when carried out. Each must print
// its error first, end with the statistics line and exit with 1.
TEST(PeerCall, FailuresBeforeAnyCallAreErrors) {
  TempFolder folder;
  // A port held here cannot be listened on.
  int held = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Left at zero, the address means every interface and a port of the system's choice, which
  // getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(held, 1), 0);
  ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::string heldPort = std::to_string(ntohs(address.sin_port));
  ASSERT_TRUE(folder.WriteFile("text.wav", "not a sound at all, only some text"));

  // The three file cases name the held port, where a connection would be taken, so a refused
  // connection cannot be the cause of their error. Their text is left open and only the word
  // "error" is required.
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"listen", "--port", heldPort}, "error Network address or port is already in use."},
      {{"call", "127.0.0.1:" + heldPort, "--send-wav", folder.PathOf("missing.wav")}, "error "},
      {{"call", "127.0.0.1:" + heldPort, "--send-wav", folder.PathOf("text.wav")}, "error "},
      {{"call", "127.0.0.1:" + heldPort, "--record-wav", folder.PathOf("no/such/folder.wav")}, "error "},
      {{"call", " \r "}, "error Invalid network address."},
      {{"call", Address(FreePort())}, "error Remote host refused connection."},
  };
  for (const Case& c : cases) {
    ChildProcess peer(PeerPath, c.arguments);
    EXPECT_EQ(peer.Wait(), 1) << c.arguments[1] << "\n" << peer.Transcript();
    ASSERT_FALSE(peer.Lines().empty()) << c.arguments[1];
    EXPECT_TRUE(peer.Lines().front().starts_with(c.error)) << peer.Transcript();
    EXPECT_EQ(peer.Lines().back(), "stats sent=0/0 received=0/0") << peer.Transcript();
  }
  // Held until every case has run: the first needs the port taken, and the file cases need
  // something listening on it.
  close(held);
}

}  // namespace
}  // namespace tandrel::integration
