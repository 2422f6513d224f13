/*
 * Checks which appearance files are accepted and what the program draws with once one is
 * installed. Tests build files in memory, damage single fields, and pass them to
 * ValidateAppearance directly or through SetAppearance. The installed appearance is shared program
 * state, read back through the lookups for colours, parts and icons; a refused file must leave it
 * as it was. A section missing from an accepted file falls back to the built-in colours or yields
 * no image.
 */
#include "ui/look/appearance_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/error.h"
#include "tests/support/alert_capture.h"
#include "tests/support/raised_code.h"
#include "tests/ui/look/appearance_builder.h"
#include "ui/look/appearance.h"
#include "ui/look/builtin_appearance_data.h"

namespace tandrel {
namespace {

using look_test::AppearanceBytes;
using look_test::Bytes;
using look_test::ColourSection;
using look_test::FileSpec;
using look_test::IconSection;
using look_test::PartBytes;
using look_test::PartSpec;
using look_test::PartsSection;
using testing::RaisedCode;

class AppearanceFile : public ::testing::Test {
 protected:
  // An empty block returns to the built-in appearance, which the tests that follow expect to start
  // from.
  void TearDown() override { SetAppearance(MemBlock(), 0); }

  // Installs a copy of the bytes; returns the error raised, 0 when installed.
  static ErrorCode Install(const Bytes& bytes) {
    // The block is a copy made for this call and handed over by the move, so the caller's bytes
    // can be used again. Empty bytes become an empty block, which installs the built-in appearance
    // and raises nothing.
    return RaisedCode([&] {
      MemBlock block = bytes.empty() ? MemBlock() : MemBlockDuplicate(bytes.data(), bytes.size());
      SetAppearance(std::move(block), bytes.size());
    });
  }
};

// A whole file that every check passes: colours, one part image, one icon.
FileSpec GoodSpec() {
  // All three sections are present, so the corruption test has one of each kind to damage.
  FileSpec spec;
  spec.colours = ColourSection(0x123456);
  PartSpec part;
  part.width = 5;
  part.height = 5;
  part.palette = {0x000000, 0xFFFFFF};
  // Opposite insets must fit in the image together: 2 + 2 leaves one pixel in the middle of the 5.
  part.insets[0] = part.insets[1] = part.insets[2] = part.insets[3] = 2;
  spec.parts = PartsSection({{204, PartBytes(part)}});
  PartSpec icon;
  icon.width = 16;
  icon.height = 16;
  icon.bits = 4;
  icon.maskKind = 1;
  // Only the small size is given; the large one stays empty.
  spec.icons = IconSection({{1, {PartBytes(icon), {}}}});
  return spec;
}

TEST_F(AppearanceFile, BuiltinDataIsAValidFileWithTheFixedEntries) {
  ValidateAppearance(BuiltinAppearanceFile, BuiltinAppearanceFileSize);
  const uint8_t* file = BuiltinAppearanceFile;
  EXPECT_EQ(ReadU32BE(file + 124), 0x01010101u);
  // A section's size follows its offset in the header, 4 bytes on.
  EXPECT_EQ(ReadU32BE(file + AppearancePartsAt + 4), 0u) << "the built-in appearance has no parts";
  const uint8_t* info = file + ReadU32BE(file + AppearanceInfoAt);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info + 1), info[0]), "Standard");
  // The name is stored as a length byte and its text, so the description's own length byte comes
  // directly after it, at 1 + info[0].
  EXPECT_EQ(info[1 + info[0]], 113u) << "the description's length";

  struct Fixed {
    uint32_t entry, value;
  } fixed[] = {{2, 0x333333},     {3, 0x111111},     {5, 0xFFFFFF},     {11, 0x00FF00},    {12, 0x660000},
               {13, 0xFFFFFF},    {14, 0xFF0000},    {17, 0x660000},    {20, 0x666666},    {105, 0x333333},
               {21, 0x00100010},  {22, 0x00300030},  {23, 0x00300000},  {24, 0x00002000}};
  // No file is installed in this test, so these values come from the built-in data.
  for (const Fixed& f : fixed) EXPECT_EQ(ColourOf(f.entry), f.value) << "entry " << f.entry;
  // The colour section's 816 bytes hold entries 0 to 203, 4 bytes each. Entry 204 is the first
  // past the end and gives 0.
  EXPECT_EQ(ColourOf(204), 0u);
  // The alert icons exist in both sizes.
  for (uint32_t icon : {1u, 2u, 3u}) {
    EXPECT_EQ(BuiltinIcon(icon, false).width, 16u);
    EXPECT_EQ(BuiltinIcon(icon, true).width, 32u);
  }
}

