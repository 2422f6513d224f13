/*
 * Runs the file layer against real files, folders, links and a pipe in a temporary folder. An item
 * is found from a location, an optional record of folder names and a final name, and failures come
 * back as raised codes that RaisedCode turns into values to compare. The location is taken from an
 * open item, so that item has to stay open while the location is used. Several tests build on the
 * state left by their earlier steps, such as a file that was just created or a guard that is still
 * open, so the order of the steps matters.
 */
#include "base/file_item.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/error.h"
#include "base/pstring.h"
#include "tests/support/child_process.h"
#include "tests/support/raised_code.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

using testing::RaisedCode;
using testing::ScopedEnvironment;

// The result is usually a temporary. What Ref() refers to lasts until the end of the full
// expression, which covers the call it is passed to but no later statement.
PString Name(std::string_view text) { return PString::From(text); }

const PString DataType = PString::From("data");

std::string ReadAll(FileItem* item) {
  // On entry length is the most to read, here 1 MiB; afterwards it is what was read. Longer
  // content would be cut, so tests with larger files need another way to read them.
  size_t length = 1 << 20;
  MemBlock block = FileRead(item, 0, &length, 0);
  return block ? std::string(reinterpret_cast<const char*>(block.get()), length) : std::string();
}

// Copies the bytes, so the block does not depend on the string they came from and can be passed on
// to FileWriteAll.
MemBlock BlockOf(std::string_view bytes) { return MemBlockDuplicate(bytes.data(), bytes.size()); }

// Each test gets a new temporary folder, opened as an item so that its location can serve as the
// starting point. TearDown also runs after a failed SetUp and then closes a null item, which is
// allowed.
class FileItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    folder = FileOpenNativePath(temp.Path(), FileFlagRead, nullptr, nullptr);
  }
  void TearDown() override { FileClose(folder); }

  FileLocation Here() const { return FileLocationOf(folder); }
  FileItem* Open(std::string_view name, uint32_t flags = FileFlagRead) {
    return FileOpen(Here(), nullptr, 0, Name(name).Ref(), flags);
  }
  FileItem* Create(std::string_view name, uint32_t flags, uint32_t mode = 0666) {
    return FileCreate(Here(), nullptr, 0, Name(name).Ref(), DataType.Ref(), flags, mode);
  }
  // Gives the code raised by opening, or 0 if the open succeeds. The item is closed at once, so a
  // successful probe leaves no opener behind to disturb the sharing checks that follow.
  ErrorCode OpenCode(std::string_view name, uint32_t flags = FileFlagRead) {
    return RaisedCode([&] { FileClose(Open(name, flags)); });
  }

  testing::TempFolder temp;
  FileItem* folder = nullptr;
};

TEST_F(FileItemTest, ProgramFolderIsMadeOnFirstSaveAndOpensTheSettingsFile) {
  const std::string config = temp.PathOf("config");
  ScopedEnvironment xdg("XDG_CONFIG_HOME", config.c_str());
  // The configuration folder does not exist yet, and trying to read from it must end in the
  // ordinary code for a missing file.
  EXPECT_EQ(RaisedCode([] { FileOpen(FileLocationProgram, nullptr, 0, Name("Tandrel.stg").Ref(), FileFlagRead); }),
            ErrFsNoSuchFile);

  FileItem* created = FileCreate(FileLocationProgram, nullptr, 0, Name("Tandrel.stg").Ref(), DataType.Ref(),
                                 FileFlagWrite | FileFlagReplace, 0600);
  FileWriteAll(created, BlockOf("settings"), 8);
  FileClose(created);
  struct stat info {};
  ASSERT_EQ(stat((config + "/tandrel").c_str(), &info), 0);
  // The mask drops the bits for the file type and keeps the permissions. The folder that was made
  // on the way is open to its owner alone, and the file has the mode passed to FileCreate.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((config + "/tandrel/Tandrel.stg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Any location from 1 to 255 is the program's folder.
  FileItem* opened = FileOpen(200, nullptr, 0, Name("Tandrel.stg").Ref(), FileFlagRead);
  EXPECT_EQ(ReadAll(opened), "settings");
  EXPECT_EQ(FileItemNativePath(opened), config + "/tandrel/Tandrel.stg");
  FileClose(opened);
}

