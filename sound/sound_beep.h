// The program's beep: a short tone of its own, played once on the default output.
#pragma once

namespace tandrel {

// Starts the beep and returns at once. Where no output can be opened there is no
// beep and nothing is reported: a beep only underlines something already shown.
void SoundBeep();

}  // namespace tandrel
