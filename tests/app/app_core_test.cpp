/*
 * Checks the application core from outside: the values of a fresh Application, what AppCreate and
 * AppStart add to it, and how HandleCommand changes settings, shows alerts or ends the loop. Each
 * test builds its own Application, but the loop's quit flag lies outside it, so tests that look at
 * the flag clear it first. AlertCapture records the alerts in the order they are shown, and its
 * list keeps growing through a test.
 */
#include "app/app_core.h"
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/commands.h"
#include "base/main_loop.h"
#include "net/async_socket.h"
#include "tests/app/command_notice.h"
#include "tests/app/loopback_listener.h"
#include "tests/support/alert_capture.h"

namespace tandrel {
namespace {

using testing::Command;

// Neither AppCreate nor a settings file is involved, so these are the values a user without saved
// settings starts from. Changing a default means changing it here too.
TEST(Application, DefaultsOfTheRecord) {
  Application app;
  EXPECT_EQ(app.settings.port, 10200u);
  EXPECT_EQ(app.settings.rate, 11025u);
  EXPECT_EQ(app.settings.latency, 500u);
  EXPECT_EQ(app.settings.silence, 100u);
  EXPECT_EQ(app.settings.ring, 1);
  EXPECT_EQ(app.settings.name.View(), "unnamed");
  EXPECT_TRUE(app.settings.gest);
  EXPECT_FALSE(app.settings.tkon || app.settings.vovr || app.settings.upnp || app.settings.shid || app.settings.arec ||
               app.settings.r44d);
  EXPECT_FALSE(app.settings.upnpOfferAnswered || app.settings.noLanWarning || app.engine.keyWasDown);
  EXPECT_EQ(app.settings.tkeyCode, 0);
  EXPECT_EQ(app.settings.tkeyModifiers, 0u);
  EXPECT_TRUE(app.engine.calls.empty());
  EXPECT_EQ(app.engine.listeningSocket, nullptr);
}

TEST(AppCreate, EmptyNameBecomesUnnamedAndCountersDiffer) {
  Application first;
  // A fresh record is already called "unnamed", so the name has to be emptied first for the check
  // to show that AppCreate fills it in.
  first.settings.name = PString();
  AppCreate(first);
  EXPECT_EQ(first.settings.name.View(), "unnamed");
  Application second;
  AppCreate(second);
  Application third;
  AppCreate(third);
  // Random starting points: three equal values would mean no randomness at all.
  EXPECT_FALSE(first.engine.connectionCounter == second.engine.connectionCounter &&
               second.engine.connectionCounter == third.engine.connectionCounter);
}

// The numbers include 0, the largest 32-bit value and several between them that have no command,
// so gaps must fall through without effect.
TEST(HandleCommand, UnknownNumbersDoNothing) {
  testing::AlertCapture capture;
  Application app;
  // Never given a command, it supplies the silence value to compare with. Had a number been taken
  // for the silence setting, the argument 7 would have replaced the default of 100.
  Application before;
  ClearLoopQuitFlag();
  for (uint32_t command : {0u, 1u, 39u, 43u, 199u, 204u, 205u, 209u, 234u, 252u, 1000u, 0xFFFFFFFFu})
    HandleCommand(app, Command(command, 7));
  EXPECT_TRUE(capture.shown().empty());
  EXPECT_EQ(app.settings.silence, before.settings.silence);
  EXPECT_FALSE(LoopQuitFlag());
}

TEST(HandleCommand, SettingsAndAnswersOfTheCoreCommands) {
  testing::AlertCapture capture;
  Application app;
  HandleCommand(app, Command(CmdSilenceSensitivity, 250));
  EXPECT_EQ(app.settings.silence, 250u);

  HandleCommand(app, Command(CmdUpnpConfigure));
  EXPECT_TRUE(app.settings.upnpOfferAnswered);
  EXPECT_TRUE(app.settings.upnp);
  HandleCommand(app, Command(CmdUpnpNoThanks));
  // Declining is an answer as well: only upnp goes back to false, and the offer stays answered.
  EXPECT_TRUE(app.settings.upnpOfferAnswered);
  EXPECT_FALSE(app.settings.upnp);

  HandleCommand(app, Command(CmdLanWarningOk));
  // Plain OK leaves the warning on for next time; only the other button turns it off.
  EXPECT_FALSE(app.settings.noLanWarning);
  HandleCommand(app, Command(CmdLanWarningDontShow));
  EXPECT_TRUE(app.settings.noLanWarning);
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
  // Stops the test here if an alert is missing, since the checks below index the list. The entries
  // follow the order of the three commands.
  ASSERT_EQ(capture.shown().size(), 3u);
  EXPECT_EQ(capture.lines()[0],
            "Address In Use: Tandrel will not be able to accept incoming connections because another program "
            "is using the port.");
  EXPECT_EQ(capture.shown()[0].icon, 3u);
  EXPECT_TRUE(capture.shown()[0].beep);
  EXPECT_EQ(capture.lines()[1], "UPnP journal is empty.");
  EXPECT_EQ(capture.shown()[1].icon, 1u);
  EXPECT_EQ(capture.shown()[2].title, "About Tandrel");
  EXPECT_EQ(capture.shown()[2].text, std::string("Tandrel ") + ProgramVersion() + "\rPeer-to-peer voice calls.");
  EXPECT_EQ(capture.shown()[2].icon, 91u);
  EXPECT_FALSE(capture.shown()[2].beep);
  EXPECT_EQ(capture.shown()[2].buttons, (std::vector<std::string>{"OK", "Go To Website"}));
  // Commands stand in the same order as the buttons, so the first belongs to OK and the second to
  // the website button.
  EXPECT_EQ(capture.shown()[2].commands, (std::vector<uint32_t>{CmdAboutOk, CmdAboutWebsite}));
}

TEST(HandleCommand, ExitSavesTheSettingsAndEndsTheLoop) {
  const std::filesystem::path settings = std::filesystem::path(getenv("XDG_CONFIG_HOME")) / "tandrel" / "Tandrel.stg";
  std::error_code ignored;
  // Any file from an earlier run is removed first, so the one found after the command was written
  // by this exit.
  std::filesystem::remove(settings, ignored);
  Application app;
  AppCreate(app);
  ClearLoopQuitFlag();
  HandleCommand(app, Command(CmdExit));
  EXPECT_TRUE(LoopQuitFlag());
  EXPECT_TRUE(std::filesystem::exists(settings));
  // The flag would otherwise stay set for whatever runs next in the same process.
  ClearLoopQuitFlag();
  std::filesystem::remove(settings, ignored);
}

TEST(AppStart, OffersUpnpUntilTheOfferIsAnswered) {
  testing::AlertCapture capture;
  Application app;
  AppCreate(app);
  app.settings.port = 0;  // any free port
  AppStart(app);
  EXPECT_NE(app.engine.listeningSocket, nullptr);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].title, "Configure UPnP Router?");
  EXPECT_FALSE(capture.shown()[0].beep);
  EXPECT_EQ(capture.shown()[0].commands, (std::vector<uint32_t>{CmdUpnpNoThanks, CmdUpnpConfigure}));
  Application answered;
  AppCreate(answered);
  // The first application is still listening, so this one also asks for any free port and cannot
  // collide with it.
  answered.settings.port = 0;
  answered.settings.upnpOfferAnswered = true;
  AppStart(answered);
  // The count still includes the first application's offer; staying at 1 means the second start
  // showed nothing.
  EXPECT_EQ(capture.shown().size(), 1u);
}


TEST(AppStart, PortInUseShowsTheAlertAndRunsWithoutListening) {
  // Hold a port the way another program would.
  Application holder;
  // The holder lives until the end of the test and keeps the port taken throughout. A port of 0
  // means that no listener could be started.
  uint16_t port = testing::StartLoopbackListener(holder);
  ASSERT_NE(port, 0);

  testing::AlertCapture capture;
  Application app;
  AppCreate(app);
  app.settings.port = port;
  // Keeps the UPnP offer away, so the single alert expected below can only be the one about the
  // port.
  app.settings.upnpOfferAnswered = true;
  AppStart(app);
  EXPECT_EQ(app.engine.listeningSocket, nullptr);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].title, "Address In Use");
  // With no listening socket there is no address to copy, so the command shows the same alert a
  // second time.
  HandleCommand(app, Command(CmdCopyAddress));
  ASSERT_EQ(capture.shown().size(), 2u);
  EXPECT_EQ(capture.shown()[1].title, "Address In Use");
}

}  // namespace
}  // namespace tandrel
