/*
 * Joins a scroller and a text editor into one view that owns both and swaps them together in
 * Configure. Events reach the scroller first, and those it does not take go to the editor in
 * content coordinates, with the scroll offset counted in. After an edit the editor's height is
 * handed back to the scroller before the caret is scrolled into view. Only user edits pass through
 * UserChanged and can raise the change notice; the text calls for programs bypass it.
 */
#include "ui/text/text_field.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "base/error.h"
#include "ui/draw/canvas.h"
#include "ui/text/character_palette.h"
#include "ui/text/text_services.h"
#include "ui/view/key_codes.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"
#include "ui/window/drag_data.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

// Added to whatever options the caller passes to Configure, so a text field cannot be set up
// without them.
constexpr uint32_t FieldScrollerOptions = ScrollerNoBars | ScrollerCheapWidthKept;
constexpr uint32_t FieldBackgroundEntry = 10;
constexpr uint32_t PointerArrow = 1;
constexpr uint32_t PointerIBeam = 2;

// The characters that end an address the user Control-clicks.
bool EndsAddress(uint8_t c) {
  switch (c) {
    case 9: case 13: case ' ': case '"': case '(': case ')': case '<': case '>': case '[': case ']':
    // In Windows-1252 these are the curly double quotes and the no-break space.
    case 0x93: case 0x94: case 0xA0:
      return true;
    default:
      return false;
  }
}

}  // namespace

const ViewClass& TextField::Class() {
  static const ViewClass viewClass{FourCC("TXTS"), "TextField", &MakeViewOf<TextField>};
  return viewClass;
}

TextField::TextField() {
  flags |= FlagFocusable;
  // Gives the field both components from the start, since the other methods use them without a
  // null check.
  Configure(0, 0, 0);
}

TextField::~TextField() = default;

TextField& CheckedTextField(View* view) {
  View& v = LiveViews().Checked(view);
  // The class record is compared by address, so the cast below is reached only for views whose
  // record is exactly this one.
  if (v.viewClass != &TextField::Class()) RaiseError(ErrInvalidObject);
  return static_cast<TextField&>(v);
}

void TextField::Configure(uint32_t scrollerOptions, uint8_t editorOptions, uint32_t fontId) {
  scroller_ = std::make_unique<Scroller>(frame, scrollerOptions | FieldScrollerOptions);
  scroller_->frameStyle = 2;
  scroller_->backgroundEntry = FieldBackgroundEntry;
  // The text is copied out before the old editor is destroyed. Selection and modified flag are not
  // carried over. The text goes back in last, once the callbacks are wired and the new editor has
  // its width for wrapping.
  std::string keep = editor_ ? editor_->Text() : std::string();
  editor_ = std::make_unique<TextEditor>(fontId, Rect{}, editorOptions);
  Wire();
  Layout();
  if (!keep.empty()) editor_->SetText(reinterpret_cast<const uint8_t*>(keep.data()), keep.size());
}

void TextField::Wire() {
  scroller_->onRepaint = [this](const Rect& r) {
    // A field without an owner has nowhere to repaint, as when the constructor configures it.
    if (owner) InvalidateView(this, r);
  };
  scroller_->onDrawContent = [this](Canvas& canvas, const Rect& update) {
    Rect c = scroller_->ContentRect();
    Point o = scroller_->Offset();
    // Moves the origin so that the editor draws in unscrolled coordinates. With the content corner
    // at (4, 4) and an offset of (0, 30) it shifts by (4, -26), so content row 30 lands on owner
    // row 4. The update rectangle moves the opposite way, and the last call puts the origin back
    // for the scroller.
    CanvasOffsetOrigin(&canvas, c.left - o.x, c.top - o.y);
    editor_->Draw(canvas, RectOffset(update, o.x - c.left, o.y - c.top), Active());
    CanvasOffsetOrigin(&canvas, o.x - c.left, o.y - c.top);
  };
  editor_->onRepaint = [this](const Rect& r) {
    // Clipped to the content area, because the editor also reports lines that are scrolled out of
    // sight.
    if (owner) InvalidateView(this, RectIntersect(scroller_->ContentToOwner(r), scroller_->ContentRect()));
  };
  editor_->onContentSizeChanged = [this] { UpdateContentSize(); };
}

void TextField::Layout() {
  scroller_->SetFrame(frame);
  Rect c = scroller_->ContentRect();
  editor_->SetFrame({0, 0, RectWidth(c), RectHeight(c)});
  UpdateContentSize();
}

void TextField::UpdateContentSize() {
  Rect c = scroller_->ContentRect();
  // Lines wrap to the visible width, so the content is exactly that wide and only its height
  // varies.
  scroller_->SetContentSize({RectWidth(c), editor_->ContentHeight()});
}

void TextField::ShowCaret() { scroller_->ScrollToShow(editor_->CaretRect(), 0xC0); }

