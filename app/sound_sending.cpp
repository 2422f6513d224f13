#include "app/sound_sending.h"

#include <algorithm>
#include <cstring>

#include "app/app_alerts.h"
#include "app/sending_window.h"
#include "app/voice_path.h"
#include "base/alert_presenter.h"
#include "base/byte_order.h"
#include "base/error.h"
#include "base/file_item.h"
#include "base/format_number.h"
#include "sound/adpcm.h"
#include "sound/adpcm_packet.h"
#include "sound/sound_convert.h"
#include "sound/sound_devices.h"
#include "sound/sound_format.h"
#include "sound/sound_output.h"
#include "ui/chooser/file_chooser.h"
#include "ui/platform/clipboard.h"

namespace tandrel {

namespace {

// FeedSound later rebuilds both values from encoding flags that distinguish just these cases, so
// allowing another format here means changing it there too.
bool PlayableFormat(uint32_t channels, uint32_t bits) {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
}

PString ByteSizeText(uint64_t size) {
  char text[16];
  size_t length = FormatByteSize(size, text, sizeof text);
  return PString::From(std::string_view(text, length));
}

// The sending window goes up, the local output opens and two chunks are fed ahead.
// A failure stops the send (closing what was opened) and is raised.
void StartSend(Application& app, uint32_t channels, uint32_t bits, const PString& name, const PString& size) {
  SoundSendingState& sending = app.engine.sending;
  sending.chunkSize = SoundSendChunkSize(channels, sending.rate, bits);
  sending.active = true;
  sending.windowShown = false;
  sending.soundName = name;
  sending.sizeText = size;
  try {
    OpenSendingWindow(app, name, size);
    sending.output.reset(
        SoundOpenOutput(FeedSoundCallback, &app, app.settings.outputDevice, channels, sending.rate, bits, 0, 0));
    FeedSound(app);
    // A sound without sample data has already ended here.
    if (!sending.active) return;
    FeedSound(app);
    if (!sending.active) return;
  } catch (...) {
    StopSending(app);
    throw;
  }
  sending.windowShown = true;
  ShowSendingWindow(app);
}

}  // namespace

bool IsSendingSound(const Application& app) { return app.engine.sending.active; }

// Two seconds of samples: 16-bit stereo at 44100 gives 2 * 44100 * 2 * 2 = 352800 bytes. A result
// below SoundSendChunkMin is doubled to four seconds, so that low rates do not come in very small
// blocks.
uint32_t SoundSendChunkSize(uint32_t channels, uint32_t rate, uint32_t bits) {
  uint32_t chunk = (bits / 8) * rate * 2 * channels;
  return chunk < SoundSendChunkMin ? chunk * 2 : chunk;
}

bool RaiseSendingOrChooser(Application& app) {
  if (IsSendingSound(app)) {
    RaiseSendingWindow(app);
    return true;
  }
  if (!app.windows.fileChooser) return false;
  BringFileChooserToFront(app.windows.fileChooser.get());
  return true;
}

// Reads only the head of the file; the parser also gets the total size and reports where the
// sample data lies.
SoundFileLayout ReadSoundFileLayout(FileItem* file) {
  size_t headLength = SoundSendHeadBytes;
  MemBlock head = FileRead(file, 0, &headLength, 0);
  SoundFileLayout layout;
  layout.fileSize = FileSize(file, 0);
  // Positions in a sound are 32-bit, so a larger file counts as UINT32_MAX bytes here, while
  // layout.fileSize keeps the true size for display.
  uint32_t total = layout.fileSize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(layout.fileSize);
  // Gives the parser a valid pointer when the read returns no block.
  static const uint8_t nothing[1] = {};
  uint8_t header[SoundHeaderCapacityMin];
  uint32_t dataLength = 0;
  SoundParseHeader(head ? head.get() : nothing, static_cast<uint32_t>(headLength), total, header, sizeof header,
                   &layout.start, &dataLength, &layout.encoding);
  // One past the last byte of sample data.
  layout.end = layout.start + dataLength;
  layout.channels = header[SoundHeaderChannelsAt];
  layout.bits = header[SoundHeaderBitsAt];
  layout.rate = ReadU32BE(header + SoundHeaderRateAt);
  if (!PlayableFormat(layout.channels, layout.bits)) RaiseError(ErrDataFormat);
  return layout;
}

// Owns the file from here on: an early return closes it, and otherwise it moves into the sending
// state.
void SendChosenFile(Application& app, OwnedFile file, const PString& name) {
  if (!file) return;
  // One sound at a time: the chooser cannot be opened while a sound is sent.
  if (IsSendingSound(app)) return;

  SoundFileLayout layout;
  try {
    layout = ReadSoundFileLayout(file.get());
  } catch (const SError& error) {
    // A file that cannot be read is shown as what it is; one that is not a sound we
    // can play gets its own alert.
    if (error.code != ErrDataFormat && error.code != ErrDataCorrupt && error.code != ErrDataVersion) throw;
    file.reset();
    ShowUnknownFormatAlert();
    // The caller still learns of the failure; the flag tells that an alert has already been shown
    // for it.
    RaiseErrorFlags(ErrDataFormat, nullptr, 0, ErrorFlagReported);
  }

  SoundSendingState& sending = app.engine.sending;
  sending.file = std::move(file);
  sending.position = layout.start;
  sending.end = layout.end;
  sending.encoding = layout.encoding;
  sending.rate = layout.rate;
  StartSend(app, layout.channels, layout.bits, name, ByteSizeText(layout.fileSize));
}

// Does nothing while another sound is being sent or the file chooser is open.
void SendClipboardSound(Application& app, SoundImage image) {
  if (RaiseSendingOrChooser(app)) return;
  if (!image.data) {
    ShowCannotPasteAlert();
    return;
  }

  SoundSendingState& sending = app.engine.sending;
  const uint32_t size = image.length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(image.length);
  sending.clipboardCopy = std::move(image);
  sending.clipboardCopy.length = size;
  try {
    const uint8_t* copy = sending.clipboardCopy.data.get();
    // The header fields read below lie in this fixed part, so a shorter copy is refused first.
    if (size < SoundHeaderFixedLength) RaiseError(ErrDataCorrupt);
    uint32_t channels = copy[SoundHeaderChannelsAt];
    uint32_t bits = copy[SoundHeaderBitsAt];
    if (!PlayableFormat(channels, bits)) RaiseError(ErrDataFormat);
    // The copy is canonical already.
    sending.encoding = (bits == 8 ? SoundEncoding8Bit : SoundEncoding16Bit) |
                       (channels == 1 ? SoundEncodingMono : SoundEncodingStereo);
    sending.rate = ReadU32BE(copy + SoundHeaderRateAt);

    // Limited to size so that size - start below cannot wrap. With 1000 bytes, a header length of
    // 100 and a stated data length of 5000, the data is cut to 900 and ends at 1000.
    uint32_t start = std::min<uint32_t>(ReadU16BE(copy + SoundHeaderLengthAt), size);
    uint32_t length = ReadU32BE(copy + SoundHeaderDataLengthAt);
    if (length > size - start) length = size - start;
    if (length == 0) RaiseError(ErrDataCorrupt);
    sending.position = start;
    sending.end = start + length;
    StartSend(app, channels, bits, PString::From("Clipboard"), ByteSizeText(size));
  } catch (...) {
    // Also releases the copy when a check above fails. If StartSend failed, it has stopped the
    // send itself and this finds nothing left to release.
    StopSending(app);
    throw;
  }
}

void SendClipboardSound(Application& app) {
  if (RaiseSendingOrChooser(app)) return;
  SendClipboardSound(app, SoundFromClipboard(nullptr));
}

// May return fewer bytes than asked for, with the length saying how many; an empty buffer means
// nothing could be read. The samples are converted in place.
SoundBuffer ReadSoundChunk(FileItem* file, uint32_t position, size_t count, uint32_t encoding) {
  SoundBuffer block;
  block.data = FileRead(file, position, &count, 0);
  if (!block.data || count == 0) return SoundBuffer{};
  block.length = count;
  SoundToCanonical(block.data.get(), count, encoding);
  return block;
}

void FeedSound(Application& app) {
  SoundSendingState& sending = app.engine.sending;
  if (!sending.active || !sending.output) return;
  size_t count = std::min<size_t>(sending.chunkSize, sending.end - sending.position);
  if (count == 0) {
    if (!SoundIsPlaying(sending.output.get())) StopSending(app);
    return;
  }

  SoundBuffer block;
  if (sending.file) {
    block = ReadSoundChunk(sending.file.get(), sending.position, count, sending.encoding);
    if (!block.data) {
      // The file is shorter now than when it was chosen: the sound ends here.
      sending.end = sending.position;
      if (!SoundIsPlaying(sending.output.get())) StopSending(app);
      return;
    }
    count = block.length;
  } else {
    // The pasted copy is canonical already.
    block = SoundAllocateBlock(count);
    std::memcpy(block.data.get(), sending.clipboardCopy.data.get() + sending.position, count);
    block.length = count;
  }

  uint32_t channels = (sending.encoding & SoundEncodingStereo) ? 2 : 1;
  uint32_t bits = (sending.encoding & SoundEncoding16Bit) ? 16 : 8;
  SendSoundToCalls(app, block.data.get(), count, channels, sending.rate, bits);
  // A block the output cannot take is lost for the local playback only; the calls
  // have it already.
  SoundQueue(sending.output.get(), std::move(block));
  sending.position += static_cast<uint32_t>(count);
  SetSendingProgress(app, sending.position, sending.end);
}

void FeedSoundCallback(void* context, SoundOutput* output, uint32_t event) {
  Application& app = *static_cast<Application*>(context);
  // Events from an output other than the current one are ignored, so they cannot advance this
  // sound.
  if (event != EventSoundBlockDone || output != app.engine.sending.output.get()) return;
  FeedSound(app);
}

void StopSending(Application& app) {
  SoundSendingState& sending = app.engine.sending;
  CloseSendingWindow(app);
  sending.output.reset();
  sending.file.reset();
  sending.clipboardCopy.reset();
  sending = SoundSendingState{};
}

// Converts the whole block to the call's rate, then codes it piece by piece into one reused
// buffer. The sink must be done with a packet when it returns, because the next piece overwrites
// it.
void CodeSoundPackets(const uint8_t* samples, size_t length, uint32_t channels, uint32_t rate, uint32_t bits,
                      uint32_t callRate, SoundPacketSink send, void* context) {
  SoundConverted converted = SoundConvertForCall(samples, length, channels, rate, bits, callRate);
  const size_t piece = AdpcmPieceBytes(callRate);
  // A piece of 0 bytes would keep the loop below from ever advancing.
  if (converted.length == 0 || piece == 0) return;
  const size_t capacity = AdpcmEncodedSize(piece / 2);
  MemBlock packet = MemBlockAllocate(capacity);
  for (size_t at = 0; at < converted.length; at += piece) {
    // The last piece may be shorter: 2500 bytes in pieces of 1000 give 1000, 1000 and 500.
    size_t pieceLength = std::min(piece, converted.length - at);
    size_t coded = AdpcmEncodePacket(converted.data + at, pieceLength, packet.get(), capacity);
    if (coded > 0) send(context, packet.get(), coded);
  }
}

// The sink captures nothing, so the application reaches it through the context pointer. The
// samples are coded once, at the rate in the settings, before SendSoundPacket takes each packet.
void SendSoundToCalls(Application& app, const uint8_t* samples, size_t length, uint32_t channels,
                      uint32_t rate, uint32_t bits) {
  CodeSoundPackets(
      samples, length, channels, rate, bits, app.settings.rate,
      [](void* context, const uint8_t* packet, size_t coded) {
        SendSoundPacket(*static_cast<Application*>(context), packet, coded);
      },
      &app);
}

}  // namespace tandrel
