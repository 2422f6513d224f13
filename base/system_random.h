// The system's cryptographic random source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

// Fills the bytes from getrandom; raises the system error if the source fails.
void SystemRandomBytes(void* bytes, size_t count);
uint32_t SystemRandom32();

}  // namespace tandrel
