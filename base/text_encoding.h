// Conversions between the program's text (Windows-1252) and the system's (UTF-8),
// used at the edges where names and texts leave or enter the program. The five codes
// that Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// controls of the same number, so every byte converts and the round trip is exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tandrel {

// The Unicode code point of a Windows-1252 code.
uint32_t CodePointFrom1252(uint8_t code);
// The Windows-1252 code of a code point, or -1 when the code page has none.
int Win1252FromCodePoint(uint32_t codePoint);

std::string Utf8From1252(std::string_view text);

// Exact conversion: false (out undefined) when the UTF-8 is malformed (cut short,
// overlong, a surrogate, beyond U+10FFFF) or holds a character Windows-1252 lacks.
bool Win1252FromUtf8(std::string_view utf8, std::string& out);
// Every malformed byte and every character Windows-1252 lacks becomes replacement.
std::string Win1252FromUtf8Lossy(std::string_view utf8, char replacement);

}  // namespace tandrel
