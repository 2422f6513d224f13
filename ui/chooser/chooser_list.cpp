/*
 * Keeps the rows of the chooser's list and paints them. SetRows swaps in a whole new vector, and
 * DrawRow and FindRow index it by the list view's row number, so the order of the vector is the
 * order on screen. Draw lays down the two column backgrounds and then hands over to ListView;
 * DrawRow paints a row's background, frame, highlight, icon and name in that order, each over the
 * last. Sorting is a separate step that the caller takes before SetRows.
 */
#include "ui/chooser/chooser_list.h"

#include <algorithm>

#include "base/file_info.h"
#include "base/text_compare.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"
#include "ui/look/look_state.h"
#include "ui/look/part_drawing.h"

namespace tandrel {

namespace {

constexpr uint32_t IconColumnEntry = 15;
constexpr uint32_t SelectionEntry = 17;
constexpr uint32_t BackgroundEntry = 19;
constexpr uint32_t RowFrameEntry = 20;

// The selected look of an icon: what it draws over the selection, darkened a little,
// so the icon reads as part of the highlighted row.
void DrawSelectedIcon(uint32_t number, Canvas& canvas, const Rect& rect, Colour under) {
  // The icon is drawn on a scratch canvas filled with the selection colour, and a pixel that still
  // has that colour counts as not drawn. It is skipped, which leaves the row's own fill in place.
  // The comparison needs under to have an empty top byte, since c is masked to 24 bits.
  const int32_t width = RectWidth(rect), height = RectHeight(rect);
  if (width <= 0 || height <= 0) return;
  OwnedCanvas scratch = CanvasCreate(width, height);
  CanvasSetColour(scratch.get(), under);
  CanvasFillRect(scratch.get(), {0, 0, width, height});
  DrawIcon(number, *scratch, {0, 0, width, height});
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = CanvasRow(scratch.get(), y);
    for (int32_t x = 0; x < width; ++x) {
      Colour c = row[x] & 0xFFFFFF;
      if (c == under) continue;
      CanvasPixel(&canvas, rect.left + x, rect.top + y, BlendColour(c, 0x000000, 70));
    }
  }
}

}  // namespace

uint16_t ChooserVolumeIcon(uint32_t kind) {
  switch (kind) {
    case 0x100: return 60;  // RAM disk
    case 0x500:             // CD-ROM and the optical kinds after it
    case 0x501:
    case 0x502:
    case 0x600:
    case 0x601:
    case 0x602: return 63;
    // A kind without a case of its own still gets an icon.
    default: return 61;
  }
}

// Either bit is enough, so an alias folder is opened like a folder and IsFile is false for it.
bool FileChooserRow::IsFolder() const { return (kind & (FileKindFolder | FileKindAliasFolder)) != 0; }

// The sort is stable: names that compare as equal keep the order in which the listing gave them.
void SortChooserRows(std::vector<FileChooserRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const FileChooserRow& a, const FileChooserRow& b) {
    return CompareText(a.name.Chars(), a.name.Length(), b.name.Chars(), b.name.Length()) < 0;
  });
}

void ChooserList::SetRows(std::vector<FileChooserRow> rows) {
  rows_ = std::move(rows);
  // The old selection goes before the new count is set, so no index into the previous rows
  // survives.
  SelectRow(-1);
  SetRowCount(static_cast<int32_t>(rows_.size()));
  GetScroller().ScrollToTop();
  if (owner) InvalidateWholeView(this);
}

// Names are compared with == and not with CompareText, so a name that merely sorts as equal does
// not match. Of several matches the topmost wins.
int32_t ChooserList::FindRow(const PString& name, uint16_t style) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].style == style && rows_[i].name.View() == name.View()) return static_cast<int32_t>(i);
  return -1;
}

void ChooserList::MouseDown(const MouseEvent& event) {
  // Recorded before the base class handles the press, so a command sent from there already finds
  // the state of this press.
  pressWasDouble_ = (event.modifiers & ModDoubleClick) != 0;
  ListView::MouseDown(event);
}

void ChooserList::Draw(Canvas& canvas, const Rect& update, uint32_t extra) {
  // The scroller leaves the content to the list: the icon column and the name column
  // run down to its bottom, also below the last row.
  Rect content = GetScroller().ContentRect();
  Rect saved = CanvasGetClip(&canvas);
  CanvasIntersectClip(&canvas, RectIntersect(content, update));
  // With content from 0 to 300 the icon column fills 0 to 40 and the name column 40 to 300.
  const int32_t split = content.left + ChooserIconColumn;
  CanvasSetColour(&canvas, LookColour(IconColumnEntry));
  CanvasFillRect(&canvas, {content.left, content.top, std::min(split, content.right), content.bottom});
  CanvasSetColour(&canvas, LookColour(BackgroundEntry));
  CanvasFillRect(&canvas, {split, content.top, content.right, content.bottom});
  // ListView must start with the caller's clip, not the narrowed one.
  CanvasSetClip(&canvas, saved);
  ListView::Draw(canvas, update, extra);
}

void ChooserList::DrawRow(Canvas& canvas, const Rect& rect, int32_t row, uint32_t state) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
  const FileChooserRow& r = rows_[static_cast<size_t>(row)];
  const bool selected = state & LookSelected;
  const bool focused = state & LookFocused;
  // Neighbouring rows share their frame lines.
  const Rect frameRect{rect.left, rect.top, rect.right, rect.bottom + 1};
  // A row from 34 to 68 is framed from 34 to 69, so its bottom line lies at 68, where a row
  // starting there draws its top line. The inside leaves that one-pixel frame free.
  const Rect inside{frameRect.left + 1, frameRect.top + 1, frameRect.right - 1, frameRect.bottom - 1};
  CanvasSetColour(&canvas, LookColour(IconColumnEntry));
  CanvasFillRect(&canvas, {inside.left, inside.top, rect.left + ChooserIconColumn, inside.bottom});
  CanvasSetColour(&canvas, LookColour(BackgroundEntry));
  CanvasFillRect(&canvas, {rect.left + ChooserIconColumn, inside.top, inside.right, inside.bottom});
  CanvasSetColour(&canvas, LookColour(RowFrameEntry));
  CanvasFrameRect(&canvas, frameRect, 1);
  if (selected) {
    CanvasSetColour(&canvas, LookColour(SelectionEntry));
    if (focused)
      CanvasFillRect(&canvas, inside);
    else
      CanvasFrameRect(&canvas, inside, 2);
  }

  // The blended icon belongs only on the filled highlight; an unfocused selection is an outline,
  // with the plain column colour still behind the icon.
  const Rect iconRect{rect.left, rect.top, rect.left + ChooserIconColumn, rect.bottom};
  if (selected && focused)
    DrawSelectedIcon(r.icon, canvas, iconRect, LookColour(SelectionEntry));
  else
    DrawIcon(r.icon, canvas, iconRect);

  const Rect nameRect{rect.left + ChooserNameLeft, rect.top, rect.right - 4, rect.bottom};
  // Entries 16 and 18, unless a scheme makes them unreadable on the row.
  CanvasSetColour(&canvas, ListRowTextColour(state & (LookSelected | LookFocused)));
  DrawTextTruncated(&canvas, r.style, nameRect, r.name.bytes + 1, r.name.Length(), TextAlignMiddle);
}

}  // namespace tandrel
