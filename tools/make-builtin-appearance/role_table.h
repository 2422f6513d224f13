// The role table (roles.txt): each colour-table entry's colour as an expression over
// a scheme's key colours, and the scheme list (schemes.txt) that gives those keys.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tandrel::look_tool {

constexpr int EntryCount = 204;

// A colour 0xRRGGBB, or a number stored in a colour entry.
using Rgb = uint32_t;

struct Scheme {
  std::string number;  // "builtin" or 1 to 15
  int count = 0;       // exact number of distinct colours; 0 for no fitting
  std::map<std::string, Rgb> keys;
};

struct SchemeList {
  std::vector<Scheme> schemes;
  std::vector<int> keep;
  std::map<int, Rgb> builtinFixed;
};

class RoleTable {
 public:
  // Exits with a message on any error in the file.
  explicit RoleTable(const std::string& path);
  // Every entry's value for the keys; raw numbers are marked in isRaw.
  std::array<Rgb, EntryCount> Evaluate(const std::map<std::string, Rgb>& keys) const;
  bool IsRaw(int entry) const { return raw_[entry]; }

 private:
  std::array<std::string, EntryCount> expressions_;
  std::array<bool, EntryCount> raw_{};
};

SchemeList ReadSchemes(const std::string& path);

// Makes the table hold exactly count distinct values by merging the nearest colours
// or moving a shared one by the smallest step, never touching the kept entries.
void FitDistinctCount(std::array<Rgb, EntryCount>& table, int count, const std::vector<int>& keep,
                      const RoleTable& roles);

int DistinctCount(const std::array<Rgb, EntryCount>& table);

[[noreturn]] void Fail(const std::string& message);

}  // namespace tandrel::look_tool
