/*
 * Drives the file chooser as a user would, with clicks, keys, drops and menu choices on a test
 * screen, and checks the rows, the location menu, the windows and the notice that ends a choice.
 * Tests usually open a chooser with Open(), move it to a folder of a temporary tree with
 * ShowByDrop(), act on a row, and then read the notices gathered in done and the file that
 * ChosenFile() hands over. The remembered folder, the beep and the context menu opener are shared
 * by choosers and outlive them, so the fixture resets them between tests. Input is followed by
 * screen.Settle() where a window has to open or repaint before it is looked at.
 */
#include "ui/chooser/file_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_info.h"
#include "base/file_item.h"
#include "base/folder_list.h"
#include "base/volume_list.h"
#include "tests/support/raised_code.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/screen_fixture.h"
#include "ui/chooser/chooser_list.h"
#include "ui/chooser/file_info_window.h"
#include "ui/controls/control_menu.h"
#include "ui/controls/label.h"
#include "ui/look/appearance.h"
#include "ui/controls/popup_button.h"
#include "ui/text/list_context_menu.h"
#include "ui/view/key_codes.h"
#include "ui/window/drag_data.h"

namespace tandrel {
namespace {

using testing::RaisedCode;
using testing::TempFolder;

// Given to ChooseFile and expected back as the command of the notice that ends the chooser,
// whether it finished or was cancelled.
constexpr uint32_t Completion = 77;

class FileChooserTest : public testing::ScreenTest {
 protected:
  FileChooserTest() {
    // A folder remembered by an earlier test would make the first chooser open there and not on
    // the volume list, which several tests take as their starting point.
    ForgetRememberedChooserFolder();
    // The handler holds this, so the destructor has to take it away again before the counter it
    // increments is gone.
    SetChooserBeep([this] { ++beeps; });
    // a/ holds b/ (with c/), two sounds and a text; the names sort with accents and
    // case folded.
    folder.MakeFolder("a");
    folder.MakeFolder("a/b");
    folder.MakeFolder("a/b/c");
    folder.WriteFile("a/Zeta.wav", "RIFF");
    // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the
    // "c" of "cho" would be read as part of \xA9.
    folder.WriteFile("a/\xC3\xA9" "cho.txt", "text");  // écho.txt
    folder.WriteFile("a/alpha.wav", "RIFF");
  }
  ~FileChooserTest() override {
    // Some of these may already have been destroyed by the test. A second DestroyFileChooser on
    // the same pointer is ignored, as HandlesAreChecked shows, so a test need not take its chooser
    // off the list.
    for (FileChooser* c : choosers) DestroyFileChooser(c);
    SetChooserBeep(nullptr);
    SetContextMenuOpener(nullptr);
    ForgetRememberedChooserFolder();
  }

  // Opens a chooser that reports to done and is destroyed with the fixture. The null context given
  // after the handler is what the handler must get back, and the null prompt leaves the default
  // "Choose a file:". The returned chooser shows the remembered folder if there is one, otherwise
  // the volumes.
  FileChooser* Open() {
    FileChooser* c = ChooseFile([this](Window* context, const ViewNotice& n) {
      EXPECT_EQ(context, nullptr);
      done.push_back(n);
    }, nullptr, Completion, FileFlagRead, nullptr, 0);
    choosers.push_back(c);
    screen.Settle();
    return c;
  }
  Window* Win(FileChooser* c) { return FileChooserWindow(c); }
  // The accessors below find the controls by their place among the root's children: prompt 0,
  // location button 1, list 2. The static_casts check nothing, so a change in the order of the
  // children has to be made here too. Only the menu's dynamic_cast would throw on a wrong type.
  ContainerView& RootOf(FileChooser* c) { return static_cast<ContainerView&>(*Win(c)->root); }
  Label* Prompt(FileChooser* c) { return static_cast<Label*>(RootOf(c).Child(0)); }
  PopupButton* Location(FileChooser* c) { return static_cast<PopupButton*>(RootOf(c).Child(1)); }
  ChooserList* List(FileChooser* c) { return static_cast<ChooserList*>(RootOf(c).Child(2)); }
  ListedMenu& LocationMenu(FileChooser* c) { return dynamic_cast<ListedMenu&>(Location(c)->Menu()); }

