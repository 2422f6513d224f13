// Callers announcing sound rates the program cannot play, or changing rate again and
// again, against the running program: each is followed by an ordinary call, which
// must be answered at once. The program plays on SDL's disk driver, whose audio
// thread sleeps one whole device buffer at a time, as a slow sound card would.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/application.h"
#include "app/call.h"
#include "app/call_messages.h"
#include "net/async_socket.h"
#include "net/login_key.h"
#include "net/txp_message.h"
#include "sound/sound_startup.h"
#include "tests/integration/peer_process.h"
#include "tests/support/loop_pump.h"
#include "tests/support/scoped_environment.h"

namespace tandrel::integration {
namespace {

// Generous: an answered call takes milliseconds; a program stuck on a device takes
// a minute or more.
constexpr int AnswerLimitMs = 5000;

class HostileRateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramListener started(
        home, [](Application& stored) { stored.settings.ring = 0; },
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", "SDL_DISKAUDIOFILEIN=/dev/null"});
    port = started.port;
    program = std::move(started.process);
    ASSERT_TRUE(program);
  }
  void TearDown() override {
    if (!program) return;
    program->Signal(SIGTERM);
    program->Wait();
  }

  // Milliseconds from placing an ordinary call to its being ready, or -1 when it
  // was not answered within the limit.
  int64_t AnswerTime() {
    uint64_t start = NowMs();
    ChildProcess caller(PeerPath, {"call", Address(port), "--name", "Ordinary", "--duration", "0.2"});
    if (!caller.WaitForLine("ready", AnswerLimitMs)) return -1;
    int64_t elapsed = static_cast<int64_t>(NowMs() - start);
    EXPECT_EQ(caller.Wait(), 0) << caller.Transcript();
    return elapsed;
  }

  TempFolder home;
  uint16_t port = 0;
  std::unique_ptr<ChildProcess> program;
};

TEST_F(HostileRateTest, ACallAtARateNoDeviceShouldPlayDoesNotHoldUpTheNext) {
  for (const char* rate : {"1", "2", "1000000"}) {
    SCOPED_TRACE(std::string("announced rate ") + rate);
    ChildProcess hostile(PeerPath, {"call", Address(port), "--name", "Odd", "--rate", rate, "--duration", "0.5"});
    ASSERT_TRUE(hostile.WaitForLine("ready", AnswerLimitMs)) << hostile.Transcript();
    EXPECT_EQ(hostile.Wait(), 0) << hostile.Transcript();
    int64_t answered = AnswerTime();
    std::printf("after a call at %s Hz the next was answered in %lld ms\n", rate, static_cast<long long>(answered));
    EXPECT_GE(answered, 0) << "the next call was not answered within " << AnswerLimitMs << " ms";
  }
}

// The caller is an Application of this process, which can send what tandrel-peer
// does not: hundreds of audio formats in a row, alternating between two rates.
TEST_F(HostileRateTest, AFloodOfRateChangesDoesNotHoldUpTheNextCall) {
  testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
  SoundShutdown();
  {
    Application app;
    AppCreate(app);
    app.settings.upnpOfferAnswered = true;
    app.settings.ring = 0;
    std::string address = Address(port);
    PlaceCall(app, "", address, "", GuestKey);
    ASSERT_TRUE(testing::PumpUntil([&] { return !app.engine.calls.empty() && CallIsReady(*app.engine.calls[0]); }, AnswerLimitMs));
    Call& call = *app.engine.calls[0];
    for (int i = 0; i < 400; ++i) {
      AudioFormat format;
      format.rate = i % 2 ? 22050 : 11025;
      format.latency = 500;
      uint8_t payload[AudioFormatSize];
      WriteAudioFormat(format, payload);
      TxpSend(call.transport.get(), AudioFormatMessage, 0, payload, sizeof payload);
    }
    // Until every message has left this side.
    ASSERT_TRUE(testing::PumpUntil([&] { return SocketQueuedBytes(call.socket.get()) == 0; }, AnswerLimitMs));
    CloseCall(app, &call);
  }
  SoundShutdown();
  int64_t answered = AnswerTime();
  std::printf("after 400 rate changes the next call was answered in %lld ms\n", static_cast<long long>(answered));
  EXPECT_GE(answered, 0) << "the next call was not answered within " << AnswerLimitMs << " ms";
}

}  // namespace
}  // namespace tandrel::integration
