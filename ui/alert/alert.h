// The alert box: a small window of its own with an optional icon, a title, a wrapped
// text and up to four buttons. Showing one returns at once; a button press comes back
// later as a notice to the alert's callback or to the application's command handler.
// An alert lives until it is closed; the open alerts are owned here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/pstring.h"
#include "ui/draw/geometry.h"
#include "ui/view/view_notice.h"

namespace tandrel {

struct Window;

// AlertSpec flags.
enum : uint32_t {
  AlertNoDefaultKeys = 0x1,   // Return, keypad Enter and Escape do not press button 1
  AlertLeftButtons = 0x2,     // buttons 3 and 4 stand at the left edge
  AlertStaggered = 0x100,     // staggered placement of the window
};

// The most of an alert's text that is shown.
constexpr size_t AlertTextLimit = 1024;
constexpr size_t AlertMaxButtons = 4;

struct AlertKey {
  uint16_t key = 0;        // an unshifted character, or with ShortcutKeyCode a KeyCode
  uint16_t modifiers = 0;  // required modifiers, matched as a Shortcut is
};

// What a caller fills (zero-filled first). Labels, title and text are copied.
struct AlertSpec {
  uint32_t flags = 0;
  uint32_t icon = 0;  // icon of the appearance, 0 for none
  uint32_t beep = 0;  // 1: beep when shown
  uint32_t commands[AlertMaxButtons] = {};
  AlertKey keys[AlertMaxButtons] = {};
  uint16_t buttonStyles[AlertMaxButtons] = {};  // font ids of the labels
  uint16_t titleStyle = 0;
  uint16_t textStyle = 0;  // font id of the text
  const uint8_t* labels[AlertMaxButtons] = {};  // PStrings, or null
  const uint8_t* title = nullptr;               // PString, or null
  const char* text = nullptr;                   // Windows-1252, CR separates lines
  uint32_t textLength = 0;
};

// Where everything goes, in content coordinates.
struct AlertLayout {
  Rect icon;  // empty without an icon
  Rect text;
  Rect buttons[AlertMaxButtons];  // empty for a button that does not exist
  int buttonCount = 1;            // buttons 1 to buttonCount exist
  int32_t width = 0;              // the content size
  int32_t height = 0;
};

struct Alert;
// Receives the notice of a pressed button whose command is not 0: window is the
// context, view the Alert, argument the button's number (1 to 4), kind 0.
using AlertCallback = std::function<void(const ViewNotice& notice)>;

// The layout of a description: a button exists when its label is present and not
// empty; button 1 always does ("OK" without a label). text is what will be shown.
AlertLayout LayoutAlert(const AlertSpec& spec, const uint8_t* const labels[AlertMaxButtons], const char* text,
                        size_t textLength);

// Shows an alert and returns it (owned by the open alerts until CloseAlert). A null
// spec raises ErrInvalidValue; a failing window raises its error. An alert whose
// title and text equal those of one still open is not opened again: that one is
// brought to the front and returned.
Alert* ShowAlert(AlertCallback callback, Window* context, const AlertSpec* spec);
// Closes and frees the alert; null or an alert already closed is ignored. Safe from
// inside the alert's own callback.
void CloseAlert(Alert* alert);
// ShowAlert with a callback that closes the alert on any button.
Alert* ShowAlertSelfClosing(const AlertSpec* spec);
// One "OK" (command 1000) that closes the alert by itself. icon 1 to 255 is the icon
// number; other values show none.
Alert* ShowSimpleAlert(bool beep, uint32_t icon, const uint8_t* title, const uint8_t* text, uint16_t titleStyle,
                       uint16_t textStyle);

// Closes every open alert (the window layer stops, a test ends).
void CloseAllAlerts();
size_t OpenAlertCount();
bool AlertIsOpen(const Alert* alert);

// What the open alert shows, for the program's own use and for tests.
const AlertLayout& AlertLayoutOf(const Alert* alert);
Window* AlertWindow(const Alert* alert);
// The shown text (at most AlertTextLimit bytes).
const std::string& AlertText(const Alert* alert);
// Presses a button (1 to buttonCount) as a click or a key would.
void PressAlertButton(Alert* alert, int button, uint32_t modifiers);

// The beep an alert gives when it asks for one; SoundBeep unless replaced (tests).
using AlertBeepFunction = void (*)();
void SetAlertBeep(AlertBeepFunction beep);

struct AlertCloser {
  void operator()(Alert* alert) const { CloseAlert(alert); }
};
using AlertOwner = std::unique_ptr<Alert, AlertCloser>;

}  // namespace tandrel
