/*
 * Exercises the stored choice of an appearance: the record it is saved as, restoring it at start,
 * the menu of choices and choosing from that menu. The tests work on real files in the
 * configuration folder and on two pieces of program-wide state, the current choice and the
 * installed appearance. Which appearance is in use is read back through ColourOf, since the test
 * files and schemes differ in their colours. Restoring reports a failed load in an alert, while
 * choosing a corrupt file raises the error to the caller.
 */
#include "ui/look/appearance_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/byte_order.h"
#include "base/error.h"
#include "tests/support/alert_capture.h"
#include "tests/support/raised_code.h"
#include "tests/ui/look/appearance_builder.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_folder.h"

namespace tandrel {
namespace {

using look_test::AppearanceBytes;
using look_test::Bytes;
using look_test::ColourSection;
using look_test::FileSpec;
using testing::RaisedCode;

// The "Appearances" folder of the test's own configuration folder, made empty for
// each test and removed after it.
class AppearanceChoiceTest : public ::testing::Test {
 protected:
  // XDG_CONFIG_HOME must be set, because a string cannot be built from a null pointer. The folder
  // is removed but not created, since a missing folder is a case of its own for the menu.
  void SetUp() override {
    folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/tandrel/Appearances";
    std::filesystem::remove_all(folder);
    ProgramAppearanceChoice() = AppearanceChoice();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    // An empty block brings the built-in appearance back, so colours installed by one test do not
    // reach the next.
    SetAppearance(MemBlock(), 0);
    ProgramAppearanceChoice() = AppearanceChoice();
  }
  void MakeFolder() { std::filesystem::create_directories(folder); }
  // Makes the folder when needed; empty bytes leave a file of length 0. A failed assertion here
  // returns from this helper only, not from the test that called it.
  void WriteFile(const std::string& name, const Bytes& bytes) {
    MakeFolder();
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // Entry 2 carries the given colour and the other entries 0x010203, so ColourOf(2) tells which
  // file was installed.
  static Bytes ColoursFile(uint32_t background, uint32_t platform = 0) {
    FileSpec spec;
    spec.colours = ColourSection(0x010203, {{2, background}});
    spec.platform = platform;
    return AppearanceBytes(spec);
  }
  // Goes through SaveAppearanceChoice, so the tests load what the program itself would write.
  // Records that it would not write are made by editing these bytes.
  static Bytes Record(uint8_t scheme, const std::string& name, uint16_t style = 0) {
    AppearanceChoice choice;
    choice.scheme = scheme;
    choice.textStyle = style;
    choice.name = PString::From(name);
    return SaveAppearanceChoice(choice);
  }

  std::string folder;
};

// The name is a length byte at 20 and text from 21. In 116 bytes that leaves room for 95
// characters, the longest name a record can hold.
TEST_F(AppearanceChoiceTest, RecordLayout) {
  Bytes record = Record(9, "Sunset Chiaroscuro", 0x0102);
  ASSERT_EQ(record.size(), 116u);
  EXPECT_EQ(ReadU32BE(record.data()), 0xB71A0002u);
  for (size_t at = 4; at < 16; ++at) EXPECT_EQ(record[at], 0) << at;
  EXPECT_EQ(record[16], 9);
  EXPECT_EQ(ReadU16BE(record.data() + 18), 0x0102);
  EXPECT_EQ(record[20], 18);
  EXPECT_EQ(std::string(record.begin() + 21, record.begin() + 39), "Sunset Chiaroscuro");
}

// Scheme 9 needs no file: the folder does not exist in this test, and the colours come from the
// scheme alone.
TEST_F(AppearanceChoiceTest, StoredSchemeIsRebuiltAtStart) {
  Bytes record = Record(9, "Sunset Chiaroscuro");
  LoadAppearanceChoice(record.data(), record.size());
  EXPECT_EQ(ColourOf(11), 0xFFB700u);
  EXPECT_EQ(ProgramAppearanceChoice().scheme, 9);
  EXPECT_EQ(ProgramAppearanceChoice().name.View(), "Sunset Chiaroscuro");
  EXPECT_EQ(SaveAppearanceChoice(), record) << "saved again as it was loaded";
}

// The file carries the Mac tag, which makes ChooseAppearance turn it down. At start it is loaded
// all the same.
TEST_F(AppearanceChoiceTest, StoredFileIsLoadedFromTheFolder) {
  WriteFile("Night.lok", ColoursFile(0x0A0B0C, AppearancePlatformMac));
  Bytes record = Record(0, "Night.lok");
  LoadAppearanceChoice(record.data(), record.size());
  EXPECT_EQ(ColourOf(2), 0x0A0B0Cu) << "the platform is not checked again at start";
  EXPECT_EQ(ProgramAppearanceChoice().name.View(), "Night.lok");
}

// Four records pass without an alert: one a byte too short, one with another value in its leading
// four bytes, none at all, and one with scheme 0 and no name, which stands for the built-in
// appearance.
TEST_F(AppearanceChoiceTest, RecordsThatAreNotChoicesAreIgnored) {
  testing::AlertCapture alerts;
  Bytes record = Record(9, "x");
  LoadAppearanceChoice(record.data(), 115);
  record[3] = 3;
  LoadAppearanceChoice(record.data(), record.size());
  LoadAppearanceChoice(nullptr, 0);
  Bytes empty = Record(0, "");
  LoadAppearanceChoice(empty.data(), empty.size());
  EXPECT_EQ(ColourOf(2), 0x333333u);
  EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(AppearanceChoiceTest, LoadErrorsAreShownAndTheBuiltinStays) {
  // At 140 bytes the file is longer than the header, so it is refused for its first bytes and not
  // for its length. That gives ErrDataFormat, where the empty file gives ErrDataCorrupt.
  WriteFile("Broken.lok", Bytes(140, 7));
  WriteFile("Empty.lok", Bytes());
  MakeFolder();
  // The target exists, so following the link would give the target's own error, ErrDataFormat.
  // ErrFsNotFile shows that the link itself was refused.
  symlink((folder + "/Broken.lok").c_str(), (folder + "/Link.lok").c_str());
  std::filesystem::create_directories(folder + "/Sub.lok");
  std::string outside = std::string(std::getenv("XDG_CONFIG_HOME")) + "/tandrel/Outside.lok";
  {
    // The file outside is a valid one. If the name were followed out of the folder it would load
    // and turn entry 2 to 0x777777, so only the check of the name can produce the expected error.
    Bytes good = ColoursFile(0x777777);
    FILE* file = std::fopen(outside.c_str(), "wb");
    std::fwrite(good.data(), 1, good.size(), file);
    std::fclose(file);
  }
  Bytes longName = Record(0, "x");
  // The length byte claims 96 characters, one more than the 95 bytes that follow it in the record.
  longName[20] = 96;
  std::fill(longName.begin() + 21, longName.end(), 'a');
  // The length is passed because a string made from the literal alone would end at the NUL.
  Bytes withNul = Record(0, std::string("a\0b", 3));
  struct Case {
    const char* what;
    Bytes record;
    ErrorCode error;
  } cases[] = {
      {"corrupt file", Record(0, "Broken.lok"), ErrDataFormat},
      {"empty file", Record(0, "Empty.lok"), ErrDataCorrupt},
      {"missing file", Record(0, "Gone.lok"), ErrFsNoSuchItem},
      {"a link", Record(0, "Link.lok"), ErrFsNotFile},
      {"a folder", Record(0, "Sub.lok"), ErrFsNotFile},
      {"escaping the folder", Record(0, "../Outside.lok"), ErrFsBadName},
      {"a path", Record(0, "Sub.lok/x"), ErrFsBadName},
      {"dot", Record(0, "."), ErrFsBadName},
      {"dot dot", Record(0, ".."), ErrFsBadName},
      {"a NUL", withNul, ErrFsBadName},
      {"too long", longName, ErrFsBadName},
      {"scheme 15", Record(15, ""), ErrNoSuchItem},
  };
  // A new capture for each case makes the count of one alert belong to that case. The colour and
  // the empty name show that a failed load leaves neither an appearance nor a choice behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::AlertCapture alerts;
    LoadAppearanceChoice(c.record.data(), c.record.size());
    EXPECT_EQ(ColourOf(2), 0x333333u);
    EXPECT_EQ(ProgramAppearanceChoice().name.Length(), 0u);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].title, "Error");
    std::string expected = "An error occurred while loading the Appearance file:\r\r";
    expected += PStringView(ErrorMessage(c.error));
    EXPECT_EQ(alerts.shown()[0].text, expected);
  }
  // This file lies beside the folder, so TearDown does not remove it.
  std::remove(outside.c_str());
}

// The selected item is found by name: the choice's scheme number is still 0, yet "Oxygen" selects
// item 8. An empty name selects the first item.
TEST_F(AppearanceChoiceTest, WithoutAFolderTheMenuListsTheSchemes) {
  AppearanceChoice choice;
  choice.name = PString::From("Oxygen");
  AppearanceMenu menu = FillAppearanceMenu(choice);
  ASSERT_EQ(menu.items.size(), 15u);
  EXPECT_EQ(menu.items[0].text.View(), "Vade Dorururazav");
  EXPECT_EQ(menu.items[4].text.View(), "Blue Tram Caf\xE9");
  EXPECT_EQ(menu.items[14].text.View(), "Turquoise Hilites");
  EXPECT_EQ(menu.selected, 8u);
  EXPECT_EQ(FillAppearanceMenu(AppearanceChoice()).selected, 0u);
}

// Once the folder exists, the menu has the standard appearance, a separator and the files, without
// the other schemes. Hidden files, folders, links and names over 95 characters are left out, the
// last because a record could not hold them. The separator counts as an item, so "beta.lok" is
// number 4.
TEST_F(AppearanceChoiceTest, FolderMenuListsRegularFilesInTextOrder) {
  WriteFile("beta.lok", ColoursFile(1));
  WriteFile("Alpha.lok", ColoursFile(2));
  WriteFile("alpha.lok", ColoursFile(3));
  WriteFile(".hidden.lok", ColoursFile(4));
  WriteFile(std::string(96, 'n'), ColoursFile(5));
  WriteFile(std::string(95, 'm'), ColoursFile(6));
  std::filesystem::create_directories(folder + "/Folder");
  symlink((folder + "/beta.lok").c_str(), (folder + "/link.lok").c_str());
  AppearanceChoice choice;
  choice.name = PString::From("beta.lok");
  AppearanceMenu menu = FillAppearanceMenu(choice);
  std::vector<std::string> texts;
  for (const auto& item : menu.items) texts.emplace_back(item.text.View());
  std::vector<std::string> expected = {"Vade Dorururazav", "", "Alpha.lok", "alpha.lok", "beta.lok", std::string(95, 'm')};
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(menu.items[1].separator);
  EXPECT_TRUE(menu.items[2].isFile);
  EXPECT_FALSE(menu.items[0].isFile);
  EXPECT_EQ(menu.selected, 4u);
}

TEST_F(AppearanceChoiceTest, ChoosingSchemesFilesAndTheStandardAppearance) {
  // A reference to the program's own choice, so SaveAppearanceChoice without an argument below
  // saves what was chosen here.
  AppearanceChoice& choice = ProgramAppearanceChoice();
  // Filled before any file is written, while there is no folder, so it lists the schemes.
  AppearanceMenu schemes = FillAppearanceMenu(choice);
  ChooseAppearance(choice, schemes, 2);
  EXPECT_EQ(ColourOf(2), 0x0A0A0Au);
  EXPECT_EQ(choice.scheme, 2);
  EXPECT_EQ(choice.name.View(), "Amber CRT");
  ChooseAppearance(choice, schemes, 0);
  EXPECT_EQ(ColourOf(2), 0x333333u);
  EXPECT_EQ(choice.scheme, 0);
  EXPECT_EQ(choice.name.Length(), 0u);
  EXPECT_EQ(SaveAppearanceChoice()[20], 0) << "an empty name is saved";

  WriteFile("Mine.lok", ColoursFile(0x224466));
  WriteFile("Other.lok", ColoursFile(0x884422, AppearancePlatformMac));
  // Filled again now that the folder exists. Items 0 and 1 are the standard appearance and the
  // separator, so "Mine.lok" is 2 and "Other.lok" is 3.
  AppearanceMenu files = FillAppearanceMenu(choice);
  ASSERT_EQ(files.items.size(), 4u);
  ChooseAppearance(choice, files, 2);
  EXPECT_EQ(ColourOf(2), 0x224466u);
  EXPECT_EQ(choice.name.View(), "Mine.lok");
  {
    testing::AlertCapture alerts;
    // A file for another system is answered with a message and no raised error, and both the
    // choice and the colours stay.
    ChooseAppearance(choice, files, 3);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].text, "This appearance file cannot be used on your current operating system.");
  }
  EXPECT_EQ(ColourOf(2), 0x224466u) << "a file for another system is not installed";
  EXPECT_EQ(choice.name.View(), "Mine.lok");
  // Replaces the file after the menu was filled. The bytes are read when the item is chosen, so
  // the damage is noticed then, and the colours loaded earlier remain.
  WriteFile("Mine.lok", Bytes(200, 1));
  EXPECT_EQ(RaisedCode([&] { ChooseAppearance(choice, files, 2); }), ErrDataFormat);
  EXPECT_EQ(ColourOf(2), 0x224466u);
}

}  // namespace
}  // namespace tandrel
