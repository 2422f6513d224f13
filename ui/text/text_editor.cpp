/*
 * Edits, wraps, selects and draws a text of one byte per character. Beside the text it keeps
 * starts_, the byte position where each wrapped line begins, which must always match the text, the
 * font and the frame's width. Edits from keys, paste and dragging all end in Replace, which
 * changes the text, lets Relayout mend the line table, moves the caret and then calls the owner
 * back. The selection is a pair of byte positions, anchor_ and caret_, in either order. Mouse and
 * drawing code turn points into positions and back through the line table.
 */
#include "ui/text/text_editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"
#include "ui/look/appearance.h"
#include "ui/view/key_codes.h"
#include "ui/text/text_clipboard.h"

namespace tandrel {

namespace {

constexpr uint32_t ControlKeys = ModControl | ModCommand | ModControlOrCommand;

// Wraps from one line start on, appending the starts that follow. A text that ends
// in a carriage return has an empty last line after it, so the caret can stand there.
// stop, when given, is asked after each new start whether the rest is known.
template <class Stop>
void BreakFrom(uint32_t fontId, const std::string& text, size_t position, int32_t width, std::vector<uint32_t>& starts,
               Stop stop) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t length = text.size();
  while (position < length) {
    // An empty text never gets here, so its table keeps just the start it was given.
    size_t n = TextLineBreak(fontId, bytes + position, length - position, width);
    // Moves on by at least one byte, so a frame too narrow for a single character cannot loop for
    // ever.
    position += std::max<size_t>(n, 1);
    if (position >= length) {
      if (bytes[length - 1] == '\r') {
        // The empty last line is offered to stop like any other start, so Relayout can match it
        // with the old table's. "ab\r" gives the starts 0 and 3.
        if (stop(length)) return;
        starts.push_back(static_cast<uint32_t>(length));
      }
      return;
    }
    if (stop(position)) return;
    starts.push_back(static_cast<uint32_t>(position));
  }
}

}  // namespace

bool IsEditorWhiteSpace(uint8_t c) { return c == 9 || c == 11 || c == 13 || c == ' ' || c == 0xA0; }

// The table always begins with 0, so even an empty text has one line. The stop function never
// answers true here, so the whole text is wrapped.
std::vector<uint32_t> BuildLineStarts(uint32_t fontId, const uint8_t* text, size_t length, int32_t width) {
  std::string copy(reinterpret_cast<const char*>(text), length);
  std::vector<uint32_t> starts{0};
  BreakFrom(fontId, copy, 0, width, starts, [](size_t) { return false; });
  return starts;
}

TextEditor::TextEditor(uint32_t fontId, const Rect& frame, uint8_t options)
    : fontId_(fontId & 0xFF), lineHeight_(FontLineHeight(fontId & 0xFF)), frame_(frame), options_(options) {
  // Text that cannot be selected cannot be edited either; SetOptions keeps the same rule.
  if (options_ & EditorNotSelectable) options_ |= EditorReadOnly;
  // LineOf subtracts one from a search in this table, so it must never be empty.
  starts_ = {0};
}

void TextEditor::SetOptions(uint8_t options) {
  options_ = options;
  if (options_ & EditorNotSelectable) options_ |= EditorReadOnly;
}

// Turning editing on also makes the text selectable. Turning it off leaves it as selectable as it
// was and collapses the selection to the caret.
void TextEditor::SetEditable(bool on) {
  if (on) {
    options_ &= ~(EditorReadOnly | EditorNotSelectable);
  } else {
    options_ |= EditorReadOnly;
    SetSelection(static_cast<int64_t>(caret_), static_cast<int64_t>(caret_));
  }
}

// The selection survives because it is held in byte positions; only the line table and line height
// depend on the font.
void TextEditor::SetFont(uint32_t fontId) {
  fontId_ = fontId & 0xFF;
  lineHeight_ = FontLineHeight(fontId_);
  starts_ = BuildLineStarts(fontId_, reinterpret_cast<const uint8_t*>(text_.data()), text_.size(), RectWidth(frame_));
  if (onContentSizeChanged) onContentSizeChanged();
  Repaint(frame_);
}

