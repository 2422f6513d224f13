// The program's screen for the length of the process: the SDL/X11 backend opened, the
// window layer started on it and its connections joined to the main loop. Without a
// screen (no DISPLAY, no X server) nothing starts and the program runs headless.
#pragma once

namespace tandrel {

// True when the screen is up (also when it already was).
bool RealScreenStart();
// Stops the window layer and closes the screen; windows still open are destroyed.
void RealScreenStop();

}  // namespace tandrel
