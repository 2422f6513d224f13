// The group box "BOX!": a frame around related controls with its title set into the
// top edge. No input.
#pragma once

#include <cstdint>

#include "base/pstring.h"
#include "ui/view/view.h"

namespace tandrel {

// Box flags: 0x01 draws the second group-box look of the appearance.
constexpr uint8_t GroupBoxAlternate = 0x01;

class GroupBox : public View {
 public:
  static const ViewClass& Class();
  // Template data: reserved (8), style (2), box flags (1), title length k (1), title (k).
  void Init(const uint8_t* data, size_t length) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  PString title;
  uint16_t style = 0;
  uint32_t fontId = 0;
  uint8_t boxFlags = 0;
};

}  // namespace tandrel