void TextEditor::SetFrame(const Rect& frame) {
  // Breaks depend on the width alone, so a moved frame or a new height keeps the table. No repaint
  // is asked for in either case.
  bool relayout = RectWidth(frame) != RectWidth(frame_);
  frame_ = frame;
  if (!relayout) return;
  starts_ = BuildLineStarts(fontId_, reinterpret_cast<const uint8_t*>(text_.data()), text_.size(), RectWidth(frame_));
  if (onContentSizeChanged) onContentSizeChanged();
}

void TextEditor::SetText(const uint8_t* bytes, size_t length) {
  // Null is accepted with length 0 and empties the text.
  if (!bytes && length) RaiseError(ErrInvalidValue);
  text_.assign(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
  starts_ = BuildLineStarts(fontId_, reinterpret_cast<const uint8_t*>(text_.data()), text_.size(), RectWidth(frame_));
  anchor_ = caret_ = 0;
  modified = false;
  if (onContentSizeChanged) onContentSizeChanged();
  // Reaches down without limit, because the old text may have had more lines than the new one.
  Repaint({frame_.left, frame_.top, frame_.right, INT32_MAX});
  if (onSelectionChanged) onSelectionChanged();
}

void TextEditor::Insert(size_t position, const uint8_t* bytes, size_t length) {
  position = std::min(position, text_.size());
  Replace(position, position, bytes, length);
}

// With an empty selection this inserts at the caret, as both ends are then the same place.
void TextEditor::ReplaceSelection(const uint8_t* bytes, size_t length) {
  Replace(SelectionStart(), SelectionEnd(), bytes, length);
}

void TextEditor::Replace(size_t start, size_t end, const uint8_t* bytes, size_t length) {
  // An empty table would make LineOf wrap round below zero.
  if (starts_.empty()) RaiseError(ErrProtocolBreach);
  if (!bytes && length) RaiseError(ErrInvalidValue);
  // The end is limited first and the start then to the end, so a reversed range becomes an
  // insertion: start 8 with end 5 inserts at 5.
  end = std::min(end, text_.size());
  start = std::min(start, end);
  if (start == end && length == 0) return;
  size_t oldLines = starts_.size();
  text_.replace(start, end - start, reinterpret_cast<const char*>(bytes), length);
  // Relayout needs the new text together with the old line table, so it must run right after the
  // change. It calls onRepaint while the caret still has its old position.
  Relayout(start, end, start + length);
  modified = true;
  anchor_ = caret_ = start + length;
  // The content's height follows the number of lines, so an edit that keeps the number is not
  // reported.
  if (oldLines != starts_.size() && onContentSizeChanged) onContentSizeChanged();
  if (onSelectionChanged) onSelectionChanged();
}

// The line table is rebuilt from the line before the change (a shortened word may
// now fit there) until a new start meets an old one, moved by the change, at or past
// the change's end: from there on the text and so the breaks are the same as before.
void TextEditor::Relayout(size_t changeStart, size_t oldEnd, size_t newEnd) {
  // How far the text behind the change moved. Replacing 10 to 12 by five bytes gives old end 12,
  // new end 15 and a delta of 3, so an old start at 40 is now 43.
  int64_t delta = static_cast<int64_t>(newEnd) - static_cast<int64_t>(oldEnd);
  // The old table still holds for places up to the change, as the text before it is the same.
  size_t line = LineOf(changeStart);
  size_t first = line > 0 ? line - 1 : 0;
  // A line's break looks at its fitting characters and the one after them, which on
  // narrow frames can lie lines further on: every earlier line that looked as far as
  // the change is laid out again too.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text_.data());
  while (first > 0) {
    size_t s = starts_[first - 1];
    // A carriage return that fits ends what the break looks at.
    const void* cr = std::memchr(bytes + s, '\r', text_.size() - s);
    size_t limit = cr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - bytes) + 1 : text_.size();
    size_t fitted = TextFit(fontId_, bytes + s, limit - s, RectWidth(frame_)).count;
    // With a start of 0, a carriage return at 30 and 12 characters fitting, the break looked at 0
    // to 12, so the end is 13. A change at 13 leaves that line alone; one at 12 sends the loop a
    // line further back.
    size_t examinedEnd = (cr && s + fitted == limit) ? limit : s + fitted + 1;
    if (examinedEnd <= changeStart) break;
    --first;
  }
  std::vector<uint32_t> old;
  old.swap(starts_);
  // Keeps the starts up to and including the first line to be laid out again; wrapping goes on
  // from the last of them.
  starts_.assign(old.begin(), old.begin() + static_cast<ptrdiff_t>(first) + 1);
  // The first old start past the change's end.
  size_t k = static_cast<size_t>(std::lower_bound(old.begin(), old.end(), static_cast<uint32_t>(oldEnd)) - old.begin());
  size_t syncedAt = SIZE_MAX;
  BreakFrom(fontId_, text_, starts_.back(), RectWidth(frame_), starts_, [&](size_t position) {
    // Starts before the change's new end lie in altered text and cannot stand for an old one.
    if (position < newEnd) return false;
    while (k < old.size() && static_cast<int64_t>(old[k]) + delta < static_cast<int64_t>(position)) ++k;
    if (k < old.size() && static_cast<int64_t>(old[k]) + delta == static_cast<int64_t>(position) && old[k] >= oldEnd) {
      syncedAt = starts_.size();
      // The copied tail begins with the meeting start itself, which is why BreakFrom does not add
      // it once stop has answered true.
      for (size_t i = k; i < old.size(); ++i) starts_.push_back(static_cast<uint32_t>(old[i] + delta));
      return true;
    }
    return false;
  });
  // The lines that were laid out again change; when the count changed, everything
  // below moved as well.
  size_t endLine = (syncedAt != SIZE_MAX && old.size() == starts_.size()) ? syncedAt : SIZE_MAX;
  Rect rect = LinesRect(first, endLine == SIZE_MAX ? std::max(old.size(), starts_.size()) : endLine);
  if (endLine == SIZE_MAX) rect.bottom = INT32_MAX;
  Repaint(rect);
}