TEST_F(FileItemTest, ReadsAtOffsets) {
  std::string content(150, '\0');
  // Each byte holds its own offset, so the comparison below would notice data taken from the wrong
  // place.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i);
  ASSERT_TRUE(temp.WriteFile("f", content));
  FileItem* item = Open("f");
  EXPECT_EQ(FileSize(item, 0), 150u);
  EXPECT_EQ(FileSize(item, FileStreamSecond), 0u);

  // Asks for more than there is: from offset 100 of 150 bytes only 50 are left, and length is
  // lowered to that.
  size_t length = 1000;
  MemBlock block = FileRead(item, 100, &length, 0);
  ASSERT_TRUE(block);
  EXPECT_EQ(length, 50u);
  EXPECT_EQ(std::memcmp(block.get(), content.data() + 100, 50), 0);

  // Exactly at the end, one past it and far beyond any 32-bit offset: each gives an empty block
  // and a length of 0 and raises nothing.
  for (uint64_t offset : {150ull, 151ull, 1ull << 40}) {
    length = 10;
    EXPECT_FALSE(FileRead(item, offset, &length, 0));
    EXPECT_EQ(length, 0u);
  }
  length = 10;
  EXPECT_FALSE(FileRead(item, 0, &length, FileStreamSecond));
  EXPECT_EQ(length, 0u);
  length = 0;
  EXPECT_FALSE(FileRead(item, 0, &length, 0));
  // Length is both the request and the answer, so a call without it is refused.
  EXPECT_EQ(RaisedCode([&] { FileRead(item, 0, nullptr, 0); }), ErrInvalidValue);
  FileClose(item);
}

TEST_F(FileItemTest, WriteAllReplacesTheWholeContent) {
  ASSERT_TRUE(temp.WriteFile("f", std::string(100, 'x')));
  FileItem* item = Open("f", FileFlagWrite);
  // The new content is shorter than the old 100 bytes. If the file were not cut, 90 old bytes
  // would remain after it.
  FileWriteAll(item, BlockOf("0123456789"), 10);
  EXPECT_EQ(temp.ReadFile("f"), "0123456789");
  EXPECT_EQ(FileSize(item, 0), 10u);
  FileWriteAll(item, BlockOf(std::string(300, 'y')), 300);
  EXPECT_EQ(temp.ReadFile("f"), std::string(300, 'y'));

  // Unlike FileWriteAll, this changes only the bytes it covers: 298 and 299 are overwritten and
  // two more are added, which makes 302.
  FileWrite(item, 298, "zzzz", 4);
  EXPECT_EQ(temp.ReadFile("f"), std::string(298, 'y') + "zzzz");
  // Null data is accepted when the length is 0.
  FileWrite(item, 0, nullptr, 0);
  FileClose(item);
}

