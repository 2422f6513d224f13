// Small system files read in one go (/proc, /sys): no file item, no sharing, no
// raising.
#pragma once

#include <cstddef>
#include <string>

namespace tandrel {

constexpr size_t WholeFileReadLimit = 4 << 20;

// The content of the file at path into text; false when it cannot be opened. Reading
// stops at the end, at an error, or once more than limit bytes are in.
bool ReadWholeFile(const char* path, std::string& text, size_t limit = WholeFileReadLimit);

}  // namespace tandrel
