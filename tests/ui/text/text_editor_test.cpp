/*
 * Exercises the text editor without a window: keys, mouse presses and edits go in as plain calls,
 * and the text, selection, line table and results are read back. Text is held as Windows-1252
 * bytes with a single return as line break, so positions are byte offsets. Edits update the line
 * table in place, and several tests compare it with BuildLineStarts, which lays out the whole text
 * afresh. Copy, cut and paste go through the shared text clipboard, where the text is UTF-8.
 */
#include "ui/text/text_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "tests/support/raised_code.h"
#include "ui/draw/font_registry.h"
#include "ui/text/text_clipboard.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

// The pointer is good only as long as the string lives. Passing a temporary works inside one call
// expression, but the result must not be kept beyond it.
const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// The fixed small font: every character advances 7 pixels, the return none.
TextEditor MakeEditor(const std::string& text, int32_t width = 1000, uint8_t options = 0) {
  TextEditor editor(FontIdFixedSmall, {0, 0, width, 100}, options);
  editor.SetText(Bytes(text), text.size());
  return editor;
}

constexpr uint32_t Ctrl = ModControl | ModControlOrCommand;

// A row gives the text and selection before the key, the key itself, and the state wanted after
// it. Equal start and end stand for a caret without a selection.
struct KeyCase {
  const char* name;
  const char* text;
  size_t start, end;
  // Letter keys count up from KeyA, so KeyA + 23 is the X key.
  uint16_t key;
  uint16_t character;
  uint32_t modifiers;
  uint8_t options;
  const char* wantText;
  size_t wantStart, wantEnd;
  bool wantChanged;
};

// Columns count from the line's start: in "abc\rdef" the second line starts at 4, so down from 1
// lands on 4 + 1 = 5, and up from 6, which is column 2, lands on 2. Moves and refused keys want no
// change, even where the selection differs afterwards.
const KeyCase KeyCases[] = {
    {"backspace deletes before the caret", "abc", 2, 2, KeyBackspace, 8, 0, 0, "ac", 1, 1, true},
    {"backspace at 0 does nothing", "abc", 0, 0, KeyBackspace, 8, 0, 0, "abc", 0, 0, false},
    {"backspace deletes the selection", "abcd", 1, 3, KeyBackspace, 8, 0, 0, "ad", 1, 1, true},
    {"delete removes after the caret", "abc", 1, 1, KeyFwdDelete, 0, 0, 0, "ac", 1, 1, true},
    {"delete at the end does nothing", "abc", 3, 3, KeyFwdDelete, 0, 0, 0, "abc", 3, 3, false},
    {"keypad clear deletes like delete", "abc", 0, 0, KeyPadClear, 0, 0, 0, "bc", 0, 0, true},
    {"left moves one character", "abc", 2, 2, KeyLeft, 0, 0, 0, "abc", 1, 1, false},
    {"shift right extends", "abc", 1, 1, KeyRight, 0, ModShift, 0, "abc", 1, 2, false},
    {"alt right jumps a word", "ab cd", 0, 0, KeyRight, 0, ModAlt, 0, "ab cd", 2, 2, false},
    {"alt left jumps back a word", "ab cd", 5, 5, KeyLeft, 0, ModAlt, 0, "ab cd", 3, 3, false},
    {"control right goes to the line end", "ab\rcd", 0, 0, KeyRight, 0, Ctrl, 0, "ab\rcd", 2, 2, false},
    {"control left goes to the line start", "ab\rcd", 5, 5, KeyLeft, 0, Ctrl, 0, "ab\rcd", 3, 3, false},
    {"down keeps the column", "abc\rdef", 1, 1, KeyDown, 0, 0, 0, "abc\rdef", 5, 5, false},
    {"up keeps the column", "abc\rdef", 6, 6, KeyUp, 0, 0, 0, "abc\rdef", 2, 2, false},
    {"control down goes to the end", "abc\rdef", 1, 1, KeyDown, 0, Ctrl, 0, "abc\rdef", 7, 7, false},
    {"control up goes to the start", "abc\rdef", 6, 6, KeyUp, 0, Ctrl, 0, "abc\rdef", 0, 0, false},
    {"keypad enter selects all", "abc", 1, 1, KeyPadEnter, 13, 0, 0, "abc", 0, 3, false},
    {"escape clears with its option", "abc", 1, 1, KeyEscape, 27, 0, EditorEscapeClears, "", 0, 0, true},
    {"escape without the option keeps the text", "abc", 1, 1, KeyEscape, 27, 0, 0, "abc", 1, 1, false},
    {"a character replaces the selection", "abcd", 1, 3, KeyA + 23, 'x', 0, 0, "axd", 2, 2, true},
    {"a Windows-1252 character is typed", "ab", 2, 2, KeyNone, 0xE9, 0, 0, "ab\xE9", 3, 3, true},
    {"return types a line break", "ab", 1, 1, KeyReturn, 13, 0, 0, "a\rb", 2, 2, true},
    {"control return inserts a line break", "ab", 1, 1, KeyReturn, 13, Ctrl, 0, "a\rb", 2, 2, true},
    {"control A selects all", "abc", 1, 1, KeyA, 'a', Ctrl, 0, "abc", 0, 3, false},
    {"read-only ignores characters", "abc", 1, 1, KeyA + 23, 'x', 0, EditorReadOnly, "abc", 1, 1, false},
    {"read-only ignores backspace", "abc", 2, 2, KeyBackspace, 8, 0, EditorReadOnly, "abc", 2, 2, false},
    {"read-only still moves", "abc", 2, 2, KeyLeft, 0, 0, EditorReadOnly, "abc", 1, 1, false},
    {"not selectable does not move", "abc", 0, 0, KeyRight, 0, 0, EditorNotSelectable, "abc", 0, 0, false},
    {"not selectable does not select all", "abc", 0, 0, KeyA, 'a', Ctrl, EditorNotSelectable, "abc", 0, 0, false},
    {"a modifier key alone is ignored", "abc", 1, 1, KeyLeftShift, 0, ModShift, 0, "abc", 1, 1, false},
};

