/*
 * Turns typed input and received messages into transcript entries. SendChat and ReceiveChat meet
 * in ShowChatLine, which has the window made if need be, lets BuildChatEntry lay the text out in a
 * buffer, appends the result and plays a sound. No state is kept here: the typed text and the
 * transcript live in the chat window and are reached through its functions.
 */
#include "app/chat.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/call.h"
#include "app/call_messages.h"
#include "app/chat_window.h"
#include "base/error.h"
#include "sound/builtin_sounds.h"
#include "sound/sound_play_image.h"

namespace tandrel {

namespace {

constexpr char LineBreak = '\r';
constexpr uint8_t NoBreakSpace = 0xA0;

bool IsLetter(char ch, char lower) { return ch == lower || ch == lower - ('a' - 'A'); }

void PlayChatSound() {
  std::span<const uint8_t> image = BuiltinSoundImage(BuiltinSoundChat);
  try {
    SoundPlayImage(image.data(), image.size(), 0);
  } catch (const SError&) {
    // A machine without a working output still chats; an alert per line would bury
    // the conversation.
  }
}

}  // namespace

bool StartsWithActionPrefix(std::string_view input) {
  return input.size() >= 4 && (input[0] == '/' || input[0] == '\\') && IsLetter(input[1], 'm') &&
         IsLetter(input[2], 'e') && input[3] == ' ';
}

// For the name "Ann" and the text "a", CR, "b" the prefix takes 8 bytes and the entry 18, or 17 as
// the first entry.
size_t BuildChatEntry(std::string_view senderName, std::string_view text, uint16_t flags, bool firstEntry, char* out) {
  size_t length = text.size();
  std::string prefix = (flags & ChatFlagAction) ? "\r *** " + std::string(senderName) + " "
                                                : "\r <" + std::string(senderName) + "> ";
  // Cut to the buffer's size, so the copy below fits however long the name is.
  prefix.resize(std::min(prefix.size(), ChatEntryCapacity));
  while (length > 0 && text[length - 1] == LineBreak) --length;

  std::memcpy(out, prefix.data(), prefix.size());
  size_t used = prefix.size();
  size_t breaks = 0;
  for (size_t i = 0; i < length; ++i) {
    char ch = text[i];
    if (ch == LineBreak) {
      // Each line carries the sender's prefix; a long message is cut at a line
      // break rather than in the middle of a prefix.
      if (++breaks == ChatLinesMax) break;
      // A new line needs room for the prefix and at least one byte of text: an 8-byte prefix still
      // goes in at used 4087, but not at 4088.
      if (ChatEntryCapacity - used <= prefix.size()) break;
      std::memcpy(out + used, prefix.data(), prefix.size());
      used += prefix.size();
      continue;
    }
    if (used == ChatEntryCapacity) break;
    // Where char is signed, 0xA0 reads as -96 and would not equal 160 without the cast.
    out[used++] = static_cast<uint8_t>(ch) == NoBreakSpace ? ' ' : ch;
  }
  if (firstEntry) {
    std::memmove(out, out + 1, used - 1);
    --used;
  }
  return used;
}

void ShowChatLine(Application& app, std::string_view senderName, std::string_view text, uint16_t flags) {
  std::vector<char> entry(ChatEntryCapacity);
  // A line may come in before anything made the window (or with no screen at all).
  CreateChatWindow(app);
  // Emptiness has to be asked before the append, since it decides whether the entry loses its
  // leading CR.
  size_t used = BuildChatEntry(senderName, text, flags, ChatTranscriptEmpty(app), entry.data());
  AppendChatTranscript(app, std::string_view(entry.data(), used));
  PlayChatSound();
}

void SendChat(Application& app, bool action) {
  const std::string input = ChatInputText(app);
  std::string_view text = input;
  if (StartsWithActionPrefix(text)) {
    action = true;
    text.remove_prefix(4);
  }
  // Cut after the prefix is gone, so the limit counts the text alone. The input "/me " leaves
  // nothing here and stays in the field.
  text = text.substr(0, ChatTextMax);
  if (text.empty()) return;

  std::vector<uint8_t> payload = BuildChat(text, action);
  BroadcastMessage(app, ChatMessage, payload);
  ShowChatLine(app, app.settings.name.View(), text, action ? ChatFlagAction : 0);
  SetChatInputText(app, "");
}

void ReceiveChat(Application& app, Call& call, std::span<const uint8_t> payload) {
  std::optional<ChatLine> line = ParseChat(payload);
  if (!line) return;
  ShowChatLine(app, call.name.View(), line->text, line->action ? ChatFlagAction : 0);
}

void ClearChatInput(Application& app) { SetChatInputText(app, ""); }

void ClearChatTranscript(Application& app) { ClearChatTranscriptView(app); }

}  // namespace tandrel