TEST_F(FileItemTest, WriteAllRefusals) {
  ASSERT_TRUE(temp.WriteFile("f", "abc"));
  FileItem* item = Open("f", FileFlagWrite);
  EXPECT_EQ(RaisedCode([&] { FileWriteAll(nullptr, BlockOf("x"), 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { FileWriteAll(item, MemBlock(), 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { FileWriteAll(item, BlockOf("x"), 0); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { FileWriteAll(folder, BlockOf("x"), 1); }), ErrFsNotFile);
  FileItem* readOnly = Open("f");
  EXPECT_EQ(RaisedCode([&] { FileWriteAll(readOnly, BlockOf("x"), 1); }), ErrAccessDenied);
  EXPECT_EQ(RaisedCode([&] { FileWrite(readOnly, 0, "x", 1); }), ErrAccessDenied);
  FileClose(readOnly);
  // The refused writes must leave the content alone; a file emptied before the access check would
  // show here.
  EXPECT_EQ(temp.ReadFile("f"), "abc");
  FileClose(item);
  // A closed item, its memory since reused or not, is only recognised as stale.
  EXPECT_EQ(RaisedCode([&] { FileWriteAll(item, BlockOf("x"), 1); }), ErrInvalidObject);
}

TEST_F(FileItemTest, StaleAndNullItems) {
  ASSERT_TRUE(temp.WriteFile("f", "abc"));
  FileItem* item = Open("f");
  FileClose(item);
  // The two cases have different codes: a closed item is an invalid object, while a null one is an
  // invalid value.
  EXPECT_EQ(RaisedCode([&] { FileSize(item, 0); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { FileSize(nullptr, 0); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { FileOpen(FileLocationOf(item), nullptr, 0, Name("x").Ref(), 1); }), ErrInvalidObject);
  // Locations follow the same split: 0 is an invalid value, and a number that belongs to no open
  // item is an invalid object.
  EXPECT_EQ(RaisedCode([&] { FileOpen(0, nullptr, 0, Name("x").Ref(), 1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { FileOpen(0x12345678, nullptr, 0, Name("x").Ref(), 1); }), ErrInvalidObject);
  char name[16];
  // For a stale item the name functions return a length of 0 instead of raising.
  EXPECT_EQ(FileDisplayName(item, name, sizeof name), 0u);
  EXPECT_EQ(FileTypeName(item, name, sizeof name), 0u);
  // Closing accepts none, stale items and volume locations.
  FileClose(item);
  FileClose(nullptr);
  // This pointer is really a location number, so FileClose has to recognise it without reading any
  // memory through it.
  FileClose(reinterpret_cast<FileItem*>(FileLocationVolume(3)));
}

TEST_F(FileItemTest, OpenKindsAndTheirRefusals) {
  ASSERT_TRUE(temp.WriteFile("file", "abc"));
  ASSERT_TRUE(temp.MakeFolder("sub"));
  // Opening a pipe for reading normally blocks until something opens it for writing, so a plain
  // open would hang the test here.
  ASSERT_EQ(mkfifo(temp.PathOf("pipe").c_str(), 0600), 0);

  EXPECT_EQ(OpenCode("sub"), ErrFsNotFile);
  EXPECT_EQ(OpenCode("missing"), ErrFsNoSuchFile);
  EXPECT_EQ(OpenCode("pipe"), ErrFsNotFile);  // and it did not wait for a writer
  EXPECT_EQ(RaisedCode([&] { FolderOpen(Here(), nullptr, 0, Name("file").Ref(), 1); }), ErrFsNotFolder);
  EXPECT_EQ(RaisedCode([&] { FolderOpen(Here(), nullptr, 0, Name("missing").Ref(), 1); }), ErrFsNoSuchFolder);
  // Each opener reports a missing name in its own terms: no such file, no such folder or no such
  // item.
  EXPECT_EQ(RaisedCode([&] { FileOpenItem(Here(), nullptr, 0, Name("missing").Ref(), 1); }), ErrFsNoSuchItem);

  FileItem* sub = FileOpenItem(Here(), nullptr, 0, Name("sub").Ref(), 1);
  EXPECT_EQ(FileItemKind(sub), FileKindFolder);
  // FileOpenItem accepts files and folders alike, so the check for a file is made when content is
  // asked for.
  EXPECT_EQ(RaisedCode([&] { FileSize(sub, 0); }), ErrFsNotFile);
  size_t length = 4;
  EXPECT_EQ(RaisedCode([&] { FileRead(sub, 0, &length, 0); }), ErrFsNotFile);
  FileClose(sub);
  FileItem* file = FileOpenItem(Here(), nullptr, 0, Name("file").Ref(), 1);
  EXPECT_EQ(FileItemKind(file), FileKindFile);
  EXPECT_EQ(ReadAll(file), "abc");
  FileClose(file);
}

TEST_F(FileItemTest, NamesCannotReachOutOfTheFolder) {
  ASSERT_TRUE(temp.MakeFolder("inner"));
  // Placed beside inner so that "../secret" names a file that exists. The refusal below therefore
  // comes from the name and not from a missing file.
  ASSERT_TRUE(temp.WriteFile("secret", "s"));
  FileItem* inner = FolderOpen(Here(), nullptr, 0, Name("inner").Ref(), 1);
  for (std::string_view name : {"../secret", "..", ".", "/etc/passwd", "a/b", "..\\secret", "?", "?secret"}) {
    EXPECT_EQ(RaisedCode([&] { FileClose(FileOpen(FileLocationOf(inner), nullptr, 0, Name(name).Ref(), 1)); }),
              ErrFsNoSuchFile)
        << name;
    // The same names give a different code when creating: a name that cannot be used is a bad
    // name, whereas opening it only finds no file.
    EXPECT_EQ(RaisedCode([&] {
                FileClose(FileCreate(FileLocationOf(inner), nullptr, 0, Name(name).Ref(), DataType.Ref(),
                                     FileFlagWrite, 0666));
              }),
              ErrFsBadName)
        << name;
  }
  // The names inside a path record are held to the same rule; here the record, not the final name,
  // tries to go up.
  const std::vector<uint8_t> record = MakePathRecord({".."});
  EXPECT_EQ(RaisedCode([&] { FileOpen(FileLocationOf(inner), record.data(), record.size(), Name("secret").Ref(), 1); }),
            ErrFsNoSuchFile);
  FileClose(inner);
}

TEST_F(FileItemTest, NamesWithoutExactFormOpenThroughTheirStandIns) {
  ASSERT_TRUE(temp.WriteFile("\xE6\x97\xA5\xE6\x9C\xAC.wav", "cjk"));
  ASSERT_TRUE(temp.WriteFile("a:b.wav", "colon"));
  ASSERT_TRUE(temp.WriteFile("raw\xFF", "raw"));
  ASSERT_TRUE(temp.WriteFile("caf\xC3\xA9", "exact"));

  struct Case {
    const char* disk;
    const char* shown;
    const char* content;
  } cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC.wav", "??.wav", "cjk"},
      {"a:b.wav", "a?b.wav", "colon"},
      {"raw\xFF", "raw?", "raw"},
      {"caf\xC3\xA9", "caf\xE9", "exact"},
  };
  for (const Case& c : cases) {
    uint8_t shown[256];
    // Opening by the native path fills in the name the program would see. The same text is then
    // used as a plain name, which must lead back to the same file.
    FileItem* byPath = FileOpenNativePath(temp.PathOf(c.disk), 1, shown, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(shown + 1), shown[0]), c.shown);
    FileClose(byPath);
    FileItem* item = Open(c.shown);
    EXPECT_EQ(ReadAll(item), c.content) << c.shown;
    FileClose(item);
  }
  // The program's text form of a path finds the same file.
  const std::string programPath = temp.Path() + "/??.wav";
  FileItem* item = FileOpenPath(programPath.data(), programPath.size(), 1, nullptr, nullptr);
  EXPECT_EQ(ReadAll(item), "cjk");
  FileClose(item);
}

TEST_F(FileItemTest, LinksAreAliases) {
  ASSERT_TRUE(temp.MakeFolder("target"));
  ASSERT_TRUE(temp.WriteFile("target/inside.txt", "in"));
  ASSERT_TRUE(temp.MakeLink("a.lnk", "target"));
  ASSERT_TRUE(temp.MakeLink("plain", temp.PathOf("target")));
  ASSERT_TRUE(temp.MakeLink("dangling", "nowhere"));
  ASSERT_TRUE(temp.MakeLink("file-link", "target/inside.txt"));

  // FolderOpen follows the link and reports the target's path, while FileOpenItem stops at the
  // link and reports the link's own path. A link needs no .lnk ending for this, and its target may
  // be relative or absolute.
  for (const char* link : {"a.lnk", "plain"}) {
    FileItem* followed = FolderOpen(Here(), nullptr, 0, Name(link).Ref(), 1);
    EXPECT_EQ(FileItemKind(followed), FileKindFolder);
    EXPECT_EQ(FileItemNativePath(followed), temp.PathOf("target"));
    FileClose(followed);
    FileItem* alias = FileOpenItem(Here(), nullptr, 0, Name(link).Ref(), 1);
    EXPECT_EQ(FileItemKind(alias), FileKindAlias);
    EXPECT_EQ(FileItemNativePath(alias), temp.PathOf(link));
    FileClose(alias);
  }
  FileItem* viaFileLink = Open("file-link");
  EXPECT_EQ(ReadAll(viaFileLink), "in");
  FileClose(viaFileLink);

  EXPECT_EQ(RaisedCode([&] { FolderOpen(Here(), nullptr, 0, Name("dangling").Ref(), 1); }), ErrFsNoSuchFolder);
  EXPECT_EQ(OpenCode("dangling"), ErrFsNoSuchFile);
  // The link itself exists even though its target does not, so it can still be opened as an item.
  FileItem* dangling = FileOpenItem(Here(), nullptr, 0, Name("dangling").Ref(), 1);
  EXPECT_EQ(FileItemKind(dangling), FileKindAlias);
  FileClose(dangling);

  // Creating over a link or with an alias name is refused.
  EXPECT_EQ(RaisedCode([&] { Create("b.lnk", FileFlagWrite); }), ErrFsBadName);
  // Following the link here would have emptied the file behind it; the next check makes sure that
  // its content is still there.
  EXPECT_EQ(RaisedCode([&] { Create("file-link", FileFlagWrite | FileFlagReplace); }), ErrFsBadName);
  EXPECT_EQ(temp.ReadFile("target/inside.txt"), "in");
}

TEST_F(FileItemTest, MissingNameFollowsItsLnkLink) {
  ASSERT_TRUE(temp.MakeFolder("target"));
  ASSERT_TRUE(temp.MakeLink("x.lnk", "target"));
  // No entry is called x, so the name is tried again with .lnk added. An alias opened this way
  // reports the real name on disk, x.lnk.
  FileItem* followed = FolderOpen(Here(), nullptr, 0, Name("x").Ref(), 1);
  EXPECT_EQ(FileItemNativePath(followed), temp.PathOf("target"));
  FileClose(followed);
  FileItem* alias = FileOpenItem(Here(), nullptr, 0, Name("x").Ref(), 1);
  EXPECT_EQ(FileItemKind(alias), FileKindAlias);
  EXPECT_EQ(FileItemNativePath(alias), temp.PathOf("x.lnk"));
  FileClose(alias);
}

TEST_F(FileItemTest, CreateDispositions) {
  EXPECT_EQ(RaisedCode([&] { FileCreate(Here(), nullptr, 0, Name("f").Ref(), nullptr, FileFlagWrite); }),
            ErrInvalidValue);
  // An empty type is refused just like a null one.
  EXPECT_EQ(RaisedCode([&] { FileCreate(Here(), nullptr, 0, Name("f").Ref(), Name("").Ref(), FileFlagWrite); }),
            ErrInvalidValue);
  for (const char* bad : {".hidden", "name.", "name ", "a/b", ""}) {
    EXPECT_EQ(RaisedCode([&] { Create(bad, FileFlagWrite); }), ErrFsBadName) << bad;
  }

  FileItem* item = Create("f", FileFlagWrite);
  FileWrite(item, 0, "first", 5);
  FileClose(item);
  // Without a disposition flag, an existing file is an error. OpenOrCreate keeps the content, as
  // the read of "first" shows, and Replace cuts it to nothing.
  EXPECT_EQ(RaisedCode([&] { Create("f", FileFlagWrite); }), ErrFsNameExists);
  item = Create("f", FileFlagWrite | FileFlagOpenOrCreate);
  EXPECT_EQ(ReadAll(item), "first");
  FileClose(item);
  item = Create("f", FileFlagWrite | FileFlagReplace);
  EXPECT_EQ(FileSize(item, 0), 0u);
  FileWrite(item, 0, "hello world", 11);
  FileClose(item);
  // Replacing empties the file even for an opener that only reads.
  item = Create("f", FileFlagRead | FileFlagReplace);
  EXPECT_EQ(FileSize(item, 0), 0u);
  FileClose(item);

  const std::vector<uint8_t> record = MakePathRecord({"no-such-folder"});
  EXPECT_EQ(RaisedCode([&] {
              FileCreate(Here(), record.data(), record.size(), Name("f").Ref(), DataType.Ref(), FileFlagWrite);
            }),
            ErrFsNoSuchFolder);
  ASSERT_TRUE(temp.MakeFolder("sub"));
  // Replace applies to files only; it does not remove a folder that has the same name.
  EXPECT_EQ(RaisedCode([&] { Create("sub", FileFlagWrite | FileFlagReplace); }), ErrFsNotFile);
}

TEST_F(FileItemTest, CreateModeKeepsOthersOut) {
  // Fixes the mask so that the result does not depend on the environment: 0666 would become 0644
  // under 022, while the requested 0600 stays as it is. The mask belongs to the whole process, so
  // it is put back right after the create.
  const mode_t oldMask = umask(022);
  FileItem* item = Create("secret", FileFlagWrite, 0600);
  umask(oldMask);
  FileClose(item);
  struct stat info {};
  ASSERT_EQ(stat(temp.PathOf("secret").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileItemTest, SharingBetweenOpeners) {
  ASSERT_TRUE(temp.WriteFile("f", "abc"));
  // A reader that denies writing still lets other readers in. A plain writer is refused, but one
  // that allows the retry gets an item it can only read.
  FileItem* guard = Open("f", FileFlagRead | FileFlagDenyWrite);
  EXPECT_EQ(OpenCode("f", FileFlagRead), 0u);
  EXPECT_EQ(OpenCode("f", FileFlagWrite), ErrFsItemOpen);
  FileItem* downgraded = Open("f", FileFlagWrite | FileFlagRetryReadOnly);
  EXPECT_EQ(RaisedCode([&] { FileWrite(downgraded, 0, "x", 1); }), ErrAccessDenied);
  EXPECT_EQ(ReadAll(downgraded), "abc");
  FileClose(downgraded);
  FileClose(guard);
  EXPECT_EQ(OpenCode("f", FileFlagWrite), 0u);

  FileItem* writer = Open("f", FileFlagWrite);
  // The rule works in both directions: denying writers fails while one already has the file open.
  EXPECT_EQ(OpenCode("f", FileFlagRead | FileFlagDenyWrite), ErrFsItemOpen);
  EXPECT_EQ(OpenCode("f", FileFlagRead), 0u);
  FileClose(writer);

  FileItem* alone = Open("f", FileFlagRead | FileFlagDenyRead);
  EXPECT_EQ(OpenCode("f", FileFlagRead), ErrFsItemOpen);
  // The retry as a reader does not help, because the holder denies reading as well.
  EXPECT_EQ(OpenCode("f", FileFlagRead | FileFlagRetryReadOnly), ErrFsItemOpen);
  FileClose(alone);
  EXPECT_EQ(OpenCode("f", FileFlagRead), 0u);
}

// Root passes every permission check, so the read-only file is tried as nobody.
TEST_F(FileItemTest, ReadOnlyFileOpensForReadingOnly) {
  ASSERT_TRUE(temp.WriteFile("ro", "keep"));
  ASSERT_EQ(chmod(temp.PathOf("ro").c_str(), 0444), 0);
  // The child may run as another user and has to be able to enter this folder, so others get read
  // and search permission.
  ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
  ASSERT_TRUE(temp.MakeFolder("open"));
  ASSERT_EQ(chmod(temp.PathOf("open").c_str(), 0777), 0);
  const std::string path = temp.Path();
  // Privileges that are given up cannot be taken back, so this runs in a child process. Each check
  // returns its own number, so the status tells which one failed; 77 means that the user could not
  // be changed, and the test is skipped.
  const int result = testing::RunInChild([&]() -> int {
    // The group has to change first, because after setuid the process no longer has the right to
    // change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 77;
    FileItem* here = FileOpenNativePath(path, 1, nullptr, nullptr);
    if (RaisedCode([&] { FileOpen(FileLocationOf(here), nullptr, 0, Name("ro").Ref(), FileFlagWrite); }) !=
        ErrAccessDenied) {
      return 1;
    }
    FileItem* item =
        FileOpen(FileLocationOf(here), nullptr, 0, Name("ro").Ref(), FileFlagWrite | FileFlagRetryReadOnly);
    if (RaisedCode([&] { FileWriteAll(item, MemBlockDuplicate("x", 1), 1); }) != ErrAccessDenied) return 2;
    if (ReadAll(item) != "keep") return 3;
    // Even without the write flag, Replace needs permission to empty the file, so it is refused
    // for a read-only one.
    if (RaisedCode([&] {
          FileCreate(FileLocationOf(here), nullptr, 0, Name("ro").Ref(), Name("data").Ref(), FileFlagReplace);
        }) != ErrAccessDenied) {
      return 6;
    }
    // Refused the cut, the retry opens what is there as it is.
    FileItem* kept = FileCreate(FileLocationOf(here), nullptr, 0, Name("ro").Ref(), Name("data").Ref(),
                                FileFlagReplace | FileFlagRetryReadOnly);
    if (ReadAll(kept) != "keep") return 5;
    // A new file made read-only has nothing to cut.
    FileItem* writable = FileOpenNativePath(path + "/open", 1, nullptr, nullptr);
    // The mode applies to the new file at once, so an attempt to cut it after creation would be
    // refused. It is empty already, and the call must succeed.
    if (RaisedCode([&] {
          FileCreate(FileLocationOf(writable), nullptr, 0, Name("fresh").Ref(), Name("data").Ref(), FileFlagReplace,
                     0444);
        }) != 0) {
      return 7;
    }
    if (RaisedCode([&] {
          FileCreate(FileLocationOf(here), nullptr, 0, Name("new").Ref(), Name("data").Ref(), FileFlagWrite);
        }) != ErrAccessDenied) {
      return 4;
    }
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(result, 0);
}

TEST_F(FileItemTest, FoldersAreCreatedOpenedAndReplaced) {
  FileItem* made = FolderCreate(Here(), nullptr, 0, Name("new").Ref(), 0);
  EXPECT_EQ(FileItemKind(made), FileKindFolder);
  FileClose(made);
  EXPECT_EQ(RaisedCode([&] { FolderCreate(Here(), nullptr, 0, Name("new").Ref(), 0); }), ErrFsNameExists);
  // The folder exists now, so OpenOrCreate returns it instead of raising as the plain call does.
  made = FolderCreate(Here(), nullptr, 0, Name("new").Ref(), FileFlagOpenOrCreate);
  EXPECT_EQ(FileItemNativePath(made), temp.PathOf("new"));
  FileClose(made);
  // Replacing takes only an empty folder.
  made = FolderCreate(Here(), nullptr, 0, Name("new").Ref(), FileFlagReplace);
  FileClose(made);
  ASSERT_TRUE(temp.WriteFile("new/keep", "k"));
  // With a file inside, Replace fails with the code for an existing name, and the content has to
  // survive the attempt.
  EXPECT_EQ(RaisedCode([&] { FolderCreate(Here(), nullptr, 0, Name("new").Ref(), FileFlagReplace); }),
            ErrFsNameExists);
  EXPECT_EQ(temp.ReadFile("new/keep"), "k");

  ASSERT_TRUE(temp.WriteFile("file", "f"));
  // OpenOrCreate accepts an existing folder but not a file under that name.
  EXPECT_EQ(RaisedCode([&] { FolderCreate(Here(), nullptr, 0, Name("file").Ref(), FileFlagOpenOrCreate); }),
            ErrFsNameExists);
  EXPECT_EQ(RaisedCode([&] { FolderCreate(Here(), nullptr, 0, Name("x.lnk").Ref(), 0); }), ErrFsBadName);
  EXPECT_EQ(RaisedCode([&] { FolderCreate(Here(), nullptr, 0, Name("bad?").Ref(), 0); }), ErrFsBadName);
  const std::vector<uint8_t> record = MakePathRecord({"missing"});
  EXPECT_EQ(RaisedCode([&] { FolderCreate(Here(), record.data(), record.size(), Name("x").Ref(), 0); }),
            ErrFsNoSuchFolder);

  // An alias to a folder is opened as that folder.
  ASSERT_TRUE(temp.MakeLink("to-new", "new"));
  made = FolderCreate(Here(), nullptr, 0, Name("to-new").Ref(), FileFlagOpenOrCreate);
  // The path is that of the target, which shows that the link was followed and that no second
  // folder was made.
  EXPECT_EQ(FileItemNativePath(made), temp.PathOf("new"));
  FileClose(made);
}

TEST_F(FileItemTest, PathRecords) {
  ASSERT_TRUE(temp.MakeFolder("a"));
  ASSERT_TRUE(temp.MakeFolder("a/b"));
  ASSERT_TRUE(temp.WriteFile("a/b/c.txt", "deep"));
  ASSERT_TRUE(temp.MakeLink("to-a", "a"));

  // The record lists the folders from the starting location downwards. Its first name is a link,
  // and the item's path shows the real folder a in its place.
  const std::vector<uint8_t> record = MakePathRecord({"to-a", "b"});
  FileItem* item = FileOpen(Here(), record.data(), record.size(), Name("c.txt").Ref(), 1);
  EXPECT_EQ(FileItemNativePath(item), temp.PathOf("a/b/c.txt"));
  EXPECT_EQ(ReadAll(item), "deep");
  FileClose(item);
  // Without a final name the record's last name is the item.
  const std::vector<uint8_t> toFile = MakePathRecord({"a", "b", "c.txt"});
  item = FileOpen(Here(), toFile.data(), toFile.size(), nullptr, 1);
  EXPECT_EQ(ReadAll(item), "deep");
  FileClose(item);

  // A record cut short or with a bad count forms no path.
  EXPECT_EQ(RaisedCode([&] { FileOpen(Here(), record.data(), record.size() - 1, Name("c.txt").Ref(), 1); }),
            ErrFsNoSuchFile);
  // The position of the bad name decides the code. With a final name after it, it stands for a
  // folder that cannot exist; as the last name of the record, it is the item to create and counts
  // as a bad name.
  const std::vector<uint8_t> badInside = MakePathRecord({"a", "b:c"});
  EXPECT_EQ(RaisedCode([&] {
              FileCreate(Here(), badInside.data(), badInside.size(), Name("x").Ref(), DataType.Ref(), 2);
            }),
            ErrFsNoSuchFolder);
  EXPECT_EQ(RaisedCode([&] { FileCreate(Here(), badInside.data(), badInside.size(), nullptr, DataType.Ref(), 2); }),
            ErrFsBadName);
}

TEST_F(FileItemTest, ParentsUpToTheRoot) {
  ASSERT_TRUE(temp.MakeFolder("a"));
  FileItem* a = FolderOpen(Here(), nullptr, 0, Name("a").Ref(), 1);
  FileItem* parent = FileParent(FileLocationOf(a), 1);
  EXPECT_EQ(FileItemNativePath(parent), temp.Path());
  FileClose(parent);
  FileClose(a);

  FileItem* root = FileOpenNativePath("/", 1, nullptr, nullptr);
  EXPECT_EQ(RaisedCode([&] { FileParent(FileLocationOf(root), 1); }), ErrFsNoSuchFolder);
  // With FileFlagNoneAtTop the root gives a null item instead of raising, so a caller can walk
  // upwards until it gets null.
  EXPECT_EQ(FileParent(FileLocationOf(root), FileFlagNoneAtTop | 1), nullptr);
  FileItem* top = FileOpenNativePath("/tmp", 1, nullptr, nullptr);
  parent = FileParent(FileLocationOf(top), 1);
  EXPECT_EQ(FileItemNativePath(parent), "/");
  FileClose(parent);
  FileClose(top);
  FileClose(root);
}

TEST_F(FileItemTest, OpenByFullPath) {
  ASSERT_TRUE(temp.WriteFile("song.wav", "RIFF"));
  ASSERT_TRUE(temp.MakeLink("link", "song.wav"));
  ASSERT_TRUE(temp.MakeFolder("d"));
  ASSERT_TRUE(temp.MakeFolder("d/a"));
  // The last part of the temporary path, which is the name expected when the folder is opened
  // through its own path with extra slashes at the end.
  const std::string here = temp.Path().substr(temp.Path().rfind('/') + 1);
  uint8_t name[256];
  uint32_t kind = 0;
  struct Case {
    std::string path;
    std::string name;
    uint32_t kind;
    std::string native;
  } cases[] = {
      {temp.PathOf("song.wav"), "song.wav", FileKindFile, temp.PathOf("song.wav")},
      {temp.PathOf("link"), "link", FileKindAlias, temp.PathOf("link")},
      {temp.Path() + "//", here, FileKindFolder, temp.Path()},
      {temp.PathOf("d/a/.."), "d", FileKindFolder, temp.PathOf("d")},
      {temp.PathOf("d/./a/../../song.wav"), "song.wav", FileKindFile, temp.PathOf("song.wav")},
  };
  for (const Case& c : cases) {
    // Both openers have to agree on each case. The paths are brought to normal form first, and a
    // link at the end is not followed: it keeps its own name and path and is reported as an alias.
    for (bool native : {false, true}) {
      FileItem* item = native ? FileOpenNativePath(c.path, 1, name, &kind)
                              : FileOpenPath(c.path.data(), c.path.size(), 1, name, &kind);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.name) << c.path;
      EXPECT_EQ(kind, c.kind) << c.path;
      EXPECT_EQ(FileItemNativePath(item), c.native) << c.path;
      FileItem* parent = FileParent(FileLocationOf(item), 1);
      // The parent is the native path cut at its last slash, so for a link it is the folder that
      // holds the link.
      EXPECT_EQ(FileItemNativePath(parent), c.native.substr(0, c.native.rfind('/'))) << c.path;
      FileClose(parent);
      FileClose(item);
    }
  }
  EXPECT_EQ(RaisedCode([] { FileOpenPath("", 0, 1, nullptr, nullptr); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { FileOpenPath(nullptr, 4, 1, nullptr, nullptr); }), ErrInvalidValue);
  const std::string missing = temp.PathOf("missing");
  EXPECT_EQ(RaisedCode([&] { FileOpenPath(missing.data(), missing.size(), 1, nullptr, nullptr); }), ErrFsNoSuchItem);
  // A relative path is not resolved against the current folder but treated as an item that does
  // not exist.
  EXPECT_EQ(RaisedCode([] { FileOpenPath("relative", 8, 1, nullptr, nullptr); }), ErrFsNoSuchItem);
}

TEST_F(FileItemTest, RenameReplacesAtOnceAndDeleteRemoves) {
  ASSERT_TRUE(temp.WriteFile("old", "old content"));
  ASSERT_TRUE(temp.WriteFile("Tandrel.stg.new", "new content"));
  // The target already exists and is replaced without a flag. This allows new content to be
  // written under another name first and then moved over the old file in one step.
  FileRename(Here(), Name("Tandrel.stg.new").Ref(), Name("old").Ref());
  EXPECT_EQ(temp.ReadFile("old"), "new content");
  // The helper returns this text for a file that is not there, so it proves that the source name
  // is gone.
  EXPECT_EQ(temp.ReadFile("Tandrel.stg.new"), "<missing>");
  // The new name has to pass the same checks as a name for creating: it may not leave the folder
  // or end in .lnk.
  EXPECT_EQ(RaisedCode([&] { FileRename(Here(), Name("old").Ref(), Name("../out").Ref()); }), ErrFsBadName);
  EXPECT_EQ(RaisedCode([&] { FileRename(Here(), Name("old").Ref(), Name("x.lnk").Ref()); }), ErrFsBadName);
  EXPECT_EQ(RaisedCode([&] { FileRename(Here(), Name("gone").Ref(), Name("x").Ref()); }), ErrFsNoSuchFile);

  FileDelete(Here(), Name("old").Ref());
  EXPECT_EQ(temp.ReadFile("old"), "<missing>");
  EXPECT_EQ(RaisedCode([&] { FileDelete(Here(), Name("old").Ref()); }), ErrFsNoSuchFile);
  ASSERT_TRUE(temp.MakeFolder("sub"));
  // Deleting is for files; a folder is refused even when it is empty.
  EXPECT_EQ(RaisedCode([&] { FileDelete(Here(), Name("sub").Ref()); }), ErrFsNotFile);
  EXPECT_EQ(RaisedCode([&] { FileDelete(Here(), nullptr); }), ErrInvalidValue);
}

TEST_F(FileItemTest, FlushNeedsAFile) {
  FileItem* item = Create("f", FileFlagWrite);
  FileWrite(item, 0, "abc", 3);
  FileFlush(item);
  FileClose(item);
  // An open folder is a valid item but has no content to flush, so the code says that it is not a
  // file.
  EXPECT_EQ(RaisedCode([&] { FileFlush(folder); }), ErrFsNotFile);
}

}  // namespace
}  // namespace tandrel
