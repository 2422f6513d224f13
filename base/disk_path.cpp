/*
 * Handles disk paths purely as text, without asking the file system. NormalDiskPath makes the form
 * that the joining and splitting functions expect, and IsSingleDiskName tells whether a name can
 * be joined without leaving its folder.
 */
#include "base/disk_path.h"

#include <vector>

namespace tandrel {

// "/a//./b/../c/" gives "/a/c", "a/.." gives "." and an empty path stays empty.
std::string NormalDiskPath(std::string_view path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string_view> names;
  size_t at = 0;
  // The bound includes path.size() so that the text after the last "/" is handled even when empty;
  // at then becomes size + 1 and ends the loop.
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(at, end - at);
    if (name == "..") {
      // Above the root is the root; a relative path keeps what it cannot resolve.
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
      } else if (!absolute) {
        names.push_back(name);
      }
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end + 1;
  }
  std::string normal;
  normal.reserve(path.size());
  for (std::string_view name : names) {
    // An absolute path gets "/" before every name, a relative one only between names.
    if (absolute || !normal.empty()) normal += '/';
    normal += name;
  }
  if (normal.empty() && !path.empty()) normal += absolute ? '/' : '.';
  return normal;
}

std::string JoinDiskPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// "/a/b" gives "/a" and "b"; "/a" gives "/" and "a". Both results are views into path, so its text
// must outlive them. On false they are left unchanged.
bool SplitDiskPath(std::string_view path, std::string_view& folder, std::string_view& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return false;
  folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
  name = path.substr(slash + 1);
  return true;
}

bool IsSingleDiskName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace tandrel
