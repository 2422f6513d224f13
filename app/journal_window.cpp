#include "app/journal_window.h"

#include "app/application.h"
#include "app/commands.h"
#include "ui/text/text_field.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr int32_t Width = 416;
constexpr int32_t Height = 280;
constexpr uint32_t BackgroundElement = 10;

JournalWindow* Make(Application& app) {
  if (app.windows.journal) return app.windows.journal.get();
  if (!WindowLayerStarted()) return nullptr;
  auto window = CreateDialogWindow<JournalWindow>(Width, Height, WindowCloseBox | WindowResizable | DialogPlacement,
                                                  "Tandrel UPnP Journal", CmdHideUpnpJournal);
  PlatformSetSizeLimits(window->platform, 200, 100, 4000, 4000);
  PlatformSetBackgroundElement(window->platform, BackgroundElement);
  ContainerView& root = DialogRoot(*window);
  window->text = CreateTextField(&root, {0, 0, Width, Height},
                                 OptionVisible | LayoutRightFollowsRight | LayoutBottomFollowsBottom, 0, 0, 0);
  window->text->SetEditable(false);
  window->text->SetFont(JournalFontId);
  // Not focused until clicked: a read-only text shows no caret until then.
  app.windows.journal = std::move(window);
  return app.windows.journal.get();
}

}  // namespace

void AppendJournalText(Application& app, std::string_view text) {
  JournalWindow* window = Make(app);
  if (!window || text.empty()) return;
  TextField& field = *window->text;
  field.InsertText(field.Editor().Length(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
  field.GetScroller().ScrollToBottom();
}

bool ShowJournalWindow(Application& app) {
  if (!app.windows.journal) return false;
  ShowWindowInFront(app.windows.journal.get());
  return true;
}

void HideJournalWindow(Application& app) { HideWindow(app.windows.journal.get()); }

std::string JournalText(Application& app) {
  return app.windows.journal ? FieldText(app.windows.journal->text) : std::string();
}

}  // namespace tandrel
