/*
 * Runs the window in which a file is chosen: its list shows either one folder or the volumes, and
 * the commands of its controls arrive in HandleCommand. ShowFolder and ShowVolumes replace the
 * rows and keep the location menu, the shown folder and the chosen row in step with them. Finish
 * and Cancel hide the window and send the completion notice but free nothing; the caller takes the
 * result with ChosenFile and ends with DestroyFileChooser. Calls that are given a chooser check it
 * against a set of live ones, and the folder of the last choice is shared by all choosers.
 */
#include "ui/chooser/file_chooser.h"

#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_info.h"
#include "base/file_types.h"
#include "base/folder_list.h"
#include "base/live_set.h"
#include "base/volume_list.h"
#include "sound/sound_beep.h"
#include "ui/chooser/chooser_list.h"
#include "ui/chooser/chooser_location.h"
#include "ui/window/deferred_window.h"
#include "ui/chooser/file_info_window.h"
#include "ui/controls/label.h"
#include "ui/controls/popup_button.h"
#include "ui/controls/push_button.h"
#include "ui/view/container_view.h"
#include "ui/view/key_codes.h"
#include "ui/window/drag_data.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

constexpr uint32_t ChooserTag = 0x46434852;  // "FCHR"
constexpr int32_t Width = 370;
constexpr int32_t Height = 380;
constexpr uint32_t Style = PlaceCentred | WindowResizable | WindowZoomBox | WindowCloseBox;
constexpr int32_t ZoomWidth = 420;
constexpr int32_t ZoomHeight = 650;
constexpr uint32_t FolderFlags = FileFlagRead;
// FileFlagNoneAtTop lets FileParent answer null above the top of a volume, which GoUp and
// OpenRemembered take as their end.
constexpr uint32_t ParentFlags = FileFlagRead | FileFlagNoneAtTop;
// What ChosenFile passes on of the caller's open flags.
constexpr uint32_t OpenFlagsMask = 0x410F;

constexpr uint32_t ListScrollerOptions = ScrollerVerticalBar | ScrollerNoBackground;
constexpr int32_t RowHeight = 34;
constexpr uint32_t ListOptions = RowClickActs | RowContextClicks | RowExtraPixel;
constexpr uint32_t LocationMenuStyle = 2;
// With all four edges following, a button keeps its size and moves with the window's bottom right
// corner.
constexpr uint32_t FollowBottomRight =
    LayoutLeftFollowsRight | LayoutTopFollowsBottom | LayoutRightFollowsRight | LayoutBottomFollowsBottom;

// A PString: the first byte is the length, 14. The literal is split because the C of Choose would
// otherwise be read as another digit of the hex escape.
constexpr uint8_t DefaultPrompt[] = "\x0E" "Choose a file:";
constexpr char ChooseTitle[] = "Choose";
constexpr char CancelTitle[] = "Cancel";
constexpr char VolumesItem[] = "Volumes";

LiveSet<FileChooser>& LiveChoosers() {
  // Never destroyed (see LiveSet).
  static LiveSet<FileChooser>& live = *new LiveSet<FileChooser>;
  return live;
}

// The folder of the last choice, shared by every chooser.
OwnedFile& LastFolder() {
  // Empty until a chooser first finishes over a folder.
  static OwnedFile folder;
  return folder;
}

std::function<void()>& Beep() {
  static std::function<void()> beep = SoundBeep;
  return beep;
}

}  // namespace

struct FileChooser : DeferredWindow {
  // Set once the chooser is completely built and cleared when its destruction starts.
  uint32_t tag = 0;
  FileChooserHandler handler;
  Window* completionContext = nullptr;
  uint32_t completionCommand = 0;
  uint32_t openFlags = 0;
  ChooserList* list = nullptr;
  PopupButton* location = nullptr;
  FileInfoWindow* info = nullptr;
  OwnedFile shown;  // none while the volume list is shown
  // An index into the list's rows, or -1 for none. It goes back to -1 whenever the rows are
  // replaced and when ChosenFile has read it.
  int32_t chosenRow = -1;
  bool clickOpenedFolder = false;  // the last click on a row showed another folder
  // Meaningful only while zoomed is true.
  Rect unzoomed;
  bool zoomed = false;
};

