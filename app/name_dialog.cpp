#include "app/name_dialog.h"

#include <array>
#include <span>
#include <string>

#include "app/window_closing.h"
#include "base/error.h"
#include "ui/text/text_field.h"
#include "ui/text/text_services.h"
#include "ui/view/template_builder.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr size_t NameLimit = 63;

const std::array<ViewBinding<NameDialog>, 1> Bindings{{{FourCC("name"), &NameDialog::name}}};

}  // namespace

NameDialog* OpenNameDialog(Application& app) {
  Window* window = app.windows.nameDialog.get();
  return window ? static_cast<NameDialog*>(window) : nullptr;
}

void ShowNameDialog(Application& app) {
  if (!WindowLayerStarted() || OpenNameDialog(app)) return;
  WindowOwner<NameDialog> built = CreateWindowFromTemplate<NameDialog>(FourCC("name"), std::span(Bindings));
  if (!dynamic_cast<TextField*>(built->name)) RaiseError(ErrDataCorrupt);
  MakeWindowSelfClosing(*built);
  PlatformWindow* platform = built->platform;
  app.windows.nameDialog = std::move(built);
  PlatformShow(platform, 0x10);
}

void AcceptName(Application& app) {
  NameDialog* dialog = OpenNameDialog(app);
  if (!dialog) return;
  auto& field = static_cast<TextField&>(*dialog->name);
  if (field.IsEmpty()) {
    TextBeep();
    return;
  }
  std::string name(field.Editor().Length(), '\0');
  name.resize(field.GetText(reinterpret_cast<uint8_t*>(name.data()), name.size()));
  if (name.size() > NameLimit) name.resize(NameLimit);
  app.settings.name = PString::From(name);
  if (Window* main = app.windows.main.get(); main && main->platform) PlatformShow(main->platform, 0x10);
  CloseOwnedWindow(app.windows.nameDialog);
}

}  // namespace tandrel