// Looks up one present and one absent image of each kind: part 204 and icon 1 are in the file,
// while part 205 and icon 2 come back empty.
TEST_F(AppearanceFile, AcceptedFileChangesColoursPartsAndIcons) {
  ASSERT_EQ(Install(AppearanceBytes(GoodSpec())), 0u);
  EXPECT_EQ(ColourOf(2), 0x123456u);
  EXPECT_EQ(AppearancePart(204).width, 5u);
  EXPECT_FALSE(AppearancePart(205));
  EXPECT_EQ(AppearanceIcon(1, false).width, 16u);
  EXPECT_FALSE(AppearanceIcon(2, false));
}

TEST_F(AppearanceFile, OnlyAColourSectionKeepsThePlainDrawing) {
  FileSpec spec;
  spec.colours = ColourSection(0x445566);
  ASSERT_EQ(Install(AppearanceBytes(spec)), 0u);
  EXPECT_EQ(ColourOf(5), 0x445566u);
  EXPECT_FALSE(AppearancePart(204)) << "no parts: the default frame";
  EXPECT_FALSE(AppearanceIcon(1, false)) << "no icons: the built-in set";
}

// Clearing the section leaves its offset and size at 0 in the header. The colours then come from
// the built-in data while the file's parts are still used.
TEST_F(AppearanceFile, FileWithoutColoursUsesTheBuiltinColours) {
  FileSpec spec = GoodSpec();
  spec.colours.clear();
  ASSERT_EQ(Install(AppearanceBytes(spec)), 0u);
  EXPECT_EQ(ColourOf(2), 0x333333u);
  EXPECT_TRUE(AppearancePart(204));
}

TEST_F(AppearanceFile, ShortIconSectionIsIgnored) {
  FileSpec spec = GoodSpec();
  // Unlike a short parts section, which is refused, a short icon section does not stop the file
  // from being installed. Read as offsets, the 0xFF bytes would point far past the section, so
  // reading them would show.
  spec.icons.assign(AppearanceIconSectionMin - 4, 0xFF);  // garbage, but too short to be used
  ASSERT_EQ(Install(AppearanceBytes(spec)), 0u);
  EXPECT_FALSE(AppearanceIcon(1, false));
}