size_t TextEditor::LineOf(size_t position) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), static_cast<uint32_t>(std::min(position, text_.size())));
  return static_cast<size_t>(it - starts_.begin()) - 1;
}

// Leaves out the carriage return that ends a line, as it is neither drawn nor a place for the
// caret on that line.
size_t TextEditor::ShownLineEnd(size_t line) const {
  size_t end = LineEnd(line);
  if (end > LineStart(line) && text_[end - 1] == '\r') --end;
  return end;
}

Point TextEditor::PointOf(size_t position) const {
  position = std::min(position, text_.size());
  size_t line = LineOf(position);
  size_t start = LineStart(line);
  int32_t x = TextWidth(fontId_, reinterpret_cast<const uint8_t*>(text_.data()) + start, position - start);
  return {frame_.left + x, frame_.top + static_cast<int32_t>(line) * lineHeight_};
}

Rect TextEditor::CaretRect() const {
  Point p = PointOf(caret_);
  return {p.x, p.y, p.x + 1, p.y + lineHeight_};
}

// The end line is not included. The sums are made in 64 bits and capped, so a very long text
// cannot overflow the coordinates.
Rect TextEditor::LinesRect(size_t firstLine, size_t endLine) const {
  int64_t top = int64_t{frame_.top} + static_cast<int64_t>(firstLine) * lineHeight_;
  int64_t bottom = int64_t{frame_.top} + static_cast<int64_t>(endLine) * lineHeight_;
  return {frame_.left, static_cast<int32_t>(std::min<int64_t>(top, INT32_MAX)), frame_.right,
          static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX))};
}

