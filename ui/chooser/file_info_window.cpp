#include "ui/chooser/file_info_window.h"

#include <string>
#include <string_view>

#include "base/file_info.h"
#include "base/file_item.h"
#include "base/file_types.h"
#include "base/format_number.h"
#include "base/time_text.h"
#include "ui/chooser/chooser_location.h"
#include "ui/chooser/file_chooser.h"
#include "ui/controls/label.h"
#include "ui/controls/popup_button.h"
#include "ui/controls/standard_icon.h"
#include "ui/text/text_field.h"
#include "ui/view/container_view.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

constexpr int32_t Width = 320;
constexpr int32_t Height = 270;
constexpr uint32_t Style = PlaceCentred | WindowCloseBox;
constexpr uint32_t NumberOptions = 0xA00;  // grouped
constexpr uint32_t DateOptions = CalendarLocalTime | CalendarSeconds | CalendarShortDate;
constexpr uint16_t TypeNameCapacity = 63;

constexpr uint8_t TypeLabel[] = "\x05Type:";
constexpr uint8_t SizeLabel[] = "\x05Size:";
constexpr uint8_t CreatedLabel[] = "\x08" "Created:";
constexpr uint8_t ModifiedLabel[] = "\x09Modified:";
constexpr uint8_t LocationLabel[] = "\x09Location:";
constexpr uint8_t CommentsLabel[] = "\x09" "Comments:";

void AddText(ContainerView* root, const Rect& frame, std::string_view text, uint16_t style = 0) {
  CreateLabel(root, frame, OptionVisible, reinterpret_cast<const uint8_t*>(text.data()), text.size(), style, style);
}

std::string DateText(Time time) {
  char text[64];
  return std::string(text, FormatTime(time, text, sizeof text, DateOptions));
}

// The folder that holds the item and each further parent up to the top.
void FillLocation(PopupButton* location, const FileItem* item) {
  const std::vector<std::string> names = ChooserParentNames(item);
  if (names.empty()) return;
  location->title = PString::From(names.front());
  for (const std::string& name : names) {
    ControlMenuItem entry;
    entry.text = name;
    location->Menu().AddItem(entry);
  }
}

}  // namespace

const char* FileInfoTitle(uint32_t kind) {
  if (kind & FileKindAlias) return "Alias Info";
  if (kind & FileKindFolder) return "Folder Info";
  if (kind & FileKindVolume) return "Volume Info";
  return "File Info";
}

PString FileInfoSizeText(uint64_t size) {
  char shortText[16], exact[32];
  const size_t shortLength = FormatByteSize(size, shortText, sizeof shortText);
  const size_t exactLength = FormatNumber64(size, exact, sizeof exact, NumberOptions);
  std::string text(shortText, shortLength);
  text += " (";
  text.append(exact, exactLength);
  text += ")";
  return PString::From(text);
}

FileInfoWindow* OpenFileInfoWindow(const FileChooserRow& row, FileItem* shownFolder, NoticeHandler onCommand) {
  OwnedFile item(row.IsVolume() || !shownFolder
                     ? FileOpenItem(row.volume, nullptr, 0, nullptr, FileFlagRead)
                     : FileOpenItem(FileLocationOf(shownFolder), nullptr, 0, row.name.Ref(), FileFlagRead));
  PString name, typeName, comment;
  FileInfo info;
  info.name = name.Ref();
  info.typeName = typeName.Ref();
  info.comment = comment.Ref();
  FileGetInfo(item.get(), &info);
  uint32_t kind = info.kindFlags;
  uint16_t icon = FileTypeIcon(typeName.Ref());
  if (row.IsVolume()) {
    // A volume is shown by the name and icon of its row.
    kind = FileKindVolume;
    name = row.name;
    typeName = PString::From("volume");
    icon = row.icon;
  }
  typeName.bytes[0] = static_cast<uint8_t>(std::min<size_t>(typeName.Length(), TypeNameCapacity));

  WindowOwner<FileInfoWindow> window =
      CreateWindow<FileInfoWindow>({0, 0, Width, Height}, Style, FileInfoTitle(kind), DeferredWindowEvent);
  window->closeCommand = ChooserCmdCloseInfo;
  window->commandHandler = std::move(onCommand);
  auto* root = CreateView<ContainerView>(window.get(), {0, 0, Width, Height}, OptionVisible);
  root->returnCommand = ChooserCmdCloseInfo;
  root->escapeCommand = ChooserCmdCloseInfo;

  CreateStandardIcon(root, {10, 10, 42, 42}, OptionVisible, icon);
  AddText(root, {50, 20, 320, 36}, name.View(), row.style);
  CreateConstLabel(root, {10, 50, 80, 66}, OptionVisible, TypeLabel, 0, 0);
  AddText(root, {90, 50, 320, 66}, typeName.View());
  CreateConstLabel(root, {10, 70, 80, 86}, OptionVisible, SizeLabel, 0, 0);
  AddText(root, {90, 70, 310, 86}, FileInfoSizeText(info.size).View());
  CreateConstLabel(root, {10, 90, 80, 106}, OptionVisible, CreatedLabel, 0, 0);
  AddText(root, {90, 90, 310, 106}, DateText(info.created));
  CreateConstLabel(root, {10, 110, 80, 126}, OptionVisible, ModifiedLabel, 0, 0);
  AddText(root, {90, 110, 310, 126}, DateText(info.modified));
  CreateConstLabel(root, {10, 132, 80, 148}, OptionVisible, LocationLabel, 0, 0);
  PopupButton* location = CreatePopupButton(root, {90, 130, 310, 150}, OptionVisible, 0, 1);
  FillLocation(location, item.get());
  CreateConstLabel(root, {10, 160, 100, 176}, OptionVisible, CommentsLabel, 0, 0);
  TextField* comments = CreateTextField(root, {10, 180, 310, 260}, OptionVisible, 0, 0, EditorReadOnly);
  comments->SetText(comment.Ref() + 1, comment.Length());
  comments->SetFont(row.style);

  PlatformShow(window->platform);
  return window.release();
}

}  // namespace tandrel
