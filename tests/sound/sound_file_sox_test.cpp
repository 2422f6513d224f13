// The readers against real files from tools that no one here wrote: sox makes WAV and
// AIFF files (8 and 16 bits, mono and stereo, several rates, comment chunks) and
// ffmpeg WAV files with a LIST chunk; sox then reads each back as 16-bit big-endian
// raw samples, which is what the loaded image must hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/error.h"
#include "sound/sound_convert.h"
#include "sound/sound_file.h"
#include "sound_test_tools.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using namespace sound_test;
using testing::RaisedCode;

struct FileCase {
  const char* name;  // with the extension that tells sox the kind
  std::vector<std::string> make;  // the command, the output path appended
  uint32_t rate, channels, bits;
  // The cases show how this value is built: 0x10 mono or 0x20 stereo, 0x04 for 8 or 0x08 for 16
  // bits, then 0x01 for WAV's unsigned bytes or 0x02 for its little-endian words. 16-bit stereo
  // WAV is 0x20 + 0x08 + 0x02 = 0x2a; in AIFF it is 0x28.
  SoundEncoding encoding;
};

// With -n sox has no input file and the sound comes from the effects. Format options must stand
// before the output path and effects after it, so the path is held open by a {out} placeholder in
// the middle.
std::vector<std::string> Sox(std::vector<std::string> format, std::vector<std::string> effects) {
  std::vector<std::string> command = {"sox", "-n"};
  command.insert(command.end(), format.begin(), format.end());
  command.push_back("{out}");
  command.insert(command.end(), effects.begin(), effects.end());
  return command;
}

// -nostdin and -y keep ffmpeg from waiting for an answer during a test, and lavfi makes the signal
// from the filter description in source. Options apply to the file that follows them, so the path
// comes last.
std::vector<std::string> Ffmpeg(const std::string& source, std::vector<std::string> output) {
  std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source};
  command.insert(command.end(), output.begin(), output.end());
  command.push_back("{out}");
  return command;
}

// Works on its own copy of the command, so the entries in Cases keep their placeholder.
std::vector<std::string> WithOutput(std::vector<std::string> command, const std::string& path) {
  for (std::string& argument : command) {
    if (argument == "{out}") argument = path;
  }
  return command;
}

// Must be defined before Cases, whose initializers read it: within one source file such objects
// are built in order of definition. The two sine specifications go to successive channels, so the
// sides of a stereo file differ and swapped channels would show.
const std::vector<std::string> Tone = {"synth", "0.25", "sine", "200-3000", "sine", "700", "vol", "0.9"};
const std::vector<std::string> Hiss = {"synth", "0.1", "whitenoise", "vol", "0.7"};

const FileCase Cases[] = {
    {"u8-mono-8000.wav", Sox({"-r", "8000", "-b", "8", "-c", "1"}, Tone), 8000, 1, 8, 0x15},
    {"u8-stereo-11025.wav", Sox({"-r", "11025", "-b", "8", "-c", "2"}, Tone), 11025, 2, 8, 0x25},
    {"u8-odd-count.wav", Sox({"-r", "11025", "-b", "8", "-c", "1"}, Hiss), 11025, 1, 8, 0x15},
    {"s16-mono-22050.wav", Sox({"-r", "22050", "-b", "16", "-c", "1"}, Hiss), 22050, 1, 16, 0x1a},
    {"s16-stereo-44100.wav", Sox({"-r", "44100", "-b", "16", "-c", "2"}, Tone), 44100, 2, 16, 0x2a},
    {"s8-mono-8000.aiff", Sox({"-r", "8000", "-b", "8", "-c", "1", "--comment", "a ring"}, Tone), 8000, 1, 8, 0x14},
    {"s8-stereo-22050.aiff", Sox({"-r", "22050", "-b", "8", "-c", "2", "--comment", "odd"}, Hiss), 22050, 2, 8, 0x24},
    {"s16-mono-11025.aiff", Sox({"-r", "11025", "-b", "16", "-c", "1", "--comment", "hello"}, Tone), 11025, 1, 16,
     0x18},
    {"s16-stereo-44100.aiff", Sox({"-r", "44100", "-b", "16", "-c", "2"}, Tone), 44100, 2, 16, 0x28},
    {"list-s16-stereo-32000.wav",
     Ffmpeg("sine=f=440:r=32000:d=0.2", {"-ac", "2", "-c:a", "pcm_s16le", "-metadata", "title=call"}), 32000, 2, 16,
     0x2a},
    {"list-u8-mono-16000.wav", Ffmpeg("anoisesrc=r=16000:d=0.2:a=0.5", {"-c:a", "pcm_u8", "-metadata", "artist=x"}),
     16000, 1, 8, 0x15},
};

