/*
 * Wraps the ADPCM codec for single packets, checking pointers and sizes before any coding and
 * giving each call its own fresh state.
 */
#include "sound/adpcm_packet.h"

#include "base/error.h"
#include "sound/adpcm.h"

namespace tandrel {

size_t AdpcmEncodePacket(const uint8_t* pcm, size_t pcmBytes, uint8_t* out, size_t outCapacity) {
  if ((!pcm && pcmBytes) || (!out && outCapacity)) RaiseError(ErrInvalidValue);
  if (AdpcmEncodedSize(pcmBytes / 2) > outCapacity) RaiseError(ErrOutOfRange);
  AdpcmState state;
  AdpcmReset(state);
  return AdpcmEncode(state, pcm, pcmBytes, out);
}

SoundBuffer AdpcmDecodePacket(const uint8_t* packet, size_t length) {
  if (!packet && length) RaiseError(ErrInvalidValue);
  // Four output bytes come from each packet byte; this keeps that product from wrapping into a
  // block too small.
  if (length > SIZE_MAX / 4) RaiseError(ErrMemFull);
  SoundBuffer decoded = SoundAllocateBlock(AdpcmDecodedSize(length));
  AdpcmState state;
  AdpcmReset(state);
  AdpcmDecode(state, packet, length, decoded.data.get());
  return decoded;
}

}  // namespace tandrel
