/*
 * Guards the generated appearance data in two ways. One test runs the generator as a child
 * process, lets it write into a temporary folder and compares the result with the checked-in
 * source byte for byte. The other reads the compiled tables and checks sizes, roles and the status
 * light's image header.
 */
#include "ui/look/builtin_appearance_data.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "ui/look/part_image.h"

// POSIX leaves this declaration to the program; the child inherits the environment through it.
extern char** environ;

namespace tandrel {
namespace {

// A file that can't be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BuiltinAppearanceData, CheckedInDataIsWhatTheToolMakes) {
  std::string tool = std::string(TANDREL_BINARY_DIR) + "/tools/make-builtin-appearance";
  ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " was not built";
  testing::TempFolder folder;
  std::string made = folder.PathOf("builtin_appearance_data.cpp");
  std::vector<std::string> arguments = {tool, TANDREL_SOURCE_DIR, made};
  // These pointers refer to the strings in arguments, which must stay unchanged until the spawn
  // has returned. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code has a meaning only if the child ended by itself, so WIFEXITED is asked first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(ReadAll(made) == ReadAll(std::string(TANDREL_SOURCE_DIR) + "/ui/look/builtin_appearance_data.cpp"))
      << "ui/look/builtin_appearance_data.cpp is out of date: run make-builtin-appearance on it";
}

TEST(BuiltinAppearanceData, RoleImagesAndTheStatusLightAreWhole) {
  for (uint32_t id = 0; id < BuiltinRoleImageCount; ++id) {
    const RoleImage& image = BuiltinRoleImages[id];
    EXPECT_GT(image.width, 0);
    EXPECT_GT(image.layerCount, 0);
    // A role is an index into the 204 colour entries, so 203 is the highest.
    for (uint32_t k = 0; k < image.layerCount; ++k) EXPECT_LT(image.layers[k].role, 204);
  }
  EXPECT_EQ(BuiltinRoleImages[RoleCheckBoxOn].width, 14);
  EXPECT_EQ(BuiltinRoleImages[RoleWindowMenuBox].width, 32);
  EXPECT_EQ(BuiltinRoleImages[RoleDigit0].height, 10);
  EXPECT_EQ(BuiltinRoleImages[RoleHundredPercent].width, 9);
  EXPECT_EQ(BuiltinRoleImages[RoleEmblemLarge].width, 32);
  PartImage light = ReadPartImage(BuiltinStatusLightImage, BuiltinStatusLightImageSize, 0);
  EXPECT_EQ(light.width, 16u);
  EXPECT_EQ(light.bitsPerPixel, 4);
  EXPECT_EQ(light.paletteCount, 16u);
}

}  // namespace
}  // namespace tandrel