namespace {

FileChooser& Checked(FileChooser* chooser) {
  FileChooser& c = LiveChoosers().Checked(chooser);
  if (c.tag != ChooserTag) RaiseError(ErrInvalidObject);
  return c;
}

// The first name is the place shown now, and it becomes the selected item. An item's index is
// therefore the number of levels it lies above that place, which HandleCommand relies on.
void SetLocationMenu(FileChooser& chooser, const std::vector<std::string>& names) {
  ControlMenu& menu = chooser.location->Menu();
  menu.RemoveAllItems();
  for (const std::string& name : names) {
    ControlMenuItem item;
    item.text = name.substr(0, PStringMax);
    menu.AddItem(item);
  }
  menu.SelectItem(0);
  InvalidateWholeView(chooser.location);
}

// Every step that can fail comes before anything changes, so a folder that cannot
// be listed leaves the chooser showing what it showed.
void ShowFolder(FileChooser& chooser, OwnedFile folder) {
  size_t size = 0;
  MemBlock block = FolderList(folder.get(), 0, &size);
  std::vector<FileChooserRow> rows;
  const uint32_t count = FileListCount(block.get());
  const FileInfo* records = FileListRecords(block.get());
  rows.reserve(count);
  // The style stays 0 and volume stays 0: DropItem looks rows up by style 0, and a volume of 0 is
  // what tells these rows from volume rows.
  for (uint32_t i = 0; i < count; ++i) {
    FileChooserRow row;
    row.kind = records[i].kindFlags;
    row.icon = FileTypeIcon(records[i].typeName);
    PStringCopy(row.name.Ref(), records[i].name);
    rows.push_back(row);
  }
  SortChooserRows(rows);

  // For a folder Letters inside Work on a volume whose top is Main, the menu reads Letters, Work,
  // Main, Volumes. Picking Main gives index 2, two levels up; Volumes, index 3, is the last item
  // and leads to the volume list.
  std::vector<std::string> names{ChooserItemName(folder.get())};
  for (std::string& name : ChooserParentNames(folder.get())) names.push_back(std::move(name));
  names.push_back(VolumesItem);

  chooser.list->SetRows(std::move(rows));
  SetLocationMenu(chooser, names);
  // Moved only now, because the names above are read from folder.
  chooser.shown = std::move(folder);
  chooser.chosenRow = -1;
}

void ShowVolumes(FileChooser& chooser) {
  size_t size = 0;
  MemBlock block = VolumeList(&size);
  std::vector<FileChooserRow> rows;
  const uint32_t count = FileListCount(block.get());
  const FileInfo* records = FileListRecords(block.get());
  for (uint32_t i = 0; i < count; ++i) {
    FileChooserRow row;
    // The location makes IsVolume true, and OpenRow opens the volume by it. The rows keep the
    // order of VolumeList; they are not sorted.
    row.volume = records[i].location;
    row.kind = FileKindVolume;
    row.icon = ChooserVolumeIcon(VolumeKind(records[i]));
    PStringCopy(row.name.Ref(), records[i].name);
    rows.push_back(row);
  }
  chooser.list->SetRows(std::move(rows));
  // A menu of one item has 0 as its last index, so no pick from it does anything.
  SetLocationMenu(chooser, {VolumesItem});
  chooser.shown.reset();
  chooser.chosenRow = -1;
}

// Up n levels from the folder shown; above the top is the volume list.
void GoUp(FileChooser& chooser, int32_t levels) {
  if (!chooser.shown) return;
  // The first level is taken here, so the loop starts at 1: for levels 2 it runs once, two parents
  // in all. Running out of parents early ends in the volume list.
  OwnedFile folder(FileParent(FileLocationOf(chooser.shown.get()), ParentFlags));
  for (int32_t i = 1; i < levels && folder; ++i)
    folder.reset(FileParent(FileLocationOf(folder.get()), ParentFlags));
  if (folder)
    ShowFolder(chooser, std::move(folder));
  else
    ShowVolumes(chooser);
}

// The result travels in both kind and argument. Without a handler the notice goes to the
// application instead.
void SendCompletion(FileChooser& chooser, uint32_t result, uint32_t modifiers) {
  ViewNotice notice;
  notice.window = chooser.completionContext;
  notice.view = &chooser;
  notice.command = chooser.completionCommand;
  notice.kind = result;
  notice.argument = static_cast<int32_t>(result);
  notice.modifiers = modifiers;
  if (chooser.handler)
    chooser.handler(chooser.completionContext, notice);
  else
    DeliverAppNotice(notice);
}

void Finish(FileChooser& chooser, uint32_t modifiers) {
  // A row already set by OpenRow or by the context menu takes precedence over the selection. With
  // neither, the window beeps and stays open.
  if (chooser.chosenRow < 0) chooser.chosenRow = chooser.list->SelectedRow();
  if (chooser.chosenRow < 0) {
    if (Beep()) Beep()();
    return;
  }
  // Over the volume list there is no folder to remember: the last one stays.
  if (chooser.shown)
    LastFolder().reset(FolderOpen(FileLocationOf(chooser.shown.get()), nullptr, 0, nullptr, FolderFlags));
  // Only hidden, not closed: ChosenFile still needs the rows and the shown folder. The remembered
  // folder was opened separately for that reason, so shown stays with the chooser.
  PlatformHide(chooser.platform);
  SendCompletion(chooser, ChooserFinished, modifiers);
}

void Cancel(FileChooser& chooser, uint32_t modifiers) {
  PlatformHide(chooser.platform);
  SendCompletion(chooser, ChooserCancelled, modifiers);
}

// Returns whether another folder is shown now.
bool OpenRow(FileChooser& chooser, int32_t index, uint32_t modifiers) {
  const auto& rows = chooser.list->RowsShown();
  if (index < 0 || static_cast<size_t>(index) >= rows.size()) return false;
  // A copy, since ShowFolder replaces the rows that a reference would point into.
  const FileChooserRow row = rows[static_cast<size_t>(index)];
  if (row.IsVolume()) {
    ShowFolder(chooser, OwnedFile(FolderOpen(row.volume, nullptr, 0, nullptr, FolderFlags)));
    return true;
  }
  if (row.IsFolder()) {
    // A folder row carries only a name, which means something only relative to the folder shown.
    if (!chooser.shown) return false;
    ShowFolder(chooser,
               OwnedFile(FolderOpen(FileLocationOf(chooser.shown.get()), nullptr, 0, row.name.Ref(), FolderFlags)));
    return true;
  }
  // A file ends the choice. The list still shows the same folder, hence false.
  chooser.chosenRow = index;
  Finish(chooser, modifiers);
  return false;
}

void CloseInfo(FileChooser& chooser) {
  // The pointer is cleared before the window is destroyed, so nothing that runs meanwhile can find
  // it and close it a second time.
  FileInfoWindow* info = chooser.info;
  chooser.info = nullptr;
  DestroyDeferredWindow(info);
}

void OpenInfo(FileChooser& chooser, int32_t index) {
  const auto& rows = chooser.list->RowsShown();
  if (index < 0 || static_cast<size_t>(index) >= rows.size()) return;
  // A chooser has at most one info window; a new one replaces the old.
  CloseInfo(chooser);
  FileChooser* raw = &chooser;
  chooser.info = OpenFileInfoWindow(rows[static_cast<size_t>(index)], chooser.shown.get(),
                                    [raw](Window& window, const ViewNotice& notice) {
                                      // The comparison ignores a late notice from an info window
                                      // that has since been replaced. The raw pointer holds
                                      // because the chooser closes its info window when it is
                                      // disposed of.
                                      if (notice.command == ChooserCmdCloseInfo && raw->info == &window)
                                        CloseInfo(*raw);
                                    });
}

void HandleCommand(FileChooser& chooser, const ViewNotice& notice) {
  switch (notice.command) {
    case ChooserCmdOpenRow: {
      // A row opens with one click; the second click of a habitual double click
      // lands in the folder the first one opened and must not open a row there.
      const bool secondClick = chooser.clickOpenedFolder && chooser.list->PressWasDoubleClick();
      // Cleared on every row click, so one opened folder swallows at most one second click.
      chooser.clickOpenedFolder = false;
      if (secondClick) break;
      chooser.clickOpenedFolder = OpenRow(chooser, notice.argument, notice.modifiers);
      break;
    }
    case ChooserCmdLocation: {
      const int32_t last = static_cast<int32_t>(chooser.location->Menu().ItemCount()) - 1;
      // Index 0 is the place already shown, so picking it changes nothing.
      if (notice.argument <= 0 || notice.argument > last) break;
      if (notice.argument == last)
        ShowVolumes(chooser);
      else
        GoUp(chooser, notice.argument);
      break;
    }
    case ChooserCmdChoose: Finish(chooser, notice.modifiers); break;
    case ChooserCmdCancel: Cancel(chooser, notice.modifiers); break;
    case ChooserCmdParent: GoUp(chooser, 1); break;
    case ChooserCmdGetInfo: OpenInfo(chooser, notice.argument); break;
    case ChooserCmdChooseRow:
      // The row comes from the context menu and need not be the selected one, so it is set as
      // chosen before Finish looks at the selection.
      if (notice.argument >= 0 && static_cast<size_t>(notice.argument) < chooser.list->RowsShown().size()) {
        chooser.chosenRow = notice.argument;
        Finish(chooser, notice.modifiers);
      }
      break;
    case ChooserCmdReturn:
      // Return acts on the selected row as a click does: it enters a folder or volume and finishes
      // on a file.
      if (chooser.list->SelectedRow() >= 0)
        OpenRow(chooser, chooser.list->SelectedRow(), notice.modifiers);
      else
        Finish(chooser, notice.modifiers);
      break;
    default: break;
  }
}

void Zoom(FileChooser& chooser) {
  if (chooser.zoomed) {
    chooser.zoomed = false;
    SetWindowFrame(&chooser, chooser.unzoomed, PlaceInside);
    return;
  }
  // Read before the resize, which would lose it. Zooming back restores the position as well as the
  // size.
  chooser.unzoomed = PlatformGetFrame(chooser.platform);
  ResizeWindow(&chooser, ZoomWidth, ZoomHeight, PlaceInside);
  chooser.zoomed = true;
}

// Looks at the first path alone and does not touch the file system, since it runs on each drag
// movement. A path of 4096 bytes or more is refused.
bool CarriesItem(const DragData* data) {
  if (!data || data->Paths().empty()) return false;
  const std::string& path = data->Paths().front();
  return !path.empty() && path.size() < 4096;
}

// A dropped folder is shown itself; anything else in its folder, selected.
bool DropItem(FileChooser& chooser, DragData* data) {
  if (!CarriesItem(data)) return false;
  OwnedFileItem item = DragDataFile(data, 0);
  if (!item) return false;
  if (FileItemKind(item.get()) == FileKindFolder) {
    // Ownership passes from the dropped item to the chooser, which keeps it as the shown folder.
    ShowFolder(chooser, OwnedFile(item.release()));
    return true;
  }
  const PString name = PString::From(ChooserItemName(item.get()));
  ShowFolder(chooser, OwnedFile(FileParent(FileLocationOf(item.get()), FileFlagRead)));
  // Searched after ShowFolder, because that call fills the rows and clears the selection. If the
  // listing lacks the item, the folder is shown with nothing selected.
  const int32_t row = chooser.list->FindRow(name, 0);
  if (row >= 0) {
    chooser.list->SelectRow(row);
    chooser.list->ScrollRowIntoView(row);
    chooser.list->RepaintRow(row);
  }
  return true;
}

// The chooser's content: takes file-system items dragged onto any part of it.
class ChooserRoot : public ContainerView {
 public:
  // Null until BuildControls sets it; a drop before that is refused.
  FileChooser* chooser = nullptr;

