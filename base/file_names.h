// The rules for the names of files and folders inside the program: which names it
// accepts, and which names are those of aliases (shortcut files, "x.lnk").
#pragma once

#include <cstddef>

namespace tandrel {

constexpr size_t FileNameMax = 255;

// Not empty; not starting with "."; not ending with "." or a space; none of the
// codes 0, 10 and 13 and none of the characters " * / : < > ? \ |. Only the first
// 255 characters are looked at.
bool IsValidName(const char* name, size_t length);
// One of the codes and characters above that no name may hold anywhere.
bool IsRefusedNameChar(char ch);

// At least four characters ending in ".lnk", in either case.
bool IsAliasName(const char* name, size_t length);

}  // namespace tandrel
