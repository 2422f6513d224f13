/*
 * Sends a sound file to a packet sink at the pace of its own playback. Start primes two chunks
 * through Feed; after that, each chunk that has played, reported by OutputNotice or counted off by
 * ClockTick when no output opened, makes Feed send the next. Once the file is used up and nothing
 * is left playing, Feed ends the run through Finish.
 */
#include "tools/tandrel-peer/send_file.h"

#include <algorithm>

#include "app/sound_sending.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/file_item.h"
#include "base/timer.h"
#include "sound/sound_devices.h"
#include "sound/sound_format.h"
#include "sound/sound_output.h"

namespace tandrel {

PeerFileSender::PeerFileSender(const std::string& path, uint32_t callRate)
    : callRate_(callRate), file_(FileOpenNativePath(path, FileFlagRead, nullptr, nullptr)) {
  layout_ = ReadSoundFileLayout(file_.get());
  position_ = layout_.start;
  chunk_ = SoundSendChunkSize(layout_.channels, layout_.rate, layout_.bits);
}

PeerFileSender::~PeerFileSender() { Stop(); }

void PeerFileSender::Start(PacketSink sink, FinishedHook finished, void* context) {
  if (started_) return;
  started_ = true;
  running_ = true;
  sink_ = sink;
  finished_ = finished;
  context_ = context;
  try {
    output_.reset(
        SoundOpenOutput(OutputNotice, this, SoundDefaultDevice, layout_.channels, layout_.rate, layout_.bits, 0, 0));
  } catch (const SError&) {
    // No sound here: the clock plays the chunks instead.
  }
  Feed();
  // Fills the second slot, so one chunk is still playing when the other's end is handled. The
  // first Feed may already have finished an empty sound.
  if (running_) Feed();
}

void PeerFileSender::Stop() {
  running_ = false;
  output_.reset();
  clock_.reset();
  clockDone_.clear();
}

// Stops first, so the hook runs with the output and clock already released.
void PeerFileSender::Finish() {
  Stop();
  if (finished_) finished_(context_);
}

void PeerFileSender::OutputNotice(void* context, SoundOutput* output, uint32_t event) {
  auto* sender = static_cast<PeerFileSender*>(context);
  if (event == EventSoundBlockDone && output == sender->output_.get()) sender->Feed();
}

void PeerFileSender::ClockTick(void* context, Timer*) {
  auto* sender = static_cast<PeerFileSender*>(context);
  uint64_t now = MonotonicMillis();
  // Feed can end the run and empty the queue, so both are tested again each round.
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
    TimerRestart(clock_.get(), wait, false);
  else
    clock_.reset(TimerStart(ClockTick, this, wait, false));
}

void PeerFileSender::Feed() {
  if (!running_) return;
  size_t count = std::min<size_t>(chunk_, layout_.end - position_);
  // Sampled before anything is queued: at the end of the file, the first of two finished chunks
  // still finds the other playing, and only the second finishes.
  bool playing = output_ ? SoundIsPlaying(output_.get()) : !clockDone_.empty();
  if (count > 0) {
    SoundBuffer block = ReadSoundChunk(file_.get(), position_, count, layout_.encoding);
    if (!block.data) {
      // The file is shorter now than when it was opened: the sound ends here.
      layout_.end = position_;
    } else {
      count = block.length;
      CodeSoundPackets(block.data.get(), count, layout_.channels, layout_.rate, layout_.bits, callRate_, sink_,
                       context_);
      position_ += static_cast<uint32_t>(count);
      if (output_) {
        SoundQueue(output_.get(), std::move(block));
      } else {
        uint64_t bytesPerSecond = uint64_t{layout_.rate} * layout_.channels * (layout_.bits / 8);
        // Counting from the previous chunk's end keeps late ticks from adding up: 44100 bytes at
        // 22050 bytes per second end 2000 ms after it.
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
