// How coded sound travels between two copies of the program: one block per packet,
// coded from a reset state and decoded from a reset state, so every packet stands on
// its own. A sound that is sent whole is cut into pieces of one second first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/sound_format.h"

namespace tandrel {

// The most PCM bytes one packet of a sent sound carries: one second of 16-bit mono.
constexpr size_t AdpcmPieceBytes(uint32_t callRate) { return size_t{callRate} * 2; }

// Codes one block from a reset state into out (which may be pcm) and returns the
// packet length. Raises ErrOutOfRange, before writing anything, when the coded block
// would not fit in outCapacity bytes.
size_t AdpcmEncodePacket(const uint8_t* pcm, size_t pcmBytes, uint8_t* out, size_t outCapacity);

// Decodes one packet from a reset state into a new block for the sound output
// (allocation rounded up to 4096 bytes), of AdpcmDecodedSize(length) bytes. An empty
// packet raises ErrInvalidValue, as a zero-byte allocation does.
SoundBuffer AdpcmDecodePacket(const uint8_t* packet, size_t length);

}  // namespace tandrel
