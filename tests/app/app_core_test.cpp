#include "app/app_core.h"

#include <gtest/gtest.h>

#include "app/commands.h"
#include "base/main_loop.h"
#include "net/async_socket.h"
#include "tests/app/loopback_listener.h"
#include "tests/support/alert_capture.h"

namespace tandrel {
namespace {

ViewNotice Command(uint32_t command, int32_t value = 0) {
  ViewNotice notice;
  notice.command = command;
  notice.kind = NoticeAction;
  notice.argument2 = value;
  return notice;
}

TEST(Application, DefaultsOfTheRecord) {
  Application app;
  EXPECT_EQ(app.port, 10200u);
  EXPECT_EQ(app.rate, 11025u);
  EXPECT_EQ(app.latency, 500u);
  EXPECT_EQ(app.silence, 100u);
  EXPECT_EQ(app.ring, 1);
  EXPECT_EQ(app.name.View(), "unnamed");
  EXPECT_TRUE(app.gest);
  EXPECT_FALSE(app.tkon || app.vovr || app.upnp || app.shid || app.arec || app.r44d);
  EXPECT_FALSE(app.upnpOfferAnswered || app.noLanWarning || app.keyWasDown);
  EXPECT_EQ(app.tkeyCode, 0);
  EXPECT_EQ(app.tkeyModifiers, 0u);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_EQ(app.listeningSocket, nullptr);
}

TEST(AppCreate, EmptyNameBecomesUnnamedAndCountersDiffer) {
  Application first;
  first.name = PString();
  AppCreate(first);
  EXPECT_EQ(first.name.View(), "unnamed");
  EXPECT_EQ(first.quitHandler, SaveAndStopLoop);
  Application second;
  AppCreate(second);
  Application third;
  AppCreate(third);
  // Random starting points: three equal values would mean no randomness at all.
  EXPECT_FALSE(first.connectionCounter == second.connectionCounter &&
               second.connectionCounter == third.connectionCounter);
}

TEST(HandleCommand, UnknownNumbersDoNothing) {
  testing::AlertCapture capture;
  Application app;
  Application before;
  for (uint32_t command : {0u, 1u, 39u, 43u, 199u, 204u, 205u, 209u, 234u, 252u, 1000u, 0xFFFFFFFFu})
    HandleCommand(app, Command(command, 7));
  EXPECT_TRUE(capture.shown().empty());
  EXPECT_EQ(app.silence, before.silence);
  EXPECT_FALSE(app.quitting);
}

TEST(HandleCommand, SettingsAndAnswersOfTheCoreCommands) {
  testing::AlertCapture capture;
  Application app;
  HandleCommand(app, Command(CmdSilenceSensitivity, 250));
  EXPECT_EQ(app.silence, 250u);

  HandleCommand(app, Command(CmdUpnpConfigure));
  EXPECT_TRUE(app.upnpOfferAnswered);
  EXPECT_TRUE(app.upnp);
  HandleCommand(app, Command(CmdUpnpNoThanks));
  EXPECT_TRUE(app.upnpOfferAnswered);
  EXPECT_FALSE(app.upnp);

  HandleCommand(app, Command(CmdLanWarningOk));
  EXPECT_FALSE(app.noLanWarning);
  HandleCommand(app, Command(CmdLanWarningDontShow));
  EXPECT_TRUE(app.noLanWarning);
  EXPECT_TRUE(capture.shown().empty());
}

TEST(HandleCommand, AlertsOfTheCoreCommands) {
  testing::AlertCapture capture;
  Application app;
  // No listening socket: copying the address explains why there is none.
  HandleCommand(app, Command(CmdCopyAddress));
  // No journal line yet.
  HandleCommand(app, Command(CmdShowUpnpJournal));
  HandleCommand(app, Command(CmdAbout));
  ASSERT_EQ(capture.shown().size(), 3u);
  EXPECT_EQ(capture.lines()[0],
            "Address In Use: Tandrel will not be able to accept incoming connections because another program "
            "is using the port.");
  EXPECT_EQ(capture.shown()[0].icon, 3u);
  EXPECT_TRUE(capture.shown()[0].beep);
  EXPECT_EQ(capture.lines()[1], "UPnP journal is empty.");
  EXPECT_EQ(capture.shown()[1].icon, 1u);
  EXPECT_EQ(capture.shown()[2].title, "About Tandrel");
  EXPECT_EQ(capture.shown()[2].icon, 91u);
  EXPECT_FALSE(capture.shown()[2].beep);
  EXPECT_EQ(capture.shown()[2].buttons, (std::vector<std::string>{"OK", "Go To Website"}));
  EXPECT_EQ(capture.shown()[2].commands, (std::vector<uint32_t>{CmdAboutOk, CmdAboutWebsite}));
}

TEST(HandleCommand, ExitRequestsTheQuit) {
  Application app;
  AppCreate(app);
  ClearLoopQuitFlag();
  HandleCommand(app, Command(CmdExit));
  EXPECT_TRUE(app.quitting);
  EXPECT_TRUE(LoopQuitFlag());
  ClearLoopQuitFlag();
}

TEST(AppStart, OffersUpnpUntilTheOfferIsAnswered) {
  testing::AlertCapture capture;
  Application app;
  AppCreate(app);
  app.port = 0;  // any free port
  AppStart(app);
  EXPECT_NE(app.listeningSocket, nullptr);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].title, "Configure UPnP Router?");
  EXPECT_FALSE(capture.shown()[0].beep);
  EXPECT_EQ(capture.shown()[0].commands, (std::vector<uint32_t>{CmdUpnpNoThanks, CmdUpnpConfigure}));
  Application answered;
  AppCreate(answered);
  answered.port = 0;
  answered.upnpOfferAnswered = true;
  AppStart(answered);
  EXPECT_EQ(capture.shown().size(), 1u);
}


TEST(AppStart, PortInUseShowsTheAlertAndRunsWithoutListening) {
  // Hold a port the way another program would.
  Application holder;
  uint16_t port = testing::StartLoopbackListener(holder);
  ASSERT_NE(port, 0);

  testing::AlertCapture capture;
  Application app;
  AppCreate(app);
  app.port = port;
  app.upnpOfferAnswered = true;
  AppStart(app);
  EXPECT_EQ(app.listeningSocket, nullptr);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].title, "Address In Use");
  HandleCommand(app, Command(CmdCopyAddress));
  ASSERT_EQ(capture.shown().size(), 2u);
  EXPECT_EQ(capture.shown()[1].title, "Address In Use");
}

}  // namespace
}  // namespace tandrel