  std::vector<std::string> Names(FileChooser* c) {
    std::vector<std::string> names;
    for (const FileChooserRow& row : List(c)->RowsShown()) names.emplace_back(row.name.View());
    return names;
  }
  std::vector<std::string> LocationItems(FileChooser* c) {
    std::vector<std::string> items;
    for (size_t i = 0; i < LocationMenu(c).ItemCount(); ++i) items.push_back(LocationMenu(c).Item(i).text);
    return items;
  }
  // Gives -1 when no row has the name, so a test that clicks the result depends on the row being
  // there.
  int32_t RowNamed(FileChooser* c, std::string_view name) {
    return List(c)->FindRow(PString::From(name), 0);
  }
  // Rows are 34 high, so row * 34 + 17 is a row's middle: row 2 gives y = 85 in the list's
  // content. ToOwner turns that into window coordinates, and At into a screen point.
  Point OnRow(FileChooser* c, int32_t row) {
    Point p = List(c)->GetScroller().ToOwner({60, row * 34 + 17});
    return At(Win(c), p.x, p.y);
  }
  // Half of the 370 wide window, and well inside its height of 380.
  Point Middle(FileChooser* c) { return At(Win(c), 185, 200); }

  // Shows a folder by dropping it, as a user would from a file manager.
  void ShowByDrop(FileChooser* c, const std::string& path) {
    // The drag carries no text, only the path. A failed ASSERT leaves just this helper and not the
    // calling test, which then goes on with the folder shown before.
    DragData data(std::nullopt, {path});
    ASSERT_TRUE(screen.DragTo(Middle(c), &data));
    ASSERT_TRUE(screen.DropAt(Middle(c), &data));
  }

  TempFolder folder;
  std::vector<FileChooser*> choosers;
  std::vector<ViewNotice> done;
  int beeps = 0;
};

TEST_F(FileChooserTest, OpensOnTheVolumeListWithItsWindowAndControls) {
  FileChooser* c = Open();
  PlatformWindow* platform = Win(c)->platform;
  EXPECT_EQ(platform->title, "Choose File");
  Rect content = PlatformGetFrame(platform);
  EXPECT_EQ(RectWidth(content), 370);
  EXPECT_EQ(RectHeight(content), 380);
  EXPECT_EQ(PlatformStatus(platform), PlatformStatusFocused);
  EXPECT_TRUE(List(c)->IsFocused());
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(Prompt(c)->Text()), Prompt(c)->TextLength()),
            "Choose a file:");

  // One row per volume, with its location and the icon of its kind.
  size_t size = 0;
  // The records read in the loop lie in this block, so it has to stay in scope until the loop
  // ends.
  MemBlock volumes = VolumeList(&size);
  const uint32_t count = FileListCount(volumes.get());
  ASSERT_EQ(List(c)->RowsShown().size(), count);
  for (uint32_t i = 0; i < count; ++i) {
    const FileInfo& record = FileListRecords(volumes.get())[i];
    const FileChooserRow& row = List(c)->RowsShown()[i];
    EXPECT_EQ(row.volume, record.location);
    EXPECT_EQ(row.icon, ChooserVolumeIcon(VolumeKind(record)));
    EXPECT_TRUE(row.IsVolume());
  }
  EXPECT_EQ(LocationItems(c), std::vector<std::string>{"Volumes"});

  // Information about a volume, by its row.
  ASSERT_GT(count, 0u);
  NotifyOwner(List(c), ChooserCmdGetInfo, NoticeContextChoice, 0, 0);
  screen.Settle();
  // Stops here if no information window took the focus; the lines after it would otherwise look at
  // the chooser itself and send it the Return.
  ASSERT_NE(screen.Focused(), Win(c)->platform->backendId);
  EXPECT_EQ(screen.Find(screen.Focused())->title, "Volume Info");
  screen.KeyDown(KeyReturn, '\r');
  EXPECT_EQ(screen.Focused(), Win(c)->platform->backendId);

  // A volume row opens its top folder.
  std::string mount;
  // The low byte of a row's volume value is the number that VolumeMountPoint takes.
  ASSERT_TRUE(VolumeMountPoint(static_cast<uint8_t>(List(c)->RowsShown()[0].volume & 0xFF), mount));
  screen.Click(OnRow(c, 0));
  // The menu shows the last part of the mount point: "/media/disk" gives "disk". "/" is kept
  // whole, as the part after its only slash is empty.
  const std::string shown = mount == "/" ? mount : mount.substr(mount.rfind('/') + 1);
  EXPECT_EQ(LocationItems(c).front(), shown);
  EXPECT_EQ(LocationItems(c).back(), "Volumes");
  EXPECT_TRUE(done.empty());
}

