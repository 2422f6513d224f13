// Sending a whole sound to the calls: a sound file or the pasted sound plays here
// through a local output of two slots, and each chunk that output asks for is also
// converted, cut into one-second packets and sent to every established call, so the
// peers hear it at the pace it plays here. One sound at a time; while it is sent the
// microphone's blocks are measured but not sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/application.h"
#include "base/pstring.h"
#include "sound/sound_file.h"
#include "sound/sound_format.h"

namespace tandrel {

struct FileItem;
struct SoundOutput;

// Bytes read from a file to recognise its format.
constexpr uint32_t SoundSendHeadBytes = 8192;
// A chunk of two seconds smaller than this is doubled to four seconds.
constexpr uint32_t SoundSendChunkMin = 262144;

// Where a sound file's samples lie and how they are stored, as its first 8192 bytes
// tell: byte offsets of the sample data, its SoundEncoding, channels, bits and rate.
struct SoundFileLayout {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t encoding = 0;
  uint32_t channels = 0;
  uint32_t bits = 0;
  uint32_t rate = 0;
  uint64_t fileSize = 0;
};
// Raises the reader's errors (ErrDataFormat, ErrDataCorrupt, ErrDataVersion) for a
// source it does not recognise, and ErrDataFormat for other than 1 or 2 channels or
// 8 or 16 bits; a failed read raises its own error.
SoundFileLayout ReadSoundFileLayout(FileItem* file);

// Whether a sound is being sent (the sending window is up).
bool IsSendingSound(const Application& app);

// Two seconds of the sound, (bits / 8) x rate x 2 x channels bytes, or four seconds
// when two are fewer than SoundSendChunkMin bytes.
uint32_t SoundSendChunkSize(uint32_t channels, uint32_t rate, uint32_t bits);

// Commands 27 and 28 while a sound is being sent or the file chooser is open: they
// only bring that window to the front. Returns whether one of them was there.
bool RaiseSendingOrChooser(Application& app);

// Command 29 with the chooser's file (open for reading) and its name: recognises the
// format from the first 8192 bytes and starts sending. No file: nothing. A format
// that is not recognised, or other than 1 or 2 channels or 8 or 16 bits, shows the
// "Unknown Format" alert and raises ErrDataFormat flagged as reported; other
// failures (reading, opening the output) are raised. On every failure the file and
// whatever was opened are closed.
void SendChosenFile(Application& app, OwnedFile file, const PString& name);

// Command 27 with the clipboard's sound (a normalized image with canonical samples;
// an empty image when the clipboard holds none, which shows "Cannot Paste"). While a
// sound is sent or the chooser is open it only raises that window. A damaged image
// raises ErrDataCorrupt, an unsupported one ErrDataFormat; the image is freed and
// everything opened closed.
void SendClipboardSound(Application& app, SoundImage image);
// Command 27 itself: while a sound is sent or the chooser is open it only raises that
// window, before the clipboard is asked (a large sound is not fetched for nothing, and
// a bad one is no error then); otherwise the clipboard's sound (SoundFromClipboard) is
// sent as above, and the clipboard's own errors (ErrLimitExceeded, the reader's) are raised.
void SendClipboardSound(Application& app);

// The next chunk of a sound file being sent: at most count bytes read at position and
// made canonical from encoding. An empty buffer when nothing is there any more (the
// file is shorter now than when it was opened): the sound ends at position.
SoundBuffer ReadSoundChunk(FileItem* file, uint32_t position, size_t count, uint32_t encoding);

// Reads, plays and sends the next chunk; with nothing left, stops the send once the
// local output has played everything. Runs twice at the start and then each time the
// local output has finished a block. A failure leaves the position where it was.
void FeedSound(Application& app);
// The local output's callback: FeedSound for every finished block.
void FeedSoundCallback(void* context, SoundOutput* output, uint32_t event);

// Command 30, the sending window's close box and the end of the sound: closes the
// local output (playback stops at once) and the file, frees the pasted sound; the
// application is idle again and captured voice is sent again.
void StopSending(Application& app);

// Converts canonical samples to 16-bit mono at the own rate and sends them to every
// ready call in packets of at most one second, each coded from a reset state. The
// samples are not changed.
void SendSoundToCalls(Application& app, const uint8_t* samples, size_t length, uint32_t channels,
                      uint32_t rate, uint32_t bits);

// The packets SendSoundToCalls sends, for callRate, handed to send one by one.
using SoundPacketSink = void (*)(void* context, const uint8_t* packet, size_t length);
void CodeSoundPackets(const uint8_t* samples, size_t length, uint32_t channels, uint32_t rate, uint32_t bits,
                      uint32_t callRate, SoundPacketSink send, void* context);

}  // namespace tandrel
