/*
 * Shows wrapped text that is either borrowed or owned. ConstLabel::Draw reaches the text only
 * through the virtual Text and TextLength, so Label reuses it while keeping its bytes in a vector.
 * Both Init methods parse their record with TemplateText. Label adds a context menu that hands its
 * bytes to the control clipboard, and SetLabelText replaces them, repainting only on a difference.
 */
#include "ui/controls/label.h"

#include <algorithm>

#include "base/error.h"
#include "ui/controls/control_state.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"
#include "ui/draw/canvas.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/appearance.h"

namespace tandrel {

namespace {

constexpr uint32_t CopyTextCommand = 1;

// The text of a label record, null when the record is too short for it.
const uint8_t* TemplateText(const ClassData& d, size_t* length, uint16_t* style) {
  if (!d.Has(0, 12)) return nullptr;
  size_t k = d.U16(10);
  // The text must fit behind the 12-byte header: k = 5 needs a record of at least 17 bytes. The
  // outputs are written only after this check, so a failed call leaves them alone.
  const uint8_t* text = d.Bytes(12, k);
  if (!text) return nullptr;
  *length = k;
  *style = d.U16(8);
  return text;
}

}  // namespace

const ViewClass& ConstLabel::Class() {
  static const ViewClass viewClass{FourCC("KLBL"), "ConstLabel", &MakeViewOf<ConstLabel>};
  return viewClass;
}

const ViewClass& Label::Class() {
  static const ViewClass viewClass{FourCC("LABL"), "Label", &MakeViewOf<Label>};
  return viewClass;
}

void ConstLabel::Init(const uint8_t* data, size_t dataLength) {
  size_t k = 0;
  uint16_t s = 0;
  const uint8_t* t = TemplateText(ClassData(data, dataLength), &k, &s);
  if (!t) return;
  // Only the pointer is kept, so the template data must stay in place for as long as the label
  // draws.
  text = t;
  length = k;
  style = s;
}

void Label::Init(const uint8_t* data, size_t dataLength) {
  size_t k = 0;
  uint16_t s = 0;
  const uint8_t* t = TemplateText(ClassData(data, dataLength), &k, &s);
  if (!t) return;
  owned.assign(t, t + k);
  style = s;
}

void ConstLabel::Draw(Canvas& canvas, const Rect&, uint32_t) {
  if (!TextLength()) return;
  CanvasSetColour(&canvas, LookColour(5));
  DrawTextWrapped(&canvas, fontId, frame, Text(), TextLength(), FontDefaultAlignment(fontId));
}

void Label::Destroy() { copyMenu.reset(); }

void Label::MouseDown(const MouseEvent& event) {
  View::MouseDown(event);
  bool contextClick = event.button == 2 || (event.button == 1 && (event.modifiers & ModControl));
  // An empty label has nothing to copy and opens no menu. ControlIsActive is not consulted here,
  // so dimming alone does not stop the copy.
  if (!contextClick || owned.empty()) return;
  // The handler runs later and reads owned at that time, so it copies the text as it is when the
  // item is chosen, not as it was when the menu opened.
  copyMenu = MakeControlMenu(
      [this](const ViewNotice& notice) {
        if (notice.kind == NoticeAction && notice.command == CopyTextCommand)
          ControlClipboardPut(owned.data(), owned.size());
        // Closing frees the menu only after its handler has returned.
        if (copyMenu) copyMenu->Close();
      },
      0);
  copyMenu->AddItem({CopyTextCommand, 0, 0, 0, "Copy Text To Clipboard"});
  Point origin = owner ? owner->GetScreenOrigin() : Point{};
  MouseEvent at = event.Moved(origin.x, origin.y);
  copyMenu->Open(at, nullptr);
}

Label* CreateLabel(ViewOwner* owner, const Rect& frame, uint32_t options, const uint8_t* text, size_t length,
                   uint16_t style, uint32_t fontId) {
  auto* label = CreateView<Label>(owner, frame, options);
  if (text && length) label->owned.assign(text, text + length);
  label->style = style;
  label->fontId = fontId;
  return label;
}

ConstLabel* CreateConstLabel(ViewOwner* owner, const Rect& frame, uint32_t options, const uint8_t* text,
                             uint16_t style, uint32_t fontId) {
  auto* label = CreateView<ConstLabel>(owner, frame, options);
  // The first byte is the length: for 5 followed by "Hello", text points at the H and length is 5.
  if (text && text[0]) {
    label->text = text + 1;
    label->length = text[0];
  }
  label->style = style;
  label->fontId = fontId;
  return label;
}

void SetLabelText(Label* label, const uint8_t* text, size_t length, uint16_t style) {
  if (!label) RaiseError(ErrInvalidValue);
  // The style is stored before the early returns, so it takes effect even when the text is
  // unchanged; ConstLabel::Draw does not use it and no repaint is needed.
  label->style = style;
  if (!text) length = 0;
  if (length == 0) {
    if (label->owned.empty()) return;
    label->owned.clear();
    InvalidateWholeView(label);
    return;
  }
  // Sizes are compared first because std::equal reads length bytes from owned.
  if (label->owned.size() == length && std::equal(text, text + length, label->owned.begin())) return;
  label->owned.assign(text, text + length);
  InvalidateWholeView(label);
}

}  // namespace tandrel
