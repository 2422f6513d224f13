// The file chooser: the framework's own window for picking one existing file. It
// lists the volumes and the folders of the file layer, goes up through a location
// pop-up, shows information about an entry, takes a file dropped onto it, and tells
// its caller by a notice when it closes; it never blocks. The caller then takes the
// file with ChosenFile and destroys the chooser.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/file_item.h"
#include "base/pstring.h"
#include "ui/view/view_notice.h"

namespace tandrel {

struct FileChooser;
struct Window;

// The chooser's commands, from its controls, its keys and its information window.
enum : uint32_t {
  ChooserCmdOpenRow = 1000,
  ChooserCmdLocation = 1001,
  ChooserCmdChoose = 1002,
  ChooserCmdCancel = 1003,
  ChooserCmdParent = 1004,
  ChooserCmdGetInfo = 1005,
  ChooserCmdCloseInfo = 1006,
  ChooserCmdChooseRow = 1007,
  ChooserCmdReturn = 1008,
};

// The completion notice: word 0 the context, word 1 the chooser, word 3 the command,
// kind and argument 1 when a row was chosen and 2 when the chooser was cancelled,
// word 6 the modifiers of the event that ended it.
constexpr uint32_t ChooserFinished = 1;
constexpr uint32_t ChooserCancelled = 2;

using FileChooserHandler = std::function<void(Window* context, const ViewNotice& notice)>;

// Builds and shows the chooser in the folder last chosen from (the volume list the
// first time). Without a handler the notice goes to the application's command
// handler. prompt is a PString; none or empty gives "Choose a file:".
FileChooser* ChooseFile(FileChooserHandler handler, Window* context, uint32_t command, uint32_t openFlags,
                        const uint8_t* prompt, uint16_t promptStyle);

// The chosen file, opened with the chooser's open flags, or none: for a folder or
// volume row, and for every call after the first. name (a PString), style and kind
// are cleared first and, for a file, filled; each may be null.
OwnedFile ChosenFile(FileChooser* chooser, PString* name, uint16_t* style, uint32_t* kind);

void BringFileChooserToFront(FileChooser* chooser);

// Null and choosers already destroyed are ignored; the information window closes
// with it.
void DestroyFileChooser(FileChooser* chooser);

struct FileChooserDestroyer {
  void operator()(FileChooser* chooser) const { DestroyFileChooser(chooser); }
};
using FileChooserOwner = std::unique_ptr<FileChooser, FileChooserDestroyer>;

// The chooser's window, for the window layer's operations and for tests. Every
// operation above but DestroyFileChooser raises ErrInvalidValue for null and
// ErrInvalidObject for a chooser that is gone.
Window* FileChooserWindow(FileChooser* chooser);

// What sounds when Choose finds nothing to choose; null restores the program's beep.
void SetChooserBeep(std::function<void()> beep);

// The folder the next chooser opens in (none before the first choice), shared by
// every chooser. For tests: forgetting it starts over at the volume list.
FileItem* RememberedChooserFolder();
void ForgetRememberedChooserFolder();

}  // namespace tandrel