TEST_F(FileChooserTest, VolumeIconsFollowTheKindCode) {
  // 0x503 comes right after the run 0x500 to 0x502 and yet gets 61, so the low byte counts as well
  // as the high one. Kinds without an icon of their own, 0 among them, also get 61.
  const struct {
    uint32_t kind;
    uint16_t icon;
  } cases[] = {{0x100, 60}, {0x500, 63}, {0x501, 63}, {0x502, 63}, {0x600, 63}, {0x601, 63},
               {0x602, 63}, {0x400, 61}, {0x200, 61}, {0x300, 61}, {0, 61}, {0x503, 61}};
  for (const auto& c : cases) EXPECT_EQ(ChooserVolumeIcon(c.kind), c.icon) << std::hex << c.kind;
}

TEST_F(FileChooserTest, RowsSortWithAccentsAndCaseFolded) {
  std::vector<FileChooserRow> rows;
  for (const char* name : {"zeta", "\xC9" "cho", "alpha", "Eclair", "Alpha", "echo"}) {
    FileChooserRow row;
    row.name = PString::From(name);
    rows.push_back(row);
  }
  SortChooserRows(rows);
  std::vector<std::string> names;
  for (const auto& row : rows) names.emplace_back(row.name.View());
  // Names that are equal once folded still have a fixed order, that of their bytes: "Alpha" (0x41)
  // before "alpha" (0x61), "echo" (0x65) before the one starting with 0xC9. The input has both
  // pairs the other way round, so a sort that merely kept ties in place would fail. "Eclair"
  // follows them because "l" comes after "h".
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "echo", "\xC9" "cho", "Eclair", "zeta"}));

  // A folder on disk shows the same order, with the icon of each entry's type.
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a"));
  // The folder stands among the files by name and is not grouped ahead of them. The accented
  // letter, two bytes on disk, is the single byte 0xE9 in a row's name.
  EXPECT_EQ(Names(c), (std::vector<std::string>{"alpha.wav", "b", "\xE9" "cho.txt", "Zeta.wav"}));
  EXPECT_EQ(List(c)->RowsShown()[0].icon, 20);  // audio
  EXPECT_EQ(List(c)->RowsShown()[1].icon, 40);  // folder
  EXPECT_EQ(List(c)->RowsShown()[2].icon, 18);  // text
  EXPECT_TRUE(List(c)->RowsShown()[1].IsFolder());
}

TEST_F(FileChooserTest, OneClickOpensAFolderAndOneClickOnAFileFinishes) {
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a"));
  screen.Click(OnRow(c, RowNamed(c, "b")));
  EXPECT_EQ(Names(c), std::vector<std::string>{"c"});
  EXPECT_EQ(LocationItems(c)[0], "b");
  EXPECT_TRUE(done.empty());

  // Up again with Command+Up, then a file.
  screen.KeyDown(KeyUp, 0, ModControl | ModControlOrCommand);
  ASSERT_EQ(LocationItems(c)[0], "a");
  screen.Click(OnRow(c, RowNamed(c, "Zeta.wav")), 1, ModShift);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].command, Completion);
  EXPECT_EQ(done[0].view, c);
  EXPECT_EQ(done[0].kind, ChooserFinished);
  // 1 goes with a finished chooser and 2 with a cancelled one, beside the kind that says the same.
  EXPECT_EQ(done[0].argument, 1);
  EXPECT_TRUE(done[0].modifiers & ModShift);
  // Finishing hides the window without destroying it: Find still returns it, and the chooser stays
  // valid for ChosenFile and for being brought to the front again.
  EXPECT_FALSE(screen.Find(Win(c)->platform->backendId)->shown);

  // The file once, opened; then nothing.
  PString name;
  // Starts at a value other than the expected 0, so that the check below proves ChosenFile wrote
  // it.
  uint16_t style = 9;
  uint32_t kind = 0;
  OwnedFile file = ChosenFile(c, &name, &style, &kind);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(name.View(), "Zeta.wav");
  EXPECT_EQ(style, 0);
  EXPECT_EQ(kind, FileKindFile);
  EXPECT_EQ(FileSize(file.get(), 0), 4u);
  // The first call gave the file away to its caller. A further call returns null and also clears
  // the name and kind, so nothing of the earlier answer is left in them.
  EXPECT_EQ(ChosenFile(c, &name, &style, &kind), nullptr);
  EXPECT_EQ(name.Length(), 0u);
  EXPECT_EQ(kind, 0u);

  // Brought back, it can be used again.
  BringFileChooserToFront(c);
  screen.Settle();
  EXPECT_TRUE(screen.Find(Win(c)->platform->backendId)->shown);
}

