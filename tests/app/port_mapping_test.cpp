/*
 * Exercises the UPnP journal and the port mapping through the program's own commands and calls,
 * and judges them mainly by the journal's exact text. The first three tests need no gateway: they
 * cover when the journal window is made, shown and hidden, and what is written when nothing can be
 * mapped. The last one runs whole mappings against a test gateway in a separate network namespace.
 * Mapping goes on while the event loop is pumped, so that test waits for the journal to reach the
 * expected length before comparing it.
 */
#include "app/port_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_core.h"
#include "app/commands.h"
#include "net/async_socket.h"
#include "net/port_mapper.h"
#include "app/journal_window.h"
#include "tests/app/app_screen.h"
#include "tests/app/command_notice.h"
#include "tests/support/alert_capture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/upnp_gateway.h"

namespace tandrel {
namespace {

using testing::Command;

TEST(UpnpJournal, EmptyUntilTheFirstLineThenKeptHiddenUntilAskedFor) {
  testing::AppScreen screen;
  testing::AlertCapture capture;
  Application app;
  HandleCommand(app, Command(CmdShowUpnpJournal));
  EXPECT_EQ(app.windows.journal, nullptr);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].title, "");
  EXPECT_EQ(capture.shown()[0].text, "UPnP journal is empty.");
  EXPECT_EQ(capture.shown()[0].icon, 1u);
  EXPECT_TRUE(capture.shown()[0].beep);
  EXPECT_EQ(capture.shown()[0].buttons, (std::vector<std::string>{"OK"}));

  // Lines arrive while the window is hidden: it is made, and stays hidden.
  AppendJournalLine(app, "Requesting port 10200 be mapped...\r");
  AppendJournalLine(app, JournalSentDiscover);
  ASSERT_NE(app.windows.journal, nullptr);
  EXPECT_FALSE(testing::AppScreen::Shown(app.windows.journal.get()));
  EXPECT_EQ(JournalText(app), "Requesting port 10200 be mapped...\rSent discover packet.\r");

  HandleCommand(app, Command(CmdShowUpnpJournal));
  EXPECT_TRUE(testing::AppScreen::Shown(app.windows.journal.get()));
  // Still the one alert from the start: with text in the journal the command shows the window
  // instead.
  EXPECT_EQ(capture.shown().size(), 1u);
  HandleCommand(app, Command(CmdHideUpnpJournal));
  EXPECT_FALSE(testing::AppScreen::Shown(app.windows.journal.get()));
  // Hidden, it keeps what it holds.
  EXPECT_EQ(JournalText(app), "Requesting port 10200 be mapped...\rSent discover packet.\r");
}

// No AppScreen exists here, so appending makes no window and the line is dropped; JournalText
// gives an empty string for the absent window.
TEST(UpnpJournal, WithoutAScreenTheLinesGoNowhere) {
  testing::AlertCapture capture;
  Application app;
  AppendJournalLine(app, JournalSentDiscover);
  EXPECT_EQ(app.windows.journal, nullptr);
  EXPECT_EQ(JournalText(app), "");
  HandleCommand(app, Command(CmdShowUpnpJournal));
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].text, "UPnP journal is empty.");
}

// The setting is switched on and the offer counts as answered even though no mapper is made; the
// reason goes to the journal, not to an alert.
TEST(UpnpJournal, ConfiguringWithoutAListeningSocketSaysWhyNothingIsMapped) {
  testing::AppScreen screen;
  testing::AlertCapture capture;
  Application app;
  HandleCommand(app, Command(CmdUpnpConfigure));
  EXPECT_TRUE(app.settings.upnp);
  EXPECT_TRUE(app.settings.upnpOfferAnswered);
  EXPECT_EQ(app.engine.portMapper, nullptr);
  EXPECT_EQ(JournalText(app), JournalNotListening);
  EXPECT_TRUE(capture.shown().empty());
}

// The journal with repeated searches counted once: a busy gateway may answer only
// the second, third or fourth search, which the mapper sends a second apart.
std::string OneSearch(std::string journal) {
  const std::string twice = std::string(JournalSentDiscover) + JournalSentDiscover;
  // Each pass removes one of two adjacent search lines, so four in a row shrink to one in three
  // passes. Searches with other lines between them stay, which keeps one for each run in a journal
  // of two runs.
  for (size_t at; (at = journal.find(twice)) != std::string::npos;)
    journal.erase(at, std::string(JournalSentDiscover).size());
  return journal;
}

// The whole journal of one run that ends in the gateway's acceptance.
std::string Road(uint32_t port) {
  std::string connecting = std::string("Connecting to router at ") + testing::UpnpTestGateway::RouterHost + "...\r";
  // The router is connected to twice, first for its description and then for the mapping action.
  return "Requesting port " + std::to_string(port) + " be mapped...\r" + JournalSentDiscover + JournalGoodDiscover +
         connecting + JournalConnected + JournalSentDescRequest + JournalGoodDesc + connecting + JournalConnected +
         JournalSentAction + JournalDone;
}

TEST(StartPortMapping, StartUpAndTheOfferMapTheListeningPortThroughARealGateway) {
  std::string why = testing::UpnpTestGateway::Unavailable();
  if (!why.empty()) GTEST_SKIP() << "No real UPnP gateway here: " << why;
  testing::UpnpTestGateway gateway;
  ASSERT_TRUE(gateway.Start()) << gateway.Problem();
  // The socket layer's threads are started out here, so that none of them lives in the LAN.
  SocketLayerInit();
  // Declared before the screen and the program, so both are destroyed while the scope still holds.
  testing::NetworkNamespaceScope lan(gateway.Lan());
  ASSERT_TRUE(lan.Entered());
  testing::AlertCapture capture;

  testing::AppScreen screen;
  Application app;
  AppCreate(app);
  app.settings.upnp = true;
  AppStart(app);
  ASSERT_NE(app.engine.listeningSocket, nullptr);
  ASSERT_NE(app.engine.portMapper, nullptr);
  // 10200 is the program's default, as the test sets no port.
  std::string road = Road(10200);
  // Waiting for length, not equality, lets a wrong journal end the wait and show up in the
  // comparison below.
  EXPECT_TRUE(testing::PumpUntil([&] { return OneSearch(JournalText(app)).size() >= road.size(); }, 8000))
      << gateway.DaemonLog();
  EXPECT_EQ(OneSearch(JournalText(app)), road);
  std::string listed = gateway.ListMappings();
  EXPECT_NE(listed.find("TCP 10200->10.77.0.2:10200 'Tandrel' ''"), std::string::npos) << listed;

  // The offer's "Configure" maps again with a new mapper; the journal goes on.
  PortMapper* first = app.engine.portMapper.get();
  HandleCommand(app, Command(CmdUpnpConfigure));
  EXPECT_NE(app.engine.portMapper.get(), first);
  EXPECT_TRUE(testing::PumpUntil([&] { return OneSearch(JournalText(app)).size() >= 2 * road.size(); }, 8000));
  EXPECT_EQ(OneSearch(JournalText(app)), road + road);
  EXPECT_TRUE(capture.shown().empty());
}

}  // namespace
}  // namespace tandrel
