// The name dialog on the in-memory screen: shown at start-up only while the name is
// exactly "unnamed", its OK (or Return) with an empty field only beeps, and a typed
// name becomes the user's, shows the main window and closes the dialog.
#include "app/name_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app_core.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "net/async_socket.h"
#include "tests/support/alert_capture.h"
#include "tests/ui/screen_fixture.h"
#include "ui/services/interface_services.h"
#include "ui/text/text_field.h"
#include "ui/text/text_services.h"
#include "ui/view/key_codes.h"
#include "ui/window/platform_window.h"

namespace tandrel {
namespace {

// The fixture routes the controls' notices to HandleCommand and counts beeps, so a test can act
// through keys and clicks alone and read the outcome from app.
class NameDialogTest : public testing::ScreenTest {
 protected:
  NameDialogTest() {
    InstallInterfaceServices();
    SetAppCommandHandler([this](const ViewNotice& n) { HandleCommand(app, n); });
    SetTextBeep([this] { ++beeps; });
    SocketLayerInit();
    // The main window as the program makes it: hidden until the start shows it.
    CreateMainWindow(app);
    // Port 0 lets the system pick a free port, so AppStart can listen whatever else the machine
    // runs.
    app.settings.port = 0;
    app.settings.upnpOfferAnswered = true;
  }
  ~NameDialogTest() override {
    // The windows go while the interface services are still installed; left to the members' own
    // destruction they would outlive RemoveInterfaceServices.
    app.windows.nameDialog.reset();
    app.windows.main.reset();
    SetTextBeep(nullptr);
    RemoveInterfaceServices();
  }
  // Status 1 is taken as hidden; any other value counts as shown.
  bool MainShown() { return PlatformStatus(app.windows.main->platform) != 1; }
  Point OkButton(NameDialog* d) { return At(d, 220, 93); }
  // Takes lower-case letters only, because the key code is counted from 'a': 'z' gives KeyA + 25.
  void TypeText(const std::string& text) {
    for (char c : text) screen.KeyDown(KeyA + (c - 'a'), static_cast<uint8_t>(c));
  }
  // GetText returns the number of bytes it wrote, which becomes the string's length; 128 bytes
  // hold the longest text typed here, 70.
  std::string FieldText(NameDialog* d) {
    uint8_t out[128];
    return std::string(reinterpret_cast<char*>(out), static_cast<TextField&>(*d->name).GetText(out, sizeof out));
  }

  testing::AlertCapture alerts;
  Application app;
  int beeps = 0;
};

TEST_F(NameDialogTest, ShownAtStartOnlyForExactlyUnnamed) {
  struct Case {
    const char* name;
    bool dialog;
  };
  // The comparison is exact: a capital letter or one trailing space already makes it a name of the
  // user's own.
  for (const Case& c : {Case{"unnamed", true}, Case{"Unnamed", false}, Case{"unnamed ", false}, Case{"Ann", false}}) {
    app.settings.name = PString::From(c.name);
    AppStart(app);
    NameDialog* dialog = OpenNameDialog(app);
    EXPECT_EQ(dialog != nullptr, c.dialog) << c.name;
    EXPECT_NE(app.engine.listeningSocket, nullptr) << "calls can arrive while naming";
    if (dialog) {
      EXPECT_EQ(dialog->platform->title, "Tandrel");
      EXPECT_FALSE(dialog->platform->style & WindowCloseBox) << "no close box";
      EXPECT_EQ(screen.Focused(), dialog->platform->backendId);
      EXPECT_FALSE(MainShown());
    }
    // A dialog left from the "unnamed" round would be found by OpenNameDialog in the next one,
    // where none is expected.
    app.windows.nameDialog.reset();
    app.engine.listeningSocket.reset();
  }
}

TEST_F(NameDialogTest, AnEmptyFieldOnlyBeeps) {
  app.settings.name = PString::From("unnamed");
  ShowNameDialog(app);
  NameDialog* dialog = OpenNameDialog(app);
  ASSERT_NE(dialog, nullptr);
  screen.Settle();
  screen.Click(OkButton(dialog));
  EXPECT_EQ(beeps, 1);
  screen.KeyDown(KeyReturn, '\r');
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(OpenNameDialog(app), dialog);
  EXPECT_EQ(app.settings.name.View(), "unnamed");
  EXPECT_FALSE(MainShown());
}

TEST_F(NameDialogTest, ATypedNameIsTakenShowsTheMainWindowAndClosesTheDialog) {
  struct Case {
    std::string typed;
    bool byReturn;
    std::string name;
  };
  // The last row shows where the cut falls: the field holds all 70 typed bytes, and only accepting
  // the name shortens it to 63.
  const Case cases[] = {{"zoe", true, "zoe"}, {"bob", false, "bob"}, {std::string(70, 'x'), true, std::string(63, 'x')}};
  for (const Case& c : cases) {
    ShowNameDialog(app);
    NameDialog* dialog = OpenNameDialog(app);
    ASSERT_NE(dialog, nullptr);
    screen.Settle();
    TypeText(c.typed);  // the field has the focus from the start
    EXPECT_EQ(FieldText(dialog), c.typed);
    if (c.byReturn)
      screen.KeyDown(KeyReturn, '\r');
    else
      screen.Click(OkButton(dialog));
    EXPECT_EQ(app.settings.name.View(), c.name) << c.typed;
    EXPECT_EQ(OpenNameDialog(app), nullptr) << c.typed;
    EXPECT_TRUE(MainShown()) << c.typed;
    EXPECT_EQ(beeps, 0);
    // Hidden again, so that MainShown in the next round proves that round's own dialog showed the
    // window.
    PlatformHide(app.windows.main->platform);
  }
}

}  // namespace
}  // namespace tandrel