// Each corrupt file is refused with its error, and the appearance in use stays.
TEST_F(AppearanceFile, CorruptFilesAreRefusedAndTheBuiltinKept) {
  // The undamaged file that the edited cases start from, and the one checked last.
  Bytes good = AppearanceBytes(GoodSpec());
  auto sectionOffset = [&](const Bytes& file, size_t at) { return ReadU32BE(file.data() + at); };
  // Puts a single default image in slot 9 after the change is made to it. The rest of the file is
  // good, so a refusal can only come from the changed field.
  auto withPart = [](const std::function<void(PartSpec&)>& change) {
    FileSpec spec = GoodSpec();
    PartSpec part;
    change(part);
    spec.parts = PartsSection({{9, PartBytes(part)}});
    return AppearanceBytes(spec);
  };
  // Does the same for the large image of icon 3, with no small one, so the large images have to be
  // checked as well.
  auto withIcon = [](const std::function<void(PartSpec&)>& change) {
    FileSpec spec = GoodSpec();
    PartSpec icon;
    change(icon);
    spec.icons = IconSection({{3, {{}, PartBytes(icon)}}});
    return AppearanceBytes(spec);
  };
  // Works on a copy, so each case carries only its own damage.
  auto edited = [&](const std::function<void(Bytes&)>& change) {
    Bytes file = good;
    change(file);
    return file;
  };
  // Slot offsets count from the start of the section, not of the file. The position of the image
  // in the file is therefore the section's offset plus the value in its slot.
  size_t partsAt = sectionOffset(good, AppearancePartsAt);
  size_t slot204 = partsAt + AppearancePartsHeaderSize + 4 * 204;
  size_t imageAt = partsAt + ReadU32BE(good.data() + slot204);

  // Several cases sit just past a limit: 135 bytes is one short of the header, and 815 colour
  // bytes one short of the table. In the wrapping case 0xFFFFFFFC + 8 is 4 in 32 bits, so a check
  // that adds offset and size in that width would let it pass. The part moved to 8 bytes before
  // the section's end has no room for its 20-byte header. A height of 400 at 8 bytes a row needs
  // 3200 bytes, far more than the image has. Insets of 1 and 2 exceed the default width of 2.
  struct Case {
    const char* what;
    Bytes file;
    ErrorCode error;
  } cases[] = {
      {"empty", Bytes(), ErrDataCorrupt},  // installing nothing is the built-in: see below
      {"short header", Bytes(good.begin(), good.begin() + 135), ErrDataCorrupt},
      {"magic", edited([](Bytes& f) { f[0] = '#'; }), ErrDataFormat},
      {"version", edited([](Bytes& f) { WriteU16BE(f.data() + 4, 2); }), ErrDataVersion},
      {"misaligned colours", edited([&](Bytes& f) { WriteU32BE(f.data() + AppearanceColoursAt, sectionOffset(f, AppearanceColoursAt) + 2); }), ErrDataCorrupt},
      {"misaligned reserved section", edited([](Bytes& f) { WriteU32BE(f.data() + AppearanceReservedAt, 6); WriteU32BE(f.data() + AppearanceReservedAt + 4, 4); }), ErrDataCorrupt},
      {"colours past the end", edited([&](Bytes& f) { WriteU32BE(f.data() + AppearanceColoursAt + 4, static_cast<uint32_t>(f.size())); }), ErrDataCorrupt},
      {"offset past the end", edited([&](Bytes& f) { WriteU32BE(f.data() + AppearanceInfoAt, static_cast<uint32_t>(f.size() + 4)); }), ErrDataCorrupt},
      {"offset and size wrap", edited([](Bytes& f) { WriteU32BE(f.data() + AppearanceIconsAt, 0xFFFFFFFC); WriteU32BE(f.data() + AppearanceIconsAt + 4, 8); }), ErrDataCorrupt},
      {"815 colour bytes", edited([](Bytes& f) { WriteU32BE(f.data() + AppearanceColoursAt + 4, 815); }), ErrDataCorrupt},
      {"1 colour byte", edited([](Bytes& f) { WriteU32BE(f.data() + AppearanceColoursAt + 4, 1); }), ErrDataCorrupt},
      {"parts section under 2112", edited([](Bytes& f) { WriteU32BE(f.data() + AppearancePartsAt + 4, 2108); }), ErrDataCorrupt},
      {"part past the section", edited([&](Bytes& f) { WriteU32BE(f.data() + slot204, ReadU32BE(f.data() + AppearancePartsAt + 4) - 8); }), ErrDataCorrupt},
      {"part pixels past the section", edited([&](Bytes& f) { WriteU16BE(f.data() + imageAt + 2, 400); }), ErrDataCorrupt},
      {"width 0", withPart([](PartSpec& p) { p.width = 0; }), ErrDataCorrupt},
      {"height 16385", withPart([](PartSpec& p) { p.height = 16385; p.width = 1; }), ErrDataCorrupt},
      {"3 bits per pixel", withPart([](PartSpec& p) { p.bits = 3; }), ErrDataCorrupt},
      {"16 bits per pixel", withPart([](PartSpec& p) { p.bits = 16; }), ErrDataCorrupt},
      {"mask kind 3", withPart([](PartSpec& p) { p.maskKind = 3; }), ErrDataCorrupt},
      {"mask kind 9", withPart([](PartSpec& p) { p.maskKind = 9; }), ErrDataCorrupt},
      {"insets wider than the image", withPart([](PartSpec& p) { p.insets[0] = 1; p.insets[2] = 2; }), ErrDataCorrupt},
      {"insets taller than the image", withPart([](PartSpec& p) { p.insets[1] = 3; }), ErrDataCorrupt},
      {"icon with 5 bits per pixel", withIcon([](PartSpec& p) { p.bits = 5; }), ErrDataCorrupt},
      {"icon of height 0", withIcon([](PartSpec& p) { p.height = 0; }), ErrDataCorrupt},
      {"icon past the section", edited([&](Bytes& f) { size_t icons = sectionOffset(f, AppearanceIconsAt); WriteU32BE(f.data() + icons + 16 * 1, ReadU32BE(f.data() + AppearanceIconsAt + 4)); }), ErrDataCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaisedCode([&] { ValidateAppearance(c.file.data(), c.file.size()); }), c.error);
    // Installing no bytes succeeds and selects the built-in appearance, so the empty case is only
    // validated.
    if (c.file.empty()) continue;
    // Installs a good file first, with a colour that differs from the built-in 0x333333. That
    // separates keeping the appearance in use from falling back to the built-in one.
    ASSERT_EQ(Install(AppearanceBytes(GoodSpec())), 0u);
    EXPECT_EQ(Install(c.file), c.error);
    EXPECT_EQ(ColourOf(2), 0x123456u) << "the appearance in use stays";
  }
  // The good file itself passes, and so does one whose colour section is exactly 816 bytes.
  EXPECT_EQ(RaisedCode([&] { ValidateAppearance(good.data(), good.size()); }), 0u);
}

