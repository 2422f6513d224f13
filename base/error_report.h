// Reporting errors to the user: the report entry point of the dispatchers, the error
// and fatal-error alerts, and the "Debug Message" alert for internal faults.
#pragma once

#include <cstdint>

#include "base/error.h"
#include "base/pstring.h"

namespace tandrel {

using ErrorReportHook = void (*)(void* context, const SError* error);

// The entry point of every dispatcher: copies the error and hands the copy to the
// report hook if one is installed, otherwise to ShowError.
void ReportError(const SError* error) noexcept;
// Installs (or, with a null function, removes) the report hook.
void SetErrorReportHook(ErrorReportHook hook, void* context);

// Shows the error's long text in an alert titled "Error", the identification on a
// line of its own. Null errors and errors flagged as reported are ignored.
void ShowError(const SError* error) noexcept;

// The start-up failure alert: shows the error (or, without one, the PString text)
// with a single "Exit" button and ends the program through the exit routine.
[[noreturn]] void ShowFatalError(const SError* error, PStringRef text);

// The alert for internal faults, titled "Debug Message". The format is FormatText's.
void DebugMessage(const char* format, ...) noexcept;
void DebugMessageText(PStringRef text) noexcept;

// The text of the error alert: the long text cut to 255 characters with the blank
// before the last "(" turned into a line break. Returns the length.
size_t FormatErrorAlertText(const SError* error, char* buffer, size_t capacity);

}  // namespace tandrel
