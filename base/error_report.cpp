/*
 * Turns errors and internal fault texts into alerts. A dispatcher's error goes through ReportError
 * to the installed hook, or without one to ShowError. ShowError and ShowFatalError both form the
 * text with FormatErrorAlertText, build the request with ErrorAlert and hand it to PresentAlert.
 * The hook and its context are shared by the whole program and stay until SetErrorReportHook
 * changes them.
 */
#include "base/error_report.h"

#include <cstdarg>
#include <cstring>

#include "base/alert_presenter.h"
#include "base/exit_routine.h"
#include "base/format_text.h"
#include "base/main_loop.h"

namespace tandrel {

namespace {

ErrorReportHook reportHook = nullptr;
void* reportContext = nullptr;

constexpr uint8_t ErrorTitle[] = "\x05" "Error";
constexpr uint8_t DebugTitle[] = "\x0D" "Debug Message";
constexpr uint8_t OkLabel[] = "\x02" "OK";
constexpr uint8_t ExitLabel[] = "\x04" "Exit";

// A fatal error ends the program with a failure status, so that a script starting
// it sees that start-up did not succeed.
constexpr int FatalExitStatus = 1;

void ExitWhenPressed(void*, int) { RunExitRoutine(FatalExitStatus); }

// Only a fatal alert gets a press handler and the mark that it ends the program; for others both
// keep the request's defaults.
AlertRequest ErrorAlert(const char* text, size_t length, bool fatal) {
  AlertRequest request;
  request.title = ErrorTitle;
  request.text = std::string_view(text, length);
  request.icon = 1;
  request.beep = true;
  request.buttons[0].label = fatal ? ExitLabel : OkLabel;
  if (fatal) {
    request.pressed = ExitWhenPressed;
    request.endsProgram = true;
  }
  return request;
}

void ShowDebugText(const char* text, size_t length) {
  AlertRequest request;
  request.title = DebugTitle;
  request.text = std::string_view(text, length);
  request.icon = 3;
  request.beep = true;
  request.buttons[0].label = OkLabel;
  PresentAlert(request);
}

}  // namespace

void SetErrorReportHook(ErrorReportHook hook, void* context) {
  reportHook = hook;
  reportContext = hook ? context : nullptr;
}

void ReportError(const SError* error) noexcept {
  if (!error) return;
  // The hook gets a pointer to this local copy, so it is valid only during the call.
  SError copy = *error;
  if (reportHook) {
    try {
      reportHook(reportContext, &copy);
    } catch (...) {
    }
    return;
  }
  ShowError(&copy);
}

// Searches backwards for the last "(", since the message itself may contain one. In "Disk full (ID
// 3/112)" it is at index 10, so i is 11 and the blank at index 9 becomes the break; the length
// stays the same.
size_t FormatErrorAlertText(const SError* error, char* buffer, size_t capacity) {
  size_t length = FormatError(error, buffer, capacity < 255 ? capacity : 255);
  for (size_t i = length; i > 0; --i) {
    if (buffer[i - 1] == '(') {
      if (i >= 2) buffer[i - 2] = '\r';
      break;
    }
  }
  return length;
}

void ShowError(const SError* error) noexcept {
  if (!error || (error->flags & ErrorFlagReported)) return;
  try {
    char text[255];
    size_t length = FormatErrorAlertText(error, text, sizeof text);
    PresentAlert(ErrorAlert(text, length, (error->flags & ErrorFlagFatal) != 0));
  } catch (...) {
    // The alert could not be made, so the bare code is tried in the simpler debug alert.
    DebugMessage("Error 0x%8.8lX", static_cast<unsigned>(error->code));
  }
}

void ShowFatalError(const SError* error, PStringRef text) {
  // With the hook gone, errors reported while the loop runs are shown by ShowError.
  SetErrorReportHook(nullptr, nullptr);
  char buffer[255];
  size_t length = 0;
  if (error) {
    length = FormatErrorAlertText(error, buffer, sizeof buffer);
  } else {
    // A PString holds at most 255 characters, so it fits the buffer.
    length = text.Length();
    std::memcpy(buffer, text.View().data(), length);
  }
  try {
    PresentAlert(ErrorAlert(buffer, length, true));
    // The alert's "Exit" ends the program; until it is pressed, the loop runs on.
    RunMessageLoop();
  } catch (...) {
  }
  // Reached when presenting fails or the loop returns; the function never returns to its caller.
  RunExitRoutine(FatalExitStatus);
}

void DebugMessage(const char* format, ...) noexcept {
  char text[255];
  va_list arguments;
  va_start(arguments, format);
  size_t length = FormatTextV(text, sizeof text, format, arguments);
  va_end(arguments);
  try {
    ShowDebugText(text, length);
  } catch (...) {
  }
}

void DebugMessageText(PStringRef text) noexcept {
  if (!text.Raw()) return;
  try {
    ShowDebugText(text.View().data(), text.Length());
  } catch (...) {
  }
}

}  // namespace tandrel
