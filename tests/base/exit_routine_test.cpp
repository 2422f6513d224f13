#include "base/exit_routine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/error.h"
#include "tests/support/child_process.h"

namespace tandrel {
namespace {

std::string ran;

// The first hook added runs last, and ends the child with the verdict on the order.
void First() {
  ran += "1";
  _exit(ran == "321" ? 0 : 1);
}
void Second() {
  ran += "2";
  RaiseError(ErrUnknown);  // the ones after it still run
}
void Third() { ran += "3"; }

TEST(ExitRoutine, HooksRunLastAddedFirstEachOnceAndPastOneThatRaises) {
  int code = testing::RunInChild([] {
    AddExitHook(First);
    AddExitHook(Second);
    AddExitHook(Third);
    AddExitHook(Second);  // already there: keeps its place and runs once
    if (!ExitHookAdded(Second) || ExitHookAdded(nullptr)) return 2;
    RunExitRoutine(3);
  });
  EXPECT_EQ(code, 0);
}

TEST(ExitRoutine, WithoutHooksTheStatusIsTheProcessStatus) {
  EXPECT_EQ(testing::RunInChild([]() -> int { RunExitRoutine(5); }), 5);
}

}  // namespace
}  // namespace tandrel
