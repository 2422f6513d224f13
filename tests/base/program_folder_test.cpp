/*
 * Checks where the program's folder is placed and how it is created. The path depends on two
 * environment variables, which each test overrides for a scope, with a temporary folder standing
 * in for the home folder.
 */
#include "base/program_folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/error.h"
#include "tests/support/raised_code.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

using testing::ScopedEnvironment;

TEST(ProgramFolder, ConfigHomeOrElseHome) {
  testing::TempFolder temp;
  ScopedEnvironment home("HOME", temp.Path().c_str());
  std::string path;
  {
    // The trailing slash must not be doubled in the result.
    ScopedEnvironment xdg("XDG_CONFIG_HOME", "/somewhere/cfg/");
    ASSERT_TRUE(ProgramFolderPath(path));
    EXPECT_EQ(path, "/somewhere/cfg/tandrel");
  }
  // Null, empty and relative values are all passed over in favour of .config under HOME.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/place"}) {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", unusable);
    ASSERT_TRUE(ProgramFolderPath(path));
    EXPECT_EQ(path, temp.Path() + "/.config/tandrel");
  }
}

TEST(ProgramFolder, EnsureMakesEveryMissingFolderPrivate) {
  testing::TempFolder temp;
  ScopedEnvironment home("HOME", temp.Path().c_str());
  ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
  ProgramFolderEnsure();
  ProgramFolderEnsure();  // a second time finds it made
  struct stat info {};
  for (const char* made : {"/.config", "/.config/tandrel"}) {
    ASSERT_EQ(stat((temp.Path() + made).c_str(), &info), 0) << made;
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: full access for the owner,
    // none for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  // A file in the folder's place is not a folder.
  ScopedEnvironment other("XDG_CONFIG_HOME", temp.Path().c_str());
  ASSERT_TRUE(temp.WriteFile("tandrel", "not a folder"));
  EXPECT_EQ(testing::RaisedCode([] { ProgramFolderEnsure(); }), ErrFsNotFolder);
}

}  // namespace
}  // namespace tandrel