TEST_F(FileChooserTest, TheSecondClickOfADoubleClickOpensNothingInTheFolderTheFirstOpened) {
  // Gives c a row where the second click lands. With c empty that click could open nothing in any
  // case, and the test would prove nothing.
  folder.MakeFolder("a/b/c/d");
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a/b"));
  const Point p = OnRow(c, 0);
  screen.Click(p);
  ASSERT_EQ(LocationItems(c)[0], "c");
  // The last argument is the click count: this is the second press of a double click, at the point
  // where the first one opened c.
  screen.Press(p, 1, 0, 2);
  screen.Release(p);
  EXPECT_EQ(LocationItems(c)[0], "c");
  // A later click opens as usual.
  screen.AdvanceTime(1000);
  screen.Click(p);
  EXPECT_EQ(LocationItems(c)[0], "d");
}

TEST_F(FileChooserTest, ReturnWithNothingSelectedBeepsAndStays) {
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a"));
  screen.KeyDown(KeyReturn, '\r');
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(screen.Find(Win(c)->platform->backendId)->shown);
  EXPECT_EQ(ChosenFile(c, nullptr, nullptr, nullptr), nullptr);
  // "Choose" as well; with a row selected, Return opens it.
  SendWindowCommand(Win(c), ChooserCmdChoose, 0);
  EXPECT_EQ(beeps, 2);
  // SelectRow only marks the row. A click would open the folder at once and leave nothing for the
  // key to do.
  List(c)->SelectRow(RowNamed(c, "b"));
  screen.KeyDown(KeyPadEnter, 0);
  EXPECT_EQ(Names(c), std::vector<std::string>{"c"});
  EXPECT_TRUE(done.empty());
}

TEST_F(FileChooserTest, ChooseWithAFolderSelectedFinishesWithoutAFile) {
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a"));
  List(c)->SelectRow(RowNamed(c, "b"));
  SendWindowCommand(Win(c), ChooserCmdChoose, 0);
  // The "Choose" command ends the chooser even on a folder, whereas Return with the same row
  // selected opens the folder. A handler therefore has to expect a null file in a finished
  // chooser.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(ChosenFile(c, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(FileChooserTest, LocationMenuListsTheFolderItsParentsAndVolumes) {
  FileChooser* c = Open();
  // Two levels below the top of the file system.
  ShowByDrop(c, "/usr/share");
  EXPECT_EQ(LocationItems(c), (std::vector<std::string>{"share", "usr", "/", "Volumes"}));
  EXPECT_EQ(LocationMenu(c).SelectedItem(), 0);
  // Items count from the shown folder upwards, 0 "share", 1 "usr", 2 "/", so this goes straight up
  // two levels.
  EXPECT_TRUE(LocationMenu(c).Choose(2));
  EXPECT_EQ(LocationItems(c), (std::vector<std::string>{"/", "Volumes"}));
  EXPECT_NE(RowNamed(c, "usr"), -1);
  // Above the top is the volume list.
  screen.KeyDown(KeyUp, 0, ModControl | ModControlOrCommand);
  EXPECT_EQ(LocationItems(c), std::vector<std::string>{"Volumes"});
  EXPECT_TRUE(List(c)->RowsShown().empty() || List(c)->RowsShown()[0].IsVolume());

  // One level up from a/b/c, and "Volumes" from anywhere.
  ShowByDrop(c, folder.PathOf("a/b/c"));
  std::vector<std::string> items = LocationItems(c);
  // The temporary folder's own path stands between "a" and "/", and its depth depends on the
  // machine, so only the first three names are checked.
  ASSERT_GE(items.size(), 5u);
  EXPECT_EQ(items[0], "c");
  EXPECT_EQ(items[1], "b");
  EXPECT_EQ(items[2], "a");
  EXPECT_TRUE(LocationMenu(c).Choose(1));
  EXPECT_EQ(Names(c), std::vector<std::string>{"c"});
  EXPECT_TRUE(LocationMenu(c).Choose(LocationMenu(c).ItemCount() - 1));
  EXPECT_EQ(LocationItems(c), std::vector<std::string>{"Volumes"});
}

