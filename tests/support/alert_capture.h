// Captures what the program would show to the user, as the lines the standard-error
// presenter writes, for the length of a test.
#pragma once

#include <string>
#include <vector>

#include "base/alert_presenter.h"

namespace tandrel::testing {

// Collects alerts in two process-wide lists while an object lives: the constructor empties them
// before installing Capture, and the destructor sets the presenter back to null. The lists are
// static because Capture runs without an object, so a second AlertCapture would clear what the
// first had gathered.
class AlertCapture {
 public:
  AlertCapture() {
    Lines().clear();
    Requests().clear();
    SetAlertPresenter(Capture);
  }
  ~AlertCapture() { SetAlertPresenter(nullptr); }
  AlertCapture(const AlertCapture&) = delete;
  AlertCapture& operator=(const AlertCapture&) = delete;

  const std::vector<std::string>& lines() const { return Lines(); }

  struct Shown {
    std::string title;
    std::string text;
    uint32_t icon;
    bool beep;
    std::vector<std::string> buttons;
    std::vector<uint32_t> commands;
    bool endsProgram;
  };
  const std::vector<Shown>& shown() const { return Requests(); }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static std::vector<Shown>& Requests() {
    static std::vector<Shown> requests;
    return requests;
  }
  static void Capture(const AlertRequest& request) {
    char line[2048];
    // The formatter's return value is the number of characters copied from the buffer, so the
    // string does not depend on a terminating zero.
    Lines().emplace_back(line, FormatAlertLine(request, line, sizeof line));
    Shown shown{};
    shown.title = request.title.View();
    shown.text = request.text;
    shown.icon = request.icon;
    shown.beep = request.beep;
    for (const AlertButton& button : request.buttons) {
      // Skipping unlabelled buttons here keeps both lists in step: buttons[i] belongs to
      // commands[i], though i can be lower than the button's place in the request.
      if (button.label.Empty()) continue;
      shown.buttons.emplace_back(button.label.View());
      shown.commands.push_back(button.command);
    }
    shown.endsProgram = request.endsProgram;
    Requests().push_back(shown);
  }
};

}  // namespace tandrel::testing
