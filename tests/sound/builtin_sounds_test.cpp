/*
 * Checks the built-in sound images from three sides: header fields and loudness, refusal of
 * unknown sound numbers, and equality with what the generator tool writes. The first test parses
 * each image with SoundParseHeader, then measures its samples through SoundWiden and SoundLevel.
 * The last test needs the built tool as well as the source tree, which it finds through two
 * directory macros.
 */
#include "sound/builtin_sounds.h"

#include <gtest/gtest.h>

#include <string>

#include "base/byte_order.h"
#include "base/error.h"
#include "sound/sound_convert.h"
#include "sound/sound_file.h"
#include "sound_test_tools.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

TEST(BuiltinSounds, FormatsAndLengths) {
  struct Case {
    uint32_t sound;
    uint32_t rate;
    uint32_t dataBytes;
  } cases[] = {
      {BuiltinSoundTelephone, 11025, 11618},
      {BuiltinSoundCowbell, 11025, 15988},
      {BuiltinSoundChat, 22050, 3460},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sound);
    std::span<const uint8_t> image = BuiltinSoundImage(c.sound);
    // Fatal on a mismatch, because the reads through header below rely on this size; the telephone
    // image must have 48 + 11618 = 11666 bytes.
    ASSERT_EQ(image.size(), 48u + c.dataBytes);
    const uint8_t* header = image.data();
    EXPECT_EQ(ReadU32BE(header), SoundHeaderMagic);
    EXPECT_EQ(ReadU16BE(header + SoundHeaderVersionAt), 1u);
    EXPECT_EQ(ReadU32BE(header + SoundHeaderCompressionAt), 0u);

    // The reader takes each as it stands: a 48-byte header, 8-bit mono samples.
    uint8_t normalized[SoundHeaderCapacityMin];
    uint32_t offset = 0, length = 0;
    SoundEncoding encoding = 0;
    uint32_t size = static_cast<uint32_t>(image.size());
    ASSERT_EQ(SoundParseHeader(image.data(), size, size, normalized, sizeof normalized, &offset, &length, &encoding),
              48u);
    EXPECT_TRUE(std::equal(normalized, normalized + 48, header)) << "the stored header is already normalized";
    EXPECT_EQ(offset, 48u);
    EXPECT_EQ(length, c.dataBytes);
    EXPECT_EQ(encoding, SoundEncoding8Bit | SoundEncodingMono);
    EXPECT_EQ(ReadU32BE(header + SoundHeaderRateAt), c.rate);

    // Audible, and not clipped flat.
    SoundBuffer wide = SoundWiden(header + 48, c.dataBytes);
    // The level is on the 16-bit scale, where an 8-bit step counts 256, so the mean magnitude must
    // be nearly 4 steps.
    EXPECT_GT(SoundLevel(wide.data.get(), wide.length), 1000u);
    // Counts samples at 127 or -128, the ends of the signed range. For 3460 bytes the limit is 34,
    // so at most 33 pass.
    size_t atLimit = std::count_if(header + 48, header + image.size(), [](uint8_t b) { return b == 0x7f || b == 0x80; });
    EXPECT_LT(atLimit, c.dataBytes / 100);
  }
}

TEST(BuiltinSounds, OnlyTheThree) {
  EXPECT_EQ(RaisedCode([] { BuiltinSoundImage(0); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { BuiltinSoundImage(4); }), ErrInvalidValue);
}

TEST(BuiltinSounds, CheckedInDataIsWhatTheToolMakes) {
  std::string tool = std::string(TANDREL_BINARY_DIR) + "/tools/make-builtin-sounds";
  ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " was not built";
  sound_test::TempFolder folder;
  std::string made = folder.PathOf("builtin_sounds_data.cpp");
  std::string log = folder.PathOf("tool.log");
  // The tool writes into the temporary folder, so the checked-in file stays untouched.
  ASSERT_RUNS(std::vector<std::string>({tool, made}), log);
  EXPECT_TRUE(sound_test::ReadBytes(made) ==
              sound_test::ReadBytes(std::string(TANDREL_SOURCE_DIR) + "/sound/builtin_sounds_data.cpp"))
      << "sound/builtin_sounds_data.cpp is out of date: run make-builtin-sounds on it";
}

}  // namespace
}  // namespace tandrel
