#include "app/name_dialog.h"

#include <array>
#include <span>
#include <string>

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
  return app.windows.nameDialog.get();
}

void ShowNameDialog(Application& app) {
  if (!WindowLayerStarted() || OpenNameDialog(app)) return;
  WindowOwner<NameDialog> built = CreateDialogFromTemplate<NameDialog>(FourCC("name"), std::span(Bindings));
  if (!dynamic_cast<TextField*>(built->name)) RaiseError(ErrDataCorrupt);
  NameDialog* shown = built.get();
  app.windows.nameDialog = std::move(built);
  ShowWindowInFront(shown);
}

void AcceptName(Application& app) {
  NameDialog* dialog = OpenNameDialog(app);
  if (!dialog) return;
  auto& field = static_cast<TextField&>(*dialog->name);
  if (field.IsEmpty()) {
    TextBeep();
    return;
  }
  app.settings.name = PString::From(FieldText(&field, NameLimit));
  ShowWindowInFront(app.windows.main.get());
  CloseDialogWindow(app.windows.nameDialog);
}

}  // namespace tandrel
