#include "base/exit_routine.h"

#include <cstdio>
#include <cstdlib>

namespace tandrel {

namespace {
ExitHook exitHook = nullptr;
}

void SetExitHook(ExitHook hook) { exitHook = hook; }
ExitHook CurrentExitHook() { return exitHook; }

void RunExitRoutine(int status) {
  if (ExitHook hook = exitHook) {
    exitHook = nullptr;
    try {
      hook();
    } catch (...) {
      // Nothing can be reported any more; the process ends regardless.
    }
  }
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace tandrel