TEST(TextEditor, KeyTable) {
  for (const KeyCase& c : KeyCases) {
    SCOPED_TRACE(c.name);
    TextEditor editor = MakeEditor(c.text, 1000, c.options);
    editor.SetSelection(static_cast<int64_t>(c.start), static_cast<int64_t>(c.end));
    KeyEvent event;
    event.keyCode = c.key;
    event.character = c.character;
    event.modifiers = c.modifiers;
    EditorKeyResult result = editor.Key(event);
    EXPECT_EQ(editor.Text(), c.wantText);
    EXPECT_EQ(editor.SelectionStart(), c.wantStart);
    EXPECT_EQ(editor.SelectionEnd(), c.wantEnd);
    EXPECT_EQ(result.changed, c.wantChanged);
    // The flag must follow the key's result exactly. This also shows that loading text with
    // SetText and setting the selection leave it clear.
    EXPECT_EQ(editor.modified, c.wantChanged);
  }
}

TEST(TextEditor, PaletteKeyOnlyInEditableTextAndNotOnRepeat) {
  KeyEvent star;
  star.keyCode = KeyPadAsterisk;
  star.character = '*';
  star.modifiers = Ctrl;
  // The editor just reports the wish in its result; opening the palette is left to its owner.
  EXPECT_TRUE(MakeEditor("a").Key(star).openPalette);
  EXPECT_FALSE(MakeEditor("a", 1000, EditorReadOnly).Key(star).openPalette);
  // A key held down repeats, and the repeats must not ask for the palette again.
  star.modifiers |= ModAutoRepeat;
  EXPECT_FALSE(MakeEditor("a").Key(star).openPalette);
}

TEST(TextEditor, LinesWrapAfterSpacesAndEndAtReturns) {
  // 7 pixels a character: 42 pixels hold six.
  TextEditor editor = MakeEditor("aaa bbb ccc\rd\r", 42);
  // "aaa bbb" needs seven characters, so the first line breaks after its space at 4 and the second
  // likewise at 8. The returns end lines at 12 and 14, and the last one opens an empty line at 14.
  EXPECT_EQ(editor.LineStarts(), (std::vector<uint32_t>{0, 4, 8, 12, 14}));
  EXPECT_EQ(editor.ContentHeight(), 5 * FontLineHeight(FontIdFixedSmall));
  // A caret after the last return stands on the empty last line.
  EXPECT_EQ(editor.LineOf(14), 4u);
}

