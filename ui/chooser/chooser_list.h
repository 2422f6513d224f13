// The file chooser's list: one row per volume or folder entry, drawn as an icon
// column and a name, in the list colours of the appearance. It keeps the rows and
// their meaning; the chooser decides what they show.
#pragma once

#include <cstdint>
#include <vector>

#include "base/file_location.h"
#include "base/pstring.h"
#include "ui/text/list_view.h"

namespace tandrel {

struct FileChooserRow {
  FileLocation volume = 0;  // volume rows only
  uint32_t kind = 0;        // kind flags of the entry (file_info.h)
  uint16_t icon = 0;
  uint16_t style = 0;       // the name's font
  PString name;

  bool IsVolume() const { return volume != 0; }
  bool IsFolder() const;
  bool IsFile() const { return !IsVolume() && !IsFolder(); }
};

// The width of the icon column and where the name starts.
constexpr int32_t ChooserIconColumn = 40;
constexpr int32_t ChooserNameLeft = 44;

class ChooserList : public ListView {
 public:
  // Replaces every row; the selection is cleared and the list scrolled to its top.
  void SetRows(std::vector<FileChooserRow> rows);
  const std::vector<FileChooserRow>& RowsShown() const { return rows_; }
  // The row of that name and style, or -1.
  int32_t FindRow(const PString& name, uint16_t style) const;

  // Whether the last press on the list was the second click of a double click.
  bool PressWasDoubleClick() const { return pressWasDouble_; }

  void MouseDown(const MouseEvent& event) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void DrawRow(Canvas& canvas, const Rect& rect, int32_t row, uint32_t state) override;

 private:
  std::vector<FileChooserRow> rows_;
  bool pressWasDouble_ = false;
};

// The icon of a volume row by the volume's kind code (volume_list.h).
uint16_t ChooserVolumeIcon(uint32_t kind);

// Orders rows by name as people read them: accents and case folded.
void SortChooserRows(std::vector<FileChooserRow>& rows);

}  // namespace tandrel
