/*
 * Converts call messages between values and bytes, with numbers in big-endian order. The builders
 * cut long text to its limit, and the parsers check the length before reading and return text that
 * points into the message, so it lasts only as long as the message does.
 */
#include "app/call_messages.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace tandrel {

std::vector<uint8_t> BuildUserName(std::string_view name) {
  size_t length = std::min(name.size(), CallNameMax);
  std::vector<uint8_t> payload(UserNameHeaderSize + length, 0);
  // "Anna" gives 16 bytes: byte 10 holds 4 and the text starts at byte 12.
  payload[10] = static_cast<uint8_t>(length);
  std::memcpy(payload.data() + UserNameHeaderSize, name.data(), length);
  return payload;
}

std::optional<std::string_view> ParseUserName(std::span<const uint8_t> message) {
  const uint8_t* payload = message.data();
  const size_t length = message.size();
  if (!payload || length < UserNameHeaderSize) return std::nullopt;
  size_t claimed = payload[10];
  // The full claimed length must be present even though at most 63 characters are returned: a
  // claim of 100 needs 112 bytes.
  if (length < UserNameHeaderSize + claimed) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(payload + UserNameHeaderSize),
                          std::min(claimed, CallNameMax));
}

void WriteAudioFormat(const AudioFormat& format, uint8_t* place) {
  // The place must have room for 16 bytes. The first four are written as zero, and
  // ParseAudioFormat skips them.
  WriteU32BE(place, 0);
  WriteU32BE(place + 4, format.rate);
  WriteU32BE(place + 8, format.codec);
  WriteU16BE(place + 12, format.latency);
  place[14] = format.channels;
  place[15] = format.bits;
}

std::optional<AudioFormat> ParseAudioFormat(std::span<const uint8_t> message) {
  const uint8_t* payload = message.data();
  if (!payload || message.size() < AudioFormatSize) return std::nullopt;
  AudioFormat format;
  format.rate = ReadU32BE(payload + 4);
  format.codec = ReadU32BE(payload + 8);
  format.latency = ReadU16BE(payload + 12);
  format.channels = payload[14];
  format.bits = payload[15];
  return format;
}

std::vector<uint8_t> BuildChat(std::string_view text, bool action) {
  size_t length = std::min(text.size(), ChatTextMax);
  std::vector<uint8_t> payload(ChatHeaderSize + length, 0);
  // The action "hi" becomes 00 01 00 00 followed by the two letters.
  WriteU16BE(payload.data(), action ? ChatFlagAction : 0);
  std::memcpy(payload.data() + ChatHeaderSize, text.data(), length);
  return payload;
}

std::optional<ChatLine> ParseChat(std::span<const uint8_t> message) {
  const uint8_t* payload = message.data();
  const size_t length = message.size();
  if (!payload || length < ChatHeaderSize + 1) return std::nullopt;
  ChatLine line;
  line.action = (ReadU16BE(payload) & ChatFlagAction) != 0;
  // The text is not cut to ChatTextMax here; BuildChatEntry limits what is shown.
  line.text = std::string_view(reinterpret_cast<const char*>(payload + ChatHeaderSize), length - ChatHeaderSize);
  return line;
}

}  // namespace tandrel