  bool DragEnter(const DragEvent& event) override {
    flags |= FlagDragOver;
    return CarriesItem(event.data);
  }
  bool DragOver(const DragEvent& event) override { return CarriesItem(event.data); }
  void DragLeave(const DragEvent&) override { flags &= ~FlagDragOver; }
  bool Drop(const DragEvent& event) override {
    flags &= ~FlagDragOver;
    return chooser && DropItem(*chooser, event.data);
  }
};

void BuildControls(FileChooser& chooser, const uint8_t* prompt, uint16_t promptStyle) {
  auto* root = CreateView<ChooserRoot>(&chooser, {0, 0, Width, Height}, OptionVisible);
  root->chooser = &chooser;
  // Return has a command of its own, apart from the default button's: it may enter the selected
  // folder, while the button always finishes.
  root->returnCommand = ChooserCmdReturn;
  root->escapeCommand = ChooserCmdCancel;

  // A null prompt and one of length 0 both give the default. The text starts after the length
  // byte.
  const uint8_t* text = prompt && prompt[0] ? prompt : DefaultPrompt;
  CreateLabel(root, {10, 7, 370, 23}, OptionVisible | LayoutRightFollowsRight, text + 1, text[0], promptStyle,
              promptStyle);
  chooser.location = CreatePopupButton(root, {10, 30, 290, 50}, OptionVisible, ChooserCmdLocation, LocationMenuStyle);
  chooser.list = CreateListView<ChooserList>(root, {10, 60, 360, 338},
                                             OptionVisible | LayoutRightFollowsRight | LayoutBottomFollowsBottom,
                                             ChooserCmdOpenRow, ListScrollerOptions, RowHeight, ListOptions);
  chooser.list->onContextMenu = [](ListView&, ContextMenu& menu, int32_t row, uint32_t) {
    // A click on no row has nothing to inspect or choose.
    if (row < 0) return false;
    menu.Add("Get Info", ChooserCmdGetInfo);
    menu.AddSeparator();
    menu.Add("Choose", ChooserCmdChooseRow);
    return true;
  };
  CreatePushButton(root, {254, 347, 340, 373}, OptionVisible | OptionDefaultButton | FollowBottomRight,
                   ChooserCmdChoose, reinterpret_cast<const uint8_t*>(ChooseTitle), sizeof ChooseTitle - 1, 0, 0);
  CreatePushButton(root, {150, 350, 230, 370}, OptionVisible | FollowBottomRight, ChooserCmdCancel,
                   reinterpret_cast<const uint8_t*>(CancelTitle), sizeof CancelTitle - 1, 0, 0);
  root->SetFocusChild(chooser.list);
}

// The remembered folder, or the nearest folder above it that is still there: a
// folder removed since the last choice must not keep every chooser from opening.
OwnedFile OpenRemembered() {
  FileItem* last = LastFolder().get();
  if (!last) return nullptr;
  // Keeps the parent open while its location is in use for the next attempt.
  OwnedFile above;
  FileLocation at = FileLocationOf(last);
  for (;;) {
    try {
      return OwnedFile(FolderOpen(at, nullptr, 0, nullptr, FolderFlags));
    } catch (const SError& error) {
      // Only errors that say the folder is gone lead upwards; any other is passed on to the
      // caller.
      if (error.code != ErrFsNoSuchFolder && error.code != ErrFsNotFolder && error.code != ErrFsNoSuchFile) throw;
    }
    // With Letters remembered inside Work and since removed, the first open fails, above becomes
    // Work, and the second pass opens that. Null above the top makes ChooseFile show the volumes.
    above.reset(FileParent(at, ParentFlags));
    if (!above) return nullptr;
    at = FileLocationOf(above.get());
  }
}

}  // namespace

