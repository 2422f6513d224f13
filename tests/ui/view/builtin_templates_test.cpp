// The built-in templates as records: every field of both windows and of every view
// record, read back with the template reader from the program's own container.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/resource_file.h"
#include "tests/sound/sound_test_tools.h"
#include "ui/view/view_class.h"
#include "ui/view/view_template.h"

namespace tandrel {
namespace {

// One view record taken out of its tree. Depth and child count together keep the shape, with 1 for
// a record directly below the root, and the class data is a copy, so two lists can be compared by
// value.
struct FlatRecord {
  int depth;
  uint32_t code;
  Rect frame;
  uint32_t id;
  uint32_t command;
  uint16_t recordFlags;
  uint16_t childCount;
  std::vector<uint8_t> classData;
};

// Every record below the root, depth first, and the bytes they took.
size_t Flatten(std::span<const uint8_t> bytes, int depth, std::vector<FlatRecord>& out) {
  const ViewRecord record = ReadViewRecord(bytes);
  out.push_back({depth, record.classCode, record.frame, record.id, record.command, record.recordFlags,
                 record.childCount, {record.classData.begin(), record.classData.end()}});
  // Counts the header, the class data and its padding. For a record without children this is
  // already the full length.
  size_t consumed = record.childrenOffset;
  // Child counts of other classes are recorded above but not followed.
  const bool container = record.classCode == FourCC("KNTR");
  // Each child's length tells where the next one starts. In the name dialog the container takes 40
  // + 12 bytes, so the first label starts at 52; its 12 + 23 data bytes pad to 36, which puts the
  // second child at 52 + 76 = 128.
  for (uint16_t i = 0; container && i < record.childCount; ++i)
    consumed += Flatten(bytes.subspan(consumed), depth + 1, out);
  return consumed;
}

// Takes an array of five characters, so a literal that is not four characters long does not
// compile. The span refers to the resource's own bytes.
std::span<const uint8_t> Template(const char (&id)[5]) {
  size_t size = 0;
  const uint8_t* bytes = ResourceFind(FourCC("VWIN"), FourCC(id), &size);
  return {bytes, size};
}

// Takes ints so that computed lengths can stand in the braces without a narrowing error at each
// use. The cast keeps the low eight bits, so values have to stay within 0 to 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}
// Appends the characters without a terminator, since the templates give a text's length in front
// of it.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::string& text) {
  a.insert(a.end(), text.begin(), text.end());
  return a;
}
// Twelve bytes stand before the text. Its length is a big-endian 16-bit number at bytes 10 and 11,
// of which just the low byte is filled here, so this helper serves texts of up to 255 characters.
std::vector<uint8_t> Label(const std::string& text) {
  return Cat(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(text.size())}), text);
}
// Unlike a label, a button has its flags in byte 10 and a one-byte title length in byte 11.
std::vector<uint8_t> Button(int flags, const std::string& title) {
  return Cat(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, flags, static_cast<int>(title.size())}), title);
}
// The prefix is 16 bytes here, with the title length in the last of them.
std::vector<uint8_t> CheckBox(const std::string& title) {
  return Cat(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(title.size())}), title);
}
// Return command, escape command and key options, big-endian. Only the lowest byte of each command
// is filled, which is enough for commands up to 255: 208 becomes 0, 0, 0, 208.
std::vector<uint8_t> Container(int ret, int esc) { return Bytes({0, 0, 0, ret, 0, 0, 0, esc, 0, 3, 0, 0}); }
const std::vector<uint8_t> Popup = Bytes({0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0});

constexpr uint16_t V = 0x001a;  // visible, enabled, bit 0x0002
constexpr uint16_t C = 0x0018;  // containers

// The size is asserted first because the loop indexes both lists by the wanted length. After that
// every field is an EXPECT, so a wrong record reports all its differences together with its index.
void ExpectRecords(const std::vector<FlatRecord>& got, const std::vector<FlatRecord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(got[i].depth, want[i].depth);
    EXPECT_EQ(got[i].code, want[i].code);
    EXPECT_EQ(got[i].frame, want[i].frame);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_EQ(got[i].command, want[i].command);
    EXPECT_EQ(got[i].recordFlags, want[i].recordFlags);
    EXPECT_EQ(got[i].childCount, want[i].childCount);
    EXPECT_EQ(got[i].classData, want[i].classData);
  }
}

