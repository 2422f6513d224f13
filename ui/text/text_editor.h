// The text engine of text fields: bytes of Windows-1252 text with their table of line
// starts (kept up to date by relaying out only what a change touched), the selection,
// the keys and mouse tracking of editing, the clipboard, and the drawing of the
// visible lines. Not a view: the text field forwards its events here and turns the
// reports into notices. Coordinates are the owner's content coordinates, unscrolled.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/draw/canvas.h"
#include "ui/draw/geometry.h"
#include "ui/view/view_events.h"

namespace tandrel {

// Editor options.
constexpr uint8_t EditorReadOnly = 0x01;
constexpr uint8_t EditorNotSelectable = 0x02;  // implies read-only
constexpr uint8_t EditorEscapeClears = 0x04;

// Colour entries of the editor.
constexpr uint32_t EditorTextEntry = 5;
constexpr uint32_t EditorSelectionEntry = 12;
constexpr uint32_t EditorSelectedTextEntry = 13;
constexpr uint32_t EditorCaretEntry = 14;

struct EditorKeyResult {
  bool handled = false;      // the key meant something to the editor
  bool changed = false;      // the text changed
  bool openPalette = false;  // Control + keypad "*" in an editable text
};

// The line starts of text wrapped to a width: what the incremental table must equal.
std::vector<uint32_t> BuildLineStarts(uint32_t fontId, const uint8_t* text, size_t length, int32_t width);

// White space for word movement and selection: tab, vertical tab, carriage return,
// space and the no-break space.
bool IsEditorWhiteSpace(uint8_t c);

class TextEditor {
 public:
  TextEditor(uint32_t fontId, const Rect& frame, uint8_t options);

  // Text. Positions past the end are taken as the end.
  void SetText(const uint8_t* bytes, size_t length);  // clears the modified flag
  const std::string& Text() const { return text_; }
  size_t Length() const { return text_.size(); }
  bool IsEmpty() const { return text_.empty(); }
  // Raises ErrProtocolBreach when there is no line table.
  void Insert(size_t position, const uint8_t* bytes, size_t length);
  void Replace(size_t start, size_t end, const uint8_t* bytes, size_t length);
  void ReplaceSelection(const uint8_t* bytes, size_t length);

  // Selection: start = end is the caret; -1 means the end of the text.
  void SetSelection(int64_t start, int64_t end);
  size_t SelectionStart() const { return std::min(anchor_, caret_); }
  size_t SelectionEnd() const { return std::max(anchor_, caret_); }
  size_t Caret() const { return caret_; }
  void SelectAll() { SetSelection(0, -1); }

  uint8_t Options() const { return options_; }
  void SetOptions(uint8_t options);
  bool IsSelectable() const { return !(options_ & EditorNotSelectable); }
  bool IsEditable() const { return !(options_ & (EditorReadOnly | EditorNotSelectable)); }
  // On clears read-only and not-selectable; off sets read-only and collapses the selection.
  void SetEditable(bool on);
  void SetFont(uint32_t fontId);
  uint32_t FontId() const { return fontId_; }
  int32_t LineHeight() const { return lineHeight_; }
  const Rect& Frame() const { return frame_; }
  // Lays the whole text out again when the width changes.
  void SetFrame(const Rect& frame);

  // Lines.
  size_t LineCount() const { return starts_.size(); }
  size_t LineStart(size_t line) const { return starts_[line]; }
  size_t LineEnd(size_t line) const { return line + 1 < starts_.size() ? starts_[line + 1] : text_.size(); }
  size_t LineOf(size_t position) const;
  const std::vector<uint32_t>& LineStarts() const { return starts_; }
  // The whole width of the frame by the height of the lines.
  int32_t ContentHeight() const { return static_cast<int32_t>(starts_.size()) * lineHeight_; }

  // Geometry in owner content coordinates.
  Point PointOf(size_t position) const;  // top of the line, left of the character
  Rect CaretRect() const;                // one pixel wide, a line high
  Rect LinesRect(size_t firstLine, size_t endLine) const;
  size_t IndexAt(Point point) const;
  // The word holding the position: a run of white space or of other characters.
  void WordAround(size_t position, size_t& start, size_t& end) const;

  // Input.
  EditorKeyResult Key(const KeyEvent& event);
  void Copy() const;
  bool Cut();
  bool Paste();
  // A press: clicks counts same-position presses within the double-click time.
  void MouseDown(Point point, uint32_t modifiers, uint32_t time, uint32_t doubleClickTime);
  void MouseMove(Point point);
  // Ends a selection or a drag of the selected text; true when the text changed.
  bool MouseUp(Point point);
  bool IsTracking() const { return tracking_; }
  bool IsDraggingSelection() const { return dragging_; }
  bool IsOverSelection(Point point) const;
  int ClickCount() const { return clickCount_; }

  // Draws the lines meeting the update rectangle (owner coordinates). active: focused
  // and enabled, the only time the caret and the selection show.
  void Draw(Canvas& canvas, const Rect& update, bool active) const;

  bool modified = false;  // the text changed since it was last set
  // Callbacks; each may be empty.
  std::function<void(const Rect&)> onRepaint;  // owner content coordinates
  std::function<void()> onContentSizeChanged;
  std::function<void()> onSelectionChanged;
  std::function<void(uint8_t)> onTyped;

 private:
  void Relayout(size_t changeStart, size_t oldEnd, size_t newEnd);
  void Repaint(const Rect& rect) const;
  void RepaintSelection(size_t a, size_t b) const;
  void MoveCaret(size_t position, bool extend);
  bool DeleteRange(size_t start, size_t end);
  size_t WordLeft(size_t position) const;
  size_t WordRight(size_t position) const;
  void UnitAround(size_t position, size_t& start, size_t& end) const;
  size_t ShownLineEnd(size_t line) const;  // the end without its carriage return

  std::string text_;
  std::vector<uint32_t> starts_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  uint32_t fontId_ = 0;
  int32_t lineHeight_ = 0;
  Rect frame_;
  uint8_t options_ = 0;
  // Mouse tracking.
  bool tracking_ = false;
  bool pendingDrag_ = false;
  bool dragging_ = false;
  int clickCount_ = 0;
  size_t lastClickPosition_ = SIZE_MAX;
  uint32_t lastClickTime_ = 0;
  size_t unitStart_ = 0;  // the word or line first pressed
  size_t unitEnd_ = 0;
  Point pressPoint_;
};

}  // namespace tandrel