FileChooser* ChooseFile(FileChooserHandler handler, Window* context, uint32_t command, uint32_t openFlags,
                        const uint8_t* prompt, uint16_t promptStyle) {
  // The owner holds the window until the release at the end, so an error raised while building or
  // listing leaves no half-made chooser behind.
  WindowOwner<FileChooser> chooser = CreateWindow<FileChooser>({0, 0, Width, Height}, Style, "Choose File",
                                                               DeferredWindowEvent);
  chooser->handler = std::move(handler);
  chooser->completionContext = context;
  chooser->completionCommand = command;
  chooser->openFlags = openFlags;
  // The close box cancels, so the caller gets its completion notice in that case too.
  chooser->closeCommand = ChooserCmdCancel;
  PlatformSetSizeLimits(chooser->platform, 300, 200, 32767, 32767);
  SetShortcuts(chooser.get(), {{ChooserCmdParent, KeyUp, static_cast<uint16_t>(ShortcutKeyCode | ModControlOrCommand)}});
  FileChooser* raw = chooser.get();
  chooser->commandHandler = [raw](Window&, const ViewNotice& notice) { HandleCommand(*raw, notice); };
  chooser->onBox = [raw](Window&, uint32_t, int which) {
    if (which == 0)
      Zoom(*raw);
    else
      PlatformMinimise(raw->platform);
  };
  chooser->onDispose = [](Window& window) {
    auto& c = static_cast<FileChooser&>(window);
    // The info window goes first, since its callback points back at this chooser.
    CloseInfo(c);
    c.shown.reset();
  };
  BuildControls(*chooser, prompt, promptStyle);

  if (OwnedFile folder = OpenRemembered())
    ShowFolder(*chooser, std::move(folder));
  else
    ShowVolumes(*chooser);

  // Tag and registration come after the steps that build and fill the window, so Checked accepts
  // only a finished chooser.
  chooser->tag = ChooserTag;
  LiveChoosers().Insert(raw);
  PlatformShow(chooser->platform);
  return chooser.release();
}

