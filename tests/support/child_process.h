// Runs a part of a test in a forked child, for what must not touch the test process
// (dropping privileges, a mount namespace). The child reports by its exit code; the
// parent gets that code, or -1 when the child did not exit normally.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tandrel::testing {

template <class Body>
int RunInChild(Body&& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int code = 255;
    try {
      code = body();
    } catch (...) {
      code = 254;
    }
    _exit(code);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tandrel::testing