// Above the text gives its start and below the last line its end, so a drag outside the frame
// still selects sensibly.
size_t TextEditor::IndexAt(Point point) const {
  int64_t y = int64_t{point.y} - frame_.top;
  if (y < 0) return 0;
  size_t line = static_cast<size_t>(y / std::max(lineHeight_, 1));
  if (line >= starts_.size()) return text_.size();
  size_t start = LineStart(line);
  size_t shown = ShownLineEnd(line);
  // A wrapped line's last character (its space) belongs to the line: the caret after
  // it would show at the next line's start, so stop before it.
  size_t limit = shown;
  // In "hello world" broken at 6, a point far right on the first line gives 5, before the space,
  // and not 6, which is the second line's start. Lines ended by a carriage return and the last
  // line need no such step.
  if (shown == LineEnd(line) && line + 1 < starts_.size() && shown > start) limit = shown - 1;
  size_t index = TextIndexAt(fontId_, reinterpret_cast<const uint8_t*>(text_.data()) + start, limit - start,
                             point.x - frame_.left);
  return start + std::min(index, limit - start);
}

// A word is a run of bytes that are all white or all not white, so punctuation counts as part of a
// word. In "ab  cd", position 2 gives 2 to 4; the text's end, 6, takes the last character's run, 4
// to 6.
void TextEditor::WordAround(size_t position, size_t& start, size_t& end) const {
  start = end = std::min(position, text_.size());
  if (text_.empty()) return;
  if (start == text_.size()) --start;
  bool white = IsEditorWhiteSpace(static_cast<uint8_t>(text_[start]));
  end = start + 1;
  while (start > 0 && IsEditorWhiteSpace(static_cast<uint8_t>(text_[start - 1])) == white) --start;
  while (end < text_.size() && IsEditorWhiteSpace(static_cast<uint8_t>(text_[end])) == white) ++end;
}

// Looks at the character before the position, so it moves even from the start of a run. Runs of
// white space are stops too: in "ab  cd" it goes from 6 to 4, 2 and 0.
size_t TextEditor::WordLeft(size_t position) const {
  if (position == 0) return 0;
  size_t start, end;
  WordAround(position - 1, start, end);
  return start;
}

size_t TextEditor::WordRight(size_t position) const {
  if (position >= text_.size()) return text_.size();
  size_t start, end;
  WordAround(position, start, end);
  return end;
}

void TextEditor::Repaint(const Rect& rect) const {
  if (onRepaint && !RectIsEmpty(rect)) onRepaint(rect);
}

// Repaints whole lines. For an empty selection that is the caret's line, which is enough to draw
// or remove the caret.
void TextEditor::RepaintSelection(size_t a, size_t b) const {
  if (a > b) std::swap(a, b);
  Repaint(LinesRect(LineOf(a), LineOf(b) + 1));
}

// The start becomes the anchor and the end the caret, so a start behind the end selects backwards.
// A negative value means the end of the text, and larger ones are limited to it.
void TextEditor::SetSelection(int64_t start, int64_t end) {
  size_t length = text_.size();
  size_t s = start < 0 ? length : std::min(static_cast<size_t>(start), length);
  size_t e = end < 0 ? length : std::min(static_cast<size_t>(end), length);
  if (s == anchor_ && e == caret_) return;
  // The old lines must be asked for before the fields change, or the old highlight would stay on
  // the screen.
  RepaintSelection(SelectionStart(), SelectionEnd());
  anchor_ = s;
  caret_ = e;
  RepaintSelection(SelectionStart(), SelectionEnd());
  if (onSelectionChanged) onSelectionChanged();
}

// Extending keeps the anchor and moves only the caret; otherwise both go to the position.
void TextEditor::MoveCaret(size_t position, bool extend) {
  SetSelection(static_cast<int64_t>(extend ? anchor_ : position), static_cast<int64_t>(position));
}

// The answer tells Key whether the text changed; an empty range, such as forward delete at the
// end, gives false.
bool TextEditor::DeleteRange(size_t start, size_t end) {
  if (start >= end) return false;
  Replace(start, end, nullptr, 0);
  return true;
}

void TextEditor::Copy() const {
  if (!IsSelectable() || SelectionStart() == SelectionEnd()) return;
  CurrentTextClipboard().PutText(text_.data() + SelectionStart(), SelectionEnd() - SelectionStart());
}

bool TextEditor::Cut() {
  if (!IsEditable() || SelectionStart() == SelectionEnd()) return false;
  Copy();
  // Deleted only after copying, since Copy reads the selection from the text.
  return DeleteRange(SelectionStart(), SelectionEnd());
}

