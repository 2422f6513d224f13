// A window with a text field holding a selection, a password field and a list with a
// selected row, checked for the colours the selection and the dots must show. With
// TANDREL_TEXT_PICTURE set to a path the window is also written there as a PPM image,
// to look at the whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tests/ui/screen_fixture.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"
#include "ui/text/list_view.h"
#include "ui/text/password_field.h"
#include "ui/text/text_field.h"

namespace tandrel {
namespace {

class TextViewsPicture : public testing::ScreenTest {};

// All state is set before the pixels are read: the selection, the stored password mark, the chosen
// row and the focus. The colour checks and the optional picture then look at the same settled
// window.
TEST_F(TextViewsPicture, FieldPasswordAndListShowTheirSelection) {
  Window* w = MakeWindow({100, 100, 420, 330}, WindowCloseBox | 0x10, "Address Book");
  TextField* field = CreateTextField(&Root(w), {16, 16, 304, 42}, OptionVisible, 1, 0, 0);
  std::string text = "Call peer.example.org:10200";
  field->SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  PasswordField* password = CreatePasswordField(&Root(w), {16, 50, 304, 76}, OptionVisible);
  // No text is given to the password field, so the dots looked for below come from this mark
  // alone.
  password->SetStored(true);
  ListView* list = CreateListView(&Root(w), {16, 86, 304, 214}, OptionVisible, 2, ScrollerVerticalBar, 18,
                                  RowSingleSelection);
  // Static, so the drawing callback can use it without a capture and after this scope has ended.
  static const char* names[] = {"Ada", "Bruno", "Chiara", "Dmitri", "Elena", "Farid", "Greta", "Hugo", "Ines"};
  list->onDrawRow = [](Canvas& canvas, const Rect& face, int32_t row, uint32_t state) {
    // 18 rows share nine names: row 9 starts again with the first one.
    const char* name = names[row % 9];
    CanvasSetColour(&canvas, ListRowTextColour(state));
    DrawTextTruncated(&canvas, 0u, {face.left + 6, face.top, face.right - 4, face.bottom},
                      reinterpret_cast<const uint8_t*>(name), std::strlen(name), TextAlignMiddle);
  };
  list->SetRowCount(18);
  list->SelectRow(2);
  Root(w).SetFocusChild(field);
  // "Call " takes positions 0 to 4 and the host name the next 16, so 5 to 21 selects the host name
  // and stops before the colon.
  field->SetSelection(5, 21);
  screen.Settle();

  const MemoryScreen::MemoryWindow* shown = screen.Find(Id(w));
  ASSERT_NE(shown, nullptr);
  int32_t width = RectWidth(shown->rect), height = RectHeight(shown->rect);
  // Gathers the distinct colours of a rectangle given in the window's content coordinates. The
  // stored pixels include the borders, so each point is shifted by their left and top widths. The
  // top byte is masked off to leave a plain 24-bit colour for the comparison.
  auto coloursIn = [&](const Rect& r) {
    std::set<uint32_t> colours;
    int32_t dx = w->platform->borders.left, dy = w->platform->borders.top;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) colours.insert(screen.PixelAt(Id(w), x + dx, y + dy) & 0xFFFFFF);
    return colours;
  };
  EXPECT_TRUE(coloursIn(field->frame).count(LookColour(EditorSelectionEntry)));
  EXPECT_TRUE(coloursIn(password->frame).count(LookColour(PasswordDotEntry)));
  // The selected row differs from the rows around it.
  Rect row2 = list->GetScroller().ContentToOwner(list->Rows().RowRect(2));
  Rect row4 = list->GetScroller().ContentToOwner(list->Rows().RowRect(4));
  // The two patches are 2 by 2 pixels, one pixel in from the row's corner. Names are drawn from 6
  // pixels in, so the patches compare backgrounds and not the letters of two different names.
  EXPECT_NE(coloursIn({row2.left + 1, row2.top + 1, row2.left + 3, row2.top + 3}),
            coloursIn({row4.left + 1, row4.top + 1, row4.left + 3, row4.top + 3}));

  if (const char* path = std::getenv("TANDREL_TEXT_PICTURE")) {
    FILE* out = std::fopen(path, "wb");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    // Runs over the whole window rectangle without the border shift, so the picture includes the
    // frame.
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        uint32_t p = screen.PixelAt(Id(w), x, y);
        // Each cast keeps the low byte, which drops the top byte of the pixel: 0x336699 is written
        // as 0x33, 0x66, 0x99.
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, out);
      }
    std::fclose(out);
  }
}

}  // namespace
}  // namespace tandrel
