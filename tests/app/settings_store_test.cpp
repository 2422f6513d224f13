/*
 * Checks how settings reach the disk and come back: private permissions, replacement in one step,
 * links, and clearing up after killed saves. Every test works on the real path below
 * XDG_CONFIG_HOME, and the fixture deletes that folder before and after, so each starts without a
 * file. Saves write a temporary file named after the process and rename it into place, which is
 * what the failure, kill and clean-up tests aim at.
 */
#include "app/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "app/app_core.h"
#include "app/application.h"
#include "app/settings_file.h"
#include "base/error.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

std::filesystem::path SettingsPath() {
  // XDG_CONFIG_HOME must be set, because a path cannot be built from a null pointer. It must also
  // point to a scratch folder, since the fixture removes the tandrel folder in it with everything
  // inside.
  return std::filesystem::path(getenv("XDG_CONFIG_HOME")) / "tandrel" / "Tandrel.stg";
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove_all(SettingsPath().parent_path()); }
  // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
  void TearDown() override { std::filesystem::remove_all(SettingsPath().parent_path(), ignored); }
  std::error_code ignored;
};

TEST_F(SettingsStoreTest, SavedFileIsPrivateAndLoadsBack) {
  Application app;
  app.settings.port = 10777;
  app.settings.name = PString::From("Mona");
  auto item = std::make_unique<AddressBookItem>();
  item->name = PString::From("Bob");
  item->identifier = 4;
  item->key.fill(0x5A);
  app.addressBook.InsertItem(std::move(item));
  // SetUp removed the folder, so the save has to create it as well as the file.
  SaveSettings(app);

  struct stat info {};
  ASSERT_EQ(stat(SettingsPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SettingsPath().parent_path()),
                          std::filesystem::directory_iterator()),
            1);

  Application loaded;
  LoadSettings(loaded);
  EXPECT_EQ(loaded.settings.port, 10777u);
  EXPECT_EQ(loaded.settings.name.View(), "Mona");
  ASSERT_EQ(loaded.addressBook.Count(), 1u);
  EXPECT_EQ(loaded.addressBook.At(0)->key[31], 0x5A);
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldFileWhole) {
  Application app;
  app.settings.port = 1111;
  SaveSettings(app);
  std::ifstream before(SettingsPath(), std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(before)), {});

  // Something that cannot be replaced stands where the new file would be written.
  std::filesystem::path blocked = SettingsPath().string() + "." + std::to_string(getpid()) + ".new";
  // A folder with something in it can be neither opened for writing nor removed like a file, so
  // the save fails before it touches the settings.
  std::filesystem::create_directories(blocked / "inside");
  app.settings.port = 2222;
  EXPECT_NE(testing::RaisedCode([&] { SaveSettings(app); }), 0u);
  std::ifstream after(SettingsPath(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), old);
  Application loaded;
  LoadSettings(loaded);
  EXPECT_EQ(loaded.settings.port, 1111u);
}

TEST_F(SettingsStoreTest, KillingASaveNeverLeavesAFileThatFailsToLoad) {
  for (int round = 0; round < 20; ++round) {
    pid_t saver = fork();
    ASSERT_GE(saver, 0) << "cannot fork";
    if (saver == 0) {
      Application app;
      // The child never leaves this loop, so it cannot run on into the rest of the tests; only the
      // kill below ends it.
      for (uint32_t i = 0;; ++i) {
        app.settings.port = 1000 + i % 50000;
        app.settings.name = PString::From("round " + std::to_string(i));
        SaveSettings(app);
      }
    }
    // The delay grows from 500 to 500 + 19 * 700 = 13800 microseconds, so the kills fall at
    // different points of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 700));
    kill(saver, SIGKILL);
    waitpid(saver, nullptr, 0);
    std::ifstream file(SettingsPath(), std::ios::binary);
    if (!file) continue;  // killed before the first rename
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    Application loaded;
    // ApplySettingsFile is used because it reports a bad file; LoadSettings would quietly keep the
    // defaults. The file stays from round to round, so each kill may also strike while an older
    // one is being replaced.
    EXPECT_TRUE(ApplySettingsFile(loaded, bytes, nullptr)) << "round " << round << ": " << bytes.size() << " bytes";
    EXPECT_GE(loaded.settings.port, 1000u);
  }
}

TEST_F(SettingsStoreTest, MissingAndForeignFilesLeaveTheDefaults) {
  Application app;
  LoadSettings(app);
  EXPECT_EQ(app.settings.port, 10200u);
  std::filesystem::create_directories(SettingsPath().parent_path());
  // At 500 bytes the file is longer than a header, so it is refused for its content and not for
  // its length.
  std::ofstream(SettingsPath()) << std::string(500, 'x');
  LoadSettings(app);
  EXPECT_EQ(app.settings.port, 10200u);
}

