/*
 * Builds the chat window and gives the chat code access to its two fields. The window is held in
 * app.windows.chat, and the functions here look it up there on each call, so without one they do
 * nothing or answer as if the fields were empty. Hiding leaves the window and its texts in place,
 * so the transcript is still there when it is shown again.
 */
#include "app/chat_window.h"

#include "app/application.h"
#include "app/commands.h"
#include "ui/controls/splitter.h"
#include "ui/text/text_field.h"
#include "ui/view/key_codes.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

// The controls below leave a 4-pixel margin inside this size: 344 - 340 at the right and 268 - 264
// at the bottom.
constexpr int32_t Width = 344;
constexpr int32_t Height = 268;
// The divider keeps the transcript at least 23 pixels high and the input between 23
// and 150, and lets the input fold away.
constexpr uint16_t TranscriptMin = 23, TranscriptMax = 10000, InputMin = 23, InputMax = 150;

ChatWindow* WindowOf(Application& app) { return app.windows.chat.get(); }

}  // namespace

void CreateChatWindow(Application& app) {
  // An existing window is left alone, which lets ShowChatLine call this for every message without
  // losing the transcript.
  if (!WindowLayerStarted() || app.windows.chat) return;
  auto window = CreateDialogWindow<ChatWindow>(Width, Height, WindowCloseBox | WindowResizable | DialogPlacement,
                                               "Tandrel Chat", CmdHideChat);
  PlatformSetSizeLimits(window->platform, 100, 100, 4000, 4000);
  SetShortcuts(window.get(), {{CmdClearChatInput, KeyEscape, ShortcutKeyCode},
                              {CmdClearChatTranscript, KeyBackspace, ShortcutKeyCode | ModifierCommand}});
  ContainerView& root = DialogRoot(*window);
  // Only the right and bottom edges follow the window, so added height goes to the transcript; the
  // input and the divider move down and keep their heights.
  window->transcript = CreateTextField(&root, {4, 4, 340, 208},
                                       OptionVisible | LayoutRightFollowsRight | LayoutBottomFollowsBottom, 0, 0,
                                       EditorReadOnly);
  window->transcript->SetFont(ChatFontId);
  window->input = CreateTextField(
      &root, {4, 214, 340, 264},
      OptionVisible | LayoutTopFollowsBottom | LayoutRightFollowsRight | LayoutBottomFollowsBottom, CmdSendChat,
      ScrollerReturnNotice, 0);
  window->input->SetFont(ChatFontId);
  // Made after both fields because it takes pointers to them. It fills the 6 pixels between them,
  // from 208 to 214.
  window->divider = CreateSplitter(&root, {4, 208, 340, 214},
                                   OptionVisible | LayoutTopFollowsBottom | LayoutRightFollowsRight |
                                       LayoutBottomFollowsBottom,
                                   window->transcript, window->input, TranscriptMin, TranscriptMax, InputMin,
                                   InputMax, SplitterCollapseB);
  root.SetFocusChild(window->input);
  app.windows.chat = std::move(window);
}

void ShowChatWindow(Application& app) {
  CreateChatWindow(app);
  if (ChatWindow* window = WindowOf(app)) ShowWindowInFront(window);
}

void HideChatWindow(Application& app) { HideWindow(WindowOf(app)); }

std::string ChatInputText(Application& app) {
  ChatWindow* window = WindowOf(app);
  return window ? FieldText(window->input) : std::string();
}

std::string ChatTranscriptText(Application& app) {
  ChatWindow* window = WindowOf(app);
  return window ? FieldText(window->transcript) : std::string();
}

void SetChatInputText(Application& app, std::string_view text) {
  if (ChatWindow* window = WindowOf(app)) SetFieldText(window->input, text);
}

// Without a window the answer leads to an entry without its leading CR, which AppendChatTranscript
// then drops.
bool ChatTranscriptEmpty(Application& app) {
  ChatWindow* window = WindowOf(app);
  return !window || window->transcript->IsEmpty();
}

void AppendChatTranscript(Application& app, std::string_view text) {
  ChatWindow* window = WindowOf(app);
  if (!window || text.empty()) return;
  TextField& transcript = *window->transcript;
  // Inserted at the text's end rather than at the caret, which the user may have moved.
  transcript.InsertText(transcript.Editor().Length(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Someone reading back in the transcript keeps their place.
  if (!transcript.IsFocused()) transcript.GetScroller().ScrollToBottom();
}

// The emptied transcript counts as empty again, so the next entry starts without a CR and leaves
// no blank line on top.
void ClearChatTranscriptView(Application& app) {
  if (ChatWindow* window = WindowOf(app)) window->transcript->SetText(nullptr, 0);
}

}  // namespace tandrel
