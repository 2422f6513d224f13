// A fresh folder under the system's temporary folder for one test, removed with all
// it holds when the test ends, and small helpers to make files in it.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tandrel::testing {

class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/tandrel-test-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    if (path_.empty()) return;
    nftw(path_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes bytes to the file name (made or replaced); returns whether it worked.
  bool WriteFile(std::string_view name, std::string_view bytes) const {
    FILE* file = std::fopen(PathOf(name).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
  }
  bool MakeFolder(std::string_view name) const { return mkdir(PathOf(name).c_str(), 0755) == 0; }
  bool MakeLink(std::string_view name, std::string_view target) const {
    return symlink(std::string(target).c_str(), PathOf(name).c_str()) == 0;
  }
  // The whole content of a file, or "<missing>".
  std::string ReadFile(std::string_view name) const {
    FILE* file = std::fopen(PathOf(name).c_str(), "rb");
    if (!file) return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    std::fclose(file);
    return bytes;
  }

 private:
  static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    // A test may leave a folder without write permission behind.
    chmod(path, 0700);
    std::remove(path);
    return 0;
  }

  std::string path_;
};

}  // namespace tandrel::testing
