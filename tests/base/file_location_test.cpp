/*
 * Checks the byte form of path records and the turning of location numbers into native paths.
 * Records built by MakePathRecord or by hand go to IsValidPathRecord with a byte count.
 * FileLocationPath has three outcomes that the tests keep apart: true with a path, false without
 * an error, or a raised code that RaisedCode catches.
 */
#include "base/file_location.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "base/file_item.h"
#include "tests/support/raised_code.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

TEST(PathRecord, Validity) {
  EXPECT_TRUE(IsValidPathRecord(MakePathRecord({"a"}).data(), 6));
  // A record is a two-byte count, high byte first, then for each name two zero bytes, a length
  // byte and the characters. Here 2 + 5 + 4 gives 11 bytes, and one byte less cuts into the last
  // name.
  const std::vector<uint8_t> two = MakePathRecord({"ab", "c"});
  EXPECT_EQ(two, (std::vector<uint8_t>{0, 2, 0, 0, 2, 'a', 'b', 0, 0, 1, 'c'}));
  EXPECT_TRUE(IsValidPathRecord(two.data(), two.size()));
  EXPECT_FALSE(IsValidPathRecord(two.data(), two.size() - 1));
  const uint8_t none[] = {0, 0};
  EXPECT_FALSE(IsValidPathRecord(none, sizeof none));
  const uint8_t emptyName[] = {0, 1, 0, 0, 0};
  EXPECT_FALSE(IsValidPathRecord(emptyName, sizeof emptyName));
  std::vector<uint8_t> tooMany(2 + 1025 * 4);
  tooMany[0] = 1025 >> 8;
  tooMany[1] = 1025 & 0xFF;
  for (size_t i = 0; i < 1025; ++i) {
    tooMany[2 + i * 4 + 2] = 1;
    tooMany[2 + i * 4 + 3] = 'a';
  }
  EXPECT_FALSE(IsValidPathRecord(tooMany.data(), tooMany.size()));
  // Lowering only the count leaves the 1025th entry as four unused trailing bytes, which are
  // accepted, so the limit is 1024 names.
  tooMany[1] = 1024 & 0xFF;
  tooMany[0] = 1024 >> 8;
  EXPECT_TRUE(IsValidPathRecord(tooMany.data(), tooMany.size()));
  EXPECT_FALSE(IsValidPathRecord(nullptr, 10));
}

TEST(FileLocation, PathsOfEachKind) {
  testing::TempFolder temp;
  testing::ScopedEnvironment xdg("XDG_CONFIG_HOME", (temp.Path() + "//config/").c_str());
  std::string path;
  ASSERT_TRUE(FileLocationPath(FileLocationProgram, path));
  EXPECT_EQ(path, temp.Path() + "/config/tandrel");
  ASSERT_TRUE(FileLocationPath(255, path));
  EXPECT_EQ(path, temp.Path() + "/config/tandrel");

  FileItem* folder = FileOpenNativePath(temp.Path() + "/", FileFlagRead, nullptr, nullptr);
  ASSERT_TRUE(FileLocationPath(FileLocationOf(folder), path));
  EXPECT_EQ(path, temp.Path());
  FileClose(folder);
  EXPECT_EQ(RaisedCode([&] { FileLocationPath(FileLocationOf(folder), path); }), ErrInvalidObject);

  EXPECT_EQ(RaisedCode([&] { FileLocationPath(0, path); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { FileLocationPath(256, path); }), ErrInvalidObject);
  EXPECT_FALSE(FileLocationPath(FileLocationVolume(254), path));
}

}  // namespace
}  // namespace tandrel
