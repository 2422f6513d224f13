#include "tools/tandrel-peer/send_file.h"

#include <algorithm>

#include "app/sound_sending.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/file_item.h"
#include "base/timer.h"
#include "sound/sound_convert.h"
#include "sound/sound_devices.h"
#include "sound/sound_format.h"
#include "sound/sound_output.h"

namespace tandrel {

PeerFileSender::PeerFileSender(const std::string& path, uint32_t callRate) : callRate_(callRate) {
  file_ = FileOpenNativePath(path, FileFlagRead, nullptr, nullptr);
  try {
    SoundFileLayout layout = ReadSoundFileLayout(file_);
    position_ = layout.start;
    end_ = layout.end;
    encoding_ = layout.encoding;
    channels_ = layout.channels;
    bits_ = layout.bits;
    rate_ = layout.rate;
    chunk_ = SoundSendChunkSize(channels_, rate_, bits_);
  } catch (...) {
    FileClose(file_);
    throw;
  }
}

PeerFileSender::~PeerFileSender() {
  Stop();
  FileClose(file_);
}

void PeerFileSender::Start(PacketSink sink, FinishedHook finished, void* context) {
  if (started_) return;
  started_ = true;
  running_ = true;
  sink_ = sink;
  finished_ = finished;
  context_ = context;
  try {
    output_ = SoundOpenOutput(OutputNotice, this, SoundDefaultDevice, channels_, rate_, bits_, 0, 0);
  } catch (const SError&) {
    // No sound here: the clock plays the chunks instead.
    output_ = nullptr;
  }
  Feed();
  if (running_) Feed();
}

void PeerFileSender::Stop() {
  running_ = false;
  SoundCloseOutput(output_);
  output_ = nullptr;
  TimerDestroy(clock_);
  clock_ = nullptr;
  clockDone_.clear();
}

void PeerFileSender::Finish() {
  Stop();
  if (finished_) finished_(context_);
}

void PeerFileSender::OutputNotice(void* context, SoundOutput* output, uint32_t event) {
  auto* sender = static_cast<PeerFileSender*>(context);
  if (event == EventSoundBlockDone && output == sender->output_) sender->Feed();
}

void PeerFileSender::ClockTick(void* context, Timer*) {
  auto* sender = static_cast<PeerFileSender*>(context);
  uint64_t now = MonotonicMillis();
  while (sender->running_ && !sender->clockDone_.empty() && sender->clockDone_.front() <= now) {
    sender->clockDone_.pop_front();
    sender->Feed();
  }
  if (sender->running_) sender->ArmClock();
}

void PeerFileSender::ArmClock() {
  if (clockDone_.empty()) return;
  uint64_t now = MonotonicMillis();
  auto wait = static_cast<uint32_t>(clockDone_.front() > now ? clockDone_.front() - now : 0);
  if (clock_)
    TimerRestart(clock_, wait, false);
  else
    clock_ = TimerStart(ClockTick, this, wait, false);
}

void PeerFileSender::Feed() {
  if (!running_) return;
  size_t count = std::min<size_t>(chunk_, end_ - position_);
  bool playing = output_ ? SoundIsPlaying(output_) : !clockDone_.empty();
  if (count > 0) {
    MemBlock block = FileRead(file_, position_, &count, 0);
    if (!block || count == 0) {
      // The file is shorter now than when it was opened: the sound ends here.
      end_ = position_;
    } else {
      SoundToCanonical(block.get(), count, encoding_);
      CodeSoundPackets(block.get(), count, channels_, rate_, bits_, callRate_, sink_, context_);
      position_ += static_cast<uint32_t>(count);
      if (output_) {
        SoundQueue(output_, SoundBuffer{std::move(block), count});
      } else {
        uint64_t bytesPerSecond = uint64_t{rate_} * channels_ * (bits_ / 8);
        uint64_t from = clockDone_.empty() ? MonotonicMillis() : clockDone_.back();
        clockDone_.push_back(from + count * 1000 / bytesPerSecond);
        if (clockDone_.size() == 1) ArmClock();
      }
      return;
    }
  }
  if (!playing) Finish();
}

}  // namespace tandrel