TEST_F(FileChooserTest, TheNextChooserOpensWhereTheLastFileWasChosen) {
  FileChooser* first = Open();
  ShowByDrop(first, folder.PathOf("a/b"));
  // Looking into a folder is not enough to have it remembered; a file has to be chosen there.
  EXPECT_EQ(RememberedChooserFolder(), nullptr);
  // Cancel remembers nothing.
  screen.KeyDown(KeyEscape, 27);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].kind, ChooserCancelled);
  EXPECT_EQ(done[0].argument, 2);
  EXPECT_EQ(RememberedChooserFolder(), nullptr);
  DestroyFileChooser(first);

  FileChooser* second = Open();
  EXPECT_EQ(LocationItems(second), std::vector<std::string>{"Volumes"});
  ShowByDrop(second, folder.PathOf("a"));
  screen.Click(OnRow(second, RowNamed(second, "alpha.wav")));
  ASSERT_EQ(done.size(), 2u);
  DestroyFileChooser(second);

  FileChooser* third = Open();
  EXPECT_EQ(LocationItems(third)[0], "a");
  EXPECT_EQ(Names(third).size(), 4u);
  // The close box cancels; the remembered folder stays.
  SendWindowCommand(Win(third), Win(third)->closeCommand, 0);
  EXPECT_EQ(done.back().kind, ChooserCancelled);
  DestroyFileChooser(third);
  FileChooser* fourth = Open();
  EXPECT_EQ(LocationItems(fourth)[0], "a");
}

TEST_F(FileChooserTest, FinishingOverTheVolumeListKeepsTheRememberedFolder) {
  FileChooser* first = Open();
  ShowByDrop(first, folder.PathOf("a"));
  screen.Click(OnRow(first, RowNamed(first, "alpha.wav")));
  DestroyFileChooser(first);

  FileChooser* second = Open();
  ASSERT_EQ(LocationItems(second)[0], "a");
  EXPECT_TRUE(LocationMenu(second).Choose(LocationMenu(second).ItemCount() - 1));
  ASSERT_FALSE(List(second)->RowsShown().empty());
  List(second)->SelectRow(0);
  // This finishes with a volume row selected, so there is no file and no folder to remember. The
  // folder from the first chooser must not be replaced or cleared by it.
  SendWindowCommand(Win(second), ChooserCmdChoose, 0);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(ChosenFile(second, nullptr, nullptr, nullptr), nullptr);
  DestroyFileChooser(second);

  FileChooser* third = Open();
  EXPECT_EQ(LocationItems(third)[0], "a");
}

TEST_F(FileChooserTest, ARemovedRememberedFolderOpensTheNearestOneAbove) {
  FileChooser* first = Open();
  ShowByDrop(first, folder.PathOf("a/b/c"));
  folder.WriteFile("a/b/c/x.wav", "RIFF");
  // The list was read before x.wav was written. Dropping the folder again reads it anew, so that
  // row 0 is the file.
  ShowByDrop(first, folder.PathOf("a/b/c"));
  screen.Click(OnRow(first, 0));
  DestroyFileChooser(first);
  // The order matters: a folder can be removed only when it is empty, so this works from the
  // innermost entry outwards. "a" still holds other files and stays, which makes it the nearest
  // folder left above a/b/c.
  std::remove(folder.PathOf("a/b/c/x.wav").c_str());
  std::remove(folder.PathOf("a/b/c").c_str());
  std::remove(folder.PathOf("a/b").c_str());

  FileChooser* second = Open();
  EXPECT_EQ(LocationItems(second)[0], "a");
}

