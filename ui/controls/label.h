// Labels: text drawn wrapped inside the frame in the label colour, with the font's
// own alignment. "LABL" owns a copy of its text and offers it for copying from a
// context menu; "KLBL" shows text that lives elsewhere (a template kept for the
// program's whole run) and takes no input.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/controls/control_menu.h"
#include "ui/view/view.h"

namespace tandrel {

// Template data of both: reserved (8), style (2), text length k (2), text (k).
class ConstLabel : public View {
 public:
  static const ViewClass& Class();
  void Init(const uint8_t* data, size_t length) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;

  virtual const uint8_t* Text() const { return text; }
  virtual size_t TextLength() const { return length; }

  const uint8_t* text = nullptr;  // borrowed
  size_t length = 0;
  uint16_t style = 0;
  uint32_t fontId = 0;
};

class Label : public ConstLabel {
 public:
  static const ViewClass& Class();
  void Init(const uint8_t* data, size_t length) override;
  void Destroy() override;
  // A right-button press or Control-click offers "Copy Text To Clipboard".
  void MouseDown(const MouseEvent& event) override;

  const uint8_t* Text() const override { return owned.data(); }
  size_t TextLength() const override { return owned.size(); }

  std::vector<uint8_t> owned;
  ControlMenuOwner copyMenu;  // while it is open
};

Label* CreateLabel(ViewOwner* owner, const Rect& frame, uint32_t options, const uint8_t* text, size_t length,
                   uint16_t style, uint32_t fontId);
// text is a PString that must outlive the label; null or empty leaves it empty.
ConstLabel* CreateConstLabel(ViewOwner* owner, const Rect& frame, uint32_t options, const uint8_t* text,
                             uint16_t style, uint32_t fontId);
// Length 0 clears the text; otherwise it is copied, and the label repainted only
// when the text changed. A null label raises ErrInvalidValue.
void SetLabelText(Label* label, const uint8_t* text, size_t length, uint16_t style);

}  // namespace tandrel
