/*
 * Runs the Connect dialog from opening to placing the call. Both ways of opening it go through
 * MakeDialog, which puts a new hidden dialog into app.windows.connectDialog; it is shown once its
 * fields are ready. ConnectFromDialog copies the fields out, closes the dialog and only then
 * places the call, wiping its copy of the key afterwards.
 */
#include "app/connect_window.h"

#include <string.h>

#include "app/application.h"
#include "app/call.h"
#include "app/commands.h"
#include "sound/sound_beep.h"
#include "ui/controls/label.h"
#include "ui/controls/push_button.h"
#include "ui/text/password_field.h"
#include "ui/text/text_field.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

// The most of each field that is read.
constexpr size_t FieldReadMax = 256;

// Returns null without a screen. The pointer is borrowed: app.windows owns the dialog, and closing
// it there ends the pointer's use.
ConnectDialog* MakeDialog(Application& app) {
  if (!WindowLayerStarted()) return nullptr;
  CloseDialogWindow(app.windows.connectDialog);
  auto dialog = CreateDialogWindow<ConnectDialog>(390, 136, WindowCloseBox | DialogPlacement, "Tandrel Connect",
                                                  CmdConnectDialogCancel);
  ContainerView& root = DialogRoot(*dialog);
  // Return and Escape send the same commands as the two buttons, and the close box sends Cancel's.
  root.returnCommand = CmdConnectDialogConnect;
  root.escapeCommand = CmdConnectDialogCancel;
  CreateFixedLabel(&root, {10, 15, 100, 31}, "Address:");
  dialog->address = CreateTextField(&root, {100, 10, 380, 36}, OptionVisible, 0, 0, 0);
  CreateFixedLabel(&root, {10, 45, 85, 61}, "Login:");
  dialog->login = CreateTextField(&root, {100, 40, 380, 66}, OptionVisible, 0, 0, 0);
  CreateFixedLabel(&root, {10, 75, 100, 91}, "Password:");
  dialog->password = CreatePasswordField(&root, {100, 70, 380, 96}, OptionVisible);
  dialog->stored.Attach(dialog->password);
  CreateTitledButton(&root, {284, 103, 380, 129}, OptionVisible | OptionDefaultButton, CmdConnectDialogConnect,
                     "Connect");
  CreateTitledButton(&root, {180, 106, 270, 126}, OptionVisible, CmdConnectDialogCancel, "Cancel");
  root.SetFocusChild(dialog->address);
  ConnectDialog* raw = dialog.get();
  app.windows.connectDialog = std::move(dialog);
  return raw;
}

}  // namespace

ConnectDialog* OpenConnectDialogOf(Application& app) { return app.windows.connectDialog.get(); }

ConnectDialog* OpenConnectDialog(Application& app) {
  ConnectDialog* dialog = MakeDialog(app);
  ShowWindowInFront(dialog);
  return dialog;
}

ConnectDialog* OpenFilledConnectDialog(Application& app, std::string_view address, std::string_view login,
                                       const LoginKey* key) {
  ConnectDialog* dialog = MakeDialog(app);
  // Checked here because the fields are used next; OpenConnectDialog can pass null straight on to
  // ShowWindowInFront.
  if (!dialog) return nullptr;
  SetFieldText(dialog->address, address);
  SetFieldText(dialog->login, login);
  if (key) dialog->stored.KeepKey(*key);
  ShowWindowInFront(dialog);
  return dialog;
}

void ConnectFromDialog(Application& app) {
  ConnectDialog* dialog = app.windows.connectDialog.get();
  if (!dialog) return;
  std::string address = FieldText(dialog->address, FieldReadMax);
  // Tested before the key is taken or the dialog closed, so the user can add the address and try
  // again.
  if (address.empty()) {
    SoundBeep();
    return;
  }
  std::string login = FieldText(dialog->login, FieldReadMax);
  LoginKey key = dialog->stored.TakeKey();
  // Closing may free the dialog, so its fields and key are read before this and the pointer is not
  // used after it.
  CloseDialogWindow(app.windows.connectDialog);
  try {
    PlaceCall(app, "", address, login, key);
  } catch (...) {
    // The key is wiped on failure too, before the error goes on to the caller. Unlike a plain
    // memset, explicit_bzero is not optimized away.
    explicit_bzero(key.data(), key.size());
    throw;
  }
  explicit_bzero(key.data(), key.size());
}

void CloseConnectDialog(Application& app) { CloseDialogWindow(app.windows.connectDialog); }

}  // namespace tandrel
