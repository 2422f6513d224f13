/*
 * Derives a type name from the end of a file name, and an icon number from a type name.
 * TypeNameForFileName searches the extension table in sequence and makes up a "wintype/" name for
 * an unknown extension. FileTypeIcon searches the type table by halving, through an index sorted
 * at compile time, so the table itself can keep the order that FileTypeNameAt exposes. Both tables
 * are constant, and no state is kept between calls.
 */
#include "base/file_types.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/char_class.h"
#include "base/format_text.h"

namespace tandrel {

namespace {

struct FileTypeRow {
  std::string_view name;
  uint16_t icon;
};

constexpr FileTypeRow FileTypes[FileTypeCount] = {
    {"data", 17},
    {"data/truncated", 24},
    {"folder", 40},
    {"folder/dropbox", 44},
    {"folder/uploads", 43},
    {"alias", 16},
    {"alias/unattached", 16},
    {"alias/folder", 40},
    {"volume", 61},
    {"device", 61},
    {"text/standard", 18},
    {"text/plain", 18},
    {"text/source", 18},
    {"text/html", 18},
    {"executable/program", 10},
    {"executable/library", 12},
    {"executable/plugin", 11},
    {"executable/settings", 17},
    {"image/standard", 19},
    {"image/jpeg", 19},
    {"image/tiff", 19},
    {"image/gif", 19},
    {"image/bmp", 19},
    {"image/png", 19},
    {"image/photoshop", 19},
    {"image/macpict", 19},
    {"audio/standard", 20},
    {"audio/wav", 20},
    {"audio/aiff", 20},
    {"audio/midi", 20},
    {"audio/mpeg", 20},
    {"video/standard", 21},
    {"video/mpeg", 21},
    {"video/quicktime", 21},
    {"video/avi", 21},
    {"archive/standard", 23},
    {"archive/zip", 23},
    {"archive/gzip", 23},
    {"archive/tar", 23},
    {"archive/stuffit", 23},
    {"archive/diskimage", 23},
    {"font/standard", 22},
    {"font/ttf", 22},
    {"app/pdf", 17},
    {"app/appleworks", 17},
    {"app/msword", 17},
    {"app/msexcel", 17},
    {"app/mspowerpoint", 17},
    {"system/appearance", 17},
};

// Evaluated at compile time: a type name longer than FileTypeNameMax stops the build.
constexpr bool NamesFit() {
  for (const FileTypeRow& row : FileTypes)
    if (row.name.size() > FileTypeNameMax) return false;
  return true;
}
static_assert(NamesFit());

// The rows in plain byte order of their names, for the lookup by halving.
constexpr std::array<uint8_t, FileTypeCount> SortedRows = [] {
  // Holds row numbers rather than rows; one byte is enough for 49 of them. Being computed from the
  // table, the order follows by itself when a row is added.
  std::array<uint8_t, FileTypeCount> rows{};
  for (size_t i = 0; i < FileTypeCount; ++i) rows[i] = static_cast<uint8_t>(i);
  std::sort(rows.begin(), rows.end(), [](uint8_t a, uint8_t b) { return FileTypes[a].name < FileTypes[b].name; });
  return rows;
}();

// An extension here must have at most three letters, "html" excepted, or the lookup can never
// match it. A type name that is missing from FileTypes still compiles, but gets
// DefaultFileTypeIcon.
struct ExtensionRow {
  std::string_view extension;  // lower case
  std::string_view typeName;
};

constexpr ExtensionRow Extensions[] = {
    {"aif", "audio/aiff"},         {"avi", "video/avi"},       {"bmp", "image/bmp"},
    {"c", "text/source"},          {"cpp", "text/source"},     {"h", "text/source"},
    {"hpp", "text/source"},        {"dat", "data"},            {"dll", "executable/library"},
    {"doc", "app/msword"},         {"exe", "executable/program"}, {"gif", "image/gif"},
    {"gz", "archive/gzip"},        {"lok", "system/appearance"}, {"htm", "text/html"},
    {"html", "text/html"},         {"jpg", "image/jpeg"},      {"lnk", "alias"},
    {"mov", "video/quicktime"},    {"mp3", "audio/mpeg"},      {"mpg", "video/mpeg"},
    {"pdf", "app/pdf"},            {"png", "image/png"},       {"ppt", "app/mspowerpoint"},
    {"prt", "data/truncated"},     {"psd", "image/photoshop"}, {"sit", "archive/stuffit"},
    {"tar", "archive/tar"},        {"tif", "image/tiff"},      {"ttf", "font/ttf"},
    {"txt", "text/plain"},         {"wav", "audio/wav"},       {"xls", "app/msexcel"},
    {"zip", "archive/zip"},
};

}  // namespace

std::string_view FileTypeNameAt(size_t row) { return row < FileTypeCount ? FileTypes[row].name : std::string_view(); }

size_t TypeNameForFileName(const char* name, size_t length, char* out, size_t capacity) {
  if (!name) length = 0;
  // The last four characters, lower case; positions before the name read as spaces.
  const uint8_t* lower = ToLowerTable();
  char tail[4];
  // For "a.c" the tail becomes a space, then "a.c". The padding keeps short names from being read
  // before their start.
  for (size_t i = 0; i < 4; ++i) {
    const size_t back = 4 - i;
    tail[i] = back <= length ? static_cast<char>(lower[static_cast<uint8_t>(name[length - back])]) : ' ';
  }
  std::string_view extension;
  // Runs from the end, so the last dot wins: "a.b.c" gives "c". A dot in the final position leaves
  // the extension empty, and the type becomes "data".
  for (size_t dot = 4; dot-- > 0;) {
    if (tail[dot] != '.') continue;
    if (dot < 3) extension = std::string_view(tail + dot + 1, 3 - dot);
    break;
  }
  // Four letters fill the tail and leave no room for the dot, so "index.html" is recognized here
  // by its fifth character from the end. Other four-letter extensions find no dot and count as
  // "data", as "x.jpeg" does.
  if (extension.empty() && length >= 5 && name[length - 5] == '.' &&
      std::string_view(tail, 4) == "html") {
    extension = "html";
  }
  if (extension.empty()) return CopyTextCut("data", out, capacity);
  for (const ExtensionRow& row : Extensions) {
    if (row.extension == extension) return CopyTextCut(row.typeName, out, capacity);
  }
  constexpr std::string_view Prefix = "wintype/";
  constexpr size_t WinTypeLength = Prefix.size() + 3;
  // The prefix has 8 characters and the extension field 3, hence 11. "run.py" gives "wintype/py"
  // and one space.
  if (capacity < WinTypeLength) return 0;
  std::memcpy(out, Prefix.data(), Prefix.size());
  for (size_t i = 0; i < 3; ++i) out[Prefix.size() + i] = i < extension.size() ? extension[i] : ' ';
  return WinTypeLength;
}

uint16_t FileTypeIcon(const uint8_t* typeName) {
  if (!typeName) return DefaultFileTypeIcon;
  const std::string_view wanted(reinterpret_cast<const char*>(typeName + 1), typeName[0]);
  // The first sorted row is tested on its own so that the search can start at 1. Then probe is at
  // least 1 and probe - 1 cannot wrap below zero.
  if (wanted == FileTypes[SortedRows[0]].name) return FileTypes[SortedRows[0]].icon;
  size_t low = 1;
  size_t high = FileTypeCount - 1;
  // A name before every row, such as "aaa", probes 24, 12, 6, 3 and 1; high then drops to 0, below
  // low, and the loop ends with the default icon. The comparison is by bytes, so case matters.
  while (low <= high) {
    const size_t probe = (low + high) / 2;
    const FileTypeRow& row = FileTypes[SortedRows[probe]];
    const int order = wanted.compare(row.name);
    if (order == 0) return row.icon;
    if (order < 0)
      high = probe - 1;
    else
      low = probe + 1;
  }
  return DefaultFileTypeIcon;
}

}  // namespace tandrel
