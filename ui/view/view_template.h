// The "%VUU" window template: a window's frame, style, title and background and a
// tree of view records, each naming its view class by four-character code. This is
// the reader: it checks every record against the bytes it was given and hands out
// the fields; the builder (template_builder.h) makes the window from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ui/draw/geometry.h"

namespace tandrel {

constexpr uint32_t TemplateMagic = 0x25565555;  // "%VUU"
constexpr uint16_t TemplateVersion = 1;
constexpr size_t TemplateHeaderLength = 8;
constexpr size_t ViewRecordHeaderLength = 40;
constexpr size_t WindowDataMinLength = 44;
constexpr size_t WindowTitleOffset = 43;  // inside the window data
// Records nest at most this deep below the window; a deeper template is refused
// before it can exhaust the stack.
constexpr size_t MaxTemplateDepth = 32;

// Record flags.
enum : uint16_t {
  RecordInitialFocus = 0x0004,
  RecordVisible = 0x0008,
  RecordEnabled = 0x0010,
};

// Window data backgrounds: the high byte chooses.
constexpr uint32_t BackgroundKindColour = 0;
constexpr uint32_t BackgroundKindDefault = 2;
constexpr uint32_t MaxBackgroundElement = 203;

struct ViewRecord {
  uint32_t classCode = 0;
  Rect frame;
  uint32_t id = 0;
  uint32_t command = 0;
  uint16_t recordFlags = 0;
  uint8_t layoutOptions = 0;
  uint16_t childCount = 0;
  std::span<const uint8_t> classData;
  // Header and class data padded to 4 bytes: where the first child record starts.
  size_t childrenOffset = 0;
};

// The record at the start of bytes. Fewer than 40 bytes, or class data (padded to a
// multiple of 4) running past the end, raise ErrDataCorrupt.
ViewRecord ReadViewRecord(std::span<const uint8_t> bytes);

struct WindowData {
  uint32_t style = 0;
  uint32_t closeCommand = 0;
  uint32_t templateValue = 0;
  uint16_t minWidth = 0;
  uint16_t minHeight = 0;
  uint16_t maxWidth = 0;
  uint16_t maxHeight = 0;
  uint32_t background = 0;
  std::string_view title;  // Windows-1252, inside the template's bytes
};

struct TemplateRoot {
  ViewRecord record;  // class "VWIN"; its frame is the content size
  WindowData window;
  std::span<const uint8_t> children;  // every byte after the root's padded data
};

// Checks the header and the root record: 7 bytes or less, a root that does not
// fit, a root class other than "VWIN", window data under 44 bytes or a title
// running past the end raise ErrDataCorrupt; a wrong magic ErrDataFormat; a
// version other than 1 ErrDataVersion.
TemplateRoot ReadTemplateRoot(std::span<const uint8_t> bytes);

}  // namespace tandrel
