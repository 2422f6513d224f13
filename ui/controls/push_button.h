// The push button "BUTN": a titled button that highlights while pressed with the
// pointer over it and sends its command when released there (kind 2 with Alt held).
// A default button (class state 0x20) is drawn with the default look; the Return
// and Escape keys reach buttons only through their container's commands.
#pragma once

#include <cstdint>

#include "base/pstring.h"
#include "ui/view/view.h"

namespace tandrel {

class PushButton : public View {
 public:
  static const ViewClass& Class();

  // Template data: reserved (8), style (2), flags (1; 0x01 default), title length k
  // (1), title (k); shorter data leaves the defaults.
  void Init(const uint8_t* data, size_t length) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseUp(const MouseEvent& event) override;
  void MouseEnter(const MouseEvent& event) override;
  void MouseLeave(const MouseEvent& event) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  PString title;
  uint16_t style = 0;
  uint32_t fontId = 0;
};

PushButton* CreatePushButton(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command,
                             const uint8_t* title, size_t length, uint16_t style, uint32_t fontId);
// Replaces the title and repaints. A null button raises ErrInvalidValue.
void SetButtonTitle(PushButton* button, const uint8_t* text, size_t length, uint16_t style);

// What the clickable controls share: press, drag out and back in, release over the
// control. Returns whether the release counts (it was pressed and the pointer is over
// it); the caller then acts.
void PressControl(View& view, const MouseEvent& event);
void EnterControl(View& view, const MouseEvent& event);
void LeaveControl(View& view, const MouseEvent& event);
bool ReleaseControl(View& view, const MouseEvent& event);

// Copies at most 255 bytes of text into a title.
void StoreTitle(PString& title, const uint8_t* text, size_t length);

}  // namespace tandrel
