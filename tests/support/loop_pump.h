// Runs the real main loop until a condition holds or a deadline passes.
#pragma once

#include <cstdint>

#include "base/clock.h"
#include "base/main_loop.h"

namespace tandrel::testing {

// Returns whether the condition came true within timeoutMs.
template <class Condition>
bool PumpUntil(Condition&& condition, uint32_t timeoutMs = 5000) {
  uint64_t deadline = MonotonicMillis() + timeoutMs;
  while (!condition()) {
    uint64_t now = MonotonicMillis();
    if (now >= deadline) return false;
    uint64_t left = deadline - now;
    RunMessageLoopOnce(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

}  // namespace tandrel::testing
