/*
 * Checks the block that FolderList returns for an open folder: a header, an array of FileInfo
 * records, then the texts these records point to. The fixture opens a temporary folder, and
 * ListByName checks the layout and indexes the records by name. The remaining tests cover which
 * entries are listed and how they are described, the sorted order, and the outcome for empty,
 * removed, closed and null folders.
 */
#include "base/folder_list.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/file_info.h"
#include "base/file_item.h"
#include "base/pstring.h"
#include "base/text_compare.h"
#include "tests/support/raised_code.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

// Each test gets a new temporary folder and an open item for it. The block is a member because the
// records handed out by ListByName keep pointing into it.
class FolderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    folder = FileOpenNativePath(temp.Path(), FileFlagRead, nullptr, nullptr);
  }
  void TearDown() override { FileClose(folder); }

  // The records by name, after checking that every text lies inside the block.
  std::map<std::string, FileInfo> ListByName(uint32_t options = 0) {
    size_t size = 0;
    // Storing the new block replaces the previous one, so the text pointers in an earlier map must
    // not be used after a second call.
    block = FolderList(folder, options, &size);
    std::map<std::string, FileInfo> byName;
    if (!block) return byName;
    const FileInfo* records = FileListRecords(block.get());
    const uint8_t* start = block.get();
    // The texts begin after an 8-byte header and the records; with 7 entries that is 8 + 7 *
    // sizeof(FileInfo) bytes from the start.
    const uint8_t* textsStart = start + 8 + FileListCount(start) * sizeof(FileInfo);
    for (uint32_t i = 0; i < FileListCount(start); ++i) {
      for (const uint8_t* text : {records[i].name, records[i].typeName, records[i].comment}) {
        EXPECT_GE(text, textsStart);
        // text[0] is the length, so text + text[0] + 1 is the closing zero byte, which must still
        // be inside the block.
        EXPECT_LT(text + text[0] + 1, start + size);
        EXPECT_EQ(text[text[0] + 1], 0) << "each text is followed by a zero byte";
      }
      EXPECT_EQ(records[i].comment[0], 0);
      // This copies the record but not its texts. Two entries with the same listed name would
      // collapse into one, which the later size check would reveal.
      byName[std::string(PStringView(records[i].name))] = records[i];
    }
    return byName;
  }

  testing::TempFolder temp;
  FileItem* folder = nullptr;
  MemBlock block;
};

