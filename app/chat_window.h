// The chat window "Tandrel Chat": a read-only transcript above the input field, with
// a divider between them. Made hidden at start-up; new lines never show or raise it,
// its close box only hides it. Without a screen there is no window and the lines
// shown go nowhere.
#pragma once

#include <string>
#include <string_view>

#include "app/dialog_window.h"

namespace tandrel {

struct Application;
class Splitter;
class TextField;

struct ChatWindow : DialogWindow {
  TextField* transcript = nullptr;
  TextField* input = nullptr;
  Splitter* divider = nullptr;
};

// Both fields' font.
constexpr uint32_t ChatFontId = 5;

// Makes the hidden window (once; nothing without a screen).
void CreateChatWindow(Application& app);
// Command 31: shows it in front (made again if it was gone). Command 35 hides it.
void ShowChatWindow(Application& app);
void HideChatWindow(Application& app);

// The texts of its fields; empty without the window.
std::string ChatInputText(Application& app);
std::string ChatTranscriptText(Application& app);
void SetChatInputText(Application& app, std::string_view text);
// Whether the transcript holds nothing (true without the window).
bool ChatTranscriptEmpty(Application& app);
// Appends to the transcript; scrolled to the end unless the user is in it.
void AppendChatTranscript(Application& app, std::string_view text);
void ClearChatTranscriptView(Application& app);

}  // namespace tandrel
