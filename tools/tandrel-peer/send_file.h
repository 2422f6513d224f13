// --send-file: a WAV, AIFF or %SND file sent to the calls the way the program sends
// a chosen sound. The file is read one chunk (two or four seconds) at a time; each
// chunk plays on a local output of two slots, and every finished block brings the
// next chunk, which is converted to 16-bit mono at the own rate and sent in packets
// of one second coded from a reset state. Without a sound output the clock stands in
// for it: a chunk counts as played its own duration after the one before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "app/sound_sending.h"
#include "base/timer.h"

namespace tandrel {

struct SoundOutput;

class PeerFileSender {
 public:
  using PacketSink = void (*)(void* context, const uint8_t* packet, size_t length);
  using FinishedHook = void (*)(void* context);

  // Opens the file and recognises its format; raises the file's error, or
  // ErrDataFormat (or the reader's ErrDataCorrupt, ErrDataVersion) for a sound it
  // cannot send. callRate is the rate of the own audio format.
  PeerFileSender(const std::string& path, uint32_t callRate);
  ~PeerFileSender();
  PeerFileSender(const PeerFileSender&) = delete;
  PeerFileSender& operator=(const PeerFileSender&) = delete;

  // Starts playing and sending; packets go to sink, and finished runs once the whole
  // sound has played. Only the first call starts it.
  void Start(PacketSink sink, FinishedHook finished, void* context);
  // Stops at once (playback too); finished is not run.
  void Stop();

 private:
  static void OutputNotice(void* context, SoundOutput* output, uint32_t event);
  static void ClockTick(void* context, Timer* timer);
  void Feed();
  void ArmClock();
  void Finish();

  uint32_t callRate_;
  OwnedFile file_;
  SoundFileLayout layout_;  // its end comes back to where a file that shrank ends
  uint32_t position_ = 0;
  uint32_t chunk_ = 0;
  OwnedOutput output_;  // none when the clock paces
  OwnedTimer clock_;
  std::deque<uint64_t> clockDone_;  // when each chunk "playing" on the clock has played
  bool started_ = false;
  bool running_ = false;
  PacketSink sink_ = nullptr;
  FinishedHook finished_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace tandrel