void TextField::Init(const uint8_t* data, size_t length) {
  uint32_t options = 0, style = 0;
  size_t textLength = 0;
  if (data && length >= 20) {
    options = ReadU32BE(data + 8);
    style = ReadU16BE(data + 16);
    textLength = ReadU16BE(data + 18);
    // A text length beyond the data drops the text entirely instead of cutting it: 25 bytes leave
    // 5 after the header, so a stated length of 6 gives an empty field. Data under 20 bytes
    // configures the field with zeros.
    if (textLength > length - 20) textLength = 0;
  }
  Configure(options, 0, style & 0xFF);
  if (textLength) editor_->SetText(data + 20, textLength);
}

void TextField::FrameChanged(const Rect&, const Rect&) { Layout(); }

void TextField::Draw(Canvas& canvas, const Rect& update, uint32_t) {
  // Catches a frame that was changed without a FrameChanged call.
  if (!(scroller_->Frame() == frame)) Layout();
  scroller_->lookState = static_cast<uint8_t>(((IsEnabled() && IsLive()) ? 0 : ScrollerDimmed) |
                                              (IsFocused() ? ScrollerFocused : 0));
  scroller_->Draw(canvas, update);
}

void TextField::StateChanged(uint16_t oldFlags, uint16_t newFlags) {
  // The exclusive or leaves just the bits that differ, so changes to other flags cause no redraw.
  if ((oldFlags ^ newFlags) & (StateMask | FlagEnabled)) {
    if (owner && IsDrawable()) InvalidateWholeView(this);
  }
}

ViewSize TextField::GetSize() { return scroller_->ContentSize(); }

void TextField::SetText(const uint8_t* bytes, size_t length) {
  editor_->SetText(bytes, bytes ? length : 0);
  UpdateContentSize();
  scroller_->ScrollTo(0, 0);
}

size_t TextField::GetText(uint8_t* buffer, size_t maximum) const {
  size_t n = std::min(maximum, editor_->Length());
  if (n && !buffer) RaiseError(ErrInvalidValue);
  if (n) std::memcpy(buffer, editor_->Text().data(), n);
  return n;
}

size_t TextField::GetTextRange(size_t start, uint8_t* buffer, size_t length) const {
  if (start >= editor_->Length()) return 0;
  // The start is known to be below the length here, so the subtraction cannot wrap. With 10 bytes
  // of text, start 8 and length 5, it copies 2.
  size_t n = std::min(length, editor_->Length() - start);
  if (n && !buffer) RaiseError(ErrInvalidValue);
  if (n) std::memcpy(buffer, editor_->Text().data() + start, n);
  return n;
}

void TextField::InsertText(size_t position, const uint8_t* bytes, size_t length) {
  editor_->Insert(position, bytes, length);
  UpdateContentSize();
}

void TextField::ReplaceSelection(const uint8_t* bytes, size_t length) {
  editor_->ReplaceSelection(bytes, length);
  UpdateContentSize();
  ShowCaret();
}

void TextField::SetSelection(int64_t start, int64_t end) {
  editor_->SetSelection(start, end);
  ShowCaret();
}

void TextField::SetEditable(bool on) { editor_->SetEditable(on); }

void TextField::SetFont(uint32_t fontId) {
  if (fontId > 255) RaiseError(ErrOutOfRange);
  editor_->SetFont(fontId);
  UpdateContentSize();
}

void TextField::UserChanged(uint32_t modifiers) {
  UpdateContentSize();
  ShowCaret();
  // The flag limits the notice to the first change until someone clears it. It is set before the
  // owner is told, so a further edit made while the notice is handled does not report again.
  if (!(flags & FlagChanged) && editor_->modified) {
    flags |= FlagChanged;
    NotifyOwner(this, command, NoticeValueChanged, 0, modifiers);
  }
}

void TextField::HandleKey(const KeyEvent& event) {
  if (!IsEnabled()) return;
  switch (event.keyCode) {
    case KeyHome:
      // Home, End and the page keys only scroll; the caret stays where it is.
      scroller_->ScrollToTop();
      return;
    case KeyEnd:
      scroller_->ScrollToBottom();
      return;
    case KeyPageUp:
    case KeyPageDown: {
      // At least one pixel, so that a field with no visible height still scrolls.
      int32_t page = std::max(RectHeight(scroller_->ContentRect()), 1);
      scroller_->ScrollBy(0, event.keyCode == KeyPageUp ? -page : page);
      return;
    }
    default:
      break;
  }
  bool control = event.modifiers & (ModControl | ModCommand | ModControlOrCommand);
  // Return with a control or command modifier skips the notice and goes on to the editor.
  if ((scroller_->Options() & ScrollerReturnNotice) && !control &&
      (event.keyCode == KeyReturn || event.keyCode == KeyPadEnter)) {
    NotifyOwner(this, command, NoticeReturn, 0, event.modifiers);
    return;
  }
  EditorKeyResult result = editor_->Key(event);
  if (result.openPalette) {
    OpenCharacterPalette(this);
    return;
  }
  if (result.changed) UserChanged(event.modifiers);
  else if (result.handled) ShowCaret();
}

