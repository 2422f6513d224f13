/*
 * Reads a file by appending chunks of up to 16384 bytes to the caller's string, which is emptied
 * first, so a failed open leaves it empty.
 */
#include "base/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tandrel {

bool ReadWholeFile(const char* path, std::string& text, size_t limit) {
  text.clear();
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[16384];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // The limit is tested before the append, so text may end up to 16384 bytes past it.
    if (count <= 0 || text.size() > limit) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  close(fd);
  return true;
}

}  // namespace tandrel
