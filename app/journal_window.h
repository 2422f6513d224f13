// The UPnP journal window "Tandrel UPnP Journal": every line the port mapper has
// written, read-only. Made hidden with the first line; shown only on request.
#pragma once

#include <string>
#include <string_view>

#include "app/dialog_window.h"

namespace tandrel {

struct Application;
class TextField;

struct JournalWindow : DialogWindow {
  TextField* text = nullptr;
};

constexpr uint32_t JournalFontId = 5;

// Appends the text at the end and scrolls there, making the hidden window first.
// Nothing without a screen.
void AppendJournalText(Application& app, std::string_view text);
// Command 232: false while no line has arrived (no window); otherwise shows it in
// front. Command 233 hides it.
bool ShowJournalWindow(Application& app);
void HideJournalWindow(Application& app);
// What it holds; empty without the window.
std::string JournalText(Application& app);

}  // namespace tandrel
