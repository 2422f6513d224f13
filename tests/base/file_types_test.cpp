/*
 * Checks how a file name leads to a type name and how a type name leads to an icon number. TypeOf
 * drives the first step through a caller's buffer, while the icon tests walk the type table by row
 * and feed each name back into FileTypeIcon, so the row order matters to them.
 */
#include "base/file_types.h"

#include <gtest/gtest.h>

#include <string>

#include "base/pstring.h"

namespace tandrel {
namespace {

// The result is built from the returned count, so no terminating zero is needed. A capacity above
// 64 would overrun the local buffer.
std::string TypeOf(std::string_view name, size_t capacity = 64) {
  char out[64];
  return std::string(out, TypeNameForFileName(name.data(), name.size(), out, capacity));
}

TEST(FileTypes, TypeNameByExtension) {
  // Only the part after the last dot counts, in either case. An unlisted extension of one to three
  // characters becomes a wintype name, lower-cased and filled with spaces to three: "x.q" gives
  // "wintype/q  ". Longer unlisted ones, such as "abcd", give "data".
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"Song.WAV", "audio/wav"},      {"page.html", "text/html"},      {"page.HTM", "text/html"},
      {"archive.tar.gz", "archive/gzip"}, {"README", "data"},          {"photo.jpeg", "data"},
      {"x.qz", "wintype/qz "},        {"a.c", "text/source"},          {"main.cpp", "text/source"},
      {"x.h", "text/source"},         {"x.hpp", "text/source"},        {"Skin.lok", "system/appearance"},
      {"link.lnk", "alias"},          {"part.prt", "data/truncated"},  {"notes.txt", "text/plain"},
      {"a.aif", "audio/aiff"},        {"t.mp3", "audio/mpeg"},         {"x.dat", "data"},
      {"name.", "data"},              {".c", "text/source"},           {"c", "data"},
      {"x.abcd", "data"},             {"x.q", "wintype/q  "},          {"x.Q1Z", "wintype/q1z"},
      {"", "data"},                   {"x.html5", "data"},             {"x.C", "text/source"},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeOf(c.name), c.type) << c.name;
}

TEST(FileTypes, CapacityCutsTableNamesButDropsWinTypes) {
  EXPECT_EQ(TypeOf("Song.wav", 5), "audio");
  // "wintype/qz " is 11 characters with its filling space. It is given whole or not at all, so a
  // capacity of 10 yields nothing.
  EXPECT_EQ(TypeOf("x.qz", 11), "wintype/qz ");
  EXPECT_EQ(TypeOf("x.qz", 10), "");
  EXPECT_EQ(TypeOf("README", 0), "");
}

TEST(FileTypes, TableHas49RowsInOrder) {
  EXPECT_EQ(FileTypeNameAt(0), "data");
  EXPECT_EQ(FileTypeNameAt(27), "audio/wav");
  EXPECT_EQ(FileTypeNameAt(48), "system/appearance");
  EXPECT_EQ(FileTypeNameAt(49), "");
}

TEST(FileTypes, IconOfEveryRow) {
  // The position in this array is the row number, so a row inserted in the type table shifts every
  // icon after it.
  const uint16_t icons[FileTypeCount] = {
      17, 24, 40, 44, 43, 16, 16, 40, 61, 61,  // data .. device
      18, 18, 18, 18,                          // text
      10, 12, 11, 17,                          // executable
      19, 19, 19, 19, 19, 19, 19, 19,          // image
      20, 20, 20, 20, 20,                      // audio
      21, 21, 21, 21,                          // video
      23, 23, 23, 23, 23, 23,                  // archive
      22, 22,                                  // font
      17, 17, 17, 17, 17,                      // app
      17,                                      // system/appearance
  };
  for (size_t row = 0; row < FileTypeCount; ++row) {
    const PString name = PString::From(FileTypeNameAt(row));
    EXPECT_EQ(FileTypeIcon(name.Ref()), icons[row]) << FileTypeNameAt(row);
  }
}

TEST(FileTypes, IconOfUnknownNames) {
  // A match must be exact: a part of a row name, a longer name and another letter case all fall
  // back to the default icon.
  for (const char* name : {"nothing/here", "audio", "audio/wav2", "", "wintype/qz ", "AUDIO/WAV", "zzz", "a"}) {
    EXPECT_EQ(FileTypeIcon(PString::From(name).Ref()), DefaultFileTypeIcon) << name;
  }
  EXPECT_EQ(FileTypeIcon(nullptr), DefaultFileTypeIcon);
}

}  // namespace
}  // namespace tandrel
