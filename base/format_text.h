// The program's printf-style formatter. Conversions: d i u o x X p c s n %, and %#s
// for a PString argument; flags - + space # 0, width and precision (digits or *),
// size letters h (16-bit d i u o x X n) and l / L (accepted, no effect).
//
// Arguments: d i c and * read an int; u o x X an unsigned; p a const void* (upper-case
// hexadecimal, at least 8 digits); s a const char* (null prints nothing); #s a const
// uint8_t* PString (null reads as empty); n an int* (int16_t* with h) that receives
// the count written so far.
//
// Any other conversion (floating point included), and a format that ends right after
// "%", ends the formatting there. A numeric field (sign, prefix, zeros, digits) is at
// most 500 characters. Output stops once capacity characters are written; no
// terminator is written; the count is returned.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace tandrel {

size_t FormatText(char* buffer, size_t capacity, const char* format, ...);
size_t FormatTextV(char* buffer, size_t capacity, const char* format, va_list arguments);

// At most capacity characters of text into out, without a terminator; the count. A
// null out takes none.
size_t CopyTextCut(std::string_view text, char* out, size_t capacity);

}  // namespace tandrel