TEST_F(FolderListTest, EntriesOfEveryKind) {
  ASSERT_TRUE(temp.WriteFile("song.wav", std::string(10, 's')));
  ASSERT_TRUE(temp.WriteFile("README", "r"));
  ASSERT_TRUE(temp.WriteFile(".hidden", "h"));
  ASSERT_TRUE(temp.MakeFolder("sub"));
  // The folder is given an entry so that the expected FileItemCountUnknown shows that the listing
  // does not count its contents.
  ASSERT_TRUE(temp.WriteFile("sub/one", "1"));
  ASSERT_TRUE(temp.MakeLink("to-sub", "sub"));
  ASSERT_TRUE(temp.MakeLink("to-song.wav", "song.wav"));
  ASSERT_TRUE(temp.MakeLink("dangling.lnk", "nowhere"));
  ASSERT_EQ(mkfifo(temp.PathOf("pipe").c_str(), 0600), 0);
  ASSERT_TRUE(temp.WriteFile("a:b.txt", "colon"));

  const std::map<std::string, FileInfo> list = ListByName();
  // Nine entries were made at the top level. The dot file and the pipe are left out, and sub/one
  // belongs to the subfolder, which leaves seven.
  ASSERT_EQ(list.size(), 7u);
  struct Expected {
    const char* name;
    uint32_t kind;
    const char* type;
    uint64_t size;
    uint16_t itemCount;
  } expected[] = {
      {"song.wav", FileKindFile, "audio/wav", 10, 0},
      {"README", FileKindFile, "data", 1, 0},
      {"sub", FileKindFolder, "folder", 0, FileItemCountUnknown},
      {"to-sub", FileKindAlias | FileKindAliasFolder, "alias/folder", 0, FileItemCountUnknown},
      {"to-song.wav", FileKindAlias, "audio/wav", 10, 0},
      {"dangling.lnk", FileKindAlias | FileKindAliasUnattached, "alias/unattached", 0, 0},
      {"a?b.txt", FileKindFile, "text/plain", 5, 0},
  };
  for (const Expected& e : expected) {
    auto found = list.find(e.name);
    ASSERT_NE(found, list.end()) << e.name;
    const FileInfo& info = found->second;
    EXPECT_EQ(info.kindFlags, e.kind) << e.name;
    EXPECT_EQ(PStringView(info.typeName), e.type) << e.name;
    EXPECT_EQ(info.size, e.size) << e.name;
    EXPECT_EQ(info.itemCount, e.itemCount) << e.name;
    EXPECT_GT(info.modified, 0u) << e.name;
  }
  // The alias record takes its target's time.
  EXPECT_EQ(list.at("to-song.wav").modified, list.at("song.wav").modified);

  // A name from the list opens its own entry, the stand-in too.
  FileItem* item = FileOpen(FileLocationOf(folder), nullptr, 0, PString::From("a?b.txt").Ref(), FileFlagRead);
  // The length goes in as the room asked for, 100, and comes back as the number of bytes read,
  // here the 5 of "colon".
  size_t length = 100;
  MemBlock bytes = FileRead(item, 0, &length, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), length), "colon");
  FileClose(item);
}

TEST_F(FolderListTest, SortedByTheProgramsTextOrder) {
  // The third-last expected name shows the conversion of names: the two UTF-8 bytes C3 A9 on disk
  // come back as the single byte E9.
  const std::vector<std::string> diskNames = {"z", "b", "a", "\xC3\xA9", "e", "A", "B10", "B2"};
  for (const std::string& name : diskNames) ASSERT_TRUE(temp.WriteFile(name, "x"));
  size_t size = 0;
  block = FolderList(folder, FolderListSorted, &size);
  ASSERT_TRUE(block);
  const uint32_t count = FileListCount(block.get());
  ASSERT_EQ(count, diskNames.size());
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.emplace_back(PStringView(FileListRecords(block.get())[i].name));
  // Digits are compared as characters, so B10 stands before B2, and capitals sort beside their
  // small letters rather than ahead of them all.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "b", "B10", "B2", "e", "\xE9", "z"}));
  // Strictly less between neighbours means that no two names tie, so "A" and "a" have a fixed
  // order too.
  for (size_t i = 1; i < names.size(); ++i) {
    EXPECT_LT(CompareText(names[i - 1].data(), names[i - 1].size(), names[i].data(), names[i].size()), 0);
  }
}

TEST_F(FolderListTest, EmptyOrGoneFolderGivesNone) {
  // The 99 proves that the call itself writes the zero when it returns no block.
  size_t size = 99;
  EXPECT_FALSE(FolderList(folder, 0, &size));
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(temp.MakeFolder("gone"));
  // The folder must be opened before rmdir, because the case under test is an item that outlives
  // its directory.
  FileItem* gone = FolderOpen(FileLocationOf(folder), nullptr, 0, PString::From("gone").Ref(), 1);
  ASSERT_EQ(rmdir(temp.PathOf("gone").c_str()), 0);
  size = 99;
  EXPECT_FALSE(FolderList(gone, 0, &size));
  EXPECT_EQ(size, 0u);
  FileClose(gone);
  EXPECT_EQ(testing::RaisedCode([&] { FolderList(gone, 0, &size); }), ErrInvalidObject);
  EXPECT_EQ(testing::RaisedCode([&] { FolderList(nullptr, 0, &size); }), ErrInvalidValue);
}

}  // namespace
}  // namespace tandrel
