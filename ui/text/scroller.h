// The frame, inner border, scroll bars, header strips and scroll position of a view
// whose content is larger than itself (text fields and lists). Not a view: the owner
// forwards drawing and mouse events and is told through callbacks what to repaint and
// what content to draw. Offsets never go negative nor past the content less what is
// visible.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/timer.h"
#include "ui/draw/canvas.h"
#include "ui/text/scroll_bar_geometry.h"
#include "ui/view/view.h"
#include "ui/view/view_events.h"

namespace tandrel {

// Scroller options.
enum : uint32_t {
  ScrollerHorizontalBar = 0x0001,
  ScrollerVerticalBar = 0x0002,
  ScrollerHeaderTop = 0x0004,
  ScrollerHeaderLeft = 0x0008,
  ScrollerGrowBoxCorner = 0x0010,
  ScrollerHeaderRight = 0x0020,   // needs the vertical bar
  ScrollerHeaderBottom = 0x0040,  // needs the horizontal bar
  ScrollerNoInnerGap = 0x0080,    // and no background fill
  ScrollerNoBackground = 0x0100,
  ScrollerNoBars = 0x0400,        // dropped when a header strip is asked for
  ScrollerCheapHeightKept = 0x0800,
  ScrollerCheapWidthKept = 0x1000,
  ScrollerReturnNotice = 0x2000,
};

// Look state bits of the scroller's frame.
constexpr uint8_t ScrollerDimmed = 0x02;
constexpr uint8_t ScrollerFocused = 0x04;

// Which header strip a header callback draws.
enum HeaderEdge : int { HeaderTop, HeaderLeft, HeaderRight, HeaderBottom };

class Scroller {
 public:
  Scroller(const Rect& frame, uint32_t options);
  ~Scroller();

  uint32_t Options() const { return options_; }
  const Rect& Frame() const { return frame_; }
  void SetFrame(const Rect& frame);
  // The frame less the border, the inner gap, the bars and the header strips.
  Rect ContentRect() const;
  Rect HeaderRect(HeaderEdge edge) const;  // empty when there is no such strip
  Rect BarRect(bool vertical) const;       // empty when there is no such bar
  ScrollBarParts Bar(bool vertical) const;

  ViewSize ContentSize() const { return content_; }
  void SetContentSize(ViewSize size);
  Point Offset() const { return offset_; }
  Point LargestOffset() const;
  // Owner coordinates of content coordinates and back.
  Point ToOwner(Point content) const;
  Point ToContent(Point owner) const;
  Rect ContentToOwner(const Rect& content) const;

  // Each returns whether the offset changed.
  bool ScrollTo(int32_t x, int32_t y);
  bool ScrollBy(int32_t dx, int32_t dy);
  bool ScrollToTop() { return ScrollTo(offset_.x, 0); }
  bool ScrollToBottom() { return ScrollTo(offset_.x, INT32_MAX); }
  // Alignment 0xC0 (and any other): as little scrolling as shows the rectangle
  // (content coordinates); 0x10 vertically centres it.
  bool ScrollToShow(const Rect& rect, uint32_t alignment);
  bool IsScrolledToBottom() const { return offset_.y >= LargestOffset().y; }
  int32_t LineStep() const { return lineStep_; }
  void SetLineStep(int32_t step) { lineStep_ = step > 0 ? step : 16; }

  // Border, background, bars and headers, then the content through the callback with
  // the clip narrowed to the content rectangle.
  void Draw(Canvas& canvas, const Rect& update) const;

  // Mouse in owner coordinates. MouseDown answers whether the press was on a bar
  // (the scroller then tracks it until MouseUp).
  bool MouseDown(const MouseEvent& event);
  void MouseMove(const MouseEvent& event);
  void MouseUp(const MouseEvent& event);
  bool IsTracking() const { return trackPart_ != ScrollPartNone; }
  void Wheel(const MouseEvent& event);
  // Runs one step of a held arrow or page part (the repeat timer's work).
  void RepeatStep();

  uint8_t frameStyle = 2;
  uint8_t lookState = 0;
  uint32_t backgroundEntry = 2;  // 0: backgroundColour
  Colour backgroundColour = 0xFFFFFF;
  int32_t headerSize = 16;

  std::function<void(const Rect&)> onRepaint;  // owner coordinates
  // update in owner coordinates; the canvas's clip is the content rectangle.
  std::function<void(Canvas&, const Rect& update)> onDrawContent;
  std::function<void(Canvas&, const Rect& strip, HeaderEdge edge)> onDrawHeader;
  std::function<void()> onScrolled;

 private:
  void Repaint(const Rect& rect) const;
  void StepPart(ScrollPart part, bool vertical, bool page);
  void StartRepeat();
  void DrawBar(Canvas& canvas, bool vertical) const;

  Rect frame_;
  uint32_t options_;
  ViewSize content_;
  Point offset_;
  int32_t lineStep_ = 16;
  // Tracking a press on a bar.
  ScrollPart trackPart_ = ScrollPartNone;
  bool trackVertical_ = false;
  bool trackPage_ = false;  // Control or the right button: by the visible size
  int32_t grab_ = 0;
  Point pointer_;
  OwnedTimer repeat_;
};

}  // namespace tandrel