OwnedFile ChosenFile(FileChooser* chooser, PString* name, uint16_t* style, uint32_t* kind) {
  FileChooser& c = Checked(chooser);
  // The outputs are cleared first, so each return of null leaves them empty, and so does an error
  // from FileOpen.
  if (name) *name = PString();
  if (style) *style = 0;
  if (kind) *kind = 0;
  const int32_t index = c.chosenRow;
  // The choice is used up by reading it: a second call returns null until the user chooses again.
  c.chosenRow = -1;
  const auto& rows = c.list->RowsShown();
  if (index < 0 || static_cast<size_t>(index) >= rows.size() || !c.shown) return nullptr;
  const FileChooserRow& row = rows[static_cast<size_t>(index)];
  // A chosen folder or volume row is not opened; the caller gets null.
  if (!row.IsFile()) return nullptr;
  OwnedFile file(FileOpen(FileLocationOf(c.shown.get()), nullptr, 0, row.name.Ref(), c.openFlags & OpenFlagsMask));
  if (name) *name = row.name;
  if (style) *style = row.style;
  if (kind) *kind = row.kind;
  return file;
}

// After finishing the window is hidden; bringing it back shows it again.
void BringFileChooserToFront(FileChooser* chooser) {
  PlatformWindow* platform = Checked(chooser).platform;
  if (PlatformStatus(platform) == PlatformStatusHidden)
    PlatformShow(platform);
  else
    PlatformBringToFront(platform);
}

void DestroyFileChooser(FileChooser* chooser) {
  // Membership is tested first, so a pointer that is no longer live is not dereferenced. Null or a
  // chooser already destroyed is ignored.
  if (!LiveChoosers().Contains(chooser) || chooser->tag != ChooserTag) return;
  chooser->tag = 0;
  // Removed before the window goes, so a repeated call during the destruction does nothing.
  LiveChoosers().Erase(chooser);
  DestroyDeferredWindow(chooser);
}

Window* FileChooserWindow(FileChooser* chooser) { return &Checked(chooser); }

// An empty function brings SoundBeep back.
void SetChooserBeep(std::function<void()> beep) { Beep() = beep ? std::move(beep) : SoundBeep; }

// The pointer is only lent: the next finished choice over a folder, or forgetting the folder,
// closes what it points to.
FileItem* RememberedChooserFolder() { return LastFolder().get(); }
void ForgetRememberedChooserFolder() { LastFolder().reset(); }

}  // namespace tandrel
