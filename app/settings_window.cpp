#include "app/settings_window.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "app/app_alerts.h"
#include "app/call.h"
#include "app/call_link.h"
#include "app/call_messages.h"
#include "app/port_mapping.h"
#include "app/settings_store.h"
#include "app/voice_path.h"
#include "base/error.h"
#include "base/error_report.h"
#include "sound/builtin_sounds.h"
#include "sound/sound_play_image.h"
#include "ui/controls/check_box.h"
#include "ui/controls/hot_key_field.h"
#include "ui/controls/popup_button.h"
#include "ui/text/text_field.h"
#include "ui/view/view_owner.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr uint32_t DefaultPort = 10200;
constexpr size_t NameLimit = 63;

const std::array<ViewBinding<SettingsWindow>, 12> Bindings{{
    {FourCC("name"), &SettingsWindow::name}, {FourCC("port"), &SettingsWindow::port},
    {FourCC("ring"), &SettingsWindow::ring}, {FourCC("gest"), &SettingsWindow::gest},
    {FourCC("tkon"), &SettingsWindow::tkon}, {FourCC("tkey"), &SettingsWindow::tkey},
    {FourCC("vovr"), &SettingsWindow::vovr}, {FourCC("upnp"), &SettingsWindow::upnp},
    {FourCC("shid"), &SettingsWindow::shid}, {FourCC("arec"), &SettingsWindow::arec},
    {FourCC("r44d"), &SettingsWindow::r44d}, {FourCC("aprm"), &SettingsWindow::aprm},
}};

// The bound views, each of the class its template record names; a template that
// bound something else is refused rather than misread.
template <class T>
T& As(View* view) {
  auto* typed = dynamic_cast<T*>(view);
  if (!typed) RaiseError(ErrDataCorrupt);
  return *typed;
}

std::string TextOf(View* view) { return FieldText(&As<TextField>(view)); }
void SetTextOf(View* view, std::string_view text) { SetFieldText(&As<TextField>(view), text); }

void SetBox(View* view, bool on) { SetCheckValue(&As<CheckBox>(view), on ? 1 : 0); }

// Ticked, plainly or mixed.
bool BoxOn(View* view) {
  const CheckBox& box = As<CheckBox>(view);
  return box.IsChecked() || box.IsMixed();
}

void Fill(SettingsWindow& w, const Application& app) {
  const AppSettings& s = app.settings;
  ControlMenu& ring = As<PopupButton>(w.ring).Menu();
  ring.RemoveAllItems();
  uint32_t value = 0;
  for (const char* text : {"None", "Telephone", "Cowbell"}) ring.AddItem({0, value++, 0, 0, text});
  CheckBox& shid = As<CheckBox>(w.shid);
  shid.title = PString::From("Start Tandrel Minimized");
  InvalidateWholeView(&shid);

  SetTextOf(w.name, s.name.View());
  SetTextOf(w.port, std::to_string(s.port));
  if (s.ring < ring.ItemCount()) ring.SelectItem(s.ring);
  SetBox(w.gest, s.gest);
  SetBox(w.vovr, s.vovr);
  SetBox(w.upnp, s.upnp);
  SetBox(w.shid, s.shid);
  SetBox(w.arec, s.arec);
  SetBox(w.r44d, s.r44d);
  SetBox(w.tkon, s.tkon);
  HotKeyField& key = As<HotKeyField>(w.tkey);
  key.keyCode = s.tkeyCode;
  key.modifiers = s.tkeyModifiers & HotKeyModifierMask;
  InvalidateWholeView(&key);

  w.appearances = FillAppearanceMenu(ProgramAppearanceChoice());
  ControlMenu& looks = As<PopupButton>(w.aprm).Menu();
  looks.RemoveAllItems();
  for (const AppearanceMenuItem& item : w.appearances.items) {
    if (item.separator)
      looks.AddSeparator();
    else
      looks.AddItem({0, 0, 0, 0, std::string(item.text.View())});
  }
  looks.SelectItem(static_cast<int32_t>(w.appearances.selected));
  // What the application set is no user change.
  for (View* view : {w.name, w.port, w.ring, w.gest, w.tkon, w.tkey, w.vovr, w.upnp, w.shid, w.arec, w.r44d, w.aprm})
    view->flags &= ~FlagChanged;
}

