// The text field "TXTS": an editable or read-only text of one or many lines in a
// scrolled frame. The view forwards its events to its scroller and its editor and
// turns their reports into notices: kind 3 when the user first changes the text after
// the change marker was cleared, kind 7 for Return in fields that ask for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ui/text/scroller.h"
#include "ui/text/text_editor.h"
#include "ui/view/view.h"

namespace tandrel {

class ViewOwner;

class TextField : public View {
 public:
  TextField();
  ~TextField() override;
  static const ViewClass& Class();

  // Sets up the components for the current frame; CreateTextField and Init call it.
  void Configure(uint32_t scrollerOptions, uint8_t editorOptions, uint32_t fontId);

  // Text.
  void SetText(const uint8_t* bytes, size_t length);  // none clears
  size_t GetText(uint8_t* buffer, size_t maximum) const;
  size_t GetTextRange(size_t start, uint8_t* buffer, size_t length) const;
  void InsertText(size_t position, const uint8_t* bytes, size_t length);
  void ReplaceSelection(const uint8_t* bytes, size_t length);
  void SetSelection(int64_t start, int64_t end);
  void SetEditable(bool on);
  void SetFont(uint32_t fontId);  // 0 to 255
  bool IsEmpty() const { return editor_->IsEmpty(); }
  // Types one character as the keyboard would (the character palette's way in).
  void TypeCharacter(uint8_t c, uint32_t modifiers);

  TextEditor& Editor() { return *editor_; }
  Scroller& GetScroller() { return *scroller_; }

  // View hooks.
  void Init(const uint8_t* data, size_t length) override;
  void FrameChanged(const Rect& oldFrame, const Rect& newFrame) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseUp(const MouseEvent& event) override;
  void MouseMove(const MouseEvent& event) override;
  void MouseLeave(const MouseEvent& event) override;
  void MouseWheel(const MouseEvent& event) override;
  void KeyDown(const KeyEvent& event) override;
  void KeyRepeat(const KeyEvent& event) override;
  bool DragEnter(const DragEvent& event) override;
  bool DragOver(const DragEvent& event) override;
  bool Drop(const DragEvent& event) override;
  ViewSize GetSize() override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

 private:
  void Wire();
  void Layout();
  void UpdateContentSize();
  void ShowCaret();
  void UserChanged(uint32_t modifiers);
  void HandleKey(const KeyEvent& event);
  bool Active() const { return IsFocused() && IsEnabled(); }
  bool OpenAddressAt(Point content);

  std::unique_ptr<Scroller> scroller_;
  std::unique_ptr<TextEditor> editor_;
};

// A focusable field; its scroller takes the options plus 0x1400, frame style 2 and
// background entry 10; the editor font id 0.
TextField* CreateTextField(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command,
                           uint32_t scrollerOptions, uint8_t editorOptions);

// The field behind a handle: null raises ErrInvalidValue, a view that is gone or no
// text field ErrInvalidObject.
TextField& CheckedTextField(View* view);

}  // namespace tandrel
