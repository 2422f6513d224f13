/*
 * Tests the text field as a user meets it: simulated keys, clicks and drops reach a focused field
 * in a window, and its editor, scroller and notices are checked. The editor holds text and
 * selection, while the scroller maps between content and window coordinates and owns the scroll
 * offset. User changes reach the container as notices carrying the field's command. The clipboard,
 * the character palette, the beep and the document opener are shared beyond one field, so the
 * fixture sets its hooks at the start and removes them at the end.
 */
#include "ui/text/text_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "tests/ui/screen_fixture.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_layout.h"
#include "ui/look/appearance.h"
#include "ui/text/character_palette.h"
#include "ui/text/text_clipboard.h"
#include "ui/text/text_services.h"
#include "ui/view/key_codes.h"
#include "ui/window/drag_data.h"

namespace tandrel {
namespace {

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }
constexpr uint32_t Ctrl = ModControl | ModControlOrCommand;

class TextFieldTest : public testing::ScreenTest {
 protected:
  TextFieldTest() {
    window = MakeWindow({100, 100, 500, 400});
    SetTextBeep([this] { ++beeps; });
    SetDocumentOpener([this](const std::string& text) { opened.push_back(text); });
  }
  // The hooks capture the fixture, so they must be gone before it is destroyed or a later beep
  // would call into dead memory. A palette left open by a failed test is closed here as well.
  ~TextFieldTest() override {
    CloseCharacterPalette();
    SetTextBeep(nullptr);
    SetDocumentOpener(nullptr);
  }
  TextField* Field(uint32_t scrollerOptions = 0, uint8_t editorOptions = 0, Rect frame = {10, 10, 210, 36}) {
    TextField* field = CreateTextField(&Root(window), frame, OptionVisible, 77, scrollerOptions, editorOptions);
    // Keys go to the focused child, so a test that creates a second field types into the newer
    // one.
    Root(window).SetFocusChild(field);
    screen.Settle();
    return field;
  }
  std::vector<ViewNotice> Kind(uint32_t kind) const {
    std::vector<ViewNotice> out;
    for (const ViewNotice& n : notices)
      if (n.kind == kind) out.push_back(n);
    return out;
  }
  // A screen point at the field's content coordinates.
  Point InText(TextField* field, int32_t x, int32_t y) {
    // Goes from content to window coordinates through the scroller, then to the screen, so the
    // result takes in the current scroll offset.
    Point p = field->GetScroller().ToOwner({x, y});
    return At(window, p.x, p.y);
  }

