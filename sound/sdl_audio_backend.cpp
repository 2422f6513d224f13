#include "sound/sdl_audio_backend.h"

#include <SDL2/SDL.h>

namespace tandrel {

class AudioDevice {
 public:
  SDL_AudioDeviceID id = 0;
  AudioDeviceFill fill = nullptr;
  void* context = nullptr;
  uint32_t bufferFrames = 0;
};

namespace {

enum class BackendState { Stopped, Running, Failed };
BackendState state = BackendState::Stopped;

// SDL's own thread calls this with the device record as user data.
void SDLCALL RunFill(void* userData, Uint8* stream, int length) {
  AudioDevice* device = static_cast<AudioDevice*>(userData);
  // A device that went away stays open and keeps being called; its status tells.
  bool lost = SDL_GetAudioDeviceStatus(device->id) == SDL_AUDIO_STOPPED;
  device->fill(device->context, stream, static_cast<size_t>(length), lost);
}

// About 20 ms per buffer: short enough that a finished block is reported promptly,
// long enough that the audio thread wakes only some 50 times a second.
Uint16 BufferFrames(uint32_t rate) {
  uint32_t frames = 64;
  while (frames < rate / 50 && frames < 8192) frames <<= 1;
  return static_cast<Uint16>(frames);
}

}  // namespace

bool AudioBackendStart() {
  if (state != BackendState::Stopped) return state == BackendState::Running;
  // The name the sound server shows for the program's streams.
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tandrel");
  state = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? BackendState::Running : BackendState::Failed;
  return state == BackendState::Running;
}

void AudioBackendStop() {
  if (state == BackendState::Running) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  state = BackendState::Stopped;
}

bool AudioBackendRunning() { return state == BackendState::Running; }

uint32_t AudioBackendCount(bool capture) {
  if (state != BackendState::Running) return 0;
  int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
  return count > 0 ? static_cast<uint32_t>(count) : 0;
}

bool AudioBackendName(bool capture, uint32_t index, std::string& name) {
  if (state != BackendState::Running || index > INT32_MAX) return false;
  const char* text = SDL_GetAudioDeviceName(static_cast<int>(index), capture ? 1 : 0);
  if (!text) return false;
  name = text;
  return true;
}

AudioDevicePtr AudioDeviceOpen(bool capture, int32_t index, const SoundFormat& request, AudioDeviceFill fill,
                               void* context) {
  if (state != BackendState::Running || !fill || request.rate == 0 || request.rate > INT32_MAX) return nullptr;
  if (request.bits != 8 && request.bits != 16) return nullptr;
  if (request.channels != 1 && request.channels != 2) return nullptr;
  // Devices are opened by name; the default one has none.
  std::string name;
  if (index >= 0 && !AudioBackendName(capture, static_cast<uint32_t>(index), name)) return nullptr;

  AudioDevicePtr device(new AudioDevice);
  device->fill = fill;
  device->context = context;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(request.rate);
  wanted.format = request.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(request.channels);
  wanted.samples = BufferFrames(request.rate);
  wanted.callback = RunFill;
  wanted.userdata = device.get();
  SDL_AudioSpec obtained{};
  // No change allowed: SDL converts between this format and the hardware's.
  device->id = SDL_OpenAudioDevice(index >= 0 ? name.c_str() : nullptr, capture ? 1 : 0, &wanted, &obtained, 0);
  if (device->id == 0) return nullptr;  // the closer only frees a record without a device
  device->bufferFrames = obtained.samples;
  return device;
}

void AudioDeviceResume(AudioDevice* device) {
  if (device) SDL_PauseAudioDevice(device->id, 0);
}

uint32_t AudioDeviceBufferFrames(const AudioDevice* device) { return device ? device->bufferFrames : 0; }

void AudioDeviceCloser::operator()(AudioDevice* device) const {
  if (!device) return;
  if (device->id != 0) SDL_CloseAudioDevice(device->id);
  delete device;
}

}  // namespace tandrel
