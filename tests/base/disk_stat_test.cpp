/*
 * Checks how a path or an open descriptor is turned into an entry with type, size and time, using
 * real files in a temporary folder. The boolean argument decides whether a link is followed, so
 * the same link reads first as a symlink and then as the regular file behind it.
 */
#include "base/disk_stat.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

TEST(DiskStat, EntriesOfEachType) {
  testing::TempFolder temp;
  ASSERT_TRUE(temp.WriteFile("file", "12345"));
  ASSERT_TRUE(temp.MakeFolder("folder"));
  ASSERT_TRUE(temp.MakeLink("link", "file"));
  DiskEntry entry;
  ASSERT_TRUE(ReadDiskEntry(AT_FDCWD, temp.PathOf("file").c_str(), false, entry));
  EXPECT_EQ(entry.type, DiskRegular);
  EXPECT_EQ(entry.size, 5u);
  EXPECT_NEAR(static_cast<double>(entry.modified), static_cast<double>(TimeNow()), 60000.0);
  ASSERT_TRUE(ReadDiskEntry(AT_FDCWD, temp.PathOf("folder").c_str(), false, entry));
  EXPECT_EQ(entry.type, DiskFolder);
  ASSERT_TRUE(ReadDiskEntry(AT_FDCWD, temp.PathOf("link").c_str(), false, entry));
  EXPECT_EQ(entry.type, DiskSymlink);
  ASSERT_TRUE(ReadDiskEntry(AT_FDCWD, temp.PathOf("link").c_str(), true, entry));
  EXPECT_EQ(entry.type, DiskRegular);
  ASSERT_TRUE(ReadDiskEntry(AT_FDCWD, "/dev/null", true, entry));
  EXPECT_EQ(entry.type, DiskSpecial);
  // A failed read still writes the entry: the type left by the read of /dev/null must change to
  // DiskMissing.
  EXPECT_FALSE(ReadDiskEntry(AT_FDCWD, temp.PathOf("missing").c_str(), true, entry));
  EXPECT_EQ(entry.type, DiskMissing);

  const int fd = open(temp.PathOf("file").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(ReadOpenFileEntry(fd, entry));
  EXPECT_EQ(entry.size, 5u);
  close(fd);
}

}  // namespace
}  // namespace tandrel
