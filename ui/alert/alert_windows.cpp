#include "ui/alert/alert_windows.h"

#include <array>

#include "ui/alert/alert.h"
#include "ui/view/window.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

// The command of a button that only closes its alert: nobody else hears of it.
constexpr uint32_t CloseOnlyCommand = 1000;

void PresentRequest(const AlertRequest& request) { PresentAlertInWindow(request); }

}  // namespace

void InstallAlertWindows() { SetAlertPresenter(PresentRequest); }

Alert* PresentAlertInWindow(const AlertRequest& request) {
  if (!WindowLayerStarted()) {
    PresentAlertAsText(request);
    return nullptr;
  }
  AlertSpec spec;
  spec.icon = request.icon;
  spec.beep = request.beep ? 1 : 0;
  spec.title = request.title.Raw();
  spec.text = request.text.data();
  spec.textLength = static_cast<uint32_t>(request.text.size());
  uint32_t forwarded[AlertMaxButtons] = {};
  for (size_t i = 0; i < AlertMaxButtons; ++i) {
    const AlertButton& button = request.buttons[i];
    spec.labels[i] = button.label.Raw();
    // Every button closes the alert, so every one needs a command to be heard.
    spec.commands[i] = button.command ? button.command : CloseOnlyCommand;
    spec.keys[i] = {button.key, button.keyModifiers};
    forwarded[i] = button.command == CloseOnlyCommand ? 0 : button.command;
  }
  auto pressed = request.pressed;
  void* context = request.context;
  return ShowAlert(
      [pressed, context, forwarded = std::to_array(forwarded)](const ViewNotice& notice) {
        auto* alert = static_cast<Alert*>(notice.view);
        const int button = notice.argument;
        // Closed first: whatever the press starts (the program's end) finds it gone.
        CloseAlert(alert);
        if (pressed) {
          pressed(context, button);
        } else if (button >= 1 && button <= static_cast<int>(AlertMaxButtons) && forwarded[button - 1]) {
          ViewNotice forward = notice;
          forward.command = forwarded[button - 1];
          DeliverAppNotice(forward);
        }
      },
      nullptr, &spec);
}

}  // namespace tandrel
