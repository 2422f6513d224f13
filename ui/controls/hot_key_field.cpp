/*
 * Shows one key with its modifiers and lets the user replace it by typing or from a context menu.
 * KeyDown and MenuChoice both write keyCode and modifiers and then repaint, and Draw turns the
 * pair into text through ShownName. The menu is built anew at each opening, so its check marks
 * reflect the values at that moment. A keyCode of 0 means that no key is set.
 */
#include "ui/controls/hot_key_field.h"

#include "ui/controls/control_state.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"
#include "ui/look/part_drawing.h"
#include "ui/view/key_codes.h"
#include "ui/view/view_owner.h"

namespace tandrel {

namespace {

bool IsModifierKey(uint16_t code) { return code >= KeyCapsLock && code <= KeyRightCommand; }

struct ModifierItem {
  const char* text;
  uint32_t bit;
};
constexpr ModifierItem ModifierItems[] = {
    {"Command", ModCommand}, {"Control", ModControl}, {"Alt", ModAlt}, {"Shift", ModShift}, {"Caps Lock", ModCapsLock}};

}  // namespace

HotKeyField::HotKeyField() { flags |= FlagFocusable; }

const ViewClass& HotKeyField::Class() {
  static const ViewClass viewClass{FourCC("HTKY"), "HotKeyField", &MakeViewOf<HotKeyField>};
  return viewClass;
}

void HotKeyField::Destroy() { keyMenu.reset(); }

std::string HotKeyField::ShownName() const {
  std::string name = KeyName(keyCode, modifiers, 0);
  // The 8 pixels are the 4-pixel margins that Draw leaves on either side; both places use font 0,
  // so the measured width matches the drawn one.
  if (TextWidth(0, reinterpret_cast<const uint8_t*>(name.data()), name.size()) > RectWidth(frame) - 8)
    name = KeyName(keyCode, modifiers, KeyNameShort);
  return name;
}

void HotKeyField::Draw(Canvas& canvas, const Rect&, uint32_t) {
  uint32_t state = ControlLookState(*this) & LookDisabled;
  // Focus comes from the view itself, since this field does not keep the ControlFocused class bit.
  if (IsFocused()) state |= LookFocused;
  // The field's own background, which the scheme keeps apart from the text colour.
  FillElement(canvas, DrawTextFieldFrame(canvas, frame, state), 10);
  if (!keyCode) return;
  std::string name = ShownName();
  Rect inside{frame.left + 4, frame.top + 4, frame.right - 4, frame.bottom - 4};
  CanvasSetColour(&canvas, LookColour((state & LookDisabled) ? 7 : 11));
  DrawTextTruncated(&canvas, 0u, inside, reinterpret_cast<const uint8_t*>(name.data()), name.size(), TextAlignCentre | TextAlignMiddle);
}

void HotKeyField::KeyDown(const KeyEvent& event) {
  if (IsModifierKey(event.keyCode) || event.keyCode == KeyNone) return;
  uint32_t nextModifiers = event.modifiers & HotKeyModifierMask;
  // Repeating the recorded combination changes nothing and so costs no repaint; the same key with
  // other modifiers is a new combination.
  if (event.keyCode == keyCode && nextModifiers == modifiers) return;
  keyCode = event.keyCode;
  modifiers = nextModifiers;
  InvalidateWholeView(this);
}

void HotKeyField::MouseDown(const MouseEvent& event) {
  View::MouseDown(event);
  bool contextClick = event.button == 2 || (event.button == 1 && (event.modifiers & ModControl));
  if (!contextClick || !ControlIsActive(*this)) return;
  // The event is in the owner's coordinates and the menu opens in screen coordinates; without an
  // owner the point is left unmoved.
  Point origin = owner ? owner->GetScreenOrigin() : Point{};
  OpenKeyMenu(event.Moved(origin.x, origin.y));
}

void HotKeyField::OpenKeyMenu(const MouseEvent& screenEvent) {
  // Assigning the new menu releases the one from an earlier opening. The handler captures this,
  // which is why Destroy drops the menu.
  keyMenu = MakeControlMenu([this](const ViewNotice& notice) { MenuChoice(notice); }, 0);
  // Codes without a name come back as an empty string and get no item, so the menu lists only keys
  // that can be shown.
  for (uint16_t code = 0x10; code <= 0xBF; ++code) {
    std::string name = KeyName(code, 0, KeyNameOmitUnknown);
    if (name.empty()) continue;
    keyMenu->AddItem({HotKeyMenuKey, code, code == keyCode ? MenuItemChecked : 0u, 0, name});
  }
  keyMenu->AddSeparator();
  keyMenu->AddItem({0, 0, MenuItemDisabled, 0, "Modifiers:"});
  for (const ModifierItem& item : ModifierItems)
    keyMenu->AddItem({HotKeyMenuModifier, item.bit, (modifiers & item.bit) ? MenuItemChecked : 0u, 0, item.text});
  keyMenu->Open(screenEvent, nullptr);
}

void HotKeyField::MenuChoice(const ViewNotice& notice) {
  if (keyMenu) keyMenu->Close();
  if (notice.kind != NoticeAction) return;
  uint32_t value = static_cast<uint32_t>(notice.argument2);
  // The value is checked for a name again before it is stored. Choosing a key leaves the modifiers
  // as they were.
  if (notice.command == HotKeyMenuKey && !KeyName(static_cast<uint16_t>(value), 0, KeyNameOmitUnknown).empty())
    keyCode = static_cast<uint16_t>(value);
  else if (notice.command == HotKeyMenuModifier)
    modifiers ^= value & HotKeyModifierMask;
  else
    return;
  InvalidateWholeView(this);
}

void HotKeyField::StateChanged(uint16_t oldFlags, uint16_t newFlags) {
  UpdateDimmed(*this);
  // UpdateDimmed repaints only when the dimmed bit changes, so a change of focus needs its own
  // repaint.
  if ((oldFlags ^ newFlags) & StateFocused) InvalidateWholeView(this);
}

}  // namespace tandrel
