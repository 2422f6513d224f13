// The program's own folder, which holds the settings file and the "Appearances"
// folder: $XDG_CONFIG_HOME/tandrel, or ~/.config/tandrel when that variable is unset
// or not an absolute path. It is made (mode 0700, like any missing folder above it)
// when the first file or folder is created in it.
#pragma once

#include <string>

namespace tandrel {

// The folder's path in normal form; false when neither XDG_CONFIG_HOME nor a home
// folder can be found.
bool ProgramFolderPath(std::string& path);

// Makes the folder and every missing folder above it. Raises ErrFsNoSuchFolder when
// there is no path for it, else the system's error.
void ProgramFolderEnsure();

}  // namespace tandrel
