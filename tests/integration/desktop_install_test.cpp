// The program as a desktop citizen: its desktop entry is valid and names the class
// its windows carry and the icon it installs, and `cmake --install` puts the
// programs, the entry and the icons under the prefix.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/integration/peer_process.h"
#include "tests/ui/platform/xvfb_server.h"
#include "ui/platform/sdl/sdl_display.h"

namespace tandrel::integration {
namespace {

// Checks the desktop entry and icons in the source tree, then installs into a temporary folder and
// compares the installed copies with those same sources byte by byte. The entry path and the icon
// list serve both tests, so they decide what has to exist and what has to be installed. The
// install test also runs the installed programs and finally counts the files, which catches
// anything the lists do not name.
const std::string Source = TANDREL_SOURCE_DIR;
const std::string EntryPath = Source + "/desktop/tandrel.desktop";
// Relative to the hicolor folder, which is laid out alike in the sources and under the prefix. An
// icon added to the install must be added here too, or the file count at the end no longer
// matches.
const std::vector<std::string> IconFiles = {
    "16x16/apps/tandrel.png", "22x22/apps/tandrel.png",   "24x24/apps/tandrel.png",
    "32x32/apps/tandrel.png", "48x48/apps/tandrel.png",   "64x64/apps/tandrel.png",
    "128x128/apps/tandrel.png", "256x256/apps/tandrel.png", "scalable/apps/tandrel.svg",
};

// A file that cannot be opened gives an empty string rather than an error, which is why the icon
// check tests for emptiness before it compares.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The keys of the entry's [Desktop Entry] group.
std::map<std::string, std::string> EntryKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(text);
  std::string line;
  bool inGroup = false;
  while (std::getline(lines, line)) {
    // Every group header decides anew, so keys of a later group cannot overwrite those of the main
    // one.
    if (line.starts_with("[")) inGroup = line == "[Desktop Entry]";
    const size_t equals = line.find('=');
    // Split at the first equals sign: "Exec=a --b=c" gives the key "Exec" and the value "a --b=c".
    if (inGroup && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

TEST(DesktopEntry, IsValidAndNamesTheWindowsClassTheProgramAndItsIcon) {
  const std::map<std::string, std::string> keys = EntryKeys(ReadAll(EntryPath));
  EXPECT_EQ(keys.at("Type"), "Application");
  EXPECT_EQ(keys.at("Name"), "Tandrel");
  EXPECT_EQ(keys.at("Exec"), "tandrel");
  EXPECT_EQ(keys.at("StartupWMClass"), WindowClassName) << "docks match windows to the entry by this";
  EXPECT_EQ(keys.at("Icon"), "tandrel");
  for (const std::string& icon : IconFiles)
    EXPECT_TRUE(std::filesystem::is_regular_file(Source + "/desktop/icons/hicolor/" + icon)) << icon;
  // The skip comes after the checks that need no tool, so those count on every machine.
  if (!testing::ToolOnPath("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
  ChildProcess validate("desktop-file-validate", {EntryPath});
  EXPECT_EQ(validate.Wait(10000), 0) << validate.Transcript();
  EXPECT_TRUE(validate.Lines().empty()) << "no hints or warnings either:\n" << validate.Transcript();
}

TEST(Install, PutsTheProgramsTheEntryAndTheIconsUnderThePrefix) {
  if (!testing::ToolOnPath("cmake")) GTEST_SKIP() << "cmake is not on PATH";
  TempFolder root;
  // DESTDIR is put in front of the prefix, so the files land in opt/tandrel-test inside the
  // temporary folder and the real /opt stays untouched.
  ChildProcess install("cmake", {"--install", TANDREL_BINARY_DIR, "--prefix", "/opt/tandrel-test"},
                       {"DESTDIR=" + root.Path()});
  ASSERT_EQ(install.Wait(60000), 0) << install.Transcript();
  const std::string prefix = root.PathOf("opt/tandrel-test");

  for (const char* program : {"bin/tandrel", "bin/tandrel-peer"}) {
    struct stat info {};
    ASSERT_EQ(stat((prefix + "/" + program).c_str(), &info), 0) << program;
    EXPECT_TRUE(S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR)) << program;
  }
  ChildProcess version(prefix + "/bin/tandrel", {"--version"}, {"DISPLAY"});
  EXPECT_EQ(version.Wait(5000), 0) << version.Transcript();
  // This must stop the test on failure, as the next line reads the first element.
  ASSERT_EQ(version.Lines().size(), 1u) << version.Transcript();
  EXPECT_EQ(version.Lines()[0], std::string("tandrel ") + ProgramVersion());
  ChildProcess peer(prefix + "/bin/tandrel-peer", {"--help"});
  EXPECT_EQ(peer.Wait(5000), 0) << peer.Transcript();

  EXPECT_TRUE(ReadAll(prefix + "/share/applications/tandrel.desktop") == ReadAll(EntryPath));
  for (const std::string& icon : IconFiles) {
    const std::string installed = ReadAll(prefix + "/share/icons/hicolor/" + icon);
    EXPECT_FALSE(installed.empty()) << icon;
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
    EXPECT_TRUE(installed == ReadAll(Source + "/desktop/icons/hicolor/" + icon)) << icon;
  }
  // Nothing else: no headers, libraries or tools beside them.
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path()))
    files += entry.is_regular_file();
  // Two programs, one entry and nine icons make 12; folders add nothing to the count.
  EXPECT_EQ(files, 2 + 1 + IconFiles.size());
}

}  // namespace
}  // namespace tandrel::integration
