#include "sound/sound_startup.h"

#include "base/main_thread_calls.h"
#include "sound/sdl_audio_backend.h"
#include "sound/sound_channels.h"

namespace tandrel {

namespace {

bool started = false;

}  // namespace

void SoundStartup() {
  if (started) return;
  started = true;
  MainThreadCallsStart();
  // A refusal is not an error: the layer then simply has no devices.
  AudioBackendStart();
}

void SoundShutdown() {
  while (SoundOutput* output = FirstSoundOutput()) SoundCloseOutput(output);
  while (SoundInput* input = FirstSoundInput()) SoundCloseInput(input);
  AudioBackendStop();
  started = false;
}

bool SoundAvailable() { return AudioBackendRunning(); }

}  // namespace tandrel
