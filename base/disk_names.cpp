#include "base/disk_names.h"

#include <unordered_map>

#include "base/disk_path.h"
#include "base/file_names.h"
#include "base/text_encoding.h"

namespace tandrel {

namespace {

constexpr char StandInChar = '?';

// Keyed by folder, a zero byte (which no path holds) and the name.
std::unordered_map<std::string, std::string> standInToDisk;
std::unordered_map<std::string, std::string> diskToStandIn;

// Without the zero byte, folder "/a" with "bc" and folder "/ab" with "c" would share the key
// "/abc". It is added as a char because the literal "\0" would append nothing.
std::string Key(std::string_view folder, std::string_view name) {
  std::string key(folder);
  key += '\0';
  key += name;
  return key;
}

std::string StandInText(std::string_view diskName) {
  std::string text = Win1252FromUtf8Lossy(diskName, StandInChar);
  // The cut comes before the checks on the ends, since it can leave a dot or a space as the new
  // last character.
  if (text.size() > FileNameMax) text.resize(FileNameMax);
  for (char& ch : text) {
    if (IsRefusedNameChar(ch)) ch = StandInChar;
  }
  if (text.empty()) return std::string(1, StandInChar);
  if (text.front() == '.') text.front() = StandInChar;
  if (text.back() == '.' || text.back() == ' ') text.back() = StandInChar;
  return text;
}

// The stand-in with "~number" before its extension, kept within 255 characters and
// still holding a "?".
std::string NumberedStandIn(const std::string& text, unsigned number) {
  // Built by appending: GCC 12 at -O3 warns falsely about `"~" + std::string`.
  std::string suffix(1, '~');
  suffix += std::to_string(number);
  // "a?.txt" with 2 becomes "a?~2.txt"; without an extension the suffix goes at the end.
  size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = text.size();
  std::string numbered = text.substr(0, dot) + suffix + text.substr(dot);
  // When too long, the extension is given up and the text shortened to make room for the suffix.
  // That may cut off the only "?", which the next line puts back at the front.
  if (numbered.size() > FileNameMax) numbered = text.substr(0, FileNameMax - suffix.size()) + suffix;
  if (numbered.find(StandInChar) == std::string::npos) numbered.front() = StandInChar;
  return numbered;
}

}  // namespace

std::string ProgramNameFromDisk(std::string_view folder, std::string_view diskName) {
  std::string exact;
  if (diskName.size() <= FileNameMax && Win1252FromUtf8(diskName, exact) && IsValidName(exact.data(), exact.size())) {
    return exact;
  }
  const std::string diskKey = Key(folder, diskName);
  if (auto known = diskToStandIn.find(diskKey); known != diskToStandIn.end()) return known->second;
  const std::string text = StandInText(diskName);
  std::string standIn = text;
  // Each try starts from the unnumbered text, so suffixes do not pile up: "a?", "a?~2", "a?~3".
  for (unsigned number = 2; standInToDisk.count(Key(folder, standIn)) != 0; ++number) {
    standIn = NumberedStandIn(text, number);
  }
  // Both maps must gain the pair together, or the name would resolve in one direction only.
  standInToDisk.emplace(Key(folder, standIn), std::string(diskName));
  diskToStandIn.emplace(diskKey, standIn);
  return standIn;
}

bool DiskNameFromProgram(std::string_view folder, std::string_view name, std::string& diskName) {
  if (name.find(StandInChar) != std::string_view::npos) {
    auto known = standInToDisk.find(Key(folder, name));
    if (known == standInToDisk.end()) return false;
    diskName = known->second;
    return IsSingleDiskName(diskName);
  }
  if (name.size() > FileNameMax || !IsValidName(name.data(), name.size())) return false;
  diskName = Utf8From1252(name);
  return IsSingleDiskName(diskName);
}

std::string ProgramTextFromDiskPath(std::string_view path) { return Win1252FromUtf8Lossy(path, StandInChar); }

size_t DiskNameStandInCount() { return standInToDisk.size(); }

}  // namespace tandrel
