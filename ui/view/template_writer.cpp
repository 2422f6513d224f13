/*
 * Serialises a window description into one byte vector, appending front to back with the high byte
 * first; each length and count is known before it is written, so nothing is patched later.
 * WriteTemplate packs the window's fields as the class data of a root record, and PutRecord then
 * writes that record and its children depth first. The class data helpers return bytes that a
 * caller places in a record's classData beforehand. Frame edges, text lengths and child counts too
 * wide for their fields raise ErrOutOfRange.
 */
#include "ui/view/template_writer.h"

#include "base/byte_order.h"
#include "base/error.h"
#include "ui/view/view_template.h"

namespace tandrel {

namespace {

constexpr uint32_t RootClassCode = 0x5657494E;  // "VWIN"

void PutU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }
void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, static_cast<uint16_t>(value >> 16));
  PutU16(out, static_cast<uint16_t>(value));
}
void PutZeros(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }
void PutText(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Checked before the cast, which would otherwise wrap: 40000 would come out as -25536. Negative
// edges are valid and go out in two's complement, -1 as 0xFFFF.
uint16_t Edge(int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) RaiseError(ErrOutOfRange);
  return static_cast<uint16_t>(static_cast<int16_t>(value));
}

uint8_t ShortLength(const std::string& text) {
  if (text.size() > 255) RaiseError(ErrOutOfRange);
  return static_cast<uint8_t>(text.size());
}

// The fixed header takes 40 bytes; the class data, its padding and the children follow in that
// order. The count covers direct children only, since each child's own header counts the next
// level.
void PutRecord(std::vector<uint8_t>& out, const ViewRecordSpec& record) {
  if (record.children.size() > UINT16_MAX) RaiseError(ErrOutOfRange);
  PutU32(out, record.classCode);
  PutU16(out, Edge(record.frame.left));
  PutU16(out, Edge(record.frame.top));
  PutU16(out, Edge(record.frame.right));
  PutU16(out, Edge(record.frame.bottom));
  PutU32(out, record.id);
  PutU32(out, record.command);
  // The length leaves out the padding, so a reader must round it up to a multiple of 4 to reach
  // the first child.
  PutU32(out, static_cast<uint32_t>(record.classData.size()));
  PutZeros(out, 8);
  PutU16(out, record.recordFlags);
  PutU8(out, 0);
  PutU8(out, record.layoutOptions);
  PutZeros(out, 2);
  PutU16(out, static_cast<uint16_t>(record.children.size()));
  out.insert(out.end(), record.classData.begin(), record.classData.end());
  // Five bytes of class data get three zeros; the outer remainder turns the 4 that a length of 8
  // would give into 0.
  PutZeros(out, (4 - record.classData.size() % 4) % 4);
  for (const ViewRecordSpec& child : record.children) PutRecord(out, child);
}

}  // namespace

std::vector<uint8_t> WriteViewRecord(const ViewRecordSpec& record) {
  std::vector<uint8_t> out;
  PutRecord(out, record);
  return out;
}

std::vector<uint8_t> WriteTemplate(const WindowSpec& window) {
  std::vector<uint8_t> data;
  PutU32(data, window.style);
  PutU32(data, window.closeCommand);
  PutU32(data, window.templateValue);
  PutU16(data, window.minWidth);
  PutU16(data, window.minHeight);
  PutU16(data, window.maxWidth);
  PutU16(data, window.maxHeight);
  PutU32(data, window.background);
  // These 19 zeros put the title's length at byte 43 of the class data and its text at byte 44.
  PutZeros(data, 16 + 2 + 1);
  PutU8(data, ShortLength(window.title));
  PutText(data, window.title);

  ViewRecordSpec root;
  root.classCode = RootClassCode;
  root.frame = {0, 0, window.width, window.height};
  root.recordFlags = RecordFlagsContainer;
  root.classData = std::move(data);
  root.children = window.children;

  std::vector<uint8_t> out;
  PutU32(out, TemplateMagic);
  PutU16(out, TemplateVersion);
  PutU16(out, 0);
  PutRecord(out, root);
  return out;
}

std::vector<uint8_t> ContainerClassData(uint32_t returnCommand, uint32_t escapeCommand, uint16_t keyOptions) {
  std::vector<uint8_t> out;
  PutU32(out, returnCommand);
  PutU32(out, escapeCommand);
  PutU16(out, keyOptions);
  PutU16(out, 0);
  return out;
}

std::vector<uint8_t> ButtonClassData(uint16_t style, uint8_t flags, const std::string& title) {
  std::vector<uint8_t> out;
  PutZeros(out, 8);
  PutU16(out, style);
  PutU8(out, flags);
  PutU8(out, ShortLength(title));
  PutText(out, title);
  return out;
}

// The length field has two bytes, at offset 10, so a label may hold 65535 bytes where a button
// title stops at 255.
std::vector<uint8_t> LabelClassData(uint16_t style, const std::string& text) {
  if (text.size() > UINT16_MAX) RaiseError(ErrOutOfRange);
  std::vector<uint8_t> out;
  PutZeros(out, 8);
  PutU16(out, style);
  PutU16(out, static_cast<uint16_t>(text.size()));
  PutText(out, text);
  return out;
}

// Boxes share the button layout, with their flags in the same byte, so a change to ButtonClassData
// changes them too.
std::vector<uint8_t> BoxClassData(uint16_t style, uint8_t boxFlags, const std::string& title) {
  return ButtonClassData(style, boxFlags, title);
}

// The button's fields moved on by 4 bytes: the style sits at offset 12 and the title starts at 16.
std::vector<uint8_t> CheckBoxClassData(uint16_t style, uint8_t flags, const std::string& title) {
  std::vector<uint8_t> out;
  PutZeros(out, 12);
  PutU16(out, style);
  PutU8(out, flags);
  PutU8(out, ShortLength(title));
  PutText(out, title);
  return out;
}

// The options sit at offset 8, the text style at 16, the length at 18 and the text from 20.
std::vector<uint8_t> TextFieldClassData(uint32_t fieldOptions, uint16_t textStyle, const std::string& text) {
  if (text.size() > UINT16_MAX) RaiseError(ErrOutOfRange);
  std::vector<uint8_t> out;
  PutZeros(out, 8);
  PutU32(out, fieldOptions);
  PutZeros(out, 4);
  PutU16(out, textStyle);
  PutU16(out, static_cast<uint16_t>(text.size()));
  PutText(out, text);
  return out;
}

std::vector<uint8_t> PopupClassData(uint32_t menuStyle) {
  std::vector<uint8_t> out;
  PutZeros(out, 4);
  PutU32(out, menuStyle);
  PutZeros(out, 4);
  return out;
}

std::vector<uint8_t> IconClassData(uint32_t iconNumber) {
  std::vector<uint8_t> out;
  PutU32(out, iconNumber);
  return out;
}

}  // namespace tandrel
