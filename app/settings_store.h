// Reading the settings file at start-up and writing it whole when settings or an
// address book item are saved and at quit. The file holds password-equivalent keys:
// it is readable by its owner only, and it is written to a temporary file beside it
// that replaces it only once complete, so a failed write never damages it. A settings
// file that is a symbolic link stays one: the file it leads to is replaced.
#pragma once

namespace tandrel {

struct Application;

// Raises the file layer's error; the old file is then untouched.
void SaveSettings(Application& app);
// Removes what saves killed between writing and renaming left in the program's
// folder: files named "Tandrel.stg.<pid>.new" of processes that no longer run.
// Nothing else there is touched, and no link is followed. Raises nothing.
void RemoveStaleSaves();
// Takes what the file holds; a missing, unreadable, short or foreign file changes
// nothing and raises nothing.
void LoadSettings(Application& app);

}  // namespace tandrel
