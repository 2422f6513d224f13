// "Send Sound File..." on the in-memory screen: the chooser it opens and what its
// completion does.
#include "app/sound_file_command.h"

#include <gtest/gtest.h>

#include "app/app_core.h"
#include "app/commands.h"
#include "app/sound_sending.h"
#include "tests/app/command_notice.h"
#include "tests/support/alert_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/screen_fixture.h"
#include "ui/chooser/chooser_list.h"
#include "ui/chooser/file_chooser.h"
#include "ui/controls/label.h"
#include "ui/view/key_codes.h"
#include "ui/window/drag_data.h"

namespace tandrel {
namespace {

using testing::Command;

// Each test feeds commands straight to HandleCommand and reads the result from
// app.windows.fileChooser, where null means no chooser is open.
class SoundFileCommandTest : public testing::ScreenTest {
 protected:
  SoundFileCommandTest() {
    // The remembered folder outlives app, so it is cleared before and after each test; otherwise
    // one test's choice would decide where the next chooser opens.
    ForgetRememberedChooserFolder();
    // Notices from clicks and keys on the screen reach the same HandleCommand that the tests call
    // directly.
    SetAppCommandHandler([this](const ViewNotice& n) { HandleCommand(app, n); });
  }
  ~SoundFileCommandTest() override {
    // Runs before the members and the ScreenTest base are destroyed, so the window goes while its
    // screen still exists.
    app.windows.fileChooser.reset();
    ForgetRememberedChooserFolder();
  }

  // Needs an open chooser: Root and Middle dereference the result at once.
  Window* ChooserWindow() { return FileChooserWindow(app.windows.fileChooser.get()); }
  ContainerView& Root() { return static_cast<ContainerView&>(*ChooserWindow()->root); }
  Point Middle() {
    Rect content = PlatformGetFrame(ChooserWindow()->platform);
    return {content.left + 185, content.top + 200};
  }
  // Drops the file onto the chooser and clicks its row.
  void Choose(const std::string& name) {
    DragData data(std::nullopt, {folder.PathOf(name)});
    ASSERT_TRUE(screen.DropAt(Middle(), &data));
    auto* list = static_cast<ChooserList*>(Root().Child(2));
    // A row is 34 high and 17 is its middle, so row 2 is clicked at y = 85 in list coordinates,
    // then moved into the window and onto the screen.
    Point p = list->GetScroller().ToOwner({60, list->SelectedRow() * 34 + 17});
    Rect content = PlatformGetFrame(ChooserWindow()->platform);
    screen.Click({content.left + p.x, content.top + p.y});
  }

  testing::TempFolder folder;
  testing::AlertCapture alerts;
  Application app;
};

TEST_F(SoundFileCommandTest, OpensOneChooserWithTheSoundPrompt) {
  HandleCommand(app, Command(CmdSendSoundFile));
  ASSERT_NE(app.windows.fileChooser, nullptr);
  FileChooser* first = app.windows.fileChooser.get();
  auto* prompt = static_cast<Label*>(Root().Child(0));
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(prompt->Text()), prompt->TextLength()),
            "Choose a sound, uncompressed WAV or AIFF:");

  // A second time only brings it back to the front, hidden or not.
  PlatformHide(ChooserWindow()->platform);
  HandleCommand(app, Command(CmdSendSoundFile));
  EXPECT_EQ(app.windows.fileChooser.get(), first);
  screen.Settle();
  EXPECT_EQ(PlatformStatus(ChooserWindow()->platform), PlatformStatusFocused);
  // So does Send Clipboard: no sound starts while the chooser is open.
  SendClipboardSound(app, SoundImage{});
  // An empty image normally shows "Cannot Paste", so silence here proves that the open chooser is
  // checked before the image.
  EXPECT_TRUE(alerts.shown().empty());
  EXPECT_FALSE(IsSendingSound(app));
}

TEST_F(SoundFileCommandTest, CancelDestroysTheChooserAndSendsNothing) {
  HandleCommand(app, Command(CmdSendSoundFile));
  // Kept now because ChooserWindow cannot be used once the chooser is gone.
  BackendWindowId id = ChooserWindow()->platform->backendId;
  screen.KeyDown(KeyEscape, 27);
  EXPECT_EQ(app.windows.fileChooser, nullptr);
  EXPECT_EQ(screen.Find(id), nullptr);
  EXPECT_FALSE(IsSendingSound(app));
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(SoundFileCommandTest, AChosenFileThatIsNoSoundShowsUnknownFormat) {
  // The extension is right and the content is not, so it is the content that gets refused.
  ASSERT_TRUE(folder.WriteFile("notes.wav", "not a sound at all"));
  HandleCommand(app, Command(CmdSendSoundFile));
  BackendWindowId id = ChooserWindow()->platform->backendId;
  Choose("notes.wav");
  EXPECT_EQ(app.windows.fileChooser, nullptr);
  EXPECT_EQ(screen.Find(id), nullptr);
  EXPECT_FALSE(IsSendingSound(app));
  // Exactly one alert: the error raised after "Unknown Format" must not be shown a second time.
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].title, "Unknown Format");
  // The next chooser opens in the same folder.
  HandleCommand(app, Command(CmdSendSoundFile));
  auto* list = static_cast<ChooserList*>(Root().Child(2));
  ASSERT_EQ(list->RowsShown().size(), 1u);
  EXPECT_EQ(list->RowsShown()[0].name.View(), "notes.wav");
}

TEST_F(SoundFileCommandTest, TheCompletionWithoutAChooserDoesNothing) {
  // Sent by hand with fileChooser null, which the command has to tolerate.
  HandleCommand(app, Command(CmdSendChosenFile));
  EXPECT_FALSE(IsSendingSound(app));
  EXPECT_TRUE(alerts.shown().empty());
}

}  // namespace
}  // namespace tandrel
