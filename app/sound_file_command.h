// "Send Sound File...": the file chooser that picks the sound, and what happens when
// it closes.
#pragma once

#include "app/application.h"

namespace tandrel {

// The prompt of the sound file chooser.
inline constexpr char SoundChooserPrompt[] = "Choose a sound, uncompressed WAV or AIFF:";
// Read, and no other opener may write while the sound is sent.
constexpr uint32_t SoundChooserOpenFlags = 0x09;

// Command 28: brings the sending window or the open chooser to the front, or opens
// the chooser, which sends command 29 to the application when it closes. Without a
// screen there is nothing to choose with and nothing happens.
void ChooseSoundFile(Application& app);

// Command 29: takes the chooser from the application, sends the file chosen (if any)
// and destroys the chooser, whatever the send does.
void SendChosenSoundFile(Application& app);

}  // namespace tandrel