void TextField::KeyDown(const KeyEvent& event) { HandleKey(event); }

void TextField::KeyRepeat(const KeyEvent& event) {
  KeyEvent repeat = event;
  repeat.modifiers |= ModAutoRepeat;
  HandleKey(repeat);
}

void TextField::TypeCharacter(uint8_t c, uint32_t modifiers) {
  KeyEvent event;
  event.character = c;
  // Without these modifiers the editor takes the character as typing and not as a command.
  event.modifiers = modifiers & ~(ModControl | ModCommand | ModControlOrCommand | ModAlt);
  HandleKey(event);
}

bool TextField::OpenAddressAt(Point content) {
  const std::string& text = editor_->Text();
  size_t at = editor_->IndexAt(content);
  // Grows both ways from the click to the nearest ending characters. In "see (a.b)" a click at
  // index 6 gives start 5 and end 8, hence "a.b". A word without a dot is refused and leaves the
  // selection alone.
  size_t start = std::min(at, text.size()), end = start;
  while (start > 0 && !EndsAddress(static_cast<uint8_t>(text[start - 1]))) --start;
  while (end < text.size() && !EndsAddress(static_cast<uint8_t>(text[end]))) ++end;
  std::string word = text.substr(start, end - start);
  if (word.find('.') == std::string::npos) return false;
  editor_->SetSelection(static_cast<int64_t>(start), static_cast<int64_t>(end));
  // Raises an error for words of 1024 bytes or more, by which time the word is already selected.
  OpenDocumentText(word);
  return true;
}

void TextField::MouseDown(const MouseEvent& event) {
  View::MouseDown(event);
  // The scroller has the first claim on a press; the editor sees only what it declines.
  if (scroller_->MouseDown(event)) return;
  if (editor_->IsEmpty() || !editor_->IsSelectable()) return;
  Point content = scroller_->ToContent(event.Where());
  if (event.modifiers & (ModControl | ModCommand | ModControlOrCommand)) {
    if (!OpenAddressAt(content)) TextBeep();
    return;
  }
  editor_->MouseDown(content, event.modifiers, event.time, tandrel::DoubleClickTime());
}

void TextField::MouseMove(const MouseEvent& event) {
  if (scroller_->IsTracking()) {
    scroller_->MouseMove(event);
    return;
  }
  Rect c = scroller_->ContentRect();
  if (editor_->IsTracking()) {
    Point content = scroller_->ToContent(event.Where());
    editor_->MouseMove(content);
    // Selecting past the edge scrolls the text towards the pointer.
    if (!RectContains(c, event.Where())) scroller_->ScrollToShow({content.x, content.y, content.x + 1, content.y + 1}, 0xC0);
  }
  if (RectContains(c, event.Where()) && editor_->IsSelectable()) {
    bool arrow = editor_->IsDraggingSelection() || editor_->IsOverSelection(scroller_->ToContent(event.Where()));
    SetPointer(arrow ? PointerArrow : PointerIBeam);
  } else {
    SetPointer(PointerArrow);
  }
}

void TextField::MouseUp(const MouseEvent& event) {
  View::MouseUp(event);
  if (scroller_->IsTracking()) {
    scroller_->MouseUp(event);
    return;
  }
  // The editor reports true when dropping its own dragged selection moved text, which counts as a
  // user edit.
  if (editor_->MouseUp(scroller_->ToContent(event.Where()))) UserChanged(event.modifiers);
}

void TextField::MouseLeave(const MouseEvent& event) {
  View::MouseLeave(event);
  SetPointer(PointerArrow);
}

void TextField::MouseWheel(const MouseEvent& event) { scroller_->Wheel(event); }

bool TextField::DragEnter(const DragEvent& event) { return DragOver(event); }

bool TextField::DragOver(const DragEvent& event) {
  if (!editor_->IsEditable() || !IsEnabled() || !event.data || DragDataText(event.data).empty()) return false;
  // The field takes the focus while text is dragged over it, so the user sees where it goes.
  if (owner && !IsFocused()) owner->SetFocusChild(this);
  return true;
}

bool TextField::Drop(const DragEvent& event) {
  if (!editor_->IsEditable() || !IsEnabled() || !event.data) return false;
  std::string text = DragDataText(event.data);
  if (text.empty()) return false;
  size_t at = editor_->IndexAt(scroller_->ToContent(event.mouse.Where()));
  editor_->Insert(at, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Selects what was dropped: 3 bytes inserted at 5 give the selection 5 to 8.
  editor_->SetSelection(static_cast<int64_t>(at), static_cast<int64_t>(at + text.size()));
  UserChanged(event.mouse.modifiers);
  return true;
}

TextField* CreateTextField(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command,
                           uint32_t scrollerOptions, uint8_t editorOptions) {
  TextField* field = CreateView<TextField>(owner, frame, options);
  field->command = command;
  // The constructor already configured the field with zeros; this replaces both components with
  // ones using the requested options.
  field->Configure(scrollerOptions, editorOptions, 0);
  return field;
}

}  // namespace tandrel