TEST_F(SettingsStoreTest, StartUpLoadsAndQuitSaves) {
  Application first;
  first.settings.port = 0;
  first.settings.upnpOfferAnswered = true;
  first.settings.name = PString::From("Quinn");
  SaveSettings(first);

  Application app;
  AppCreate(app);
  EXPECT_EQ(app.settings.name.View(), "Quinn");
  EXPECT_TRUE(app.settings.upnpOfferAnswered);
  // Changed only in memory, so the value read back below can have reached the file only through
  // RequestQuit.
  app.settings.silence = 600;
  RequestQuit(app);
  Application next;
  LoadSettings(next);
  EXPECT_EQ(next.settings.silence, 600u);
}

std::string ReadWhole(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

size_t EntriesIn(const std::filesystem::path& folder) {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST_F(SettingsStoreTest, ASettingsFileThatIsALinkStaysALinkAndItsTargetIsReplaced) {
  // A dotfile manager keeps the real file elsewhere and links it in.
  std::filesystem::path folder = SettingsPath().parent_path();
  std::filesystem::path dotfiles = folder.parent_path() / "dotfiles-of-the-test";
  // This folder lies outside the one the fixture removes, so an earlier run may have left it
  // behind.
  std::filesystem::remove_all(dotfiles, ignored);
  std::filesystem::create_directories(dotfiles);
  std::filesystem::create_directories(folder);
  Application old;
  old.settings.port = 1111;
  std::vector<uint8_t> oldBytes = BuildSettingsFile(old, {});
  std::ofstream(dotfiles / "tandrel.stg", std::ios::binary)
      .write(reinterpret_cast<const char*>(oldBytes.data()), static_cast<std::streamsize>(oldBytes.size()));
  // Starts out readable by others, so the 0600 found later shows that the save made the target
  // private.
  std::filesystem::permissions(dotfiles / "tandrel.stg", std::filesystem::perms(0644));
  // A relative target is resolved from the folder of the link, not from the working folder.
  const std::filesystem::path link = "../dotfiles-of-the-test/tandrel.stg";
  std::filesystem::create_symlink(link, SettingsPath());

  Application app;
  LoadSettings(app);
  EXPECT_EQ(app.settings.port, 1111u);
  app.settings.port = 2222;
  SaveSettings(app);
  ASSERT_TRUE(std::filesystem::is_symlink(SettingsPath())) << "the link was replaced";
  EXPECT_EQ(std::filesystem::read_symlink(SettingsPath()), link);
  struct stat info {};
  ASSERT_EQ(stat((dotfiles / "tandrel.stg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  Application loaded;
  LoadSettings(loaded);
  EXPECT_EQ(loaded.settings.port, 2222u);
  // Nothing is left beside either.
  EXPECT_EQ(EntriesIn(folder), 1u);
  EXPECT_EQ(EntriesIn(dotfiles), 1u);

  // A link that leads nowhere is not replaced by a file either: the save fails.
  std::filesystem::remove(dotfiles / "tandrel.stg");
  std::filesystem::remove(dotfiles);
  // The target's folder is gone too, so there is nowhere to write the new file.
  EXPECT_NE(testing::RaisedCode([&] { SaveSettings(app); }), 0u);
  EXPECT_TRUE(std::filesystem::is_symlink(SettingsPath()));
  EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_F(SettingsStoreTest, StartUpRemovesWhatKilledSavesLeftAndNothingElse) {
  std::filesystem::path folder = SettingsPath().parent_path();
  std::filesystem::create_directories(folder);
  // A child that has ended and been waited for gives the number of a process that is no longer
  // running.
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  pid_t running = fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    pause();
    _exit(0);
  }
  auto temporary = [](long pid) { return "Tandrel.stg." + std::to_string(pid) + ".new"; };
  std::filesystem::path outside = folder.parent_path() / "outside-of-the-test";
  std::ofstream(outside) << "keep";
  // This process's own number counts as stale: it has not saved yet, so such a file must come from
  // an earlier process with the same number.
  const std::vector<std::string> stale = {temporary(gone), temporary(getpid())};
  // Besides the file of a live process, these are near misses of the name: an extra ending, a
  // leading zero, a letter in the number, no number, and another prefix.
  const std::vector<std::string> kept = {temporary(running), "Tandrel.stg." + std::to_string(gone) + ".new.bak",
                                         "Tandrel.stg.0" + std::to_string(gone) + ".new", "Tandrel.stg.12x.new",
                                         "Tandrel.stg..new", "other." + std::to_string(gone) + ".new"};
  for (const std::string& name : stale) std::ofstream(folder / name) << "half a save";
  for (const std::string& name : kept) std::ofstream(folder / name) << "not ours";
  // Of a gone process too, but a link and a folder: no save makes those.
  std::filesystem::create_symlink(outside, folder / temporary(gone + 100000));
  std::filesystem::create_directories(folder / temporary(gone + 200000));

  Application app;
  AppCreate(app);
  // Only now may the paused child end; during AppCreate it had to be alive for its file to be
  // kept.
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / temporary(gone + 100000)));
  EXPECT_TRUE(std::filesystem::is_directory(folder / temporary(gone + 200000)));
  EXPECT_EQ(ReadWhole(outside), "keep");
  // It lies beside the settings folder, where TearDown does not reach.
  std::filesystem::remove(outside);
}

}  // namespace
}  // namespace tandrel
