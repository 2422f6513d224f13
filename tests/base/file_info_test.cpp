/*
 * Checks what is reported about open items: kind, names, type, size, number of entries and time.
 * The fixture makes a temporary folder and opens it, and the tests open items inside it through
 * the location of that folder. The caller supplies the text buffers, and a null pointer in
 * FileInfo means that the text is not wanted.
 */
#include "base/file_info.h"

#include <gtest/gtest.h>

#include <string>

#include "base/file_item.h"
#include "base/pstring.h"
#include "tests/support/raised_code.h"
#include "tests/support/temp_folder.h"

namespace tandrel {
namespace {

class FileInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    folder = FileOpenNativePath(temp.Path(), FileFlagRead, nullptr, nullptr);
  }
  // Runs even when SetUp stopped early. In that case folder is still null, which FileClose
  // accepts.
  void TearDown() override { FileClose(folder); }

  testing::TempFolder temp;
  FileItem* folder = nullptr;
};

TEST_F(FileInfoTest, ItemInformation) {
  ASSERT_TRUE(temp.WriteFile("song.wav", std::string(1234, 's')));
  ASSERT_TRUE(temp.MakeFolder("sub"));
  ASSERT_TRUE(temp.WriteFile("sub/one", "1"));
  // A name with a leading dot counts as an entry too, which makes the expected item count 2.
  ASSERT_TRUE(temp.WriteFile("sub/.two", "2"));
  ASSERT_TRUE(temp.MakeLink("link.wav", "song.wav"));
  const Time now = TimeNow();

  struct Case {
    const char* name;
    uint32_t kind;
    const char* type;
    uint64_t size;
    uint16_t itemCount;
  } cases[] = {
      {"song.wav", FileKindFile, "audio/wav", 1234, 0},
      {"sub", FileKindFolder, "folder", 0, 2},
      {"link.wav", FileKindAlias, "audio/wav", 8, 0},  // the link's own entry: its target's name
  };
  for (const Case& c : cases) {
    FileItem* item = FileOpenItem(FileLocationOf(folder), nullptr, 0, PString::From(c.name).Ref(), 1);
    uint8_t name[256] = {};
    uint8_t type[64] = {};
    // Filled with 9 so that the check for 0 proves that an empty comment was written, not that the
    // buffer started out empty.
    uint8_t comment[4] = {9, 9, 9, 9};
    FileInfo info;
    info.name = name;
    info.typeName = type;
    info.comment = comment;
    FileGetInfo(item, &info);
    EXPECT_EQ(info.kindFlags, c.kind) << c.name;
    EXPECT_EQ(PStringView(name), c.name);
    EXPECT_EQ(PStringView(type), c.type) << c.name;
    EXPECT_EQ(comment[0], 0);
    EXPECT_EQ(info.size, c.size) << c.name;
    EXPECT_EQ(info.itemCount, c.itemCount) << c.name;
    EXPECT_NEAR(static_cast<double>(info.modified), static_cast<double>(now), 60000.0) << c.name;

    // Texts the caller does not ask for are not produced.
    FileInfo bare;
    FileGetInfo(item, &bare);
    EXPECT_EQ(bare.name, nullptr);
    EXPECT_EQ(bare.size, c.size);
    FileClose(item);
  }
  EXPECT_EQ(testing::RaisedCode([&] { FileGetInfo(folder, nullptr); }), ErrInvalidValue);
  // A folder that cannot be read counts as empty here instead of raising.
  EXPECT_EQ(FolderItemCount(temp.PathOf("missing")), 0u);
}

TEST_F(FileInfoTest, DisplayAndTypeNames) {
  ASSERT_TRUE(temp.MakeFolder("Music.wav"));
  // The folder's name ends like that of a sound file, so the type "folder" below shows that the
  // kind of item decides before the extension does.
  FileItem* music = FolderOpen(FileLocationOf(folder), nullptr, 0, PString::From("Music.wav").Ref(), 1);
  char out[32];
  EXPECT_EQ(std::string(out, FileDisplayName(music, out, sizeof out)), "Music.wav");
  // With room for 5 characters the name is cut, and the returned length is that of the cut text.
  EXPECT_EQ(std::string(out, FileDisplayName(music, out, 5)), "Music");
  EXPECT_EQ(std::string(out, FileTypeName(music, out, sizeof out)), "folder");
  FileClose(music);
  FileItem* root = FileOpenNativePath("/", 1, nullptr, nullptr);
  EXPECT_EQ(std::string(out, FileDisplayName(root, out, sizeof out)), "/");
  FileClose(root);
  EXPECT_EQ(testing::RaisedCode([&] { FileDisplayName(nullptr, out, sizeof out); }), ErrInvalidValue);
}

}  // namespace
}  // namespace tandrel
