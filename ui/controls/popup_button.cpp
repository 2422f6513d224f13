/*
 * Shows the selected item of a menu and opens that menu over itself. The menu exists from
 * construction until Destroy, and the other methods use it without a null check. MouseDown sets
 * the pressed bit and remembers the selection before opening; MenuChoice, the menu's handler,
 * closes it, clears the bit and reports a changed selection to the owner. ControlPressed thus
 * follows the open menu, also when StateChanged has to close it.
 */
#include "ui/controls/popup_button.h"

#include "ui/controls/control_state.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/control_look.h"
#include "ui/view/view_owner.h"

namespace tandrel {

PopupButton::PopupButton() { MakeMenu(0); }

const ViewClass& PopupButton::Class() {
  static const ViewClass viewClass{FourCC("BPMN"), "PopupButton", &MakeViewOf<PopupButton>};
  return viewClass;
}

void PopupButton::MakeMenu(uint32_t style) {
  // The handler holds a bare this pointer, so the menu must not outlive the button. Items added
  // earlier go with the old menu.
  menu = MakeControlMenu([this](const ViewNotice& notice) { MenuChoice(notice); },
                         style ? style : MenuStyleSelection);
}

void PopupButton::Init(const uint8_t* data, size_t length) {
  ClassData d(data, length);
  // A record under 12 bytes gives style 0, which MakeMenu turns into MenuStyleSelection.
  MakeMenu(d.Has(0, 12) ? d.U32(4) : 0);
}

void PopupButton::Destroy() { menu.reset(); }

void PopupButton::Draw(Canvas& canvas, const Rect&, uint32_t) {
  uint32_t state = ControlLookState(*this);
  Rect textRect = DrawPopupButton(canvas, frame, state);
  CanvasSetColour(&canvas, ButtonTextColour(state));
  int32_t selected = menu->SelectedItem();
  if (selected >= 0) {
    const ControlMenuItem& item = menu->Item(static_cast<size_t>(selected));
    DrawTextTruncated(&canvas, item.textStyle, textRect, reinterpret_cast<const uint8_t*>(item.text.data()),
                      item.text.size(), TextAlignMiddle);
  } else {
    DrawTextTruncated(&canvas, fontId, textRect, title.bytes + 1, title.Length(), TextAlignMiddle);
  }
}

void PopupButton::MouseDown(const MouseEvent& event) {
  View::MouseDown(event);
  if (!ControlIsActive(*this) || (event.modifiers & ModDismissedTransients)) return;
  // A press while the menu is open closes it and does not open it again.
  if (menu->IsOpen()) {
    menu->Close();
    SetClassState(*this, ControlPressed, 0);
    return;
  }
  SetClassState(*this, ControlPressed, ControlPressed);
  Point origin = owner ? owner->GetScreenOrigin() : Point{};
  Rect anchor = RectOffset(frame, origin.x, origin.y);
  // The anchor is one pixel shorter at top and bottom: a frame from 10 to 30 with origin.y 100
  // gives 111 to 129.
  anchor.top += 1;
  anchor.bottom -= 1;
  // Kept for MenuChoice, which compares against it to tell a new choice from the old one.
  selectedAtOpen_ = menu->SelectedItem();
  menu->Open(event.Moved(origin.x, origin.y), &anchor);
}

void PopupButton::MenuChoice(const ViewNotice& notice) {
  // A dismissal closes the menu and reports nothing.
  menu->Close();
  SetClassState(*this, ControlPressed, 0);
  if (notice.kind != NoticeAction) return;
  int32_t index = notice.argument;
  if (index < 0 || static_cast<size_t>(index) >= menu->ItemCount()) return;
  menu->SelectItem(index);
  // With item 2 selected at opening, choosing 2 again sends nothing, while choosing 0 goes on to
  // notify the owner.
  if (index == selectedAtOpen_) return;
  selectedAtOpen_ = index;
  flags |= FlagChanged;
  InvalidateWholeView(this);
  const ControlMenuItem& item = menu->Item(static_cast<size_t>(index));
  // An item with command 0 reports the button's own command. The notice goes out last, when
  // selection and FlagChanged are already up to date.
  NotifyOwner(this, item.command ? item.command : command, NoticeAction, index, notice.modifiers,
              static_cast<int32_t>(item.value));
}

void PopupButton::StateChanged(uint16_t, uint16_t) {
  // True only when the button has just become dimmed with its menu open; the menu is closed so
  // that an inactive button cannot deliver a choice.
  if (UpdateDimmed(*this) && (classState & ControlDimmed) && menu->IsOpen()) {
    menu->Close();
    SetClassState(*this, ControlPressed, 0);
  }
}

PopupButton* CreatePopupButton(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command,
                               uint32_t menuStyle) {
  auto* button = CreateView<PopupButton>(owner, frame, options);
  button->command = command;
  // Replaces the constructor's menu, so items are to be added after this function returns.
  button->MakeMenu(menuStyle);
  UpdateDimmed(*button);
  return button;
}

}  // namespace tandrel