TEST_F(FileChooserTest, ADroppedFileShowsItsFolderWithTheFileSelectedInView) {
  folder.MakeFolder("many");
  for (int i = 0; i < 30; ++i) folder.WriteFile("many/f" + std::to_string(10 + i) + ".txt", "x");
  FileChooser* c = Open();
  DragData data(std::nullopt, {folder.PathOf("many/f38.txt")});
  EXPECT_TRUE(screen.DragTo(Middle(c), &data));
  // The mark for a drag in progress is on the root view and not on the list, and the drop has to
  // clear it.
  EXPECT_TRUE(RootOf(c).flags & FlagDragOver);
  EXPECT_TRUE(screen.DropAt(Middle(c), &data));
  EXPECT_FALSE(RootOf(c).flags & FlagDragOver);
  EXPECT_EQ(LocationItems(c)[0], "many");
  const int32_t row = RowNamed(c, "f38.txt");
  // The names run from f10 to f39 in order, so f38 is row 38 - 10 = 28.
  ASSERT_EQ(row, 28);
  EXPECT_EQ(List(c)->SelectedRow(), row);
  // Scrolled so that the row is inside the visible part of the list.
  Scroller& scroller = List(c)->GetScroller();
  // The row starts at 28 * 34 = 952 in the content, far below what a window 380 high can show, so
  // the offset has to be above 0 for the row to be in view.
  const int32_t top = row * 34 - scroller.Offset().y;
  EXPECT_GT(scroller.Offset().y, 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(top + 34, RectHeight(scroller.ContentRect()) + 1);
  EXPECT_TRUE(done.empty());

  // Return now chooses the dropped file.
  screen.KeyDown(KeyReturn, '\r');
  ASSERT_EQ(done.size(), 1u);
  PString name;
  EXPECT_NE(ChosenFile(c, &name, nullptr, nullptr), nullptr);
  EXPECT_EQ(name.View(), "f38.txt");
}

TEST_F(FileChooserTest, RowsAreDrawnInTheListColours) {
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a"));
  screen.Settle();
  PlatformWindow* platform = Win(c)->platform;
  const Rect content = PlatformGetFrame(platform);
  // A pixel at list content coordinates (x, y), as the window shows it.
  auto pixel = [&](int32_t x, int32_t y) {
    // ToOwner gives a point in the window's content, while PixelAt counts from the corner of the
    // whole window, so the distance between the two corners is added. The mask drops the top byte
    // and leaves the 24 colour bits to compare.
    Point p = List(c)->GetScroller().ToOwner({x, y});
    return screen.PixelAt(platform->backendId, p.x + content.left - platform->windowRect.left,
                          p.y + content.top - platform->windowRect.top) & 0xFFFFFF;
  };
  const int32_t row = RowNamed(c, "b");
  ASSERT_EQ(row, 1);
  const int32_t top = row * 34;
  EXPECT_EQ(pixel(3, top + 2), LookColour(15));     // the icon column
  EXPECT_EQ(pixel(300, top + 2), LookColour(19));   // beside the name
  EXPECT_EQ(pixel(300, top), LookColour(20));       // the row's frame
  EXPECT_EQ(pixel(300, top + 34), LookColour(20));  // one pixel taller than the row
  // The four rows end at 4 * 34 = 136, so y = 200 is in the empty part of the list.
  EXPECT_EQ(pixel(3, 200), LookColour(15));         // the columns go on below the rows
  EXPECT_EQ(pixel(300, 200), LookColour(19));

  // Selected in a focused list: filled inside its frame.
  List(c)->SelectRow(row);
  List(c)->RepaintRow(row);
  screen.Settle();
  EXPECT_EQ(pixel(300, top + 2), LookColour(17));
  EXPECT_EQ(pixel(3, top + 2), LookColour(17));
  EXPECT_EQ(pixel(300, top), LookColour(20));
  // Unfocused: only framed, two pixels wide.
  SetState(List(c), StateMask, ViewStateLive);
  screen.Settle();
  // Counted from inside the row's own frame line at top: top + 1 and top + 2 have the selection
  // colour, and top + 3 is the plain background again.
  EXPECT_EQ(pixel(300, top + 1), LookColour(17));
  EXPECT_EQ(pixel(300, top + 2), LookColour(17));
  EXPECT_EQ(pixel(300, top + 3), LookColour(19));
}

TEST_F(FileChooserTest, ADragWithoutAFileIsRefused) {
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a"));
  DragData text(std::string("just text"), {});
  EXPECT_FALSE(screen.DragTo(Middle(c), &text));
  // The drop is tried even after the refused drag, as it has to be refused in its own right and
  // leave the shown folder alone.
  EXPECT_FALSE(screen.DropAt(Middle(c), &text));
  EXPECT_EQ(LocationItems(c)[0], "a");
}

TEST_F(FileChooserTest, ContextMenuOffersGetInfoAndChoose) {
  std::unique_ptr<ContextMenu> shown;
  ContextMenuDone pending;
  SetContextMenuOpener([&](std::unique_ptr<ContextMenu> menu, Point, ContextMenuDone d) {
    // Nothing is chosen while the menu is held here. The choice is made later by calling pending,
    // so the items and the selection can be checked in between.
    shown = std::move(menu);
    pending = std::move(d);
  });
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a"));
  const int32_t row = RowNamed(c, "Zeta.wav");
  screen.Click(OnRow(c, row), 2);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->items.size(), 3u);
  EXPECT_EQ(shown->items[0].text, "Get Info");
  EXPECT_EQ(shown->items[0].command, ChooserCmdGetInfo);
  EXPECT_TRUE(shown->items[1].separator);
  EXPECT_EQ(shown->items[2].text, "Choose");
  EXPECT_EQ(shown->items[2].command, ChooserCmdChooseRow);
  EXPECT_EQ(List(c)->SelectedRow(), row);
  EXPECT_TRUE(done.empty());

  // The index counts the separator: 0 is "Get Info", 1 the separator, 2 "Choose".
  pending(2);
  ASSERT_EQ(done.size(), 1u);
  PString name;
  EXPECT_NE(ChosenFile(c, &name, nullptr, nullptr), nullptr);
  EXPECT_EQ(name.View(), "Zeta.wav");
}

