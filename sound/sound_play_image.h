// Playing a whole sound held in memory as a %SND image (a pasted sound, the built-in
// ring and chat sounds) once, on the default output, through a channel of its own
// that closes itself when the sound has played.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

// Starts the sound and returns at once; volume 0 leaves the channel at unity. Raises
// ErrDataCorrupt for an image shorter than its header, ErrDataFormat for a wrong
// magic or compressed samples, ErrDataVersion for a version other than 1, and the
// errors of opening an output. An image without sample data plays nothing.
void SoundPlayImage(const uint8_t* image, size_t length, uint16_t volume);

}  // namespace tandrel
