/*
 * Reads the system's monotonic clock in whole milliseconds, unless a test has installed its own
 * source.
 */
#include "base/clock.h"

#include <time.h>

namespace tandrel {

namespace {
uint64_t (*testSource)() = nullptr;
}

uint64_t MonotonicMillis() {
  if (testSource) return testSource();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Rounds down: 2 s and 345,678,901 ns give 2345.
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void SetClockSourceForTests(uint64_t (*source)()) { testSource = source; }

}  // namespace tandrel