TEST(TextEditor, EditsKeepTheLineTableEqualToAFullLayout) {
  TextEditor editor = MakeEditor("one two three four five six seven eight nine ten", 50);
  // The edits build on one another, so an error in the table carries over into the later steps.
  // The one from 0 to 100 ends beyond the text, so Replace has to accept an end past the length.
  struct Edit {
    size_t start, end;
    const char* bytes;
  } edits[] = {{0, 0, "x"}, {3, 4, ""}, {10, 10, "\r"}, {5, 20, "longwordwithoutspace"}, {0, 100, ""},
               {0, 0, "a/b/c/d/e/f/g"}, {2, 2, " "}};
  for (const Edit& e : edits) {
    std::string bytes = e.bytes;
    editor.Replace(e.start, e.end, Bytes(bytes), bytes.size());
    // The table kept up to date by the edit must match one laid out from nothing at the same width
    // of 50.
    EXPECT_EQ(editor.LineStarts(),
              BuildLineStarts(FontIdFixedSmall, Bytes(editor.Text()), editor.Length(), 50));
  }
}

TEST(TextEditor, NarrowFramesKeepTheLineTableThroughManyEdits) {
  // Two or three characters a line: a break looks into the lines after it.
  for (int32_t width : {6, 14, 20}) {
    TextEditor editor = MakeEditor("", width);
    uint32_t seed = 12345;
    // Steps a fixed-seed generator and returns 15 bits of it, from 0 to 32767. The same seed gives
    // the same edits on every run, so a failure can be repeated from the width and edit number in
    // the message.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    static const char alphabet[] = "ab /\r";
    for (int i = 0; i < 400; ++i) {
      size_t at = editor.Length() ? next() % (editor.Length() + 1) : 0;
      if (next() % 3 == 0) {
        // The end may lie up to three places past the text, and a removal of nothing is drawn too.
        // Null bytes are accepted here because their length is 0.
        editor.Replace(at, at + next() % 4, nullptr, 0);
      } else {
        // Taking the remainder by 5 keeps the string's closing zero byte out of the text.
        uint8_t c = static_cast<uint8_t>(alphabet[next() % 5]);
        editor.Insert(at, &c, 1);
      }
      // Stops at the first mismatch, since later edits would start from a table that is already
      // wrong.
      ASSERT_EQ(editor.LineStarts(), BuildLineStarts(FontIdFixedSmall, Bytes(editor.Text()), editor.Length(), width))
          << "width " << width << " edit " << i;
    }
  }
}

TEST(TextEditor, AnEditRepaintsOnlyItsLinesWhenTheCountStays) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\r";
  TextEditor editor = MakeEditor(text);
  std::vector<Rect> repaints;
  editor.onRepaint = [&](const Rect& r) { repaints.push_back(r); };
  uint8_t x = 'x';
  editor.Insert(50 * 5 + 1, &x, 1);  // inside line 50
  ASSERT_FALSE(repaints.empty());
  int32_t h = FontLineHeight(FontIdFixedSmall);
  EXPECT_EQ(repaints.front().top, 49 * h);
  EXPECT_LE(repaints.front().bottom, 51 * h);
}

TEST(TextEditor, SelectionByClicksWordsAndLines) {
  TextEditor editor = MakeEditor("alpha beta\rgamma");
  // The last two arguments are the time of the press and the longest gap that still continues a
  // series of clicks. Here x is 51, inside character 7, the "e" of "beta".
  editor.MouseDown({7 * 7 + 2, 2}, 0, 1000, 500);  // inside "beta"
  editor.MouseUp({7 * 7 + 2, 2});
  EXPECT_EQ(editor.SelectionStart(), editor.SelectionEnd());
  editor.MouseDown({7 * 7 + 2, 2}, 0, 1100, 500);
  editor.MouseUp({7 * 7 + 2, 2});
  EXPECT_EQ(editor.Text().substr(editor.SelectionStart(), editor.SelectionEnd() - editor.SelectionStart()), "beta");
  editor.MouseDown({7 * 7 + 2, 2}, 0, 1200, 500);
  EXPECT_EQ(editor.SelectionStart(), 0u);
  EXPECT_EQ(editor.SelectionEnd(), 11u);  // the line with its return
  // Dragging in line units reaches the next line.
  editor.MouseMove({3, FontLineHeight(FontIdFixedSmall) + 2});
  // The third press is still held, so this move extends by whole lines: the second line runs from
  // 11 to the text's end at 16.
  EXPECT_EQ(editor.SelectionEnd(), 16u);
  editor.MouseUp({3, 20});
  // Too late for a further click: back to characters.
  editor.MouseDown({3, 2}, 0, 5000, 500);
  // The count is 0 for a first press. This one comes 3800 after the last, far beyond the gap of
  // 500.
  EXPECT_EQ(editor.ClickCount(), 0);
}

