// The sound devices' only contact with the platform: SDL2 audio. Devices are opened,
// listed and closed from the main thread; an open device calls its fill function on
// SDL's audio thread, once per device buffer, until it is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sound/sound_format.h"

namespace tandrel {

// Starts SDL's audio subsystem with the driver SDL chooses (SDL_AUDIODRIVER decides
// where it is set). False when no driver could be started: the program then runs on
// without sound. Later calls do nothing and give the first answer.
bool AudioBackendStart();
// Stops the subsystem; every device must have been closed. The next start chooses
// the driver afresh.
void AudioBackendStop();
bool AudioBackendRunning();

// The devices of one kind, in the system's order; 0 while the backend is not running.
uint32_t AudioBackendCount(bool capture);
// The device's name in UTF-8, or false when the system does not give one.
bool AudioBackendName(bool capture, uint32_t index, std::string& name);

// Runs on the audio thread. For playback it fills the whole stream in the device's
// format; for capture it takes the stream's bytes. deviceLost becomes true once the
// device has gone away (unplugged, server gone): SDL keeps calling at the device's
// pace, a playback stream is then discarded and a capture stream holds silence.
using AudioDeviceFill = void (*)(void* context, uint8_t* stream, size_t length, bool deviceLost);

class AudioDevice;
struct AudioDeviceCloser {
  // Stops the device; once it returns, the fill function is not running and will not
  // be called again.
  void operator()(AudioDevice* device) const;
};
using AudioDevicePtr = std::unique_ptr<AudioDevice, AudioDeviceCloser>;

// Opens device index (-1: the system's default) for exactly the given format, in the
// device's encodings (8 bits unsigned, 16 bits signed little-endian; 1 or 2 channels);
// SDL converts to whatever the hardware takes. The device starts paused. Null when it
// cannot be opened (no backend, no such device, refused).
AudioDevicePtr AudioDeviceOpen(bool capture, int32_t index, const SoundFormat& request, AudioDeviceFill fill,
                               void* context);
// Starts the fill calls.
void AudioDeviceResume(AudioDevice* device);
// The buffer the device was opened with, in frames: what it adds to the delay, and
// the longest a close waits for the audio thread.
uint32_t AudioDeviceBufferFrames(const AudioDevice* device);
}  // namespace tandrel
