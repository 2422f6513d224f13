// Builds the four built-in fonts from their source fonts and writes them as C++
// arrays.
#pragma once

namespace tandrel {

// 0 when written, 2 when a source font is missing, 1 on any other failure.
int BuildBuiltinFonts(const char* outputPath);

}  // namespace tandrel
