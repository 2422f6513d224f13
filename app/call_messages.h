// The messages a call carries over the transport, built and read as bytes: the
// user's name (100), the audio format (200), a sound packet (201) and a chat line
// (300). The program and the tandrel-peer tool both speak through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tandrel {

enum CallMessageType : uint32_t {
  UserNameMessage = 100,
  AudioFormatMessage = 200,
  SoundPacketMessage = 201,
  ChatMessage = 300,
};

constexpr size_t CallNameMax = 63;
constexpr size_t UserNameHeaderSize = 12;
constexpr size_t AudioFormatSize = 16;
constexpr size_t ChatHeaderSize = 4;
constexpr size_t ChatTextMax = 2044;
constexpr uint16_t ChatFlagAction = 0x0001;
// The codec named in the audio format: "ADPC".
constexpr uint32_t AudioCodecAdpcm = 0x41445043;

// The name is cut to 63 characters.
std::vector<uint8_t> BuildUserName(std::string_view name);
// The name a message carries, cut to 63; none when the message is shorter than its
// header or than the length it claims.
std::optional<std::string_view> ParseUserName(std::span<const uint8_t> payload);

struct AudioFormat {
  uint32_t rate = 0;
  uint32_t codec = AudioCodecAdpcm;
  uint16_t latency = 0;
  uint8_t channels = 1;
  uint8_t bits = 16;
};

void WriteAudioFormat(const AudioFormat& format, uint8_t* place);
// None for a message shorter than 16 bytes.
std::optional<AudioFormat> ParseAudioFormat(std::span<const uint8_t> payload);

struct ChatLine {
  bool action = false;
  std::string_view text;  // borrowed from the payload
};

// The text is cut to 2044 bytes.
std::vector<uint8_t> BuildChat(std::string_view text, bool action);
// None for a message of fewer than 5 bytes (an empty line is never sent).
std::optional<ChatLine> ParseChat(std::span<const uint8_t> payload);

}  // namespace tandrel
