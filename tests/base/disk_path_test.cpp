/*
 * Checks how path text is brought to normal form, joined and split. A ".." cancels the name before
 * it: in "a/../.." the first one removes a, and the second stays because nothing is left to
 * cancel. Above the root there is nothing to keep, so "/.." is "/".
 */
#include "base/disk_path.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

TEST(DiskPath, NormalFormJoinAndSplit) {
  struct Case {
    const char* path;
    const char* normal;
  } cases[] = {
      {"//a///b/", "/a/b"}, {"/", "/"},           {"/a/./b/.", "/a/b"}, {"/a/b/..", "/a"},
      {"/a/../../b", "/b"}, {"/..", "/"},         {"/a/..", "/"},       {"a/../..", ".."},
      {"./a/", "a"},        {"a/..", "."},        {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalDiskPath(c.path), c.normal) << c.path;
  EXPECT_EQ(JoinDiskPath("/", "a"), "/a");
  EXPECT_EQ(JoinDiskPath("/a", "b"), "/a/b");
  std::string_view folder, name;
  ASSERT_TRUE(SplitDiskPath("/a/b", folder, name));
  EXPECT_EQ(folder, "/a");
  EXPECT_EQ(name, "b");
  ASSERT_TRUE(SplitDiskPath("/a", folder, name));
  EXPECT_EQ(folder, "/");
  EXPECT_EQ(name, "a");
  EXPECT_FALSE(SplitDiskPath("/", folder, name));
  EXPECT_FALSE(SplitDiskPath("a", folder, name));
}

}  // namespace
}  // namespace tandrel