// Moves the listening socket to the port; raises, keeping the old one, when the new
// one cannot listen.
void MoveListeningSocket(Application& app, uint32_t port) {
  OwnedSocket next = CallListen(AcceptCalls, &app, static_cast<uint16_t>(port));
  app.engine.listeningSocket = std::move(next);
  app.settings.port = port;
}

}  // namespace

uint32_t PortFromField(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty() || text.size() > 5) return DefaultPort;
  uint32_t port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return DefaultPort;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  // 0 asks for the default; a number above the last port would listen on another one.
  return port == 0 || port > 65535 ? DefaultPort : port;
}

SettingsWindow* OpenSettings(Application& app) {
  return app.windows.settings.get();
}

void OpenSettingsWindow(Application& app) {
  if (!WindowLayerStarted()) return;
  if (SettingsWindow* open = OpenSettings(app)) {
    ShowWindowInFront(open);
    return;
  }
  WindowOwner<SettingsWindow> built = CreateDialogFromTemplate<SettingsWindow>(FourCC("stng"), std::span(Bindings));
  Fill(*built, app);
  // Typing goes to the name first, as in every form.
  if (built->name->owner) built->name->owner->SetFocusChild(built->name);
  SettingsWindow* shown = built.get();
  app.windows.settings = std::move(built);
  ShowWindowInFront(shown);
}

void SaveSettingsWindow(Application& app) {
  SettingsWindow* w = OpenSettings(app);
  if (!w) return;
  AppSettings& s = app.settings;

  std::string name = TextOf(w->name);
  if (name.size() > NameLimit) name.resize(NameLimit);
  const bool nameChanged = name != s.name.View();
  const uint32_t port = PortFromField(TextOf(w->port));

  const int32_t ring = As<PopupButton>(w->ring).Menu().SelectedItem();
  if (ring >= 0) s.ring = static_cast<uint8_t>(ring);
  s.gest = BoxOn(w->gest);
  s.vovr = BoxOn(w->vovr);
  s.shid = BoxOn(w->shid);
  s.arec = BoxOn(w->arec);
  const bool upnp = BoxOn(w->upnp);
  bool upnpChanged = upnp != s.upnp;
  s.upnp = upnp;

  const HotKeyField& key = As<HotKeyField>(w->tkey);
  s.tkeyCode = key.keyCode;
  s.tkeyModifiers = key.modifiers;
  s.tkon = BoxOn(w->tkon) && key.keyCode != 0;

  bool restartCapture = false;
  const bool r44d = BoxOn(w->r44d);
  if (r44d != s.r44d) {
    s.r44d = r44d;
    if (app.engine.capture) {
      StopCapture(app);
      restartCapture = true;
    }
  }

  CloseDialogWindow(app.windows.settings);

  if (nameChanged) {
    s.name = PString::From(name);
    const std::vector<uint8_t> payload = BuildUserName(s.name.View());
    BroadcastMessage(app, UserNameMessage, payload);
  }

  bool saved = true;
  if (port != s.port) {
    upnpChanged = true;
    try {
      MoveListeningSocket(app, port);
    } catch (const SError& error) {
      // The old socket and port stay, and nothing is written.
      ShowError(&error);
      saved = false;
    }
  }
  if (saved) {
    try {
      SaveSettings(app);
    } catch (const SError& error) {
      ShowError(&error);
    }
    if (s.upnp && upnpChanged) {
      try {
        StartPortMapping(app);
      } catch (const SError& error) {
        ShowError(&error);
      }
    }
  }
  // Recording stopped only for the new rate goes on whatever else failed.
  if (restartCapture) StartCapture(app);
}

void CancelSettingsWindow(Application& app) { CloseDialogWindow(app.windows.settings); }

void PlayRingChoice(uint32_t item) {
  if (item != BuiltinSoundTelephone && item != BuiltinSoundCowbell) return;
  std::span<const uint8_t> image = BuiltinSoundImage(item);
  try {
    SoundPlayImage(image.data(), image.size(), 0);
  } catch (const SError&) {
    // Without a working output there is simply nothing to hear.
  }
}

void ChooseSettingsAppearance(Application& app, uint32_t item) {
  SettingsWindow* w = OpenSettings(app);
  if (!w || item >= w->appearances.items.size()) return;
  ChooseAppearance(ProgramAppearanceChoice(), w->appearances, item);
}

void WarnVolumeOverdrive(bool on) {
  if (on) ShowVolumeOverdriveAlert();
}

}  // namespace tandrel