  Window* window = nullptr;
  int beeps = 0;
  std::vector<std::string> opened;
};

TEST_F(TextFieldTest, HomeAndEndScrollTheViewWithoutMovingTheCaret) {
  // The frame is 70 high, too low for 30 lines, so there is something to scroll.
  TextField* field = Field(ScrollerVerticalBar, 0, {10, 10, 210, 80});
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\r";
  field->SetText(Bytes(text), text.size());
  screen.KeyDown(KeyEnd, 0);
  EXPECT_TRUE(field->GetScroller().IsScrolledToBottom());
  EXPECT_GT(field->GetScroller().Offset().y, 0);
  EXPECT_EQ(field->Editor().Caret(), 0u);
  screen.KeyDown(KeyHome, 0);
  EXPECT_EQ(field->GetScroller().Offset().y, 0);
  screen.KeyDown(KeyPageDown, 0);
  // From the top, one page is exactly the height of the visible content.
  EXPECT_EQ(field->GetScroller().Offset().y, RectHeight(field->GetScroller().ContentRect()));
  EXPECT_EQ(field->Editor().Caret(), 0u);
  // Moving the caret down past the visible lines scrolls it into view.
  screen.KeyDown(KeyHome, 0);
  screen.KeyDown(KeyDown, 0, Ctrl);
  EXPECT_TRUE(field->GetScroller().IsScrolledToBottom());
}

TEST_F(TextFieldTest, FirstTypedCharacterSendsOneChangeNoticeUntilTheMarkerIsCleared) {
  TextField* field = Field();
  field->SetText(Bytes("set"), 3);
  // Negative positions stand for the end of the text, so typing continues after "set".
  field->SetSelection(-1, -1);
  screen.KeyDown(KeyA, 'a');
  screen.KeyDown(KeyA + 1, 'b');
  // Setting text from code sends no notice. The first key sends one and sets the changed flag, and
  // while that flag stands the second key stays silent.
  ASSERT_EQ(Kind(NoticeValueChanged).size(), 1u);
  EXPECT_EQ(Kind(NoticeValueChanged)[0].command, 77u);
  EXPECT_TRUE(field->flags & FlagChanged);
  // The container clears the flag when it has dealt with the change, which arms the notice again.
  field->flags &= ~FlagChanged;
  screen.KeyDown(KeyA + 2, 'c');
  EXPECT_EQ(Kind(NoticeValueChanged).size(), 2u);
  EXPECT_EQ(field->Editor().Text(), "setabc");
}

TEST_F(TextFieldTest, ReturnSendsItsNoticeWhenAskedAndControlReturnBreaksTheLine) {
  TextField* field = Field(ScrollerReturnNotice);
  field->SetText(Bytes("ab"), 2);
  field->SetSelection(1, 1);
  screen.KeyDown(KeyReturn, 13);
  ASSERT_EQ(Kind(NoticeReturn).size(), 1u);
  EXPECT_EQ(field->Editor().Text(), "ab");
  screen.KeyDown(KeyReturn, 13, Ctrl);
  // With the control key the return goes into the text and sends no further notice, so both uses
  // remain available in one field.
  EXPECT_EQ(field->Editor().Text(), "a\rb");
  EXPECT_EQ(Kind(NoticeReturn).size(), 1u);
}

TEST_F(TextFieldTest, PaletteOpensOnlyInEditableFieldsAndTypesTheCellPressed) {
  // Placed lower than the default frame, so that it does not overlap the editable field created
  // later.
  TextField* readOnly = Field(0, EditorReadOnly, {10, 50, 210, 76});
  screen.KeyDown(KeyPadAsterisk, '*', Ctrl);
  EXPECT_EQ(CharacterPaletteWindow(), nullptr);

  TextField* field = Field();
  (void)readOnly;
  screen.KeyDown(KeyPadAsterisk, '*', Ctrl);
  Window* palette = CharacterPaletteWindow();
  ASSERT_NE(palette, nullptr);
  // Its content starts at the caret's top-left on the screen.
  Rect content = PlatformGetFrame(palette->platform);
  EXPECT_EQ(RectWidth(content), PaletteWidth);
  EXPECT_EQ(RectHeight(content), PaletteHeight);
  EXPECT_EQ((Point{content.left, content.top}), InText(field, 0, 0));

  // Aims 4 pixels inside the cell in column 9 of row 4. The row is the high hex digit and the
  // column the low one, so the cell types 4 * 16 + 9 = 0x49.
  Point cell{content.left + 9 * PaletteCellWidth + 4, content.top + 4 * PaletteCellHeight + 4};
  screen.Click(cell);
  EXPECT_EQ(CharacterPaletteWindow(), nullptr);
  EXPECT_EQ(field->Editor().Text(), "\x49");
  EXPECT_EQ(Kind(NoticeValueChanged).size(), 1u);

  screen.KeyDown(KeyPadAsterisk, '*', Ctrl);
  content = PlatformGetFrame(CharacterPaletteWindow()->platform);
  // With the alt key the same cell types its two hex digits as text instead of its character.
  screen.Click({content.left + 9 * PaletteCellWidth + 4, content.top + 4 * PaletteCellHeight + 4}, 1, ModAlt);
  // The literal is split because a hex escape takes in all hex digits that follow it, and would
  // otherwise swallow the "49".
  EXPECT_EQ(field->Editor().Text(), "\x49" "49");

  // A press in another window closes the palette and types nothing.
  screen.KeyDown(KeyPadAsterisk, '*', Ctrl);
  ASSERT_NE(CharacterPaletteWindow(), nullptr);
  // At x 390 the point is right of the field, which ends at 210.
  screen.Click(At(window, 390, 20));
  EXPECT_EQ(CharacterPaletteWindow(), nullptr);
  EXPECT_EQ(field->Editor().Text(), "\x49" "49");
}

TEST_F(TextFieldTest, ReadOnlyFieldCopiesButNeitherCutsNorPastes) {
  TextField* field = Field(0, EditorReadOnly);
  field->SetText(Bytes("keep me"), 7);
  OwnTextClipboard().PutText("x", 1);
  screen.KeyDown(KeyA, 'a', Ctrl);
  screen.KeyDown(KeyA + ('x' - 'a'), 'x', Ctrl);
  EXPECT_EQ(field->Editor().Text(), "keep me");
  // A refused cut must also leave the clipboard alone, so the earlier "x" is still there.
  EXPECT_EQ(OwnTextClipboard().systemText, "x");
  screen.KeyDown(KeyA + ('c' - 'a'), 'c', Ctrl);
  EXPECT_EQ(OwnTextClipboard().systemText, "keep me");
  screen.KeyDown(KeyA + ('v' - 'a'), 'v', Ctrl);
  EXPECT_EQ(field->Editor().Text(), "keep me");
  EXPECT_TRUE(Kind(NoticeValueChanged).empty());
}

TEST_F(TextFieldTest, DoubleClickSelectsAWordAndDraggingExtendsByWords) {
  TextField* field = Field(0, 0, {10, 10, 300, 36});
  field->SetText(Bytes("one two three"), 13);
  // Measuring the text puts the point inside "two" whatever the font's widths are. Font 0 is the
  // one a field starts with.
  int32_t w = TextWidth(0u, Bytes("one t"), 5);
  screen.Click(InText(field, w, 3));
  // Sent as the second click of a pair and kept down, so the move that follows is a drag in whole
  // words.
  screen.Press(InText(field, w, 3), 1, 0, 2);
  EXPECT_EQ(field->Editor().SelectionStart(), 4u);
  EXPECT_EQ(field->Editor().SelectionEnd(), 7u);
  screen.MoveTo(InText(field, TextWidth(0u, Bytes("one two th"), 10), 3));
  screen.Release(InText(field, TextWidth(0u, Bytes("one two th"), 10), 3));
  // The pointer stops inside "three", after ten characters, but the selection runs on to the
  // word's end at 13.
  EXPECT_EQ(field->Editor().SelectionEnd(), 13u);
  EXPECT_EQ(screen.PointerShape(), 1u);  // an arrow over the selection that can be dragged
}

TEST_F(TextFieldTest, ControlClickOpensTheAddressUnderThePointerOrBeeps) {
  TextField* field = Field(0, 0, {10, 10, 390, 36});
  std::string text = "see (www.example.org) now";
  field->SetText(Bytes(text), text.size());
  // The point is inside the address. The brackets around it must not be taken along, so the
  // address begins at 5, behind "see (".
  screen.Click(InText(field, TextWidth(0u, Bytes("see (www.ex"), 11), 3), 1, Ctrl);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "www.example.org");
  EXPECT_EQ(field->Editor().SelectionStart(), 5u);
  // This point is on "see", which is no address: the opener is not called and the beep sounds
  // once.
  screen.Click(InText(field, 2, 3), 1, Ctrl);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(beeps, 1);
}