TEST_F(FileChooserTest, GetInfoOpensOneInformationWindowThatItsKeysClose) {
  ContextMenuDone pending;
  SetContextMenuOpener([&](std::unique_ptr<ContextMenu>, Point, ContextMenuDone d) { pending = std::move(d); });
  // The link leads to the folder b, yet its window below is titled "Alias Info": being an alias
  // comes before the kind of its target.
  folder.MakeLink("a/link", "b");
  FileChooser* c = Open();
  ShowByDrop(c, folder.PathOf("a"));
  // The first through the menu; the information window then covers the list, so
  // the others come as the menu's choice would.
  screen.Click(OnRow(c, RowNamed(c, "alpha.wav")), 2);
  pending(0);
  screen.Settle();
  BackendWindowId file = screen.Focused();
  auto infoFor = [&](std::string_view name) -> BackendWindowId {
    // Sends what the list sends its owner for a menu choice, with the row as argument, and returns
    // the window that then has the focus.
    NotifyOwner(List(c), ChooserCmdGetInfo, NoticeContextChoice, RowNamed(c, name), 0);
    screen.Settle();
    return screen.Focused();
  };
  ASSERT_NE(file, Win(c)->platform->backendId);
  EXPECT_EQ(screen.Find(file)->title, "File Info");
  Rect r = screen.Find(file)->rect;
  EXPECT_GT(RectWidth(r), 320);

  // A second one replaces the first.
  BackendWindowId folderInfo = infoFor("b");
  EXPECT_EQ(screen.Find(folderInfo)->title, "Folder Info");
  EXPECT_EQ(screen.Find(file), nullptr);
  BackendWindowId alias = infoFor("link");
  EXPECT_EQ(screen.Find(alias)->title, "Alias Info");

  // Escape closes it from inside its own key event.
  screen.KeyDown(KeyEscape, 27);
  screen.Settle();
  EXPECT_EQ(screen.Find(alias), nullptr);
  // The Escape went to the information window alone; had it reached the chooser too, there would
  // be a cancel notice here.
  EXPECT_TRUE(done.empty());
  // Destroying the chooser takes an open information window with it.
  infoFor("Zeta.wav");
  BackendWindowId last = screen.Focused();
  DestroyFileChooser(c);
  EXPECT_EQ(screen.Find(last), nullptr);
}

TEST_F(FileChooserTest, InformationTexts) {
  EXPECT_EQ(FileInfoSizeText(0).View(), "0 (0)");
  EXPECT_EQ(FileInfoSizeText(1536).View(), "1.5K (1,536)");
  // 1,234,567 / 1,048,576 is about 1.177, shown as 1.1: the decimal is cut off and not rounded,
  // which would give 1.2. Units are powers of 1024, so 1,536 is exactly 1.5K.
  EXPECT_EQ(FileInfoSizeText(1234567).View(), "1.1M (1,234,567)");
  EXPECT_STREQ(FileInfoTitle(FileKindAlias | FileKindAliasFolder), "Alias Info");
  EXPECT_STREQ(FileInfoTitle(FileKindFolder), "Folder Info");
  EXPECT_STREQ(FileInfoTitle(FileKindVolume), "Volume Info");
  EXPECT_STREQ(FileInfoTitle(FileKindFile), "File Info");
}