TEST(SoundFileReal, LoadedSamplesEqualWhatSoxReads) {
  ASSERT_TOOL("sox");
  ASSERT_TOOL("ffmpeg");
  TempFolder folder;
  std::string log = folder.PathOf("tools.log");
  for (const FileCase& c : Cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder.PathOf(c.name);
    ASSERT_RUNS(WithOutput(c.make, path), log);
    std::string raw = folder.PathOf(std::string(c.name) + ".s16be");
    // -D turns dithering off, since added noise would make the reference differ from the stored
    // samples. The reference is 16-bit for the 8-bit files too, so those are widened before the
    // comparison.
    ASSERT_RUNS(std::vector<std::string>({"sox", "-D", path, "-t", "raw", "-e", "signed", "-b", "16", "-B", raw}), log);
    std::vector<uint8_t> file = ReadBytes(path);
    std::vector<uint8_t> expected = ReadBytes(raw);
    ASSERT_FALSE(expected.empty());

    SoundImage image = SoundLoadImage(file.data(), static_cast<uint32_t>(file.size()));
    const uint8_t* header = image.data.get();
    EXPECT_EQ(ReadU32BE(header + SoundHeaderRateAt), c.rate);
    EXPECT_EQ(header[SoundHeaderChannelsAt], c.channels);
    EXPECT_EQ(header[SoundHeaderBitsAt], c.bits);
    uint32_t headerLength = ReadU16BE(header + SoundHeaderLengthAt);
    uint32_t dataLength = ReadU32BE(header + SoundHeaderDataLengthAt);
    // A wrong length would send the copy below past the end of the image, so the test stops here.
    ASSERT_EQ(image.length, size_t{headerLength} + dataLength);
    // Samples are counted per channel: 0.25 s of 16-bit stereo at 44100 Hz is 11025 frames or
    // 44100 bytes, which gives 22050.
    EXPECT_EQ(ReadU32BE(header + SoundHeaderSampleCountAt), dataLength / (c.bits / 8));

    std::vector<uint8_t> samples(header + headerLength, header + image.length);
    if (c.bits == 8) {
      SoundBuffer wide = SoundWiden(samples.data(), samples.size());
      samples.assign(wide.data.get(), wide.data.get() + wide.length);
    }
    EXPECT_EQ(samples.size(), expected.size());
    // Compared as a plain condition, so a failure does not print both sample vectors.
    EXPECT_TRUE(samples == expected) << "samples differ from sox's";

    uint8_t normalized[SoundHeaderCapacityMin];
    SoundEncoding encoding = 0;
    // Parsed again because the image holds converted samples, and the call that loads it does not
    // give the source's encoding.
    SoundParseHeader(file.data(), static_cast<uint32_t>(file.size()), static_cast<uint32_t>(file.size()), normalized,
                     sizeof normalized, nullptr, nullptr, &encoding);
    EXPECT_EQ(encoding, c.encoding);
  }
}

TEST(SoundFileReal, FirstBytesOfALongFileFindTheWholeData) {
  ASSERT_TOOL("sox");
  TempFolder folder;
  std::string log = folder.PathOf("tools.log");
  for (const char* name : {"long.wav", "long.aiff"}) {
    SCOPED_TRACE(name);
    std::string path = folder.PathOf(name);
    ASSERT_RUNS(WithOutput(Sox({"-r", "44100", "-b", "16", "-c", "2", "--comment", "long"}, {"synth", "1", "sine", "300"}),
                           path),
                log);
    std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_GT(file.size(), 100000u);
    uint8_t header[SoundHeaderCapacityMin];
    uint32_t wholeOffset = 0, wholeLength = 0, offset = 0, length = 0;
    uint32_t size = static_cast<uint32_t>(file.size());
    SoundParseHeader(file.data(), size, size, header, sizeof header, &wholeOffset, &wholeLength, nullptr);
    // Only 8192 bytes are offered while the total stays that of the whole file, so the length must
    // come from the size the chunk declares, not from the bytes at hand.
    SoundParseHeader(file.data(), 8192, size, header, sizeof header, &offset, &length, nullptr);
    EXPECT_EQ(offset, wholeOffset);
    EXPECT_EQ(length, wholeLength);
    EXPECT_EQ(length, 44100u * 4);
  }
}

TEST(SoundFileReal, FilesThatAreNotPlainPcmAreRefused) {
  ASSERT_TOOL("sox");
  TempFolder folder;
  std::string log = folder.PathOf("tools.log");
  // The slow file is plain PCM with too low a rate, so it counts as corrupt, while the others fail
  // for their format. The .aifc file asks for 16 bits like accepted AIFF files, but its AIFF-C
  // form is refused.
  struct Refused {
    const char* name;
    std::vector<std::string> format;
    ErrorCode error;
  } cases[] = {
      {"float.wav", {"-r", "8000", "-e", "floating-point", "-b", "32"}, ErrDataFormat},
      {"extensible-24.wav", {"-r", "8000", "-b", "24"}, ErrDataFormat},  // sox writes 0xFFFE here
      {"compressed.aifc", {"-r", "8000", "-b", "16"}, ErrDataFormat},
      {"slow.wav", {"-r", "500", "-b", "16"}, ErrDataCorrupt},
      {"ima.wav", {"-r", "8000", "-e", "ima-adpcm"}, ErrDataFormat},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder.PathOf(c.name);
    ASSERT_RUNS(WithOutput(Sox(c.format, Hiss), path), log);
    std::vector<uint8_t> file = ReadBytes(path);
    EXPECT_EQ(RaisedCode([&] { SoundLoadImage(file.data(), static_cast<uint32_t>(file.size())); }), c.error);
  }
}

}  // namespace
}  // namespace tandrel
