// Starting and stopping the sound layer. Without any working sound driver the layer
// still starts: the device lists are empty and opening a device fails, so the rest
// of the program goes on without sound.
#pragma once

namespace tandrel {

// Main thread. Starts the notice path to the main thread and the audio backend; the
// device operations call it too, so a channel may be opened before it. Later calls
// do nothing until SoundShutdown.
void SoundStartup();

// Closes every open channel (without callbacks) and stops the audio backend; the
// next SoundStartup chooses the sound driver afresh.
void SoundShutdown();

// Whether a sound driver is running; false on a system without sound.
bool SoundAvailable();

}  // namespace tandrel
