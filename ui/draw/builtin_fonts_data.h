// The built-in fonts as complete %FNT files, written by tools/make-builtin-fonts into
// builtin_fonts_data.cpp from the freely licensed fonts named in
// builtin_fonts_licences.txt.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

extern const uint8_t BuiltinRegularFontData[];
extern const size_t BuiltinRegularFontDataLength;
extern const uint8_t BuiltinFixedFontData[];
extern const size_t BuiltinFixedFontDataLength;
extern const uint8_t BuiltinSecondFontData[];
extern const size_t BuiltinSecondFontDataLength;
extern const uint8_t BuiltinSmallFixedFontData[];
extern const size_t BuiltinSmallFixedFontDataLength;

}  // namespace tandrel
