// The program's one way out: runs the exit hooks (each layer that needs shutting down
// adds one) and ends the process.
#pragma once

namespace tandrel {

using ExitHook = void (*)();

// Adds the hook to the ones RunExitRoutine runs, in reverse order of adding, so a
// layer shuts down before the layers it was built on. A hook already added stays
// where it is: a layer started again is not shut down twice.
void AddExitHook(ExitHook hook);
bool ExitHookAdded(ExitHook hook);

// Runs each hook once, the last added first, then ends the process with the status.
// A hook that raises does not keep the others from running.
[[noreturn]] void RunExitRoutine(int status);

}  // namespace tandrel
