// Writes "%VUU" window templates from a description: the window's fields and a tree
// of view records, with helpers for the class data of each class. Used by the tool
// that makes the built-in templates and by tests that need templates of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/draw/geometry.h"

namespace tandrel {

// Record flags the built-in templates use: containers are visible and enabled;
// every other view also carries bit 0x0002.
constexpr uint16_t RecordFlagsContainer = 0x0018;
constexpr uint16_t RecordFlagsView = 0x001a;

struct ViewRecordSpec {
  uint32_t classCode = 0;
  Rect frame;  // each edge must fit a signed 16-bit value
  uint32_t id = 0;
  uint32_t command = 0;
  uint16_t recordFlags = RecordFlagsView;
  uint8_t layoutOptions = 0;
  std::vector<uint8_t> classData;
  std::vector<ViewRecordSpec> children;
};

struct WindowSpec {
  int16_t width = 0;
  int16_t height = 0;
  uint32_t style = 0;
  uint32_t closeCommand = 0;
  uint32_t templateValue = 0;
  uint16_t minWidth = 0;
  uint16_t minHeight = 0;
  uint16_t maxWidth = 0;
  uint16_t maxHeight = 0;
  uint32_t background = 0x02000000;  // keep the default background
  std::string title;                 // Windows-1252, at most 255 bytes
  std::vector<ViewRecordSpec> children;
};

// The whole template. A frame edge outside 16 bits, a title or text too long for its
// length field, or more than 65535 children raise ErrOutOfRange.
std::vector<uint8_t> WriteTemplate(const WindowSpec& window);
// One record with its children, as it appears inside a template.
std::vector<uint8_t> WriteViewRecord(const ViewRecordSpec& record);

// Class data, laid out as each class reads it.
std::vector<uint8_t> ContainerClassData(uint32_t returnCommand, uint32_t escapeCommand, uint16_t keyOptions);
std::vector<uint8_t> ButtonClassData(uint16_t style, uint8_t flags, const std::string& title);
std::vector<uint8_t> LabelClassData(uint16_t style, const std::string& text);
std::vector<uint8_t> BoxClassData(uint16_t style, uint8_t boxFlags, const std::string& title);
std::vector<uint8_t> CheckBoxClassData(uint16_t style, uint8_t flags, const std::string& title);
std::vector<uint8_t> TextFieldClassData(uint32_t fieldOptions, uint16_t textStyle, const std::string& text);
std::vector<uint8_t> PopupClassData(uint32_t menuStyle);
std::vector<uint8_t> IconClassData(uint32_t iconNumber);

}  // namespace tandrel
