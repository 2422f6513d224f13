// The "Appearances" folder in the program's own folder: the appearance files the user
// can choose from, and reading one of them by its stored name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/memory.h"
#include "base/pstring.h"

namespace tandrel {

constexpr char AppearanceFolderName[] = "Appearances";
// The longest name the stored choice can hold.
constexpr size_t AppearanceNameMax = 95;

// Whether the folder exists.
bool AppearanceFolderExists();

// The names of the regular files in the folder (no links, no folders, no names
// beginning with "."), at most 95 characters each, in the program's text order.
// Empty when there is no folder.
std::vector<PString> ListAppearanceFiles();

// A name that stays inside the folder: 1 to 95 characters, no '/' or NUL, not "."
// or "..".
bool ValidAppearanceName(const uint8_t* name);

// The first 32 MB of the named regular file of the folder. Raises ErrFsBadName for a
// name that ValidAppearanceName refuses, ErrFsNotFile for a link or anything else
// that is not a regular file, ErrDataCorrupt for an empty file, and the file layer's errors (a missing folder or file
// among them).
MemBlock ReadAppearanceFile(const uint8_t* name, size_t* length);

}  // namespace tandrel
