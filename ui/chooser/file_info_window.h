// The file chooser's information window: icon, name, type, size, dates, location
// and comments of one entry of the chooser's list. Its Return, Escape and close box
// send ChooserCmdCloseInfo to the handler it was given.
#pragma once

#include <cstdint>

#include "base/pstring.h"
#include "ui/chooser/chooser_list.h"
#include "ui/window/deferred_window.h"

namespace tandrel {

struct FileItem;

struct FileInfoWindow : DeferredWindow {};

// Opens and shows the window for a row of the folder shown (none for volume rows).
// Errors of the file layer (the entry is gone) are raised before anything is shown.
FileInfoWindow* OpenFileInfoWindow(const FileChooserRow& row, FileItem* shownFolder, NoticeHandler onCommand);

// "Alias Info", "Folder Info", "Volume Info" or "File Info", by the kind flags.
const char* FileInfoTitle(uint32_t kind);
// The byte size, a space and the exact count in parentheses: "1.5K (1,536)".
PString FileInfoSizeText(uint64_t size);

}  // namespace tandrel
