/*
 * Loops over getrandom until the request is filled, since one call may deliver fewer bytes than
 * asked.
 */
#include "base/system_random.h"

#include <sys/random.h>

#include <cerrno>

#include "base/error.h"

namespace tandrel {

void SystemRandomBytes(void* bytes, size_t count) {
  auto* out = static_cast<uint8_t*>(bytes);
  while (count > 0) {
    ssize_t got = getrandom(out, count, 0);
    if (got < 0) {
      // A signal interrupted the call before it delivered anything, so ask again.
      if (errno == EINTR) continue;
      RaiseLastOsError();
    }
    out += got;
    count -= static_cast<size_t>(got);
  }
}

uint32_t SystemRandom32() {
  uint32_t value;
  SystemRandomBytes(&value, sizeof value);
  return value;
}

}  // namespace tandrel
