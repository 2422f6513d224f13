// The UPnP journal as a user reads it: the program, on a LAN behind a real gateway
// (tests/support/upnp_gateway.h), maps its port at start-up; "Show UPnP Journal" of
// the main menu shows the journal, whose text is read back by selecting and copying.
#include <gtest/gtest.h>

#include "tests/e2e/desktop_test.h"
#include "tests/support/upnp_gateway.h"

namespace tandrel::testing {
namespace {

class UpnpJournalTest : public DesktopTest {};

TEST_F(UpnpJournalTest, TheJournalFromTheMainMenuShowsTheGatewaysAnswers) {
  const std::string why = UpnpTestGateway::Unavailable();
  if (!why.empty()) GTEST_SKIP() << "No real UPnP gateway here: " << why;
  UpnpTestGateway gateway;
  ASSERT_TRUE(gateway.Start()) << gateway.Problem();

  // The LAN is a namespace of its own: any port is free there.
  Application stored;
  stored.settings.name = PString::From(OwnName);
  stored.settings.port = 10345;
  stored.settings.upnp = true;
  stored.settings.upnpOfferAnswered = true;
  stored.settings.ring = 0;
  ASSERT_TRUE(integration::WriteStoredSettings(home, stored));
  // The X server is reached through its socket file, which the namespace shares.
  std::unique_ptr<PipedProcess> program = session->StartProgram(home.Path(), {}, {"ip", "netns", "exec", gateway.Lan()});
  std::optional<ShownWindow> main = WaitFor(MainWindowKind);
  ASSERT_TRUE(main) << program->ErrorText();

  // The main menu's fifth item, "Show UPnP Journal".
  ASSERT_TRUE(X().ChooseFromMainMenu(*main, 4)) << "no main menu";
  std::optional<ShownWindow> journal = WaitFor(JournalWindowKind);
  ASSERT_TRUE(journal) << "\"Show UPnP Journal\" showed no journal window";
  ASSERT_TRUE(X().WaitUntilFocused(*journal));

  // Every step up to the gateway's answer to the mapping, in order.
  const std::string expected =
      "Requesting port 10345 be mapped...\n"
      "Sent discover packet.\n"
      "Received good discover reply.\n"
      "Connecting to router at 10.77.0.1:5000...\n"
      "Connected.\n"
      "Sent request for desc.\n"
      "Received good desc reply.\n"
      "Connecting to router at 10.77.0.1:5000...\n"
      "Connected.\n"
      "Sent port mapping command.\n"
      "Received reply, all done! Yay!";
  const std::optional<std::string> copied = X().CopyAllFrom(*journal, 200, 140, "Yay!", 8000, 100);
  ASSERT_TRUE(copied) << "nothing was copied from the journal";
  EXPECT_NE(copied->find(expected), std::string::npos) << *copied << "\n" << gateway.DaemonLog();
  // The gateway took the mapping: no complaint follows its answer.
  const size_t done = copied->find("Yay!");
  EXPECT_EQ(copied->find_first_not_of("\n", done + 4), std::string::npos) << *copied;

  EXPECT_EQ(QuitWithControlQ(*program), 0) << program->ErrorText();
}

}  // namespace
}  // namespace tandrel::testing
