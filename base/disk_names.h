// Names on disk (bytes, normally UTF-8) and the names the program sees (Windows-1252
// texts that pass IsValidName).
//
// A disk name whose exact conversion is a valid name is shown as that conversion and
// converts back to the same bytes. Any other disk name (malformed UTF-8, characters
// Windows-1252 lacks, characters the program refuses in names such as ":" or "?", a
// trailing dot) is shown as a stand-in: the conversion with "?" in place of each such
// character. A valid name never holds "?", so a stand-in is always recognised, and
// the layer keeps the disk name behind each stand-in it has shown, per folder, for the
// life of the program: the item stays openable by the name the program was given.
// Two stand-ins that would read the same in one folder are told apart by "~2", "~3",
// ... before the extension. Names from the program therefore always resolve to one
// name inside their folder, never to a path of their own.
#pragma once

#include <string>
#include <string_view>

namespace tandrel {

// The program's name for diskName inside folder (a normal-form disk path).
std::string ProgramNameFromDisk(std::string_view folder, std::string_view diskName);

// The disk name for a program name inside folder: false when the name is neither
// valid nor a stand-in shown for that folder. A found name is always one name
// (IsSingleDiskName).
bool DiskNameFromProgram(std::string_view folder, std::string_view name, std::string& diskName);

// A disk path as a text to show (volume names): malformed bytes and characters
// Windows-1252 lacks become "?"; not reversible.
std::string ProgramTextFromDiskPath(std::string_view path);

// The stand-ins remembered so far (for tests).
size_t DiskNameStandInCount();

}  // namespace tandrel