TEST_F(FileChooserTest, ZoomGrowsTheWindowInsideTheWorkAreaAndBack) {
  screen.SetWorkArea({0, 0, 1280, 600});
  FileChooser* c = Open();
  Rect before = PlatformGetFrame(Win(c)->platform);
  Win(c)->onBox(*Win(c), 0, 0);
  Rect zoomed = PlatformGetFrame(Win(c)->platform);
  EXPECT_EQ(RectWidth(zoomed), 420);
  // The limits are checked on windowRect, the whole window with its frame, since that has to fit
  // the work area; the sizes around it are those of the content.
  EXPECT_LE(Win(c)->platform->windowRect.bottom, 600);
  EXPECT_GE(Win(c)->platform->windowRect.top, 0);
  EXPECT_GT(RectHeight(zoomed), 380);
  // The list follows the window's size.
  EXPECT_EQ(List(c)->frame.right, RectWidth(zoomed) - 10);
  // The same call switches both ways: from the zoomed size it restores the earlier frame exactly,
  // position included.
  Win(c)->onBox(*Win(c), 0, 0);
  EXPECT_EQ(PlatformGetFrame(Win(c)->platform), before);
}

TEST_F(FileChooserTest, HandlesAreChecked) {
  // A null chooser and a destroyed one raise different codes, while DestroyFileChooser accepts
  // both without raising.
  EXPECT_EQ(RaisedCode([] { ChosenFile(nullptr, nullptr, nullptr, nullptr); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { BringFileChooserToFront(nullptr); }), ErrInvalidValue);
  FileChooser* c = Open();
  DestroyFileChooser(c);
  EXPECT_EQ(RaisedCode([&] { ChosenFile(c, nullptr, nullptr, nullptr); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { BringFileChooserToFront(c); }), ErrInvalidObject);
  DestroyFileChooser(c);
  DestroyFileChooser(nullptr);
}

TEST_F(FileChooserTest, TheCompletionHandlerMayDestroyTheChooser) {
  FileChooser* c = nullptr;
  // The handler refers to c itself and runs only on the click below, when ChooseFile has long
  // returned and c is set. It takes the file before destroying the chooser, as ChosenFile raises
  // an error afterwards. The chooser in turn must not use its own state once the handler returns.
  c = ChooseFile([&](Window*, const ViewNotice& n) {
    done.push_back(n);
    OwnedFile file = ChosenFile(c, nullptr, nullptr, nullptr);
    EXPECT_NE(file, nullptr);
    DestroyFileChooser(c);
  }, nullptr, Completion, FileFlagRead, PString::From("Pick one:").Ref(), 0);
  screen.Settle();
  ShowByDrop(c, folder.PathOf("a"));
  // Read before the click, since the chooser no longer exists after it and could not be asked for
  // its window.
  const BackendWindowId id = FileChooserWindow(c)->platform->backendId;
  screen.Click(OnRow(c, RowNamed(c, "alpha.wav")));
  EXPECT_EQ(done.size(), 1u);
  EXPECT_EQ(screen.Find(id), nullptr);
  EXPECT_EQ(RaisedCode([&] { BringFileChooserToFront(c); }), ErrInvalidObject);
}

TEST_F(FileChooserTest, WithoutAHandlerTheApplicationGetsTheNotice) {
  FileChooser* c = ChooseFile(nullptr, nullptr, Completion, FileFlagRead, nullptr, 0);
  // Open() always passes a handler, so this chooser is made directly and has to be put on the list
  // by hand to be destroyed with the fixture.
  choosers.push_back(c);
  screen.Settle();
  screen.KeyDown(KeyEscape, 27);
  ASSERT_EQ(appNotices.size(), 1u);
  EXPECT_EQ(appNotices[0].command, Completion);
  EXPECT_EQ(appNotices[0].kind, ChooserCancelled);
}

}  // namespace
}  // namespace tandrel
