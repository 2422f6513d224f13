#include "base/disk_names.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

TEST(DiskNames, ExactNamesConvertBothWays) {
  EXPECT_EQ(ProgramNameFromDisk("/f", "caf\xC3\xA9.wav"), "caf\xE9.wav");
  std::string disk;
  ASSERT_TRUE(DiskNameFromProgram("/f", "caf\xE9.wav", disk));
  EXPECT_EQ(disk, "caf\xC3\xA9.wav");
}

TEST(DiskNames, NamesWithoutExactFormGetStandIns) {
  // The count takes no folder and other tests add to it, so only the difference is checked. Five
  // new names add five; asking again for a known name adds nothing.
  const size_t before = DiskNameStandInCount();
  struct Case {
    const char* disk;
    const char* shown;
  } cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC.wav", "??.wav"},  // not in the code page
      {"a:b.wav", "a?b.wav"},                      // refused in names
      {"bad\xFF.txt", "bad?.txt"},                 // malformed UTF-8
      {"trailing.", "trailing?"},
      {"line\nbreak", "line?break"},
  };
  for (const Case& c : cases) {
    const std::string shown = ProgramNameFromDisk("/stand/ins", c.disk);
    EXPECT_EQ(shown, c.shown) << c.disk;
    std::string disk;
    ASSERT_TRUE(DiskNameFromProgram("/stand/ins", shown, disk)) << c.disk;
    EXPECT_EQ(disk, c.disk);
    // The same name gives the same stand-in again.
    EXPECT_EQ(ProgramNameFromDisk("/stand/ins", c.disk), shown);
  }
  EXPECT_EQ(DiskNameStandInCount(), before + 5);
}

TEST(DiskNames, ClashingStandInsAreNumbered) {
  EXPECT_EQ(ProgramNameFromDisk("/clash", "\xE6\x97\xA5.wav"), "?.wav");
  EXPECT_EQ(ProgramNameFromDisk("/clash", "\xE6\x9C\xAC.wav"), "?~2.wav");
  EXPECT_EQ(ProgramNameFromDisk("/clash", ":.wav"), "?~3.wav");
  EXPECT_EQ(ProgramNameFromDisk("/clash", "\xE6\x97\xA5"), "?");
  EXPECT_EQ(ProgramNameFromDisk("/clash", "\xE6\x9C\xAC"), "?~2");
  std::string disk;
  ASSERT_TRUE(DiskNameFromProgram("/clash", "?~2.wav", disk));
  EXPECT_EQ(disk, "\xE6\x9C\xAC.wav");
}

TEST(DiskNames, StandInsBelongToTheirFolder) {
  EXPECT_EQ(ProgramNameFromDisk("/one", "x\xE6\x97\xA5"), "x?");
  std::string disk;
  EXPECT_FALSE(DiskNameFromProgram("/two", "x?", disk));
  EXPECT_FALSE(DiskNameFromProgram("/one", "y?", disk));
}

TEST(DiskNames, NamesFromTheProgramNeverLeaveTheirFolder) {
  std::string disk;
  for (std::string_view name : {"..", ".", "../etc", "a/b", "", "/", ".hidden", "?", "a\\..\\b"}) {
    EXPECT_FALSE(DiskNameFromProgram("/folder", name, disk)) << name;
  }
  // Even a stand-in cannot stand for a path.
  EXPECT_EQ(ProgramNameFromDisk("/folder", ".."), "??");
  EXPECT_EQ(ProgramNameFromDisk("/folder", "."), "?");
  EXPECT_FALSE(DiskNameFromProgram("/folder", "??", disk));
  EXPECT_FALSE(DiskNameFromProgram("/folder", "?", disk));
}

}  // namespace
}  // namespace tandrel