bool TextEditor::Paste() {
  if (!IsEditable()) return false;
  size_t length = 0;
  MemBlock block = CurrentTextClipboard().GetText(&length);
  // An empty clipboard leaves the selection as it is instead of deleting it.
  if (!block || length == 0) return false;
  ReplaceSelection(block.get(), length);
  return true;
}

// A result with handled still false tells the owner that the key was not used. Editing keys on a
// read-only text count as handled but not changed.
EditorKeyResult TextEditor::Key(const KeyEvent& event) {
  EditorKeyResult result;
  uint16_t key = event.keyCode;
  // Pressing a modifier key by itself is not input.
  if (key >= KeyCapsLock && key <= KeyRightCommand) return result;
  bool control = event.modifiers & ControlKeys;
  bool shift = event.modifiers & ModShift;
  bool selectable = IsSelectable();
  bool editable = IsEditable();
  size_t s = SelectionStart(), e = SelectionEnd();
  auto changedBy = [&](bool changed) {
    result.handled = true;
    result.changed = changed;
    return result;
  };
  switch (key) {
    case KeyBackspace:
      if (!editable) return changedBy(false);
      if (s != e) return changedBy(DeleteRange(s, e));
      // The test for 0 comes first, because caret_ - 1 would wrap round at the start of the text.
      return changedBy(caret_ > 0 && DeleteRange(caret_ - 1, caret_));
    case KeyFwdDelete:
    case KeyPadClear:
      if (!editable) return changedBy(false);
      if (s != e) return changedBy(DeleteRange(s, e));
      return changedBy(DeleteRange(caret_, std::min(caret_ + 1, text_.size())));
    case KeyLeft:
    case KeyRight: {
      if (!selectable) return changedBy(false);
      bool right = key == KeyRight;
      size_t to;
      if (control) {
        size_t line = LineOf(caret_);
        to = right ? ShownLineEnd(line) : LineStart(line);
      } else if (event.modifiers & ModAlt) {
        to = right ? WordRight(caret_) : WordLeft(caret_);
      } else if (!shift && s != e) {
        to = right ? e : s;  // a selection collapses to the side moved to
      } else {
        to = right ? std::min(caret_ + 1, text_.size()) : (caret_ > 0 ? caret_ - 1 : 0);
      }
      MoveCaret(to, shift);
      return changedBy(false);
    }
    case KeyUp:
    case KeyDown: {
      if (!selectable) return changedBy(false);
      bool down = key == KeyDown;
      size_t to;
      if (control) {
        to = down ? text_.size() : 0;
      } else {
        // Up and down go by pixels: the caret's x is measured anew and looked up one line height
        // away. On the first or last line the caret goes to the text's start or end instead.
        Point p = PointOf(caret_);
        size_t line = LineOf(caret_);
        if (!down && line == 0) to = 0;
        else if (down && line + 1 >= starts_.size()) to = text_.size();
        else to = IndexAt({p.x, p.y + (down ? lineHeight_ : -lineHeight_)});
      }
      MoveCaret(to, shift);
      return changedBy(false);
    }
    case KeyPadEnter:
      if (selectable) SelectAll();
      return changedBy(false);
    case KeyEscape:
      // Without the option, Escape stays unhandled and is left to the owner.
      if (!(options_ & EditorEscapeClears) || !editable) return result;
      return changedBy(DeleteRange(0, text_.size()));
    default:
      break;
  }
  // Reached only by keys not taken above. Other Control combinations return unhandled, so they
  // never type a character.
  if (control) {
    switch (key) {
      case KeyA + ('c' - 'a'):
        Copy();
        return changedBy(false);
      case KeyA + ('x' - 'a'):
        return changedBy(Cut());
      case KeyA + ('v' - 'a'):
        return changedBy(Paste());
      case KeyA:
        if (selectable) SelectAll();
        return changedBy(false);
      // Inserts a line end as a plain Return does below, but without calling onTyped.
      case KeyReturn: {
        if (!editable) return changedBy(false);
        uint8_t cr = '\r';
        ReplaceSelection(&cr, 1);
        return changedBy(true);
      }
      case KeyPadAsterisk:
        result.handled = true;
        result.openPalette = editable && !(event.modifiers & ModAutoRepeat);
        return result;
      default:
        return result;
    }
  }
  uint16_t c = event.character;
  // Only single-byte characters are typed, and of the control characters only the carriage return
  // and the tab.
  if (c == 0 || c > 0xFF || (c < 32 && c != '\r' && c != '\t')) return result;
  if (!editable) return changedBy(false);
  uint8_t byte = static_cast<uint8_t>(c);
  ReplaceSelection(&byte, 1);
  // Called after the insertion, so the owner sees the text with the new character and the caret
  // behind it.
  if (onTyped) onTyped(byte);
  return changedBy(true);
}

