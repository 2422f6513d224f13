// The settings window, built from the template "stng": the user's name, the port, the
// ring sound, the guest, push-to-talk, overdrive, UPnP, start-hidden, auto-record and
// 44.1 kHz switches, and the appearance. Save applies and stores everything; Cancel
// drops the edits; the ring and appearance popups act at once.
#pragma once

#include <cstdint>

#include "app/application.h"
#include "app/dialog_window.h"
#include "ui/look/appearance_choice.h"
#include "ui/view/template_builder.h"
#include "ui/view/window.h"

namespace tandrel {

// The window's record with its twelve bound views.
struct SettingsWindow : DialogWindow {
  View* name = nullptr;  // TextField
  View* port = nullptr;  // TextField
  View* ring = nullptr;  // PopupButton
  View* gest = nullptr;  // CheckBox
  View* tkon = nullptr;  // CheckBox
  View* tkey = nullptr;  // HotKeyField
  View* vovr = nullptr;  // CheckBox
  View* upnp = nullptr;  // CheckBox
  View* shid = nullptr;  // CheckBox
  View* arec = nullptr;  // CheckBox
  View* r44d = nullptr;  // CheckBox
  View* aprm = nullptr;  // PopupButton
  // What the Appearance popup lists, so a choice finds its item.
  AppearanceMenu appearances;
};

// The open settings window, or null.
SettingsWindow* OpenSettings(Application& app);

// Command 200: raises the open window, or builds, fills and shows a new one. Nothing
// without a screen.
void OpenSettingsWindow(Application& app);
// Command 201 (Save, Return): takes the edits, closes the window, tells the calls a
// new name, moves the listening socket to a new port, saves the file, maps the port
// by UPnP and restarts a capture whose rate changed.
void SaveSettingsWindow(Application& app);
// Command 202 (Cancel, Escape, close box): closes the window, applying nothing.
void CancelSettingsWindow(Application& app);
// Command 203: plays the ring sound of that item of the Ring Sound popup.
void PlayRingChoice(uint32_t item);
// Command 206: installs that item of the Appearance popup at once.
void ChooseSettingsAppearance(Application& app, uint32_t item);
// Command 207: the overdrive warning, only when the box was switched on.
void WarnVolumeOverdrive(bool on);

// The port a field's text asks for: decimal digits, surrounding blanks allowed;
// empty, 0, anything else, or a number no port has, gives 10200.
uint32_t PortFromField(std::string_view text);

}  // namespace tandrel
