#include "base/exit_routine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tandrel {

namespace {
std::vector<ExitHook>& Hooks() {
  static std::vector<ExitHook> hooks;
  return hooks;
}
}  // namespace

void AddExitHook(ExitHook hook) {
  if (hook && !ExitHookAdded(hook)) Hooks().push_back(hook);
}

bool ExitHookAdded(ExitHook hook) {
  const std::vector<ExitHook>& hooks = Hooks();
  return std::find(hooks.begin(), hooks.end(), hook) != hooks.end();
}

void RunExitRoutine(int status) {
  std::vector<ExitHook>& hooks = Hooks();
  // Each is taken off before it runs, so a hook that ends the process itself, or
  // calls this again, never runs twice.
  while (!hooks.empty()) {
    ExitHook hook = hooks.back();
    hooks.pop_back();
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
