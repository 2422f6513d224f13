// The codec against references that no one here wrote: ffmpeg's adpcm_ima_apm encoder
// and its adpcm_ima_apm and adpcm_ima_ssi decoders code this variant (big-endian
// samples, high nibble first, state starting at 0) exactly. Each packet is its own
// input file, so each one starts from a fresh state on both sides, as in a call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/adpcm.h"
#include "sound/adpcm_packet.h"
#include "sound_test_tools.h"

namespace tandrel {
namespace {

using namespace sound_test;

struct Packet {
  std::string name;
  std::vector<uint8_t> pcm;
  std::vector<uint8_t> coded;    // ours
  std::vector<uint8_t> decoded;  // ours, from the coded packet
};

// Cuts a signal into packets of varied sizes, odd and even, including the
// one-second pieces a sent sound is cut into.
void AddPackets(std::vector<Packet>& packets, const std::string& name, const std::vector<int16_t>& samples) {
  static const size_t Lengths[] = {11025, 4410, 1001, 3, 2, 5000, 640};
  size_t start = 0;
  for (size_t k = 0; start < samples.size(); ++k) {
    size_t count = std::min(Lengths[k % std::size(Lengths)], samples.size() - start);
    Packet packet;
    packet.name = name + "-" + std::to_string(k);
    packet.pcm = ToBigEndian(std::vector<int16_t>(samples.begin() + start, samples.begin() + start + count));
    packet.coded.resize(AdpcmEncodedSize(count));
    AdpcmEncodePacket(packet.pcm.data(), packet.pcm.size(), packet.coded.data(), packet.coded.size());
    SoundBuffer decoded = AdpcmDecodePacket(packet.coded.data(), packet.coded.size());
    packet.decoded.assign(decoded.data.get(), decoded.data.get() + decoded.length);
    packets.push_back(std::move(packet));
    start += count;
  }
}

// One ffmpeg run with every packet as its own input and its own output.
void RunFfmpeg(const TempFolder& folder, const std::vector<Packet>& packets, const std::string& inputFormat,
               const std::string& inputCodec, const std::string& inputSuffix, const std::string& outputCodec,
               const std::string& outputFormat, const std::string& outputSuffix) {
  std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  for (const Packet& packet : packets) {
    command.insert(command.end(), {"-f", inputFormat, "-ar", "11025", "-ac", "1"});
    if (!inputCodec.empty()) command.insert(command.end(), {"-c:a", inputCodec});
    command.insert(command.end(), {"-i", folder.PathOf(packet.name + inputSuffix)});
  }
  for (size_t i = 0; i < packets.size(); ++i) {
    command.insert(command.end(), {"-map", std::to_string(i) + ":a"});
    if (!outputCodec.empty()) command.insert(command.end(), {"-c:a", outputCodec});
    command.insert(command.end(), {"-f", outputFormat, folder.PathOf(packets[i].name + outputSuffix)});
  }
  std::string log = folder.PathOf("ffmpeg.log");
  ASSERT_RUNS(command, log);
}

TEST(AdpcmReference, FfmpegCodesEveryPacketAsWeDo) {
  ASSERT_TOOL("ffmpeg");
  ASSERT_TOOL("espeak-ng");
  ASSERT_TOOL("sox");
  TempFolder folder;
  std::vector<int16_t> speech = Speech(folder);
  ASSERT_GT(speech.size(), 11025u * 3) << "espeak-ng gave no speech";

  std::vector<Packet> packets;
  AddPackets(packets, "sweep", Sweep(22050));
  AddPackets(packets, "noise", Noise(11025));
  AddPackets(packets, "square", Square(11025));
  AddPackets(packets, "speech", speech);
  for (const Packet& packet : packets) {
    WriteBytes(folder.PathOf(packet.name + ".s16be"), packet.pcm);
    WriteBytes(folder.PathOf(packet.name + ".ima"), packet.coded);
  }
  RunFfmpeg(folder, packets, "s16be", "", ".s16be", "adpcm_ima_apm", "u8", ".apm");
  RunFfmpeg(folder, packets, "u8", "adpcm_ima_apm", ".ima", "", "s16be", ".apm.s16be");
  RunFfmpeg(folder, packets, "u8", "adpcm_ima_ssi", ".ima", "", "s16be", ".ssi.s16be");

  for (const Packet& packet : packets) {
    SCOPED_TRACE(packet.name);
    // ffmpeg's encoder leaves out the last sample of an odd count; every byte it
    // writes must be ours.
    size_t samples = packet.pcm.size() / 2;
    std::vector<uint8_t> theirs = ReadBytes(folder.PathOf(packet.name + ".apm"));
    ASSERT_EQ(theirs.size(), samples / 2);
    EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), packet.coded.begin())) << "encoder differs";
    // The decoders decode the pad nibble of an odd count as one more sample, as ours.
    EXPECT_EQ(ReadBytes(folder.PathOf(packet.name + ".apm.s16be")), packet.decoded) << "apm decoder differs";
    EXPECT_EQ(ReadBytes(folder.PathOf(packet.name + ".ssi.s16be")), packet.decoded) << "ssi decoder differs";
  }
}

// espeak-ng's voice at 11025 Hz comes back at about 20 dB (20.3 here; its hissing
// consonants near the top of the band cost the most, and each packet's reset a few
// tenths); 18 dB leaves room for another espeak-ng build while still catching any
// real fault, which costs far more.
TEST(AdpcmReference, SpeechSurvivesCodingAbove18Decibels) {
  ASSERT_TOOL("espeak-ng");
  ASSERT_TOOL("sox");
  TempFolder folder;
  std::vector<int16_t> speech = Speech(folder);
  ASSERT_GT(speech.size(), 11025u * 3) << "espeak-ng gave no speech";

  // Sent as a call sends a sound: one-second packets, each from a reset state.
  std::vector<uint8_t> pcm = ToBigEndian(speech);
  double signal = 0, noise = 0;
  size_t piece = AdpcmPieceBytes(11025);
  for (size_t start = 0; start < pcm.size(); start += piece) {
    size_t length = std::min(piece, pcm.size() - start);
    std::vector<uint8_t> coded(AdpcmEncodedSize(length / 2));
    AdpcmEncodePacket(pcm.data() + start, length, coded.data(), coded.size());
    SoundBuffer decoded = AdpcmDecodePacket(coded.data(), coded.size());
    std::vector<int16_t> out = FromBigEndian(decoded.data.get(), length);  // without the pad sample
    for (size_t i = 0; i < out.size(); ++i) {
      double original = speech[start / 2 + i];
      signal += original * original;
      noise += (original - out[i]) * (original - out[i]);
    }
  }
  double snr = 10 * std::log10(signal / noise);
  RecordProperty("snr_db", std::to_string(snr));
  std::printf("speech SNR through the codec: %.1f dB\n", snr);
  EXPECT_GT(snr, 18.0);
}

}  // namespace
}  // namespace tandrel