TEST_F(AppearanceFile, ChangeHandlerRunsOnEveryInstallation) {
  static int calls = 0;
  // The variable is static so that the lambda can reach it without a capture, and it keeps its
  // value if the test is run again in the same process.
  calls = 0;
  SetAppearanceChangedHandler([] { ++calls; });
  Install(AppearanceBytes(GoodSpec()));
  Install(Bytes(10, 0));  // refused: nothing changed
  SetAppearance(MemBlock(), 0);
  // Removed before the test ends, so that the installation in TearDown and those of later tests do
  // not reach this handler.
  SetAppearanceChangedHandler(nullptr);
  // The good file and the return to the built-in appearance count; the refused ten bytes do not.
  EXPECT_EQ(calls, 2);
}

TEST_F(AppearanceFile, OnlyTheMacTagIsUnusable) {
  testing::AlertCapture alerts;
  struct Case {
    uint32_t platform;
    bool unusable;
  } cases[] = {{AppearancePlatformMac, true}, {AppearancePlatformWindows, false}, {0, false}, {0x4C4E5558, false}};
  for (const Case& c : cases) {
    // A file of only a header is enough here, since the answer depends on the platform field and
    // not on any section.
    FileSpec spec;
    spec.platform = c.platform;
    Bytes file = AppearanceBytes(spec);
    EXPECT_EQ(AppearanceUnusable(file.data(), file.size(), false), c.unusable) << c.platform;
  }
  EXPECT_TRUE(alerts.shown().empty()) << "no message unless asked";
  FileSpec mac;
  mac.platform = AppearancePlatformMac;
  Bytes file = AppearanceBytes(mac);
  // With the last argument true the same answer also shows the message, once.
  EXPECT_TRUE(AppearanceUnusable(file.data(), file.size(), true));
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0].text, "This appearance file cannot be used on your current operating system.");
  // A short or foreign file is left to the validation.
  EXPECT_FALSE(AppearanceUnusable(file.data(), 135, false));
  // The Mac tag is still in place, but with other leading bytes the file is not taken for an
  // appearance and its tag is not considered.
  file[0] = 'X';
  EXPECT_FALSE(AppearanceUnusable(file.data(), file.size(), false));
}

}  // namespace
}  // namespace tandrel
