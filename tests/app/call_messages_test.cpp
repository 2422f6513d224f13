/*
 * Pins the byte layout of the user name, audio format and chat messages by comparing built
 * payloads with literal bytes, then parsing them back. Builders cut text that is too long, while
 * parsers return nullopt for a message too short to hold what it should. Both ends of a call
 * depend on these layouts, so a changed byte here means a changed protocol.
 */
#include "app/call_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tandrel {
namespace {

TEST(UserNameMessage, LayoutAndTheRulesForShortAndLongNames) {
  std::vector<uint8_t> payload = BuildUserName("Ann");
  // A header of 12 bytes with the name's length at byte 10, then the characters without a
  // terminator.
  EXPECT_EQ(payload, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 'A', 'n', 'n'}));
  EXPECT_EQ(ParseUserName(payload), "Ann");

  EXPECT_EQ(BuildUserName(std::string(70, 'x')).size(), 12u + 63);

  // Built by hand because BuildUserName would already cut the name; the parser has to apply the
  // limit of 63 itself.
  std::vector<uint8_t> message(12 + 70, 'y');
  std::fill(message.begin(), message.begin() + 12, 0);
  message[10] = 70;
  EXPECT_EQ(ParseUserName(message), std::string(63, 'y'));
  // Shorter than the header, or than the length it claims: ignored.
  EXPECT_EQ(ParseUserName(std::span(message.data(), 11)), std::nullopt);
  // 25 bytes leave 13 for the name after the header, fewer than the 20 claimed.
  std::vector<uint8_t> claimsTooMuch(25, 0);
  claimsTooMuch[10] = 20;
  EXPECT_EQ(ParseUserName(claimsTooMuch), std::nullopt);
  EXPECT_EQ(ParseUserName({}), std::nullopt);
  std::vector<uint8_t> empty(12, 0);
  // A length of zero is a valid, empty name, unlike the nullopt for a broken message.
  EXPECT_EQ(ParseUserName(empty), "");
}

TEST(AudioFormatMessage, LayoutAndShortMessages) {
  uint8_t place[16];
  AudioFormat format;
  format.rate = 11025;
  format.latency = 500;
  WriteAudioFormat(format, place);
  // Numbers have the high byte first: 2B 11 is 11025 and 01 F4 is 500.
  const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0x2B, 0x11, 'A', 'D', 'P', 'C', 0x01, 0xF4, 1, 16};
  EXPECT_EQ(std::memcmp(place, expected, 16), 0);
  auto parsed = ParseAudioFormat(std::span<const uint8_t>(place, 16));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->rate, 11025u);
  EXPECT_EQ(parsed->latency, 500);
  EXPECT_EQ(parsed->codec, AudioCodecAdpcm);
  EXPECT_EQ(ParseAudioFormat(std::span<const uint8_t>(place, 15)), std::nullopt);
}

TEST(ChatMessage, LayoutActionFlagAndLimits) {
  std::vector<uint8_t> payload = BuildChat("waves", true);
  // The second byte marks an action, and the text starts after a header of 4 bytes.
  EXPECT_EQ(payload, (std::vector<uint8_t>{0, 1, 0, 0, 'w', 'a', 'v', 'e', 's'}));
  auto line = ParseChat(payload);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->action);
  EXPECT_EQ(line->text, "waves");
  // 3000 characters are cut to 2044, so the whole payload is 2048 bytes.
  EXPECT_EQ(BuildChat(std::string(3000, 'a'), false).size(), 4u + 2044);
  // Below 5 bytes there is no text to show.
  EXPECT_EQ(ParseChat(std::span(payload.data(), 4)), std::nullopt);
  std::vector<uint8_t> plain = BuildChat("hi\rthere", false);
  EXPECT_FALSE(ParseChat(plain)->action);
}

}  // namespace
}  // namespace tandrel