TEST_F(TextFieldTest, DroppedTextIsInsertedAtTheDropPointAsAUserChange) {
  TextField* field = Field(0, 0, {10, 10, 300, 36});
  field->SetText(Bytes("ac"), 2);
  DragData data(std::string("b"), {});
  // The width of "a" is the boundary between the two letters, so the drop goes in at position 1.
  Point at = InText(field, TextWidth(0u, Bytes("a"), 1), 3);
  EXPECT_TRUE(screen.DragTo(at, &data));
  EXPECT_TRUE(screen.DropAt(at, &data));
  EXPECT_EQ(field->Editor().Text(), "abc");
  EXPECT_EQ(Kind(NoticeValueChanged).size(), 1u);
  // A read-only field refuses it.
  field->SetEditable(false);
  EXPECT_FALSE(screen.DragTo(at, &data));
  screen.DragAway(&data);
}

TEST_F(TextFieldTest, TemplateClassDataIsReadWithinItsBounds) {
  auto make = [&](const std::vector<uint8_t>& data) {
    View* view = CreateViewByCode(&Root(window), {10, 10, 210, 36}, OptionVisible, FourCC("TXTS"));
    view->Init(data.data(), data.size());
    return &CheckedTextField(view);
  };
  // The fixed part is 20 bytes, big-endian: scroller options at 8, font id at 16, text length at
  // 18, with the text following from 20.
  std::vector<uint8_t> data(20, 0);
  WriteU32BE(data.data() + 8, ScrollerReturnNotice);
  WriteU16BE(data.data() + 16, FontIdFixedSmall);
  WriteU16BE(data.data() + 18, 5);
  for (char c : std::string("hello")) data.push_back(static_cast<uint8_t>(c));
  TextField* field = make(data);
  EXPECT_EQ(field->Editor().Text(), "hello");
  EXPECT_EQ(field->Editor().FontId(), FontIdFixedSmall);
  EXPECT_TRUE(field->GetScroller().Options() & ScrollerReturnNotice);
  // A length past the data is taken as no text; short data leaves every field 0.
  WriteU16BE(data.data() + 18, 6);
  // The length says 6 but five bytes follow, so the text is dropped as a whole instead of being
  // cut to what is there.
  EXPECT_TRUE(make(data)->IsEmpty());
  // At 19 bytes the length field is cut in half. The options and the font lie before the cut, yet
  // they are ignored too.
  data.resize(19);
  TextField* plain = make(data);
  EXPECT_TRUE(plain->IsEmpty());
  EXPECT_FALSE(plain->GetScroller().Options() & ScrollerReturnNotice);
  EXPECT_EQ(plain->Editor().FontId(), 0u);
}

TEST_F(TextFieldTest, FocusedFieldShowsItsCaretAndDimmedFieldNone) {
  TextField* field = Field();
  field->SetText(Bytes("ab"), 2);
  field->SetSelection(-1, -1);
  screen.Settle();
  Point caret = field->GetScroller().ToOwner(field->Editor().PointOf(2));
  // PixelAt counts from the window's outer edge, so the borders are added. Going 3 pixels down
  // lands inside the caret's height.
  Point inWindow{caret.x + window->platform->borders.left, caret.y + window->platform->borders.top + 3};
  EXPECT_EQ(screen.PixelAt(Id(window), inWindow.x, inWindow.y), LookColour(EditorCaretEntry));
  SetEnabled(field, false);
  screen.Settle();
  // The same pixel is read again, so the difference comes from dimming the field and not from a
  // caret that moved.
  EXPECT_NE(screen.PixelAt(Id(window), inWindow.x, inWindow.y), LookColour(EditorCaretEntry));
}

}  // namespace
}  // namespace tandrel
