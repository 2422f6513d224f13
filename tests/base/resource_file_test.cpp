/*
 * Checks lookup in a container of binary resources, each found by a type and an identifier. The
 * containers are the built-in one and others made by WriteResourceFile, some then edited byte by
 * byte. Opening a container validates its bounds and the order of its table, so lookups can depend
 * on both; a missing key raises instead of returning null. The numbers in a container are
 * big-endian, and its table of 20-byte entries follows the header.
 */
#include "base/resource_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/resource_writer.h"
#include "tests/support/alert_capture.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::AlertCapture;
using testing::RaisedCode;

// Reads four characters as one big-endian number: "VWIN" gives 0x5657494E. The text must have at
// least four characters, as its length isn't checked.
uint32_t Code(const char* text) { return ReadU32BE(reinterpret_cast<const uint8_t*>(text)); }

TEST(BuiltinResources, HoldsTheTwoTemplatesWhereTheTableSays) {
  const ResourceFile& file = BuiltinResources();
  ASSERT_EQ(file.EntryCount(), 2u);
  ASSERT_EQ(file.Bytes().size(), 1824u);
  EXPECT_EQ(ReadU32BE(file.Bytes().data()), ResourceFileMagic);
  EXPECT_EQ(ReadU32BE(file.Bytes().data() + 8), 1824u);
  size_t size = 0;
  // The header takes 24 bytes and two entries take 40, so the first resource starts at 64. The
  // second starts at 64 + 368 = 432 and ends at 1820, inside the 1824 bytes.
  EXPECT_EQ(ResourceFind(Code("VWIN"), Code("name"), &size), file.Bytes().data() + 64);
  EXPECT_EQ(size, 368u);
  EXPECT_EQ(ResourceFind(Code("VWIN"), Code("stng"), &size), file.Bytes().data() + 432);
  EXPECT_EQ(size, 1388u);
  // The size out is optional.
  EXPECT_EQ(ResourceFind(Code("VWIN"), Code("name")), file.Bytes().data() + 64);
}

TEST(BuiltinResources, AnythingElseIsMissing) {
  // Near misses on either side of the real keys, plus the largest possible type, so that a search
  // ending at either end of the table or between entries is covered.
  for (auto [type, identifier] : {std::pair{"VWIN", "nam "}, {"VWIN", "zzzz"}, {"VWIN", "AAAA"}, {"VWIM", "name"},
                                  {"VWIO", "stng"}, {"\xff\xff\xff\xff", "name"}}) {
    size_t size = 77;
    EXPECT_EQ(RaisedCode([&] {
                ResourceFind(Code(type), Code(identifier), &size);
              }),
              ErrResourceMissing)
        << type << " " << identifier;
    EXPECT_EQ(size, 77u) << "a failed lookup leaves the size alone";
  }
}

TEST(ResourceFile, EmptyTableFindsNothing) {
  // Exactly the header: a lookup that compared with entry 0 would read past the end.
  std::vector<uint8_t> bytes = WriteResourceFile({});
  bytes.resize(ResourceHeaderLength);
  ResourceFile file(bytes.data(), bytes.size());
  EXPECT_EQ(file.EntryCount(), 0u);
  EXPECT_EQ(RaisedCode([&] { ResourceFind(file, 0, 0); }), ErrResourceMissing);
  EXPECT_EQ(RaisedCode([&] { ResourceFind(file, Code("VWIN"), Code("name")); }), ErrResourceMissing);
}

// Codes whose first character is above 0x7F sort after all others as unsigned
// numbers; a signed comparison would look for them at the start of the table and
// miss them, and "\x80..." minus "\x7f..." overflows.
TEST(ResourceFile, CodesCompareAsUnsignedNumbers) {
  // In ascending order by type and then by identifier, with neighbours on both sides of 0x80000000
  // in each half of the key.
  const std::vector<std::pair<uint32_t, uint32_t>> keys = {
      {0x00000000, 0x00000001}, {Code("AAAA"), Code("aaaa")}, {Code("VWIN"), 0x7FFFFFFF},
      {Code("VWIN"), 0x80000000}, {Code("VWIN"), 0xFFFFFFFF}, {0x7FFFFFFF, 0},
      {0x80000000, 0},          {0x80000000, 0x80000001},     {0xFFFFFFFF, 0xFFFFFFFF},
  };
  std::vector<ResourceEntry> entries;
  // Entry i has i + 1 bytes of value i, so both size and content tell which entry was found, and
  // even the first has a byte to read.
  for (size_t i = 0; i < keys.size(); ++i)
    entries.push_back({keys[i].first, keys[i].second, std::vector<uint8_t>(i + 1, static_cast<uint8_t>(i))});
  const std::vector<uint8_t> bytes = WriteResourceFile(entries);
  ResourceFile file(bytes.data(), bytes.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    size_t size = 0;
    const uint8_t* found = ResourceFind(file, keys[i].first, keys[i].second, &size);
    ASSERT_EQ(size, i + 1) << i;
    EXPECT_EQ(found[0], i) << i;
  }
  // This key falls between two entries of its type, and the next one falls before the whole table.
  EXPECT_EQ(RaisedCode([&] { ResourceFind(file, 0x80000000, 2); }), ErrResourceMissing);
  EXPECT_EQ(RaisedCode([&] { ResourceFind(file, 0, 0); }), ErrResourceMissing);
}

