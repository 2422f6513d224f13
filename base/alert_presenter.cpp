/*
 * Routes alerts through one shared atomic pointer, falling back to text on stderr while it is
 * null. The fallback formats into a fixed stack buffer, so showing an alert this way allocates
 * nothing here.
 */
#include "base/alert_presenter.h"

#include <atomic>

namespace tandrel {

namespace {
std::atomic<AlertPresenter> installedPresenter{nullptr};
}

void SetAlertPresenter(AlertPresenter presenter) { installedPresenter.store(presenter); }

void PresentAlert(const AlertRequest& request) {
  // Loaded once, so the null test and the call see the same pointer even if another thread swaps
  // it.
  AlertPresenter presenter = installedPresenter.load();
  (presenter ? presenter : PresentAlertAsText)(request);
}

size_t FormatAlertLine(const AlertRequest& request, char* buffer, size_t capacity) {
  size_t count = 0;
  auto put = [&](char ch) {
    // Bytes beyond capacity are dropped, so a long text is cut. Title "Error" with text "A\rB"
    // gives "Error: A / B", 12 bytes.
    if (count < capacity) buffer[count++] = ch;
  };
  if (!request.title.Empty()) {
    for (char ch : request.title.View()) put(ch);
    put(':');
    put(' ');
  }
  for (char ch : request.text) {
    if (ch == '\r') {
      put(' ');
      put('/');
      put(' ');
    } else {
      put(ch);
    }
  }
  return count;
}

void PresentAlertOnStandardError(const AlertRequest& request) {
  char line[2048];
  // Holds back one byte: at most 2047 of text, then the newline at index 2047.
  size_t count = FormatAlertLine(request, line, sizeof line - 1);
  line[count++] = '\n';
  std::fwrite(line, 1, count, stderr);
  std::fflush(stderr);
  if (request.endsProgram && request.pressed) request.pressed(request.context, 1);
}

}  // namespace tandrel

namespace tandrel {

void PresentAlertAsText(const AlertRequest& request) {
  static std::atomic<bool> told{false};
  // exchange returns the old value, so one caller alone prints the notice, even when threads race.
  if (!told.exchange(true)) {
    static constexpr char notice[] = "Tandrel: no window system could be opened; messages are shown here as text.\n";
    std::fwrite(notice, 1, sizeof notice - 1, stderr);
  }
  PresentAlertOnStandardError(request);
}

}  // namespace tandrel
