// The voice path. Sending: the recording source is captured in blocks of `latency`
// milliseconds; a block quieter than the silence threshold, or one outside
// push-to-talk, is dropped; every other block is coded as one ADPCM packet and sent
// to each ready call. Receiving: the peer's audio format opens the call's output, and
// each packet is decoded and queued there, after a cushion of silence whenever the
// output had run dry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/call_link.h"

namespace tandrel {

struct Application;
struct Call;
struct SoundInput;

// The status light's states.
constexpr uint8_t StatusLightOff = 1;    // not recording
constexpr uint8_t StatusLightQuiet = 2;  // recording, last block below the threshold
constexpr uint8_t StatusLightSound = 4;  // the last block was above the threshold

// A call's output holding this many bytes of decoded sound drops further packets,
// as a full one does: minutes of sound at any rate a voice is sent at.
constexpr size_t CallOutputQueueLimit = 8 << 20;
// Capture runs at this rate when `r44d` is set, and is resampled to `rate`.
constexpr uint32_t VoiceHighCaptureRate = 44100;
// A tap of the space bar toggles recording; held longer, it records while held.
constexpr uint32_t SpaceHoldMs = 300;

// What StartCapture opens for a rate, a latency and `r44d`: the capture rate, the
// bytes per block (latency ms of 16-bit mono, rounded up to 32) and the work buffer
// that resampling and coding share.
struct CaptureLayout {
  uint32_t captureRate = 0;
  uint32_t blockBytes = 0;
  uint32_t workSize = 0;
};
CaptureLayout CaptureLayoutFor(uint32_t rate, uint32_t latency, bool r44d);

// The rates a call plays: those the program can send itself. Any other rate a peer
// announces is treated as no rate (0): that call plays nothing and goes on.
constexpr uint32_t PeerRateMin = 5512;
constexpr uint32_t PeerRateMax = 44100;
bool PeerRatePlayable(uint32_t rate);

// Bytes of silence queued before a call's sound when its output has run dry: a tenth
// of the peer's latency, 35 to 500 ms, of 16-bit mono at the peer's rate, rounded up
// to 32.
uint32_t PrefillBytes(uint32_t peerRate, uint16_t peerLatency);

// Command 4 (and every restart): stops capture, then opens the selected recording
// source with the current settings. Without any input device it shows "Cannot
// Record" and stays stopped; a device that cannot be opened raises its error, with
// the stopped state shown.
void StartCapture(Application& app);
// Command 5.
void StopCapture(Application& app);

// The capture channel's callback: handles every captured block that waits.
void CaptureBlockReady(void* app, SoundInput* input, uint32_t event);
// One captured block (16-bit mono big-endian at the capture rate): measured, let
// through or not, coded in the work buffer and sent.
void HandleCapturedBlock(Application& app, const uint8_t* block, size_t length);
// The push-to-talk rule for a block above the threshold, given the key's state now:
// the block passes while the key (with every modifier of `tkey`) is down, and once
// more just after it was let go. Updates key-was-down.
bool PushToTalkAllows(Application& app, bool keyDown, uint32_t heldModifiers);

// Sends one packet to every ready call whose send queue is below the limit.
void SendSoundPacket(Application& app, const uint8_t* packet, size_t length);

// The 16 bytes of the own AudioFormatMessage, from `rate` and `latency`.
void MakeAudioFormat(const Application& app, uint8_t* place);
// Sends the own AudioFormatMessage to one call.
void SendAudioFormat(Application& app, Call& call);

// Message 200: sets the peer's latency and the prefill; a changed rate gives the
// call's output that rate (opening one when there is none), at 100 %, its queued
// sound dropped. A rate outside PeerRateMin..PeerRateMax leaves the call without an
// output and raises ErrInvalidValue, as a rate of 0 does. Shorter than 16 bytes:
// ignored.
void ReceiveAudioFormat(Application& app, Call& call, std::span<const uint8_t> payload);
// Message 201: decodes the packet onto the call's output. Ignored before the call
// has an output. A full output drops the packet; an output whose device has gone is
// reopened once on the selected device, and the packet played there.
void ReceiveSoundPacket(Application& app, Call& call, std::span<const uint8_t> payload);

// With `arec`: capture runs exactly while there are calls.
void AutoRecordCheck(Application& app);

// Commands 8 and 9: a new value (not 0, not the current one) restarts a running
// capture and is announced to every ready call.
void SetRate(Application& app, uint32_t rate);
void SetLatency(Application& app, uint32_t latency);
// Command 6: a running capture starts again on the newly selected source.
void SetRecordingSource(Application& app, uint16_t index);
// Command 7: every call that has had a usable format gets a new output on the device,
// at 100 %.
void SetOutputDevice(Application& app, uint32_t device);
// Command 18: the call's playback volume (0x1000 = 100 %); nothing without an output.
void SetCallVolume(Call& call, uint16_t volume);

}  // namespace tandrel
