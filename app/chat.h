// Text chat: lines typed in the chat window go to every established call as chat
// messages, and lines from the calls and from here are appended to one transcript,
// each line of a message carrying its sender's prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tandrel {

struct Application;
struct Call;

// The transcript entry of one message is built in a buffer of this size.
constexpr size_t ChatEntryCapacity = 4096;
// A message shows at most this many lines; the rest is left out.
constexpr size_t ChatLinesMax = 100;

// "/me " or "\me " in any letter case: the start of an input sent as an action.
bool StartsWithActionPrefix(std::string_view input);

// Return in the chat input (command 32): sends the input to every ready call and shows
// it. The input "/me text" or "\me text" (any letter case) is sent as the action
// "text"; action is set when Alt was held with Return, and then nothing is removed.
// At most 2044 bytes are sent. An empty text does nothing and keeps the input;
// otherwise the input is emptied.
void SendChat(Application& app, bool action);

// A chat message from a call: shown with the call's name. Payloads shorter than 5
// bytes (an empty text) are ignored.
void ReceiveChat(Application& app, Call& call, std::span<const uint8_t> payload);

// Appends one message to the transcript and plays the chat sound. flags is the
// message's flag word (ChatFlagAction).
void ShowChatLine(Application& app, std::string_view senderName, std::string_view text, uint16_t flags);

// The entry ShowChatLine appends: "\r <name> " (or "\r *** name " for an action)
// before every line, trailing line breaks dropped, 0xA0 as a space, at most 100
// lines, all within ChatEntryCapacity bytes; without the leading CR when it is the
// first entry of the transcript. Writes into out (ChatEntryCapacity bytes) and returns
// the length.
size_t BuildChatEntry(std::string_view senderName, std::string_view text, uint16_t flags, bool firstEntry, char* out);

// Escape in the chat window (command 33) and Command+Backspace (command 34).
void ClearChatInput(Application& app);
void ClearChatTranscript(Application& app);

}  // namespace tandrel
