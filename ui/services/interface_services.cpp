#include "ui/services/interface_services.h"

#include <string>

#include "ui/controls/control_classes.h"
#include "ui/controls/control_menu.h"
#include "ui/controls/control_state.h"
#include "ui/menu/window_menu.h"
#include "ui/platform/open_document.h"
#include "ui/services/list_menu_opener.h"
#include "ui/services/popup_control_menu.h"
#include "ui/services/screen_clipboard.h"
#include "ui/text/list_context_menu.h"
#include "ui/text/text_clipboard.h"
#include "ui/text/text_services.h"
#include "ui/window/window_life.h"

namespace tandrel {

void InstallInterfaceServices() {
  RegisterControlClasses();
  SetControlMenuMaker(&MakePopupControlMenu);
  SetContextMenuOpener(&OpenListContextMenu);
  InstallWindowMenus();
  SetTextClipboard(&TheScreenTextClipboard());
  SetControlClipboard(&ScreenClipboardPut, &ScreenClipboardGet);
  // Only web addresses are opened; anything else beeps there.
  SetDocumentOpener([](const std::string& text) { OpenDocument(text.data(), text.size()); });
}

void RemoveInterfaceServices() {
  SetControlMenuMaker(nullptr);
  SetContextMenuOpener(nullptr);
  DropListContextMenu();
  SetWindowMenuOpener(nullptr);
  SetTextClipboard(nullptr);
  SetControlClipboard(nullptr, nullptr);
  SetDocumentOpener(nullptr);
}

}  // namespace tandrel
