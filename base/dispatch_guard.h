// The guard every dispatcher puts around a handler: an SError that escapes goes to
// ReportError, anything else is dropped, and the dispatcher goes on.
#pragma once

#include "base/error.h"
#include "base/error_report.h"

namespace tandrel {

template <class Handler>
void RunGuarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (SError& error) {
    ReportError(&error);
  } catch (...) {
  }
}

}  // namespace tandrel
