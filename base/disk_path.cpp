#include "base/disk_path.h"

namespace tandrel {

std::string NormalDiskPath(std::string_view path) {
  std::string normal;
  normal.reserve(path.size());
  for (char ch : path) {
    if (ch == '/' && !normal.empty() && normal.back() == '/') continue;
    normal += ch;
  }
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string JoinDiskPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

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
