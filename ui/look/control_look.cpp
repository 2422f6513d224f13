/*
 * Draws the controls, menu and list rows and the status light. Most functions ask AppearancePart
 * for the image of the control's slot and draw that; without one they build the control from lines
 * and fills in colour-table entries. The state bits choose the slot and, in the plain drawing, the
 * colours, largely through StateIndex and ButtonGroup. The functions that give a text colour have
 * to make the same choices as the drawing they belong to, and several drawing functions return the
 * rectangle left for the caller's text.
 */
#include "ui/look/control_look.h"

#include <algorithm>
#include <cstdlib>

#include "ui/look/appearance.h"
#include "ui/look/builtin_appearance_data.h"
#include "ui/look/part_drawing.h"

namespace tandrel {

namespace {

// Part slots of the controls.
constexpr uint32_t SlotButton = 9;          // idle, pressed, dimmed
constexpr uint32_t SlotDefaultButton = 21;  // idle, pressed, dimmed
constexpr uint32_t SlotPaletteRow = 33;     // idle, pressed, dimmed
constexpr uint32_t SlotCheckBox = 41;       // + 4 kind + state
constexpr uint32_t SlotPopup = 73;          // idle, pressed, dimmed
constexpr uint32_t SlotNarrowPopup = 77;
constexpr uint32_t SlotPopupArrow = 81;
constexpr uint32_t SlotTextField = 85;  // idle, focused, dimmed
constexpr uint32_t SlotSeparator = 89;  // horizontal, vertical
constexpr uint32_t SlotGroupBox = 91;
constexpr uint32_t SlotProgressTrack = 95;
constexpr uint32_t SlotProgressFill = 96;
constexpr uint32_t SlotScrollButton = 146;  // up, down, left, right
constexpr uint32_t SlotScrollTrack = 165;   // vertical, horizontal
constexpr uint32_t SlotScrollThumb = 167;   // vertical, horizontal
constexpr uint32_t SlotMenuRow = 192;       // row, highlighted row, separator
constexpr uint32_t SlotSliderTrack = 110;   // horizontal; 122 upright
constexpr uint32_t SlotSliderThumb = 114;   // horizontal; 118 the alternate thumb; 126 and 130 upright

// The button colour groups: seven entries per state.
constexpr uint32_t ButtonIdle = 29;
constexpr uint32_t ButtonPressed = 36;
constexpr uint32_t ButtonDimmed = 43;
// Offsets inside a group of seven entries: the pressed Face is 36 + 2 = 38 and the dimmed Mark is
// 43 + 6 = 49. The order must stay that of the colour table.
enum ButtonRole : uint32_t { OuterLight, InnerLight, Face, InnerShadow, OuterShadow, Outline, Mark };

constexpr int32_t ProgressStrip = 13;
constexpr int32_t ProgressDigitsWidth = 14;

// Drops the top byte, which leaves red, green and blue where Luma expects them.
uint32_t EntryColour(uint32_t entry) { return ColourOf(entry) & 0xFFFFFF; }

void Fill(Canvas& canvas, const Rect& rect, uint32_t entry) {
  CanvasSetColour(&canvas, EntryColour(entry));
  CanvasFillRect(&canvas, rect);
}

void Frame(Canvas& canvas, const Rect& rect, uint32_t entry, int32_t thickness = 1) {
  CanvasSetColour(&canvas, EntryColour(entry));
  CanvasFrameRect(&canvas, rect, thickness);
}

// Nothing is clamped: a 4-pixel width inset by 3 ends with its right edge two pixels before its
// left.
Rect Inset(const Rect& r, int32_t by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The state's index among idle, pressed, dimmed.
uint32_t StateIndex(uint32_t state) { return (state & LookDisabled) ? 2 : (state & LookPressed) ? 1 : 0; }

// A control that is both dimmed and pressed gets the dimmed group, since StateIndex tests
// LookDisabled first.
uint32_t ButtonGroup(uint32_t state) {
  uint32_t index = StateIndex(state);
  return index == 2 ? ButtonDimmed : index == 1 ? ButtonPressed : ButtonIdle;
}

// Light on the top and left, shadow on the bottom and right, one pixel wide.
void Bevel(Canvas& canvas, const Rect& r, uint32_t light, uint32_t shadow) {
  if (RectIsEmpty(r)) return;
  CanvasHLine(&canvas, r.left, r.top, r.right - 1, EntryColour(light));
  CanvasVLine(&canvas, r.left, r.top, r.bottom - 1, EntryColour(light));
  // The shadow lines run the full length while the light ones stop a pixel short, so the top right
  // and bottom left corners belong to the shadow.
  CanvasHLine(&canvas, r.left, r.bottom - 1, r.right, EntryColour(shadow));
  CanvasVLine(&canvas, r.right - 1, r.top, r.bottom, EntryColour(shadow));
}

// A one-pixel ring whose corner pixels are left out.
void CutRing(Canvas& canvas, const Rect& r, uint32_t entry) {
  // Under 3 pixels nothing would be left between the cut corners, so the whole area is filled
  // instead.
  if (RectWidth(r) < 3 || RectHeight(r) < 3) return Fill(canvas, r, entry);
  CanvasHLine(&canvas, r.left + 1, r.top, r.right - 1, EntryColour(entry));
  CanvasHLine(&canvas, r.left + 1, r.bottom - 1, r.right - 1, EntryColour(entry));
  CanvasVLine(&canvas, r.left, r.top + 1, r.bottom - 1, EntryColour(entry));
  CanvasVLine(&canvas, r.right - 1, r.top + 1, r.bottom - 1, EntryColour(entry));
}

// The plain push button: outline ring with cut corners, a 2-pixel bevel inside it
// and the face inset by 3.
Rect PlainButton(Canvas& canvas, const Rect& rect, uint32_t group) {
  CutRing(canvas, rect, group + Outline);
  Bevel(canvas, Inset(rect, 1), group + OuterLight, group + OuterShadow);
  Bevel(canvas, Inset(rect, 2), group + InnerLight, group + InnerShadow);
  // The border takes 3 pixels on each side: a button 20 pixels high has a face 14 high.
  Rect face = Inset(rect, 3);
  Fill(canvas, face, group + Face);
  return face;
}

// The default button's 3-pixel ring, outermost first; in a window in the background
// it is drawn in the quiet dimmed shades instead of the accent.
Rect DefaultRing(Canvas& canvas, const Rect& rect, bool inactive) {
  // The inactive entries 48, 47 and 46 are the outline, outer shadow and inner shadow of the
  // dimmed group that begins at 43.
  CutRing(canvas, rect, inactive ? 48 : 50);
  Frame(canvas, Inset(rect, 1), inactive ? 47 : 51);
  Frame(canvas, Inset(rect, 2), inactive ? 46 : 52);
  return Inset(rect, 3);
}

// Centres the image in the area; an odd pixel goes to the right or bottom. A 7-pixel image in a
// width of 18 starts 5 pixels in and leaves 6 behind it.
void PlaceRole(Canvas& canvas, const Rect& within, const RoleImage& image, const RoleShift& shift) {
  DrawRoleImage(canvas, within.left + (RectWidth(within) - image.width) / 2,
                within.top + (RectHeight(within) - image.height) / 2, image, shift);
}

// Centres a part at its own size. The unsigned width and height are cast before the subtraction,
// because for a part larger than the area the difference would otherwise wrap to a huge number
// instead of going negative.
void PlacePart(Canvas& canvas, const Rect& within, const PartImage& image) {
  DrawPartImage(canvas, within.left + (RectWidth(within) - static_cast<int32_t>(image.width)) / 2,
                within.top + (RectHeight(within) - static_cast<int32_t>(image.height)) / 2, image);
}

// Role images are drawn in the idle button entries; this moves them to the state's.
RoleShift ButtonShift(uint32_t state) {
  RoleShift shift;
  uint32_t group = ButtonGroup(state);
  // Pressed, entries 29 to 35 are drawn as 36 to 42; an idle control needs no mapping, so its
  // shift stays empty.
  if (group != ButtonIdle) shift.Add(ButtonIdle, static_cast<uint8_t>(group), 7);
  return shift;
}

}  // namespace

Rect DrawButton(Canvas& canvas, const Rect& rect, uint32_t state) {
  Colour pen = CanvasGetColour(&canvas);
  // A pressed default button uses slot 21 + 1 = 22. ButtonTextColour computes the slot the same
  // way, and the two must change together.
  uint32_t slot = ((state & LookDefault) ? SlotDefaultButton : SlotButton) + StateIndex(state);
  PartImage part = AppearancePart(slot);
  Rect face;
  if (part) {
    DrawPart(canvas, rect, part);
    // With a part the whole rectangle counts as the face, and the part's insets are not applied.
    face = rect;
  } else {
    // The default ring takes 3 pixels and the plain button inside it another 3, so a default
    // button's face lies 6 pixels inside the rectangle.
    Rect body = (state & LookDefault) ? DefaultRing(canvas, rect, (state & LookInactive) != 0) : rect;
    face = PlainButton(canvas, body, ButtonGroup(state));
    // Under the pointer an idle button's outline takes the hover tint.
    if ((state & LookHovered) && StateIndex(state) == 0) CutRing(canvas, body, 26);
  }
  CanvasSetColour(&canvas, pen);
  return face;
}

// Picks the same slot as DrawButton, so that the label takes the text colour of the very part that
// was drawn. Without a part it is the Mark entry of the state's group, 35 when idle.
uint32_t ButtonTextColour(uint32_t state) {
  PartImage part = AppearancePart(((state & LookDefault) ? SlotDefaultButton : SlotButton) + StateIndex(state));
  if (part) return part.textColour;
  return EntryColour(ButtonGroup(state) + Mark);
}

Rect DrawPaletteRow(Canvas& canvas, const Rect& rect, uint32_t state) {
  Colour pen = CanvasGetColour(&canvas);
  PartImage part = AppearancePart(SlotPaletteRow + StateIndex(state));
  Rect text;
  if (part) {
    DrawPart(canvas, rect, part);
    // Only the side insets count here; the text area keeps the row's full height.
    text = {rect.left + part.insetLeft, rect.top, rect.right - part.insetRight, rect.bottom};
  } else {
    // A row is a flat strip with a one-pixel bevel: rows stack without doubled edges.
    uint32_t group = ButtonGroup(state);
    Fill(canvas, rect, group + Face);
    Bevel(canvas, rect, group + OuterLight, group + OuterShadow);
    text = {rect.left + 6, rect.top, rect.right - 4, rect.bottom};
  }
  CanvasSetColour(&canvas, pen);
  return text;
}

Rect DrawPopupButton(Canvas& canvas, const Rect& rect, uint32_t state) {
  Colour pen = CanvasGetColour(&canvas);
  // A button under 29 pixels wide has its own set of body parts: 28 pixels wide and pressed, it
  // uses slot 77 + 1 = 78.
  bool narrow = RectWidth(rect) < 29;
  PartImage body = AppearancePart((narrow ? SlotNarrowPopup : SlotPopup) + StateIndex(state));
  Rect text;
  constexpr int32_t ArrowWidth = 18;
  if (body) {
    DrawPart(canvas, rect, body);
    PartImage arrow = AppearancePart(SlotPopupArrow + StateIndex(state));
    if (arrow) PlacePart(canvas, Rect{rect.right - ArrowWidth, rect.top, rect.right, rect.bottom}, arrow);
    // The text ends at the arrow's strip whether or not there is an arrow part, and the body's
    // right inset is not used.
    text = {rect.left + body.insetLeft, rect.top, rect.right - ArrowWidth, rect.bottom};
  } else {
    Rect face = PlainButton(canvas, rect, ButtonGroup(state));
    // The face already ends 3 pixels inside the rectangle, so adding 3 starts the arrow's area at
    // rect.right - 18, the same place as in the drawing with parts.
    Rect arrowArea{face.right - ArrowWidth + 3, face.top, face.right, face.bottom};
    // A faint rule keeps the arrow apart from the item's text.
    CanvasVLine(&canvas, arrowArea.left - 1, face.top + 2, face.bottom - 2, EntryColour(ButtonGroup(state) + InnerShadow));
    RoleShift shift;
    // The arrow image is drawn in entry 120, which is mapped to the Mark of the state's group so
    // that the arrow dims with the button.
    shift.Add(120, static_cast<uint8_t>(ButtonGroup(state) + Mark));
    PlaceRole(canvas, arrowArea, BuiltinRoleImages[RoleMenuArrow], shift);
    text = {face.left + 3, face.top, arrowArea.left - 2, face.bottom};
  }
  CanvasSetColour(&canvas, pen);
  return text;
}

Rect DrawCheckBox(Canvas& canvas, const Rect& rect, uint32_t state) {
  // Mixed wins over checked. Kinds 0 to 2 are the check box off, on and mixed, and 3 to 5 the
  // radio button in the same order, which the Images table must follow.
  uint32_t kind = (state & LookMixed) ? 2 : (state & LookChecked) ? 1 : 0;
  if (state & LookRadio) kind += 3;
  // The box is 14 pixels square, 2 pixels in from the left and centred in height: in a row 20 high
  // it starts 3 pixels down. The text returned at the end begins 4 pixels after it.
  Rect box{rect.left + 2, rect.top + (RectHeight(rect) - 14) / 2, rect.left + 16, 0};
  box.bottom = box.top + 14;
  // A dimmed, chosen radio button is kind 4, so its slot is 41 + 16 + 2 = 59.
  PartImage part = AppearancePart(SlotCheckBox + 4 * kind + StateIndex(state));
  if (part) {
    PlacePart(canvas, box, part);
  } else {
    static constexpr BuiltinRoleImageId Images[] = {RoleCheckBoxOff, RoleCheckBoxOn, RoleCheckBoxMixed,
                                                    RoleRadioOff,    RoleRadioOn,    RoleRadioMixed};
    // Idle, this shift is empty and the accent entries added below are the only mapping. They
    // apply to kinds 1, 2, 4 and 5; kinds 0 and 3 are the two off states, where kind % 3 is 0.
    RoleShift shift = ButtonShift(state);
    // A chosen box is filled with the accent and marked in black or white, whichever
    // reads on it; pressed, it keeps the pressed look, dimmed the dimmed one.
    if (StateIndex(state) == 0 && kind % 3 != 0)
      shift.Add(ButtonIdle + Face, 126).Add(ButtonIdle + InnerLight, 127).Add(ButtonIdle + Outline, 128).Add(ButtonIdle + Mark, 111);
    DrawRoleImage(canvas, box.left, box.top, BuiltinRoleImages[Images[kind]], shift);
  }
  return {rect.left + 20, rect.top, rect.right, rect.bottom};
}

uint32_t CheckBoxTextColour(uint32_t state) { return EntryColour((state & LookDisabled) ? 7 : 5); }

Rect DrawTextFieldFrame(Canvas& canvas, const Rect& rect, uint32_t state) {
  Colour pen = CanvasGetColour(&canvas);
  // Dimmed wins over focused, so a disabled field never shows the focus frame.
  uint32_t index = (state & LookDisabled) ? 2 : (state & LookFocused) ? 1 : 0;
  PartImage part = AppearancePart(SlotTextField + index);
  Rect inside = Inset(rect, 2);
  if (part) {
    DrawPart(canvas, rect, part);
    inside = {rect.left + part.insetLeft, rect.top + part.insetTop, rect.right - part.insetRight,
              rect.bottom - part.insetBottom};
  } else {
    // The focus frame is 2 pixels thick and takes the place of both the bevel and the line inside
    // it, so the plain field's interior stays 2 pixels in and its text does not move when the
    // focus changes.
    if (index == 1)
      Frame(canvas, rect, 9, 2);
    else
      Bevel(canvas, rect, 3, 1);
    if (index != 1) Frame(canvas, Inset(rect, 1), index == 2 ? 6 : 4);
  }
  CanvasSetColour(&canvas, pen);
  return inside;
}

void DrawSeparator(Canvas& canvas, const Rect& rect, uint32_t state) {
  bool vertical = (state & LookVertical) != 0;
  PartImage part = AppearancePart(SlotSeparator + (vertical ? 1 : 0));
  if (part) {
    if (vertical) {
      // The part keeps its own width and is centred across the area; only its length follows the
      // rectangle.
      int32_t x = rect.left + (RectWidth(rect) - static_cast<int32_t>(part.width)) / 2;
      DrawPart(canvas, Rect{x, rect.top, x + static_cast<int32_t>(part.width), rect.bottom}, part);
    } else {
      int32_t y = rect.top + (RectHeight(rect) - static_cast<int32_t>(part.height)) / 2;
      DrawPart(canvas, Rect{rect.left, y, rect.right, y + static_cast<int32_t>(part.height)}, part);
    }
    return;
  }
  if (vertical) {
    // Two lines side by side, centred as a pair: in a width of 9 they fall on columns 3 and 4.
    int32_t x = rect.left + (RectWidth(rect) - 2) / 2;
    CanvasVLine(&canvas, x, rect.top, rect.bottom, EntryColour(3));
    CanvasVLine(&canvas, x + 1, rect.top, rect.bottom, EntryColour(1));
  } else {
    int32_t y = rect.top + (RectHeight(rect) - 2) / 2;
    CanvasHLine(&canvas, rect.left, y, rect.right, EntryColour(3));
    CanvasHLine(&canvas, rect.left, y + 1, rect.right, EntryColour(1));
  }
}

Rect DrawGroupBox(Canvas& canvas, const Rect& rect, uint32_t state, int32_t titleWidth) {
  // A box under 55 pixels wide is drawn closed even when it has a title. The title rectangle is
  // returned either way.
  bool titled = titleWidth > 0 && RectWidth(rect) >= 55;
  // The top edge runs 7 pixels down, through the middle row of the 15-pixel title.
  int32_t lineTop = titled ? rect.top + 7 : rect.top;
  Rect title{rect.left + 10, rect.top, rect.left + 10 + std::max(titleWidth, 0), rect.top + 15};
  PartImage part = AppearancePart(SlotGroupBox + ((state & LookAlternate) ? 1 : 0));
  Rect saved = CanvasGetClip(&canvas);
  if (titled) {
    // The title interrupts the top edge: draw the box around a hole.
    CanvasIntersectClip(&canvas, rect);
  }
  Rect box{rect.left, lineTop, rect.right, rect.bottom};
  // Each strip starts again from the caller's clip. Intersecting one strip with the next would
  // leave nothing to draw, as the strips do not overlap.
  auto drawBox = [&](const Rect& clip) {
    CanvasSetClip(&canvas, saved);
    CanvasIntersectClip(&canvas, clip);
    if (part) {
      DrawPart(canvas, box, part);
    } else {
      // The same frame twice, a pixel apart: entry 131 down and to the right, then entry 130 over
      // it, which wins where they cross.
      Frame(canvas, Rect{box.left + 1, box.top + 1, box.right, box.bottom}, 131);
      Frame(canvas, Rect{box.left, box.top, box.right - 1, box.bottom - 1}, 130);
    }
  };
  if (titled) {
    // The whole box is drawn three times, clipped to the left of the title, below it and to the
    // right, with 3 pixels kept free on each side. For a title 40 wide in a box at 0 the strips
    // meet at 7 and 53.
    drawBox(Rect{rect.left, rect.top, title.left - 3, rect.bottom});
    drawBox(Rect{title.left - 3, title.bottom, title.right + 3, rect.bottom});
    drawBox(Rect{title.right + 3, rect.top, rect.right, rect.bottom});
  } else {
    drawBox(rect);
  }
  // The clip has to go back to the caller's, since the last strip's is still set here.
  CanvasSetClip(&canvas, saved);
  return title;
}

// The 18 pixels are the 14 of the digits and the track's 2-pixel inset on both sides: a frame 118
// wide leaves 100. It must agree with the interior worked out in DrawProgressBar.
int32_t ProgressInteriorWidth(int32_t frameWidth) { return std::max(frameWidth - 18, 0); }

Rect DrawProgressBar(Canvas& canvas, const Rect& rect, uint32_t state, int32_t fillWidth, uint32_t percent) {
  Colour pen = CanvasGetColour(&canvas);
  int32_t top = rect.top + (RectHeight(rect) - ProgressStrip) / 2;
  // The bar is always 13 pixels high, centred in the rectangle, and at least 17 wide, so it can
  // reach past a narrower rectangle.
  Rect strip{rect.left, top, rect.left + std::max(RectWidth(rect), 17), top + ProgressStrip};
  // The percentage: two digits, or the done mark, in the digit entry.
  RoleShift dim;
  if (state & LookDisabled) dim.Add(129, 7);
  Rect digits{strip.left, strip.top, strip.left + ProgressDigitsWidth, strip.bottom};
  if (percent >= 100) {
    PlaceRole(canvas, digits, BuiltinRoleImages[RoleHundredPercent], dim);
  } else {
    int32_t y = strip.top + (ProgressStrip - 10) / 2;
    // Both digits are always drawn, so 7 shows as 07. The ten digit images must have consecutive
    // ids.
    DrawRoleImage(canvas, digits.left, y, BuiltinRoleImages[RoleDigit0 + percent / 10 % 10], dim);
    DrawRoleImage(canvas, digits.left + 6, y, BuiltinRoleImages[RoleDigit0 + percent % 10], dim);
  }
  Rect track{digits.right, strip.top, strip.right, strip.bottom};
  Rect interior = Inset(track, 2);
  // At the least width of 17 the track is 3 pixels wide and its interior -1. The inner max keeps
  // the upper bound at 0, because std::clamp is undefined when that bound lies below the lower
  // one.
  fillWidth = std::clamp(fillWidth, 0, std::max(RectWidth(interior), 0));
  Rect fill{interior.left, interior.top, interior.left + fillWidth, interior.bottom};
  PartImage trackPart = AppearancePart(SlotProgressTrack);
  PartImage fillPart = AppearancePart(SlotProgressFill);
  if (trackPart) {
    DrawPart(canvas, track, trackPart);
    // The fill part is placed by its own margins, while its width is still the one clamped to the
    // plain interior.
    if (fillPart && fillWidth > 0)
      DrawPart(canvas, Rect{track.left + fillPart.marginLeft, track.top + fillPart.marginTop,
                            track.left + fillPart.marginLeft + fillWidth, track.bottom - fillPart.marginBottom},
               fillPart);
  } else {
    CutRing(canvas, track, 125);
    Fill(canvas, Inset(track, 1), 124);
    if (fillWidth > 0) {
      Fill(canvas, fill, (state & LookDisabled) ? 169 : 126);
      CanvasHLine(&canvas, fill.left, fill.top, fill.right, EntryColour(127));
      CanvasHLine(&canvas, fill.left, fill.bottom - 1, fill.right, EntryColour(128));
    }
  }
  CanvasSetColour(&canvas, pen);
  return interior;
}

namespace {

// A square frame counts as upright.
bool SliderUpright(const Rect& frame) { return RectWidth(frame) <= RectHeight(frame); }

PartImage SliderTrack(const Rect& frame) { return AppearancePart(SliderUpright(frame) ? 122 : SlotSliderTrack); }

PartImage SliderThumb(const Rect& frame, uint32_t state) {
  return AppearancePart((SliderUpright(frame) ? 126 : SlotSliderThumb) + ((state & LookAlternate) ? 4 : 0));
}

}  // namespace

// Both parts are needed: if the track or the thumb is missing, the plain sizes are used.
// DrawSlider makes the same test, so the sizes always belong to what is drawn.
SliderMetrics SliderMetricsFor(const Rect& frame, uint32_t state) {
  PartImage track = SliderTrack(frame), thumb = SliderThumb(frame, state);
  if (track && thumb) {
    if (SliderUpright(frame)) return {track.marginTop, track.marginBottom, static_cast<int32_t>(thumb.height)};
    return {track.marginLeft, track.marginRight, static_cast<int32_t>(thumb.width)};
  }
  return {5, 5, (state & LookAlternate) ? 15 : 13};
}

void DrawSlider(Canvas& canvas, const Rect& frame, uint32_t state, int32_t thumbOffset) {
  Colour pen = CanvasGetColour(&canvas);
  bool upright = SliderUpright(frame);
  SliderMetrics m = SliderMetricsFor(frame, state);
  // Upright, the offset counts from the bottom. In a frame 100 high with insets of 5 and a thumb
  // of 13, offset 0 puts the thumb at 82 to 95, and a larger offset moves it up.
  Rect thumb = upright ? Rect{frame.left, frame.bottom - m.endInset - thumbOffset - m.thumbLength, frame.right,
                              frame.bottom - m.endInset - thumbOffset}
                       : Rect{frame.left + m.startInset + thumbOffset, frame.top,
                              frame.left + m.startInset + thumbOffset + m.thumbLength, frame.bottom};
  PartImage trackPart = SliderTrack(frame), thumbPart = SliderThumb(frame, state);
  if (trackPart && thumbPart) {
    DrawPart(canvas, frame, trackPart);
    DrawPart(canvas, thumb, thumbPart);
    CanvasSetColour(&canvas, pen);
    return;
  }
  // Colour groups: track, fill, thumb face, thumb edge, thumb highlight.
  uint32_t group = (state & LookDisabled) ? 168 : (state & LookPressed) ? 163 : 158;
  // A 4-pixel groove along the middle, filled up to the thumb from value 0.
  Rect groove = upright ? Rect{frame.left + (RectWidth(frame) - 4) / 2, frame.top + m.startInset, 0,
                               frame.bottom - m.endInset}
                        : Rect{frame.left + m.startInset, frame.top + (RectHeight(frame) - 4) / 2,
                               frame.right - m.endInset, 0};
  // The edge left at 0 above is set from the opposite one, which makes the groove 4 pixels across.
  if (upright)
    groove.right = groove.left + 4;
  else
    groove.bottom = groove.top + 4;
  Bevel(canvas, groove, 3, 1);
  Rect inner = Inset(groove, 1);
  Fill(canvas, inner, group);
  // The fill runs from the end for value 0 to the middle of the thumb, so its edge is hidden under
  // the block drawn later. The intersection below keeps it inside the groove.
  Rect filled = upright ? Rect{inner.left, thumb.top + m.thumbLength / 2, inner.right, inner.bottom}
                        : Rect{inner.left, inner.top, thumb.left + m.thumbLength / 2, inner.bottom};
  Fill(canvas, RectIntersect(filled, inner), group + 1);
  // The thumb: a rounded block across the groove.
  Rect block = upright ? Rect{frame.left + (RectWidth(frame) - 14) / 2, thumb.top, 0, thumb.bottom}
                       : Rect{thumb.left, frame.top + (RectHeight(frame) - 14) / 2, thumb.right, 0};
  if (upright)
    block.right = block.left + 14;
  else
    block.bottom = block.top + 14;
  CutRing(canvas, block, group + 3);
  Fill(canvas, Inset(block, 1), group + 2);
  CanvasHLine(&canvas, block.left + 2, block.top + 1, block.right - 2, EntryColour(group + 4));
  CanvasSetColour(&canvas, pen);
}

void DrawScrollTrack(Canvas& canvas, const Rect& rect, uint32_t state) {
  bool vertical = (state & LookVertical) != 0;
  PartImage part = AppearancePart(SlotScrollTrack + (vertical ? 0 : 1));
  if (part) return DrawPart(canvas, rect, part);
  Colour pen = CanvasGetColour(&canvas);
  Fill(canvas, rect, 113);
  if (vertical)
    CanvasVLine(&canvas, rect.left, rect.top, rect.bottom, EntryColour(114));
  else
    CanvasHLine(&canvas, rect.left, rect.top, rect.right, EntryColour(114));
  CanvasSetColour(&canvas, pen);
}

// The plain bar stands 3 pixels from the edge where DrawScrollTrack draws its line and 2 from the
// other, which centres it in the space the line leaves: in a vertical track 16 wide it covers 3 to
// 14.
void DrawScrollThumb(Canvas& canvas, const Rect& rect, uint32_t state) {
  bool vertical = (state & LookVertical) != 0;
  PartImage part = AppearancePart(SlotScrollThumb + (vertical ? 0 : 1));
  if (part) return DrawPart(canvas, rect, part);
  Colour pen = CanvasGetColour(&canvas);
  // A rounded bar inset from the track's edges.
  Rect bar = vertical ? Rect{rect.left + 3, rect.top + 1, rect.right - 2, rect.bottom - 1}
                      : Rect{rect.left + 1, rect.top + 3, rect.right - 1, rect.bottom - 2};
  uint32_t face = (state & LookDisabled) ? 119 : (state & LookPressed) ? 118 : 115;
  CutRing(canvas, bar, face);
  Fill(canvas, Inset(bar, 1), face);
  // A dimmed thumb gets no bevel and stays a flat shape.
  if (!(state & LookDisabled)) Bevel(canvas, Inset(bar, 1), 116, 117);
  CanvasSetColour(&canvas, pen);
}

void DrawScrollButton(Canvas& canvas, const Rect& rect, ScrollArrow arrow, uint32_t state) {
  // One part serves each direction in every state; pressed and dimmed show only in the plain
  // drawing.
  PartImage part = AppearancePart(SlotScrollButton + arrow);
  if (part) return DrawPart(canvas, rect, part);
  Colour pen = CanvasGetColour(&canvas);
  Fill(canvas, rect, (state & LookPressed) ? 123 : 122);
  static constexpr BuiltinRoleImageId Arrows[] = {RoleScrollUp, RoleScrollDown, RoleScrollLeft, RoleScrollRight};
  RoleShift shift;
  if (state & LookDisabled) shift.Add(120, 121);
  // The mask keeps the index inside the table of four arrows.
  PlaceRole(canvas, rect, BuiltinRoleImages[Arrows[arrow & 3]], shift);
  CanvasSetColour(&canvas, pen);
}

Rect DrawMenuRow(Canvas& canvas, const Rect& rect, uint32_t state) {
  Colour pen = CanvasGetColour(&canvas);
  // A dimmed row or a separator is never highlighted, even when it is the selected one.
  bool highlighted = (state & LookSelected) && !(state & (LookDisabled | LookSeparator));
  uint32_t slot = SlotMenuRow + ((state & LookSeparator) ? 2 : highlighted ? 1 : 0);
  PartImage part = AppearancePart(slot);
  if (part) {
    DrawPart(canvas, rect, part);
  } else {
    Fill(canvas, rect, 104);
    // Every row draws its piece of the side edges, and only the first and last rows add the top
    // and bottom, so that stacked rows form one outline.
    CanvasVLine(&canvas, rect.left, rect.top, rect.bottom, EntryColour(110));
    CanvasVLine(&canvas, rect.right - 1, rect.top, rect.bottom, EntryColour(106));
    if (state & LookFirstRow) CanvasHLine(&canvas, rect.left, rect.top, rect.right, EntryColour(110));
    if (state & LookLastRow) CanvasHLine(&canvas, rect.left, rect.bottom - 1, rect.right, EntryColour(106));
    if (state & LookSeparator) {
      // The two lines sit around the middle: in a row 10 high they fall on 4 and 5.
      int32_t y = rect.top + RectHeight(rect) / 2 - 1;
      CanvasHLine(&canvas, rect.left + 1, y, rect.right - 1, EntryColour(106));
      CanvasHLine(&canvas, rect.left + 1, y + 1, rect.right - 1, EntryColour(110));
    } else if (highlighted) {
      // In the first and last row the bar keeps one more pixel away, because the menu's outline
      // takes a line there.
      Rect bar{rect.left + 2, rect.top + ((state & LookFirstRow) ? 2 : 1), rect.right - 2,
               rect.bottom - ((state & LookLastRow) ? 2 : 1)};
      CutRing(canvas, bar, 108);
      Fill(canvas, Inset(bar, 1), 108);
    }
  }
  CanvasSetColour(&canvas, pen);
  // The text margins are fixed and the part's insets are not used, so the text stays put whichever
  // way the row was drawn.
  return {rect.left + 16, rect.top, rect.right - 10, rect.bottom};
}

uint32_t MenuRowTextColour(uint32_t state) {
  // Tested first, as in DrawMenuRow: a dimmed row has no highlight bar, so it must not take the
  // highlighted text colour.
  if (state & LookDisabled) return EntryColour(112);
  return EntryColour((state & LookSelected) ? 111 : 107);
}

Rect DrawListRow(Canvas& canvas, const Rect& rect, uint32_t state) {
  Colour pen = CanvasGetColour(&canvas);
  // An ordinary row is not painted at all; what lies under it must already be there, and
  // ListRowTextColour takes it to be entry 19.
  if (state & LookAlternate) Fill(canvas, rect, 20);
  if (state & LookSelected) {
    // Without the focus a selected row gets only a frame, so its ground and its text colour remain
    // those of an unselected row.
    if (state & LookFocused)
      Fill(canvas, rect, 17);
    else
      Frame(canvas, rect, 17, 2);
  }
  CanvasSetColour(&canvas, pen);
  return Inset(rect, 1);
}

namespace {

// Brightness from 0 to 255: the weights add up to 1000, so white gives 255, and pure green gives
// 149.
int32_t Luma(uint32_t colour) {
  return (299 * static_cast<int32_t>(colour >> 16 & 0xFF) + 587 * static_cast<int32_t>(colour >> 8 & 0xFF) +
          114 * static_cast<int32_t>(colour & 0xFF)) / 1000;
}

}  // namespace

// Takes the text colour for the ground that DrawListRow leaves. When the two differ by less than
// 64 in brightness the scheme's text colour is given up: text of 200 on a row of 180 turns black,
// and text of 100 on a row of 120 turns white.
uint32_t ListRowTextColour(uint32_t state) {
  bool filled = (state & LookSelected) && (state & LookFocused);
  uint32_t text = EntryColour(filled ? 18 : 16);
  uint32_t row = EntryColour(filled ? 17 : (state & LookAlternate) ? 20 : 19);
  // A scheme whose alternate rows are as light as its text would hide the names.
  if (std::abs(Luma(text) - Luma(row)) < 64) return Luma(row) > 128 ? 0x000000 : 0xFFFFFF;
  return text;
}

void DrawStatusLight(Canvas& canvas, const Rect& rect, uint32_t lightState) {
  uint32_t tint;
  switch (lightState) {
    case 2: case 7: tint = 0xDD0000; break;
    case 4: tint = 0x00AA00; break;
    case 3: case 8: tint = 0xFF7F00; break;
    case 5: tint = 0x0000DD; break;
    case 6: tint = 0x909090; break;
    default: tint = 0x7F7F7F; break;
  }
  // This first reading serves only to learn how many palette entries there are to tint.
  PartImage light = ReadPartImage(BuiltinStatusLightImage, BuiltinStatusLightImageSize, 0);
  // The light's own palette, tinted: each channel scaled by twice the tint, and what
  // passes 255 shared out to the other two.
  uint8_t tinted[BuiltinStatusLightImageSize];
  // The built-in bytes are left alone, so each call starts from the same untinted palette.
  std::copy(BuiltinStatusLightImage, BuiltinStatusLightImage + BuiltinStatusLightImageSize, tinted);
  for (uint32_t i = 0; i < light.paletteCount; ++i) {
    uint8_t* entry = tinted + PartImageHeaderSize + 4 * i;
    int32_t value[3];
    // Because of the doubling, a tint channel of 0x7F keeps the palette nearly as it is (200
    // becomes 199), and a stronger one can pass 255.
    for (int c = 0; c < 3; ++c) value[c] = entry[1 + c] * 2 * static_cast<int32_t>((tint >> (16 - 8 * c)) & 0xFF) / 255;
    // The sums are kept apart from the values, so that each channel's excess is measured before
    // any share from another is added.
    int32_t sum[3] = {value[0], value[1], value[2]};
    for (int c = 0; c < 3; ++c) {
      if (value[c] <= 255) continue;
      // A grey of 200 tinted 0xDD0000 gives red 346 and nothing else. The excess of 91 is taken
      // off red and 45 goes to each of the others, so the result is 255, 45, 45.
      int32_t share = (value[c] - 255) / 2;
      sum[c] -= value[c] - 255;
      sum[(c + 1) % 3] += share;
      sum[(c + 2) % 3] += share;
    }
    // A share can push another channel past 255 in turn: white tinted 0xFF7F00 brings green to 254
    // + 127 = 381, which is cut to 255 here.
    for (int c = 0; c < 3; ++c) entry[1 + c] = static_cast<uint8_t>(std::min(sum[c], 255));
  }
  // Read again from the tinted copy, which has to stay alive until the image is drawn.
  PartImage image = ReadPartImage(tinted, BuiltinStatusLightImageSize, 0);
  // Centres the light as a 16-pixel square: in a rectangle from 0 to 24 it starts at 4.
  DrawPartImage(canvas, (rect.left + rect.right - 16) / 2, (rect.top + rect.bottom - 16) / 2, image);
}

}  // namespace tandrel
