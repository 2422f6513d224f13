// The built-in file type table: MIME-like type names ("audio/wav", "folder") with
// the standard icon the file windows draw for each, and the type of a file as told
// by the extension of its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tandrel {

constexpr size_t FileTypeCount = 49;
// The icon of a type name that is not in the table.
constexpr uint16_t DefaultFileTypeIcon = 17;
// The longest type name TypeNameForFileName writes ("executable/settings" and "wintype/xyz" fit).
constexpr size_t FileTypeNameMax = 31;

// The type name of a table row, in table order ("data" first); empty past the end.
std::string_view FileTypeNameAt(size_t row);

// The type of a file name (Windows-1252 characters): "data" without an extension, the
// table's name for a known extension, else "wintype/" and the extension padded with
// spaces to three characters. No terminator is written; the count is returned. The
// table's names are cut to capacity; a "wintype/" name is written whole or, when
// capacity is below 11, not at all.
size_t TypeNameForFileName(const char* name, size_t length, char* out, size_t capacity);

// The icon number of a type name (a PString); DefaultFileTypeIcon when it is not in
// the table or is null.
uint16_t FileTypeIcon(const uint8_t* typeName);

}  // namespace tandrel
