// The program's monotonic clock: the tick counter of timers and of TicksSince.
#pragma once

#include <cstdint>

namespace tandrel {

// Milliseconds since an arbitrary start, never going back.
uint64_t MonotonicMillis();
// The same count cut to 32 bits: wraps after about 49.7 days.
inline uint32_t TickCount() { return static_cast<uint32_t>(MonotonicMillis()); }

// Lets a test run the clock by hand, so timers fire at the moments it chooses (the
// source must never go back); null puts the system's clock back.
void SetClockSourceForTests(uint64_t (*source)());

}  // namespace tandrel
