// The system clipboard: plain text both ways, and the sound another program offers
// for "Send Clipboard". Without a screen nothing is put and nothing is found.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/memory.h"
#include "sound/sound_file.h"

namespace tandrel {

// Puts the text (Windows-1252, carriage returns for line ends) on the clipboard;
// nothing for length 0 or without a screen.
void ClipboardPutText(const char* chars, size_t length);
// A new block with the clipboard's text in Windows-1252 and its length, or none.
MemBlock ClipboardGetText(size_t* length);

// The largest sound taken from the clipboard.
constexpr size_t ClipboardSoundLimit = 256u << 20;

// The bytes of the sound file on the clipboard: its audio/x-wav or audio/wav data,
// else its audio/x-aiff or audio/aiff data, else the one local file a text/uri-list
// names (what a file manager's Copy offers). None when it offers no sound; raises
// ErrLimitExceeded for one larger than the limit.
std::optional<std::string> ClipboardGetSoundBytes(size_t limit = ClipboardSoundLimit);
// The clipboard's sound as an image (SoundLoadImage), none when there is none or it
// is shorter than 12 bytes.
SoundImage SoundFromClipboard(size_t* totalLength);

}  // namespace tandrel
