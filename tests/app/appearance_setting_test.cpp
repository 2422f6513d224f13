// The appearance choice survives a save and a restart through the settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/application.h"
#include "app/settings_store.h"
#include "base/memory.h"
#include "tests/support/alert_capture.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_choice.h"

namespace tandrel {
namespace {

// The appearance and the choice behind it belong to the program, not to an Application, so
// TearDown resets both; otherwise one test's scheme would leak into the next.
class AppearanceSettingTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove_all(folder); }
  void TearDown() override {
    std::filesystem::remove_all(folder, ignored);
    SetAppearance(MemBlock(), 0);
    ProgramAppearanceChoice() = AppearanceChoice();
  }
  // The whole folder is deleted before and after each test, so a load finds only what the test
  // itself saved.
  std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "tandrel";
  std::error_code ignored;
};

TEST_F(AppearanceSettingTest, ChosenSchemeIsBackAfterARestart) {
  AppearanceChoice& choice = ProgramAppearanceChoice();
  ChooseAppearance(choice, FillAppearanceMenu(choice), 13);
  ASSERT_EQ(ColourOf(2), 0xC8C8C8u);
  Application app;
  SaveSettings(app);

  // A new start: the built-in appearance until the settings are loaded.
  SetAppearance(MemBlock(), 0);
  // The reference still names the program's own choice, so this clears it and LoadSettings has to
  // bring back scheme and name.
  choice = AppearanceChoice();
  Application next;
  LoadSettings(next);
  EXPECT_EQ(ColourOf(2), 0xC8C8C8u);
  EXPECT_EQ(choice.scheme, 13);
  EXPECT_EQ(choice.name.View(), "Tropical Water");
}

TEST_F(AppearanceSettingTest, StandardChoiceLoadsQuietly) {
  testing::AlertCapture alerts;
  Application app;
  SaveSettings(app);
  Application next;
  LoadSettings(next);
  // A different colour from the C8C8C8 of scheme 13, so a leftover scheme would be noticed.
  EXPECT_EQ(ColourOf(2), 0x333333u);
  EXPECT_TRUE(alerts.shown().empty());
}

}  // namespace
}  // namespace tandrel
