// Paths as the system spells them: "/"-separated bytes. The file layer keeps every
// path in one normal form (no repeated "/", no trailing "/" except the root's, no "."
// and no ".." names: they are resolved by the text alone), so that the same folder is
// always the same text.
#pragma once

#include <string>
#include <string_view>

namespace tandrel {

std::string NormalDiskPath(std::string_view path);
// folder (in normal form) + "/" + name; the root gives "/" + name.
std::string JoinDiskPath(std::string_view folder, std::string_view name);
// The folder and the last name of a normal-form path; false for the root and for a
// path without "/".
bool SplitDiskPath(std::string_view path, std::string_view& folder, std::string_view& name);
// One name inside a folder: not empty, not "." or "..", no "/" and no zero byte.
bool IsSingleDiskName(std::string_view name);

}  // namespace tandrel
