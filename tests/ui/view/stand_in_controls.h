// Stand-ins for the controls that templates name, registered by code for the
// builder's tests until the real controls exist: each reads its class data by the
// rules of its class and keeps what it read, and holds a value the way the real
// control will (a text field's text, a check box's state, a pop-up's items).
#pragma once

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/error.h"
#include "ui/view/view.h"
#include "ui/view/view_class.h"

namespace tandrel::testing {

class StandIn : public View {
 public:
  explicit StandIn(uint32_t code) : code(code) {
    if (code == FourCC("TXTS") || code == FourCC("HTKY")) flags |= FlagFocusable;
  }

  void Init(const uint8_t* data, size_t length) override {
    ++inits;
    classDataLength = length;
    if (code == FourCC("BUTN") || code == FourCC("BOX!")) {
      if (length < 12 || length < size_t{12} + data[11]) return;
      style = ReadU16BE(data + 8);
      flagsByte = data[10];
      SetText(data + 12, data[11]);
    } else if (code == FourCC("KLBL") || code == FourCC("LABL")) {
      if (length < 12 || length < size_t{12} + ReadU16BE(data + 10)) return;
      style = ReadU16BE(data + 8);
      // "KLBL" keeps its text where the template holds it; "LABL" copies it.
      if (code == FourCC("KLBL")) {
        keptText = data + 12;
        keptLength = ReadU16BE(data + 10);
      } else {
        SetText(data + 12, ReadU16BE(data + 10));
      }
    } else if (code == FourCC("TIKB")) {
      if (length < 16 || length < size_t{16} + data[15]) return;
      style = ReadU16BE(data + 12);
      flagsByte = data[14];
      if (flagsByte & 0x01) classState |= 0x20;
      if (flagsByte & 0x02) classState |= 0x08;
      if (flagsByte & 0x04) classState |= 0x10;
      SetText(data + 16, data[15]);
    } else if (code == FourCC("TXTS")) {
      if (length < 20) return;
      number = ReadU32BE(data + 8);
      style = ReadU16BE(data + 16);
      const size_t k = ReadU16BE(data + 18);
      if (length >= 20 + k) SetText(data + 20, k);
    } else if (code == FourCC("BPMN")) {
      if (length >= 12) number = ReadU32BE(data + 4);
    } else if (code == FourCC("SIKN")) {
      if (length >= 4) number = ReadU32BE(data);
    } else if (code == FourCC("HOLD")) {
      flags &= ~FlagVisible;
    }
    if (code == FourCC("FAIL")) RaiseError(ErrDataFormat);
  }

  std::string Text() const {
    if (keptText) return std::string(reinterpret_cast<const char*>(keptText), keptLength);
    return text;
  }
  void SetText(const uint8_t* chars, size_t count) { text.assign(reinterpret_cast<const char*>(chars), count); }
  void SetText(const std::string& value) { text = value; }
  // Check boxes: on in either ticked state.
  bool Checked() const { return classState & 0x18; }
  void SetChecked(bool on) { classState = static_cast<uint8_t>((classState & ~0x18) | (on ? 0x08 : 0)); }

  uint32_t code;
  int inits = 0;
  size_t classDataLength = 0;
  uint16_t style = 0;
  uint8_t flagsByte = 0;
  uint32_t number = 0;  // field options, menu style or icon number
  std::string text;
  const uint8_t* keptText = nullptr;
  size_t keptLength = 0;
  // Pop-up buttons: items and the selected one; hot-key fields: key and modifiers.
  std::vector<std::string> items;
  int selected = -1;
  uint16_t keyCode = 0;
  uint32_t modifiers = 0;
};

template <uint32_t Code>
std::unique_ptr<View> MakeStandIn() {
  return std::make_unique<StandIn>(Code);
}

#define TANDREL_STAND_IN(code, name) ViewClass{FourCC(code), name, &MakeStandIn<FourCC(code)>}

// Every class a template may name beside the view core's own, and "FAIL", whose
// Init raises, for the tests of a build that fails half-way.
inline const std::array<ViewClass, 11>& StandInClasses() {
  static const std::array<ViewClass, 11> classes{{
      TANDREL_STAND_IN("BUTN", "PushButton stand-in"), TANDREL_STAND_IN("KLBL", "ConstLabel stand-in"),
      TANDREL_STAND_IN("LABL", "Label stand-in"), TANDREL_STAND_IN("TXTS", "TextField stand-in"),
      TANDREL_STAND_IN("SIKN", "Icon stand-in"), TANDREL_STAND_IN("HOLD", "Holder stand-in"),
      TANDREL_STAND_IN("BOX!", "GroupBox stand-in"), TANDREL_STAND_IN("BPMN", "PopupButton stand-in"),
      TANDREL_STAND_IN("TIKB", "CheckBox stand-in"), TANDREL_STAND_IN("HTKY", "HotKeyField stand-in"),
      TANDREL_STAND_IN("FAIL", "failing stand-in"),
  }};
  return classes;
}

#undef TANDREL_STAND_IN

// Puts the stand-ins in front of the real controls of their codes. Returns false
// when one of them is still not what a lookup finds.
inline bool RegisterStandIns() {
  bool all = true;
  for (const ViewClass& viewClass : StandInClasses()) {
    StandInViewClass(&viewClass);
    if (LookupViewClass(viewClass.code) != &viewClass) all = false;
  }
  return all;
}

// The stand-in behind a view the builder made; anything else ends the test program,
// since no other class may be read as one.
inline StandIn& AsStandIn(View* view) {
  for (const ViewClass& viewClass : StandInClasses())
    if (view && view->viewClass == &viewClass) return *static_cast<StandIn*>(view);
  std::abort();
}

}  // namespace tandrel::testing