TEST(BuiltinTemplates, NameDialog) {
  const std::span<const uint8_t> bytes = Template("name");
  const TemplateRoot root = ReadTemplateRoot(bytes);
  EXPECT_EQ(root.record.frame, (Rect{0, 0, 270, 116}));
  EXPECT_EQ(root.record.childCount, 1);
  // 43 fixed bytes, one byte for the title's length and the seven characters of the title.
  EXPECT_EQ(root.record.classData.size(), 51u);
  EXPECT_EQ(root.window.style, 0x10000000u);
  EXPECT_EQ(root.window.closeCommand, 0u);
  EXPECT_EQ(root.window.templateValue, 0u);
  // The four limits are joined by OR, so the result is zero exactly when each of them is zero.
  EXPECT_EQ(root.window.minWidth | root.window.minHeight | root.window.maxWidth | root.window.maxHeight, 0);
  EXPECT_EQ(root.window.background, 0x02000000u);
  EXPECT_EQ(root.window.title, "Tandrel");

  std::vector<FlatRecord> got;
  EXPECT_EQ(Flatten(root.children, 1, got), root.children.size()) << "the records fill the template";
  // The container's return command and the button's command are both 208, so Return and a click
  // ask for the same thing. The text field's flags 0x001e are V with bit 0x0004 added; no other
  // record of either window has that bit.
  ExpectRecords(got, {
      {1, FourCC("KNTR"), {0, 0, 270, 116}, 0, 0, C, 4, Container(208, 0)},
      {2, FourCC("KLBL"), {50, 17, 270, 33}, 0, 0, V, 0, Label("Please enter your name:")},
      {2, FourCC("TXTS"), {50, 45, 260, 71}, FourCC("name"), 0, 0x001e, 0, {}},
      {2, FourCC("BUTN"), {180, 80, 260, 106}, 0, 208, V, 0, Button(1, "OK")},
      {2, FourCC("SIKN"), {10, 10, 42, 42}, 0, 0, V, 0, Bytes({0, 0, 0, 2})},
  });
}

TEST(BuiltinTemplates, SettingsWindow) {
  const std::span<const uint8_t> bytes = Template("stng");
  const TemplateRoot root = ReadTemplateRoot(bytes);
  EXPECT_EQ(root.record.frame, (Rect{0, 0, 470, 346}));
  EXPECT_EQ(root.record.childCount, 1);
  EXPECT_EQ(root.window.style, 0x10000001u);
  // The same command as Cancel and the container's escape command below, so closing the window,
  // Escape and Cancel all send 202, while Return and Save send 201.
  EXPECT_EQ(root.window.closeCommand, 202u);
  EXPECT_EQ(root.window.templateValue, 0u);
  EXPECT_EQ(root.window.minWidth | root.window.minHeight | root.window.maxWidth | root.window.maxHeight, 0);
  EXPECT_EQ(root.window.background, 0x02000000u);
  EXPECT_EQ(root.window.title, "Tandrel Settings");

  std::vector<FlatRecord> got;
  EXPECT_EQ(Flatten(root.children, 1, got), root.children.size());
  // The order is that of the records, not of the screen: the check boxes at 220 and 240 come after
  // the two buttons placed below them.
  ExpectRecords(got, {
      {1, FourCC("KNTR"), {0, 0, 470, 346}, 0, 0, C, 19, Container(201, 202)},
      {2, FourCC("BOX!"), {10, 10, 460, 300}, 0, 0, V, 0, {}},
      {2, FourCC("KLBL"), {20, 25, 120, 41}, 0, 0, V, 0, Label("Your Name:")},
      {2, FourCC("TXTS"), {140, 20, 340, 46}, FourCC("name"), 0, V, 0, {}},
      {2, FourCC("KLBL"), {20, 55, 130, 71}, 0, 0, V, 0, Label("Port Number:")},
      {2, FourCC("TXTS"), {140, 50, 240, 76}, FourCC("port"), 0, V, 0, {}},
      {2, FourCC("KLBL"), {20, 82, 120, 98}, 0, 0, V, 0, Label("Ring Sound:")},
      {2, FourCC("BPMN"), {140, 80, 270, 100}, FourCC("ring"), 203, V, 0, Popup},
      {2, FourCC("TIKB"), {20, 110, 240, 128}, FourCC("gest"), 0, V, 0, CheckBox("Allow Guest Connections")},
      {2, FourCC("TIKB"), {20, 135, 300, 151}, FourCC("tkon"), 0, V, 0, CheckBox("Transmit Only When Key Is Down:")},
      {2, FourCC("HTKY"), {300, 130, 450, 156}, FourCC("tkey"), 0, V, 0, {}},
      {2, FourCC("TIKB"), {20, 160, 330, 178}, FourCC("vovr"), 207, V, 0, CheckBox("Allow Volume Overdrive Up To 400%")},
      {2, FourCC("TIKB"), {20, 180, 240, 198}, FourCC("upnp"), 0, V, 0, CheckBox("Configure UPnP Router")},
      {2, FourCC("TIKB"), {20, 200, 230, 218}, FourCC("shid"), 0, V, 0, CheckBox("Start Tandrel Hidden")},
      {2, FourCC("KLBL"), {20, 270, 140, 286}, 0, 0, V, 0, Label("Appearance:")},
      {2, FourCC("BPMN"), {150, 268, 350, 288}, FourCC("aprm"), 206, V, 0, Popup},
      {2, FourCC("BUTN"), {354, 310, 450, 336}, 0, 201, V, 0, Button(1, "Save")},
      {2, FourCC("BUTN"), {240, 313, 330, 333}, 0, 202, V, 0, Button(0, "Cancel")},
      {2, FourCC("TIKB"), {20, 220, 260, 238}, FourCC("arec"), 0, V, 0, CheckBox("Auto-Start/Stop Recording")},
      {2, FourCC("TIKB"), {20, 240, 350, 258}, FourCC("r44d"), 0, V, 0, CheckBox("Record At 44.1KHz, Then Downsample")},
  });
}

