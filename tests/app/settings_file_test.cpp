/*
 * Checks the settings file as bytes: how it is built from an application, scrambled, and applied
 * to another one. The layout test pins each offset in the unscrambled file, and the later tests
 * damage a good file at those offsets to see what is refused, skipped or still read. Such a change
 * has to be made between unscrambling and scrambling again, because the reader expects scrambled
 * bytes. A rejected file or a skipped section leaves the application's values as they were.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/application.h"
#include "base/byte_order.h"
#include "base/error.h"

namespace tandrel {
namespace {

std::unique_ptr<AddressBookItem> Item(const char* name, uint32_t identifier, const char* address = "",
                                      const char* incoming = "") {
  auto item = std::make_unique<AddressBookItem>();
  item->name = PString::From(name);
  item->address = PString::From(address);
  item->outgoingLogin = PString::From("me");
  item->incomingLogin = PString::From(incoming);
  item->comments = PString::From("note");
  item->identifier = identifier;
  // Gives each identifier its own key, cut to a byte: identifier 9 starts at 63, then 64 and so
  // on. The fixed texts "me" and "note" add 6 bytes to every record, which the size sums below
  // count on.
  for (size_t i = 0; i < item->key.size(); ++i) item->key[i] = static_cast<uint8_t>(identifier * 7 + i);
  return item;
}

std::vector<uint8_t> Unscrambled(std::vector<uint8_t> bytes) {
  ScrambleSettings(bytes.data(), bytes.size());
  return bytes;
}

// Does the same as Unscrambled, since scrambling undoes itself; the two names only show which
// state the result is in.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes) {
  ScrambleSettings(bytes.data(), bytes.size());
  return bytes;
}

TEST(SettingsFile, ScramblingIsItsOwnInverseAndLeavesTheTail) {
  // Zero bytes come out as the scrambling stream itself. Of the 11 bytes, two groups of four are
  // changed and the last three are too few for a group.
  std::vector<uint8_t> bytes(11, 0);
  ScrambleSettings(bytes.data(), bytes.size());
  // The first group is the seed itself, most significant byte first.
  EXPECT_EQ(ReadU32BE(bytes.data()), SettingsScrambleSeed);
  // Each group's value follows from the one before by a multiplication and an addition, wrapping
  // at 32 bits.
  EXPECT_EQ(ReadU32BE(bytes.data() + 4), SettingsScrambleSeed * SettingsScrambleMultiplier + SettingsScrambleAddend);
  EXPECT_EQ(bytes[8], 0);
  EXPECT_EQ(bytes[9], 0);
  EXPECT_EQ(bytes[10], 0);
  ScrambleSettings(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, std::vector<uint8_t>(11, 0));
}

TEST(SettingsFile, LayoutOfHeaderSettingsAndRecords) {
  Application app;
  app.settings.port = 10300;
  app.settings.rate = 22050;
  app.settings.latency = 250;
  app.settings.silence = 40;
  app.settings.ring = 2;
  app.settings.gest = false;
  app.settings.tkon = true;
  app.settings.arec = true;
  app.settings.r44d = true;
  app.settings.tkeyCode = 0x0123;
  app.settings.tkeyModifiers = 0x00004020;
  app.settings.recordingSource = 3;
  app.settings.name = PString::From(std::string(70, 'n'));
  app.settings.mainFrame = {10, -20, 300, 400};
  app.addressBook.InsertItem(Item("Bob", 9, "bob.example:10200"));
  std::vector<uint8_t> appearance = {1, 2, 3, 4, 5};
  std::vector<uint8_t> file = Unscrambled(BuildSettingsFile(app, appearance));

  size_t texts = 3 + 17 + 2 + 0 + 4;  // the record is 0x48 + 26 = 98, rounded up to 100
  ASSERT_EQ(file.size(), 0xE4 + 100 + 5);
  EXPECT_EQ(std::memcmp(file.data(), "%NFOSTNG", 8), 0);
  EXPECT_EQ(ReadU16BE(&file[0x08]), 2);
  // From here come pairs of offset and length. The header is 0x58 bytes and the settings 0x8C, so
  // the book starts at 0x58 + 0x8C = 0xE4. The third section is empty and shares its offset with
  // the appearance, which follows the 100 bytes of the book.
  EXPECT_EQ(ReadU32BE(&file[0x10]), 0x58u);
  EXPECT_EQ(ReadU32BE(&file[0x14]), 0x8Cu);
  EXPECT_EQ(ReadU32BE(&file[0x18]), 0xE4u);
  EXPECT_EQ(ReadU32BE(&file[0x1C]), 100u);
  EXPECT_EQ(ReadU32BE(&file[0x20]), 0xE4u + 100);
  EXPECT_EQ(ReadU32BE(&file[0x24]), 0u);
  EXPECT_EQ(ReadU32BE(&file[0x28]), 0xE4u + 100);
  EXPECT_EQ(ReadU32BE(&file[0x2C]), 5u);
  // One presence byte for each section, in the order of the pairs; the third, empty section is
  // marked absent.
  EXPECT_EQ(file[0x50], 1);
  EXPECT_EQ(file[0x51], 1);
  EXPECT_EQ(file[0x52], 0);
  EXPECT_EQ(file[0x53], 1);

  const uint8_t* s = &file[0x58];
  EXPECT_EQ(static_cast<int16_t>(ReadU16BE(s + 2)), -20);
  EXPECT_EQ(s[0x32], 1);
  EXPECT_EQ(ReadU32BE(s + 0x34), 0x4020u);
  EXPECT_EQ(ReadU32BE(s + 0x38), 10300u);
  EXPECT_EQ(ReadU32BE(s + 0x3C), 22050u);
  EXPECT_EQ(ReadU16BE(s + 0x40), 3);
  EXPECT_EQ(ReadU16BE(s + 0x42), 250);
  EXPECT_EQ(ReadU16BE(s + 0x44), 40);
  EXPECT_EQ(ReadU16BE(s + 0x48), 0x0123);
  EXPECT_EQ(s[0x4A], 2);
  EXPECT_EQ(s[0x4B], 0x02 | 0x80);
  EXPECT_EQ(s[0x4C], 63);  // the name is cut to 63

  const uint8_t* r = &file[0xE4];
  EXPECT_EQ(r[0], 9 * 7);
  EXPECT_EQ(ReadU32BE(r + 0x20), 9u);
  // The five text lengths stand together, and the texts follow from 0x48 without separators, so a
  // wrong length would shift every text after it.
  EXPECT_EQ(r[0x42], 3);
  EXPECT_EQ(r[0x43], 17);
  EXPECT_EQ(r[0x44], 2);
  EXPECT_EQ(r[0x45], 0);
  EXPECT_EQ(r[0x46], 4);
  EXPECT_EQ(r[0x47], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 0x48), texts), "Bobbob.example:10200menote");
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 5, file.end()), appearance);
}

TEST(SettingsFile, RoundTripKeepsSettingsAndTheSortedBook) {
  Application app;
  app.settings.port = 4000;
  app.settings.upnp = true;
  app.settings.noLanWarning = true;
  app.settings.shid = true;
  app.settings.name = PString::From("Zo\xEB");
  app.addressBook.InsertItem(Item("zed", 3, "", "Zed"));
  app.addressBook.InsertItem(Item("Adam", 1));
  // Byte 0xE9 is greater than 'z' (0x7A), so plain byte order would put this name last; the loaded
  // book must have it between Adam and zed.
  app.addressBook.InsertItem(Item("\xE9va", 2));
  std::vector<uint8_t> appearance;
  std::vector<uint8_t> bytes = BuildSettingsFile(app, {});

  Application loaded;
  ASSERT_TRUE(ApplySettingsFile(loaded, bytes, &appearance));
  EXPECT_TRUE(appearance.empty());
  EXPECT_EQ(loaded.settings.port, 4000u);
  EXPECT_TRUE(loaded.settings.upnp && loaded.settings.noLanWarning && loaded.settings.shid && loaded.settings.gest);
  // Flags that were never set must stay off, which catches a flag stored in or read from a
  // neighbour's place.
  EXPECT_FALSE(loaded.settings.tkon || loaded.settings.vovr || loaded.settings.upnpOfferAnswered ||
               loaded.settings.arec || loaded.settings.r44d);
  EXPECT_EQ(loaded.settings.name.View(), "Zo\xEB");
  ASSERT_EQ(loaded.addressBook.Count(), 3u);
  EXPECT_EQ(loaded.addressBook.At(0)->name.View(), "Adam");
  EXPECT_EQ(loaded.addressBook.At(1)->name.View(), "\xE9va");
  EXPECT_EQ(loaded.addressBook.At(2)->name.View(), "zed");
  EXPECT_EQ(loaded.addressBook.At(2)->incomingLogin.View(), "Zed");
  EXPECT_EQ(loaded.addressBook.At(2)->key, app.addressBook.At(2)->key);
  EXPECT_EQ(loaded.addressBook.At(2)->comments.View(), "note");
}

TEST(SettingsFile, ShortForeignAndOldFilesChangeNothing) {
  Application app;
  app.settings.port = 5555;
  app.addressBook.InsertItem(Item("Bob", 1));
  std::vector<uint8_t> good = BuildSettingsFile(app, {});

  // One byte less than the header of 0x58 = 88 bytes.
  std::vector<uint8_t> shortFile(good.begin(), good.begin() + 87);
  std::vector<uint8_t> oldVersion = Unscrambled(good);
  WriteU16BE(&oldVersion[8], 1);
  oldVersion = Scrambled(oldVersion);
  std::vector<uint8_t> foreign = Unscrambled(good);
  foreign[4] = 'X';
  foreign = Scrambled(foreign);
  for (const auto& bytes : {shortFile, oldVersion, foreign, std::vector<uint8_t>{}}) {
    Application fresh;
    EXPECT_FALSE(ApplySettingsFile(fresh, bytes, nullptr));
    // The default port, not the 5555 in the file: nothing was applied before the file was refused.
    EXPECT_EQ(fresh.settings.port, 10200u);
    EXPECT_EQ(fresh.addressBook.Count(), 0u);
  }
}

TEST(SettingsFile, ShortSettingsSectionIsIgnoredButTheBookIsRead) {
  Application app;
  app.settings.port = 5555;
  app.addressBook.InsertItem(Item("Bob", 1));
  std::vector<uint8_t> file = Unscrambled(BuildSettingsFile(app, {}));
  // One byte less than the 140 the settings section needs. The book has its own offset, so it is
  // still found.
  WriteU32BE(&file[0x14], 139);
  Application loaded;
  ASSERT_TRUE(ApplySettingsFile(loaded, Scrambled(file), nullptr));
  EXPECT_EQ(loaded.settings.port, 10200u);
  EXPECT_EQ(loaded.addressBook.Count(), 1u);
}

TEST(SettingsFile, RecordCutShortEndsTheListAndDuplicatesKeepTheLater) {
  Application app;
  app.addressBook.InsertItem(Item("Ann", 1));
  app.addressBook.InsertItem(Item("Bea", 2));
  app.addressBook.InsertItem(Item("Cid", 3));
  std::vector<uint8_t> file = Unscrambled(BuildSettingsFile(app, {}));
  // Each record is 0x48 + 3 + 0 + 2 + 0 + 4 = 81, rounded to 84 bytes. The second
  // record takes the first one's identifier; the section ends inside the third.
  WriteU32BE(&file[0xE4 + 84 + 0x20], 1);
  // The section now ends 50 bytes into the third record, before even its fixed part of 0x48 = 72
  // bytes is complete, so Cid is lost. Ann and Bea now share identifier 1, and the later one, Bea,
  // stays.
  WriteU32BE(&file[0x1C], 84 * 2 + 50);
  Application loaded;
  ASSERT_TRUE(ApplySettingsFile(loaded, Scrambled(file), nullptr));
  ASSERT_EQ(loaded.addressBook.Count(), 1u);
  EXPECT_EQ(loaded.addressBook.At(0)->name.View(), "Bea");
  EXPECT_EQ(loaded.addressBook.At(0)->identifier, 1u);
}

TEST(SettingsFile, SectionsBeyondTheBytesReadAreClipped) {
  Application app;
  app.addressBook.InsertItem(Item("Ann", 1));
  std::vector<uint8_t> file = Unscrambled(BuildSettingsFile(app, {9, 9, 9}));
  // A huge book length is taken as the file's length, which no longer fits after its
  // offset: the book is skipped. An appearance length that overruns is skipped too.
  WriteU32BE(&file[0x1C], 0xFFFFFFF0);
  // The appearance is the last 3 bytes of the file, so a length of 4 overruns by one. The caller's
  // vector must then keep its 7.
  WriteU32BE(&file[0x2C], 4);
  std::vector<uint8_t> appearance = {7};
  Application loaded;
  ASSERT_TRUE(ApplySettingsFile(loaded, Scrambled(file), &appearance));
  EXPECT_EQ(loaded.addressBook.Count(), 0u);
  EXPECT_EQ(appearance, std::vector<uint8_t>{7});
  // Flags say the sections are absent: nothing is read.
  file = Unscrambled(BuildSettingsFile(app, {}));
  // Offsets and lengths stay valid here, so only the presence bytes keep the sections from being
  // read.
  file[0x50] = 0;
  file[0x51] = 0;
  Application absent;
  absent.settings.port = 1;
  ASSERT_TRUE(ApplySettingsFile(absent, Scrambled(file), nullptr));
  EXPECT_EQ(absent.settings.port, 1u);
  EXPECT_EQ(absent.addressBook.Count(), 0u);
}

}  // namespace
}  // namespace tandrel