TEST(ResourceFile, OneEntryAndAnEmptyResource) {
  const std::vector<uint8_t> bytes = WriteResourceFile({{Code("DATA"), Code("none"), {}}});
  ResourceFile file(bytes.data(), bytes.size());
  size_t size = 9;
  // An empty resource is still found: it gives a pointer and size 0, while a missing one raises.
  EXPECT_NE(ResourceFind(file, Code("DATA"), Code("none"), &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(RaisedCode([&] { ResourceFind(file, Code("DATA"), Code("nonf")); }), ErrResourceMissing);
}

TEST(ResourceFile, WriterRefusesTwoEntriesWithOneKey) {
  EXPECT_EQ(RaisedCode([] { WriteResourceFile({{1, 2, {1}}, {1, 2, {2}}}); }), ErrItemExists);
}

// Every container below is refused when it is opened, before any lookup can read
// from it: its table or a resource runs past the block, or the table is not in
// the order the lookup needs.
TEST(ResourceFile, BrokenContainersAreRefused) {
  const std::vector<uint8_t> good = WriteResourceFile({{Code("VWIN"), Code("aaaa"), {1, 2, 3}},
                                                       {Code("VWIN"), Code("bbbb"), {4, 5, 6, 7}}});
  // Finds table entry i. Within an entry the type is at 0, the identifier at 4, the size at 12 and
  // the offset at 16; the edits below rely on these places.
  auto entry = [](std::vector<uint8_t>& b, size_t i) { return b.data() + ResourceHeaderLength + i * 20; };
  struct Case {
    const char* what;
    // A plain function pointer, so the edits can't capture anything and get the entry helper as an
    // argument.
    void (*edit)(std::vector<uint8_t>&, decltype(entry));
  };
  // Two entries need 40 bytes of table: keeping 39 cuts the second one short, and a count of 3
  // asks for 60. The edits to identifiers and types leave all bounds intact and break only the
  // order.
  const Case cases[] = {
      {"shorter than the header", [](std::vector<uint8_t>& b, auto) { b.resize(23); }},
      {"table longer than the block", [](std::vector<uint8_t>& b, auto) { WriteU32BE(b.data() + 20, 3); }},
      {"huge entry count", [](std::vector<uint8_t>& b, auto) { WriteU32BE(b.data() + 20, 0xFFFFFFFF); }},
      {"table cut", [](std::vector<uint8_t>& b, auto) { b.resize(ResourceHeaderLength + 39); }},
      {"offset past the end", [](std::vector<uint8_t>& b, auto e) { WriteU32BE(e(b, 1) + 16, 5000); }},
      {"size past the end", [](std::vector<uint8_t>& b, auto e) { WriteU32BE(e(b, 0) + 12, 2000); }},
      {"offset and size wrap", [](std::vector<uint8_t>& b, auto e) {
         // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, an end that would look as if it lay inside the
         // block.
         WriteU32BE(e(b, 0) + 16, 0xFFFFFFF0);
         WriteU32BE(e(b, 0) + 12, 0x20);
       }},
      {"resource cut by the block", [](std::vector<uint8_t>& b, auto) { b.resize(ResourceHeaderLength + 40 + 5); }},
      {"entries out of order", [](std::vector<uint8_t>& b, auto e) { WriteU32BE(e(b, 0) + 4, Code("cccc")); }},
      {"two entries with one key", [](std::vector<uint8_t>& b, auto e) { WriteU32BE(e(b, 1) + 4, Code("aaaa")); }},
      {"order lost in the type", [](std::vector<uint8_t>& b, auto e) { WriteU32BE(e(b, 1), 0x00000001); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so the edits don't add up.
    std::vector<uint8_t> bytes = good;
    c.edit(bytes, entry);
    // An exact-size copy, so that reading past the end is caught by the sanitizer.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    EXPECT_EQ(RaisedCode([&] { ResourceFile file(exact.data(), exact.size()); }), ErrDataCorrupt) << c.what;
  }
  EXPECT_EQ(RaisedCode([] { ResourceFile file(nullptr, 100); }), ErrDataCorrupt);
}

TEST(ResourceFile, MagicVersionAndTotalLengthAreNotNeeded) {
  std::vector<uint8_t> bytes = WriteResourceFile({{Code("VWIN"), Code("name"), {9}}});
  // Clears bytes 0 to 19 and stops short of the entry count at 20, which the lookup does need.
  std::memset(bytes.data(), 0, 20);
  ResourceFile file(bytes.data(), bytes.size());
  size_t size = 0;
  EXPECT_EQ(*ResourceFind(file, Code("VWIN"), Code("name"), &size), 9);
}

TEST(ResourceFile, UnalignedContainerIsReportedAndStillRead) {
  const std::vector<uint8_t> bytes = WriteResourceFile({{Code("VWIN"), Code("name"), {1, 2}}});
  // One spare byte in front moves the container to an odd address.
  std::vector<uint8_t> shifted(bytes.size() + 1);
  std::memcpy(shifted.data() + 1, bytes.data(), bytes.size());
  ResourceFile file(shifted.data() + 1, bytes.size());
  AlertCapture capture;
  size_t size = 0;
  // The second byte is 2, so the data is right in spite of the message.
  EXPECT_EQ(ResourceFind(file, Code("VWIN"), Code("name"), &size)[1], 2);
  EXPECT_EQ(size, 2u);
  ASSERT_EQ(capture.shown().size(), 1u);
  EXPECT_EQ(capture.shown()[0].title, "Debug Message");
  EXPECT_EQ(capture.shown()[0].text, "UNALIGNED REZ!");

  // The same bytes at their own aligned address add no second message.
  ResourceFile aligned(bytes.data(), bytes.size());
  ResourceFind(aligned, Code("VWIN"), Code("name"));
  EXPECT_EQ(capture.shown().size(), 1u);
}

}  // namespace
}  // namespace tandrel
