/*
 * Finds the program's folder from the environment, with the user database as the last resort, and
 * makes it on request. ProgramFolderPath only computes the path and touches no folder;
 * ProgramFolderEnsure builds on it and creates what is absent.
 */
#include "base/program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/disk_path.h"
#include "base/error.h"

namespace tandrel {

namespace {

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

bool HomeFolder(std::string& home) {
  const char* fromEnvironment = std::getenv("HOME");
  if (IsAbsolute(fromEnvironment)) {
    home = fromEnvironment;
    return true;
  }
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit; 16384 bytes are used then.
  std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
  struct passwd record {};
  struct passwd* found = nullptr;
  // A user without an entry gives result 0 with found null, so both are tested.
  if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !IsAbsolute(found->pw_dir)) {
    return false;
  }
  home = found->pw_dir;
  return true;
}

}  // namespace

bool ProgramFolderPath(std::string& path) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (IsAbsolute(configHome)) {
    base = configHome;
  } else {
    if (!HomeFolder(base)) return false;
    base = JoinDiskPath(NormalDiskPath(base), ".config");
  }
  path = JoinDiskPath(NormalDiskPath(base), "tandrel");
  return true;
}

void ProgramFolderEnsure() {
  std::string path;
  if (!ProgramFolderPath(path)) RaiseError(ErrFsNoSuchFolder);
  // Each folder on the way, from the top, so that a missing ~/.config is made too.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // For /home/a/.config/tandrel the prefixes are /home, /home/a, /home/a/.config and the whole
    // path. The search starts at 1 to skip the root's slash, which would give an empty prefix.
    const std::string prefix = end == std::string::npos ? path : path.substr(0, end);
    struct stat existing {};
    // EEXIST means that another process made the folder between the two calls.
    if (stat(prefix.c_str(), &existing) != 0 && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      RaiseLastOsError();
    }
    if (end == std::string::npos) break;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) RaiseLastOsError();
  // A plain file of this name passes the loop, because stat succeeds on it.
  if (!S_ISDIR(info.st_mode)) RaiseError(ErrFsNotFolder);
}

}  // namespace tandrel