// clickCount_ counts the presses after the first: 0 selects by character, 1 by word, and 2 or more
// by wrapped line, including its carriage return.
void TextEditor::UnitAround(size_t position, size_t& start, size_t& end) const {
  if (clickCount_ <= 0) {
    start = end = position;
  } else if (clickCount_ == 1) {
    WordAround(position, start, end);
  } else {
    size_t line = LineOf(position);
    start = LineStart(line);
    end = LineEnd(line);
  }
}

// The selection's end is not included, so a press just behind the last selected character is an
// ordinary click.
bool TextEditor::IsOverSelection(Point point) const {
  if (SelectionStart() == SelectionEnd()) return false;
  size_t i = IndexAt(point);
  return i >= SelectionStart() && i < SelectionEnd();
}

void TextEditor::MouseDown(Point point, uint32_t modifiers, uint32_t time, uint32_t doubleClickTime) {
  if (!IsSelectable() || text_.empty()) return;
  size_t position = IndexAt(point);
  tracking_ = true;
  pressPoint_ = point;
  dragging_ = false;
  // A repeated click must hit the same text position, not the same pixel.
  bool again = position == lastClickPosition_ && time - lastClickTime_ <= doubleClickTime;
  lastClickPosition_ = position;
  lastClickTime_ = time;
  if (again) {
    ++clickCount_;
  } else if (!(modifiers & ModShift)) {
    clickCount_ = 0;
  }
  // Repeated clicks are kept out of this, as a double click has just selected the word under the
  // pointer and the third press must still reach the line.
  if (!again && !(modifiers & ModShift) && IsOverSelection(point)) {
    // The selection may be dragged: nothing changes until the mouse moves.
    pendingDrag_ = true;
    return;
  }
  pendingDrag_ = false;
  if (modifiers & ModShift) {
    // Extends from the end farther from the press.
    size_t s = SelectionStart(), e = SelectionEnd();
    // With 10 to 20 selected, a press at 13 keeps 20 and one at 17 keeps 10. A press before the
    // selection keeps its end, one behind it keeps its start.
    size_t keep = (position < s || (position <= e && position - s < e - position)) ? e : s;
    // Later moves turn about this fixed end.
    unitStart_ = unitEnd_ = keep;
    SetSelection(static_cast<int64_t>(keep), static_cast<int64_t>(position));
    return;
  }
  UnitAround(position, unitStart_, unitEnd_);
  SetSelection(static_cast<int64_t>(unitStart_), static_cast<int64_t>(unitEnd_));
}

void TextEditor::MouseMove(Point point) {
  if (!tracking_) return;
  if (pendingDrag_) {
    // Two pixels across and one down are enough to start a drag; less still counts as a click.
    if (std::abs(point.x - pressPoint_.x) + std::abs(point.y - pressPoint_.y) >= 3) {
      pendingDrag_ = false;
      dragging_ = true;
    }
    return;
  }
  // The selection marks the text being moved, so it must stay as it is until the drop.
  if (dragging_) return;
  size_t position = IndexAt(point);
  size_t start, end;
  UnitAround(position, start, end);
  // The unit first pressed stays selected in both directions. With a word at 10 to 15, moving back
  // into a word at 3 to 7 selects from 15 to 3, and moving on into one at 20 to 25 selects from 10
  // to 25.
  if (position < unitStart_)
    SetSelection(static_cast<int64_t>(unitEnd_), static_cast<int64_t>(start));
  else
    SetSelection(static_cast<int64_t>(unitStart_), static_cast<int64_t>(std::max(end, unitEnd_)));
}