// Reserved fields are zero, and padding after class data too: the whole template is
// what the records above say and nothing else.
TEST(BuiltinTemplates, ReservedBytesAreZero) {
  for (const char* id : {"name", "stng"}) {
    size_t size = 0;
    // The loop holds plain pointers, which Template does not accept. Reading the four characters
    // as a big-endian number gives the code that FourCC makes of the literal.
    const uint8_t* bytes = ResourceFind(FourCC("VWIN"), ReadU32BE(reinterpret_cast<const uint8_t*>(id)), &size);
    EXPECT_EQ(ReadU16BE(bytes + 4), 1);
    EXPECT_EQ(ReadU16BE(bytes + 6), 0);
    // The template header takes 8 bytes and the root record's header 40, so the window data starts
    // at 48. Its byte 43 is the title's length and stays out of the zero check below.
    const uint8_t* window = bytes + 48;
    for (size_t i = 24; i < 43; ++i) EXPECT_EQ(window[i], 0) << id << " window data byte " << i;
    // Every record header's reserved bytes, walking the tree again by hand.
    std::vector<size_t> starts{8};
    // The class data size is at byte 20 of a record header and is rounded up to a multiple of
    // four: 51 becomes 52, so the first record below the name dialog's root starts at 8 + 40 + 52
    // = 100.
    size_t at = 8 + 40 + ((ReadU32BE(bytes + 8 + 20) + 3) & ~3u);
    // Children follow their container's class data directly, so stepping from record to record
    // reaches nested ones without recursion. A wrong size would make the walk end beyond the
    // template, which the check after the loop catches.
    while (at < size) {
      starts.push_back(at);
      at += 40 + ((ReadU32BE(bytes + at + 20) + 3) & ~3u);
    }
    EXPECT_EQ(at, size) << id;
    for (size_t start : starts) {
      const uint8_t* r = bytes + start;
      // Bytes 32, 33, 38 and 39 are left out; the last two hold the child count.
      for (size_t i : {24u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 34u, 35u, 36u, 37u})
        EXPECT_EQ(r[i], 0) << id << " record at " << start << " byte " << i;
      const uint32_t n = ReadU32BE(r + 20);
      // Starts behind the last data byte and stops at the next multiple of four: 51 bytes of data
      // leave one byte to check, 52 leave none.
      for (uint32_t pad = n; pad % 4 != 0; ++pad) EXPECT_EQ(r[40 + pad], 0) << id << " padding at " << start;
    }
  }
  const std::span<const uint8_t> all = BuiltinResources().Bytes();
  // 1824 is 114 times 16. These offsets are fixed numbers and have to be adapted when the length
  // of the built-in data changes.
  for (size_t i = 1820; i < 1824; ++i) EXPECT_EQ(all[i], 0) << "the padding to 16";
}

// Runs the generator into a temporary folder and compares its output with the checked-in source
// byte for byte, so a difference in layout or spacing fails as well as one in the data.
TEST(BuiltinTemplates, CheckedInDataIsWhatTheToolMakes) {
  std::string tool = std::string(TANDREL_BINARY_DIR) + "/tools/make-builtin-templates";
  // Asserted before the run, so that an unbuilt tool is reported as such and not as a failed
  // command.
  ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool << " was not built";
  sound_test::TempFolder folder;
  std::string made = folder.PathOf("builtin_resources_data.cpp");
  std::string log = folder.PathOf("tool.log");
  ASSERT_RUNS(std::vector<std::string>({tool, made}), log);
  EXPECT_TRUE(sound_test::ReadBytes(made) ==
              sound_test::ReadBytes(std::string(TANDREL_SOURCE_DIR) + "/base/builtin_resources_data.cpp"))
      << "base/builtin_resources_data.cpp is out of date: run make-builtin-templates on it";
}

}  // namespace
}  // namespace tandrel
