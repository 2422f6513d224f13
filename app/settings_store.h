// Reading the settings file at start-up and writing it whole when settings or an
// address book item are saved and at quit. The file holds password-equivalent keys:
// it is readable by its owner only, and it is written to a temporary file beside it
// that replaces it only once complete, so a failed write never damages it.
#pragma once

namespace tandrel {

struct Application;

// Raises the file layer's error; the old file is then untouched.
void SaveSettings(Application& app);
// Takes what the file holds; a missing, unreadable, short or foreign file changes
// nothing and raises nothing.
void LoadSettings(Application& app);

}  // namespace tandrel