TEST(TextEditor, DraggingTheSelectionMovesIt) {
  TextEditor editor = MakeEditor("abc def");
  editor.SetSelection(0, 3);
  // A press inside the selection may be the start of a drag, so the editor must not collapse the
  // selection at this point.
  editor.MouseDown({7, 2}, 0, 1000, 500);  // inside "abc": nothing changes yet
  EXPECT_EQ(editor.SelectionEnd(), 3u);
  editor.MouseMove({7 * 7, 2});
  EXPECT_TRUE(editor.IsDraggingSelection());
  EXPECT_TRUE(editor.MouseUp({7 * 7, 2}));
  // The drop point is offset 7 in the old text. Taking out the three bytes of "abc" before it
  // moves it to 4, so the moved text is selected from 4 to 7.
  EXPECT_EQ(editor.Text(), " defabc");
  EXPECT_EQ(editor.SelectionStart(), 4u);
  EXPECT_EQ(editor.SelectionEnd(), 7u);
}

TEST(TextEditor, ClipboardRoundTripKeepsWindows1252TextAndLineBreaks) {
  MemoryTextClipboard& clipboard = OwnTextClipboard();
  std::string text = "Caf\xE9 \x80 5\r\x93quoted\x94";
  TextEditor source = MakeEditor(text, 1000, EditorReadOnly);
  source.SelectAll();
  KeyEvent copy;
  copy.keyCode = KeyA + ('c' - 'a');
  // The event's character is not set, so the shortcut has to be recognised by key code and
  // modifiers alone.
  copy.modifiers = Ctrl;
  source.Key(copy);
  // The system holds UTF-8 with CR LF.
  EXPECT_EQ(clipboard.systemText, "Caf\xC3\xA9 \xE2\x82\xAC 5\r\n\xE2\x80\x9Cquoted\xE2\x80\x9D");
  // Cut is refused in read-only text and leaves the text.
  KeyEvent cut = copy;
  cut.keyCode = KeyA + ('x' - 'a');
  EXPECT_FALSE(source.Key(cut).changed);
  EXPECT_EQ(source.Text(), text);

  TextEditor target = MakeEditor("[]");
  target.SetSelection(1, 1);
  KeyEvent paste = copy;
  paste.keyCode = KeyA + ('v' - 'a');
  EXPECT_TRUE(target.Key(paste).changed);
  // Pasting turns the UTF-8 back into single bytes and CR LF back into one return; otherwise the
  // text would come back longer.
  EXPECT_EQ(target.Text(), "[" + text + "]");
  // Pasting is refused in read-only text.
  TextEditor readOnly = MakeEditor("", 1000, EditorReadOnly);
  EXPECT_FALSE(readOnly.Key(paste).changed);
  EXPECT_TRUE(readOnly.IsEmpty());

  // Positions 1 to 5 cover four bytes, as the accented letter is one byte in the editor. On the
  // clipboard it takes two.
  target.SetSelection(1, 5);
  EXPECT_TRUE(target.Key(cut).changed);
  EXPECT_EQ(target.Text(), "[ \x80 5\r\x93quoted\x94]");
  EXPECT_EQ(clipboard.systemText, "Caf\xC3\xA9");
}

TEST(TextEditor, SetEditableOffCollapsesTheSelection) {
  TextEditor editor = MakeEditor("abc");
  editor.SetSelection(0, 2);
  editor.SetEditable(false);
  EXPECT_EQ(editor.SelectionStart(), editor.SelectionEnd());
  EXPECT_FALSE(editor.IsEditable());
  EXPECT_TRUE(editor.IsSelectable());
  // Starts from text that cannot be selected, so switching editing on has to work from that state
  // as well.
  editor.SetOptions(EditorNotSelectable);
  editor.SetEditable(true);
  EXPECT_TRUE(editor.IsEditable());
}

TEST(TextEditor, NullBytesWithALengthAreRefused) {
  TextEditor editor = MakeEditor("abc");
  EXPECT_EQ(RaisedCode([&] { editor.Insert(0, nullptr, 3); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { editor.SetText(nullptr, 2); }), ErrInvalidValue);
  // The refusal must come before the old text is touched, so a failed call leaves the editor as it
  // was.
  EXPECT_EQ(editor.Text(), "abc");
}

}  // namespace
}  // namespace tandrel
