// The program's one way out: runs the exit hook (the socket layer shuts down there)
// and ends the process.
#pragma once

namespace tandrel {

using ExitHook = void (*)();

// Installs the hook run by RunExitRoutine; a later call replaces it.
void SetExitHook(ExitHook hook);
ExitHook CurrentExitHook();

// Runs the hook once, then ends the process with the status.
[[noreturn]] void RunExitRoutine(int status);

}  // namespace tandrel
