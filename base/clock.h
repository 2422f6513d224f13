// The program's monotonic clock: the tick counter of timers and of TicksSince.
#pragma once

#include <cstdint>

namespace tandrel {

// Milliseconds since an arbitrary start, never going back.
uint64_t MonotonicMillis();
// The same count cut to 32 bits: wraps after about 49.7 days.
inline uint32_t TickCount() { return static_cast<uint32_t>(MonotonicMillis()); }

}  // namespace tandrel
