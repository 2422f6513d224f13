#include "app/sending_window.h"

#include "app/application.h"
#include "app/commands.h"
#include "ui/controls/label.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/push_button.h"
#include "ui/draw/canvas.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/appearance.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr int32_t Width = 360;
constexpr int32_t Height = 96;

// A label of one line that ends a text too long for it in an ellipsis, so a long file
// name stays inside the window.
class OneLineLabel : public Label {
 public:
  void Draw(Canvas& canvas, const Rect&, uint32_t) override {
    if (!TextLength()) return;
    CanvasSetColour(&canvas, LookColour(5));
    DrawTextTruncated(&canvas, fontId, frame, Text(), TextLength(), FontDefaultAlignment(fontId));
  }
};

SendingWindow* WindowOf(Application& app) { return app.windows.sending.get(); }

}  // namespace

void OpenSendingWindow(Application& app, const PString& name, const PString& size) {
  CloseDialogWindow(app.windows.sending);
  if (!WindowLayerStarted()) return;
  auto window =
      CreateDialogWindow<SendingWindow>(Width, Height, WindowCloseBox | DialogPlacement, "Sending Sound", CmdStopSending);
  ContainerView& root = DialogRoot(*window);
  CreateFixedLabel(&root, {10, 10, 160, 26}, "Sending sound...");
  window->size = CreateLabel(&root, {180, 10, 260, 26}, OptionVisible, reinterpret_cast<const uint8_t*>(size.Chars()), size.Length(), 0, 0);
  auto* label = CreateView<OneLineLabel>(&root, {30, 30, 350, 46}, OptionVisible);
  label->owned.assign(name.bytes + 1, name.bytes + 1 + name.Length());
  window->name = label;
  window->progress = CreateProgressBar(&root, {10, 50, 350, 64}, OptionVisible);
  CreateTitledButton(&root, {145, 70, 215, 90}, OptionVisible, CmdStopSending, "Stop");
  app.windows.sending = std::move(window);
}

void ShowSendingWindow(Application& app) {
  if (SendingWindow* window = WindowOf(app)) ShowWindowInFront(window);
}

void SetSendingProgress(Application& app, uint64_t done, uint64_t total) {
  if (SendingWindow* window = WindowOf(app)) SetProgress(window->progress, done, total);
}

void RaiseSendingWindow(Application& app) {
  if (SendingWindow* window = WindowOf(app); window && WindowShown(window)) ShowWindowInFront(window);
}

void CloseSendingWindow(Application& app) { CloseDialogWindow(app.windows.sending); }

}  // namespace tandrel
