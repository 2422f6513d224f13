// The real program, started with UPnP switched on in its settings file on a LAN
// behind a real gateway, maps its listening port there.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/application.h"
#include "tests/integration/peer_process.h"
#include "tests/support/upnp_gateway.h"

namespace tandrel::integration {
namespace {

TEST(ProgramUpnp, StartUpMapsTheStoredPortOnTheGateway) {
  std::string why = testing::UpnpTestGateway::Unavailable();
  if (!why.empty()) GTEST_SKIP() << "No real UPnP gateway here: " << why;
  testing::UpnpTestGateway gateway;
  ASSERT_TRUE(gateway.Start()) << gateway.Problem();

  TempFolder home;
  Application stored;
  stored.settings.upnp = true;
  // A fixed port can serve here because the program listens inside the gateway's LAN namespace,
  // where ports in use on the host don't clash with it.
  stored.settings.port = 10345;
  stored.settings.name = PString::From("Gate");
  ASSERT_TRUE(WriteStoredSettings(home, stored));

  // `ip netns exec` replaces itself with the program, so the SIGTERM below reaches the program and
  // the status waited for is its own.
  ChildProcess program("ip", {"netns", "exec", gateway.Lan(), ProgramPath},
                       {"XDG_CONFIG_HOME=" + home.PathOf("config"), "SDL_AUDIODRIVER=dummy"});
  std::string mappings;
  bool mapped = false;
  // Up to 50 looks 200 ms apart, about 10 s; the first match ends the loop and leaves its listing
  // in mappings for the checks below.
  for (int i = 0; i < 50 && !mapped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    mappings = gateway.ListMappings();
    mapped = mappings.find("TCP 10345->10.77.0.2:10345") != std::string::npos;
  }
  // Ended before the checks, so a failure message can include everything the program wrote.
  program.Signal(SIGTERM);
  int status = program.Wait();
  std::string written = program.ErrorText();

  EXPECT_TRUE(mapped) << "mappings:\n" << mappings << "\nprogram:\n" << written;
  EXPECT_NE(mappings.find("'Tandrel'"), std::string::npos) << mappings;
  EXPECT_EQ(status, 0) << written;
}

}  // namespace
}  // namespace tandrel::integration
