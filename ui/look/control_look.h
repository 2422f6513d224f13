// The look of the controls: every control draws its frame through these calls, with
// the canvas, its rectangle and one state word (look_state.h), and gets back the
// rectangle left for its label or content. Each call takes the appearance's part
// image for the control when there is one and otherwise draws the plain look in the
// colours of the current colour table. Controls never know bevel widths.
#pragma once

#include <cstdint>

#include "ui/draw/canvas.h"
#include "ui/draw/geometry.h"
#include "ui/look/look_state.h"

namespace tandrel {

// Push button (LookPressed, LookDisabled, LookDefault, LookHovered, LookInactive for
// a button of a window in the background): the face left for the title.
Rect DrawButton(Canvas& canvas, const Rect& rect, uint32_t state);
// The colour of a push button's (or pop-up button's) title in that state.
uint32_t ButtonTextColour(uint32_t state);

// A raised row of the minimised-windows palette (LookPressed for the highlighted
// row, LookDisabled): the rectangle for the window's title.
Rect DrawPaletteRow(Canvas& canvas, const Rect& rect, uint32_t state);

// Pop-up button: the body and its arrow at the right; the rectangle for the selected
// item's text.
Rect DrawPopupButton(Canvas& canvas, const Rect& rect, uint32_t state);

// Check box or radio button (LookChecked, LookMixed, LookRadio, LookPressed,
// LookDisabled): the 14 x 14 box 2 pixels from the left, centred vertically; returns
// the title's rectangle, 20 pixels from the left.
Rect DrawCheckBox(Canvas& canvas, const Rect& rect, uint32_t state);
uint32_t CheckBoxTextColour(uint32_t state);

// Frame of text, password and hot-key fields (LookFocused, LookDisabled): the
// rectangle inside it.
Rect DrawTextFieldFrame(Canvas& canvas, const Rect& rect, uint32_t state);

// A rule across the middle of the rectangle (LookVertical for an upright one).
void DrawSeparator(Canvas& canvas, const Rect& rect, uint32_t state);

// Group box; the title (titleWidth pixels, 0 for none) interrupts the top edge when
// the box is at least 55 pixels wide. Returns the title's rectangle.
Rect DrawGroupBox(Canvas& canvas, const Rect& rect, uint32_t state, int32_t titleWidth);

// Progress bar: a 13-pixel strip centred vertically, the percentage at the left as
// two digits (or the done mark at 100), the bar after it; fillWidth is the filled
// part of the interior (the width less 18). Returns the interior.
Rect DrawProgressBar(Canvas& canvas, const Rect& rect, uint32_t state, int32_t fillWidth, uint32_t percent);
// The width of the bar's interior for a frame of that width.
int32_t ProgressInteriorWidth(int32_t frameWidth);

// Slider metrics along its axis: start inset, end inset and thumb length; from the
// track and thumb images when the appearance has both, else 5, 5 and 13 (15 with the
// alternate thumb, LookAlternate).
struct SliderMetrics {
  int32_t startInset = 5;
  int32_t endInset = 5;
  int32_t thumbLength = 13;
};
SliderMetrics SliderMetricsFor(const Rect& frame, uint32_t state);
// The track and the thumb at thumbOffset along the travel (value 0 at the left, or at
// the bottom of an upright slider); LookPressed, LookDisabled, LookAlternate.
void DrawSlider(Canvas& canvas, const Rect& frame, uint32_t state, int32_t thumbOffset);

// Scroll bars: the track, the thumb and the arrow buttons (LookPressed,
// LookDisabled, LookVertical). Arrow directions:
enum ScrollArrow : uint32_t { ScrollArrowUp, ScrollArrowDown, ScrollArrowLeft, ScrollArrowRight };
void DrawScrollTrack(Canvas& canvas, const Rect& rect, uint32_t state);
void DrawScrollThumb(Canvas& canvas, const Rect& rect, uint32_t state);
void DrawScrollButton(Canvas& canvas, const Rect& rect, ScrollArrow arrow, uint32_t state);

// A pop-up menu row (LookSelected for the highlighted row, LookFirstRow,
// LookLastRow, LookSeparator, LookDisabled): the rectangle for the item's text,
// 16 pixels in.
Rect DrawMenuRow(Canvas& canvas, const Rect& rect, uint32_t state);
uint32_t MenuRowTextColour(uint32_t state);

// A list row (LookSelected, LookFocused for a focused list, LookAlternate): the
// rectangle inside its frame.
Rect DrawListRow(Canvas& canvas, const Rect& rect, uint32_t state);
// Entry 16 (18 on a selected row of a focused list), or black or white where the
// scheme gives the row a colour too close to it to read.
uint32_t ListRowTextColour(uint32_t state);

// The status light of the main window in a state (1 not recording, 2 recording,
// 4 sending, and the others the light knows), centred in the rectangle.
void DrawStatusLight(Canvas& canvas, const Rect& rect, uint32_t lightState);

}  // namespace tandrel
