// The one place where the program's messages reach the user. Errors, debug messages
// and every alert of the application are described as an AlertRequest and handed to
// the installed presenter: the alert box (ui/alert) once it is installed, and where
// no window system could be opened the text fallback, one line on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "base/pstring.h"

namespace tandrel {

struct AlertButton {
  PStringRef label;  // empty for no button
  uint32_t command = 0;
  // A key that presses the button, matched as a Shortcut is: an unshifted
  // character, or a key code when keyModifiers has 0x4000.
  uint16_t key = 0;
  uint16_t keyModifiers = 0;
};

struct AlertRequest {
  PStringRef title;                // empty for none
  std::string_view text;           // Windows-1252, CR separates lines
  uint32_t icon = 0;               // icon number of the appearance, 0 for none
  bool beep = false;
  AlertButton buttons[4];
  // Called with the button's number (1 to 4) when one is pressed; without it the
  // button's command goes to the application command handler.
  void (*pressed)(void* context, int button) = nullptr;
  void* context = nullptr;
  // The alert's only way out ends the program (the fatal error alerts).
  bool endsProgram = false;
};

using AlertPresenter = void (*)(const AlertRequest& request);

// Installs the presenter; null puts back the text fallback.
void SetAlertPresenter(AlertPresenter presenter);
void PresentAlert(const AlertRequest& request);

// The line the standard-error presenter writes: the title, a colon and the text, with
// each CR shown as " / ". Returns the count written (no terminator).
size_t FormatAlertLine(const AlertRequest& request, char* buffer, size_t capacity);

// The standard-error presenter. It cannot wait for anybody, so an alert that ends the
// program has its button pressed at once.
void PresentAlertOnStandardError(const AlertRequest& request);
// The text fallback: the first time, one line saying that messages come here for
// want of a window system; then PresentAlertOnStandardError.
void PresentAlertAsText(const AlertRequest& request);

}  // namespace tandrel