// Answers true only when a drag has moved text.
bool TextEditor::MouseUp(Point point) {
  if (!tracking_) return false;
  tracking_ = false;
  if (pendingDrag_) {
    // A click inside the selection without moving places the caret.
    pendingDrag_ = false;
    size_t position = IndexAt(point);
    SetSelection(static_cast<int64_t>(position), static_cast<int64_t>(position));
    return false;
  }
  if (!dragging_) return false;
  dragging_ = false;
  size_t drop = IndexAt(point);
  size_t s = SelectionStart(), e = SelectionEnd();
  // A drop inside the selection or at either edge would leave the text as it was, so nothing is
  // done.
  if (!IsEditable() || (drop >= s && drop <= e)) return false;
  // Copied first, because the deletion removes these bytes from the text.
  std::string moved = text_.substr(s, e - s);
  DeleteRange(s, e);
  // A drop behind the selection moves back by the length removed: with 2 to 5 dragged to 9, the
  // text goes in at 6.
  size_t at = drop > e ? drop - (e - s) : drop;
  Insert(at, reinterpret_cast<const uint8_t*>(moved.data()), moved.size());
  // Inserting left only the caret behind the text, so the moved text is selected again.
  SetSelection(static_cast<int64_t>(at), static_cast<int64_t>(at + moved.size()));
  return true;
}

void TextEditor::Draw(Canvas& canvas, const Rect& update, bool active) const {
  Rect area = RectIntersect(update, {frame_.left, frame_.top, frame_.right, frame_.top + ContentHeight()});
  if (RectIsEmpty(area) || lineHeight_ <= 0) return;
  const FontStrike& strike = FontLookup(fontId_);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text_.data());
  size_t first = static_cast<size_t>((int64_t{area.top} - frame_.top) / lineHeight_);
  size_t last = std::min(starts_.size(), static_cast<size_t>((int64_t{area.bottom} - frame_.top - 1) / lineHeight_) + 1);
  size_t s = SelectionStart(), e = SelectionEnd();
  bool showSelection = active && s != e;
  Rect savedClip = CanvasGetClip(&canvas);
  Colour textColour = LookColour(EditorTextEntry);
  for (size_t line = first; line < last; ++line) {
    size_t start = LineStart(line);
    size_t shown = ShownLineEnd(line);
    int32_t top = frame_.top + static_cast<int32_t>(line) * lineHeight_;
    CanvasSetColour(&canvas, textColour);
    DrawGlyphRun(&canvas, strike, frame_.left, top, bytes + start, shown - start);
    // The selected part of this line, carriage return included; a is not below b when the
    // selection misses the line.
    size_t a = std::max(s, start), b = std::min(e, LineEnd(line));
    if (showSelection && a < b) {
      int32_t x1 = frame_.left + TextWidth(strike, bytes + start, a - start);
      int32_t x2 = frame_.left + TextWidth(strike, bytes + start, std::min(b, shown) - start);
      // A selected line end shows as a short band, so a selected empty line is seen.
      if (b > shown) x2 += 4;
      Rect band{x1, top, x2, top + lineHeight_};
      CanvasIntersectClip(&canvas, band);
      CanvasSetColour(&canvas, LookColour(EditorSelectionEntry));
      CanvasFillRect(&canvas, band);
      CanvasSetColour(&canvas, LookColour(EditorSelectedTextEntry));
      // The whole line is drawn again with the clip set to the band, so the selected glyphs fall
      // exactly where the plain ones were.
      DrawGlyphRun(&canvas, strike, frame_.left, top, bytes + start, shown - start);
      // Put back before the next line, whose text would otherwise be cut to this band.
      CanvasSetClip(&canvas, savedClip);
    }
  }
  // The caret shows only without a selection, and is drawn last so that it lies over the text.
  if (active && s == e) {
    Rect caret = CaretRect();
    CanvasSetColour(&canvas, LookColour(EditorCaretEntry));
    CanvasFillRect(&canvas, caret);
  }
}

}  // namespace tandrel
