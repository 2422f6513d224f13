// The one state word the look's drawing calls take: how a control is shown now.
#pragma once

#include <cstdint>

namespace tandrel {

constexpr uint32_t LookPressed = 0x0001;
constexpr uint32_t LookHovered = 0x0002;
constexpr uint32_t LookFocused = 0x0004;   // has the keyboard focus
constexpr uint32_t LookDisabled = 0x0008;  // dimmed
constexpr uint32_t LookDefault = 0x0010;   // the default button
// Check boxes: checked or mixed, and the round look of radio groups.
constexpr uint32_t LookChecked = 0x0020;
constexpr uint32_t LookMixed = 0x0040;
constexpr uint32_t LookRadio = 0x0080;
// The control's window is not the focused one.
constexpr uint32_t LookInactive = 0x0100;
// Separators, scroll bars: standing upright.
constexpr uint32_t LookVertical = 0x0200;
// Rows of menus and lists.
constexpr uint32_t LookSelected = 0x0400;
constexpr uint32_t LookFirstRow = 0x0800;
constexpr uint32_t LookLastRow = 0x1000;
constexpr uint32_t LookSeparator = 0x2000;
constexpr uint32_t LookAlternate = 0x4000;  // the second colour of alternating rows

}  // namespace tandrel
