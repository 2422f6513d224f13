/*
 * Turns the text of the role and scheme files into colour tables and adjusts a table to a wanted
 * number of distinct values. A role table is parsed once into one stored expression per entry, and
 * Evaluate then runs every expression afresh against one scheme's key colours. FitDistinctCount
 * works on such an evaluated table and asks the same RoleTable which entries are numbers rather
 * than colours. Any bad input ends the program through Fail, so no caller checks for errors.
 */
#include "role_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace tandrel::look_tool {

namespace {

int Channel(Rgb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Channels are not masked, so each must lie in 0 to 255 or it spills into its neighbour.
Rgb Pack(int r, int g, int b) { return (Rgb(r) << 16) | (Rgb(g) << 8) | Rgb(b); }

// weight of b out of total, rounded to nearest.
Rgb Mix(Rgb a, Rgb b, int weight, int total) {
  // Adding total / 2 before the division does the rounding: 0 mixed with 255 at weight 25 of 100
  // gives (6375 + 50) / 100 = 64. The weight must stay within 0 to total to keep the result a
  // valid channel.
  auto channel = [&](int shift) { return (Channel(a, shift) * (total - weight) + Channel(b, shift) * weight + total / 2) / total; };
  return Pack(channel(16), channel(8), channel(0));
}

// A small recursive-descent reader of the expressions of roles.txt.
class Expression {
 public:
  // Text and keys are held by reference, so both must outlive the reader.
  Expression(const std::string& text, const std::map<std::string, Rgb>& keys, int step, int steps)
      : text_(text), keys_(keys), step_(step), steps_(steps) {}

  Rgb Value() {
    Rgb value = Term();
    Skip();
    // Term stops after one complete expression, so anything left over except white space is an
    // error.
    if (at_ != text_.size()) Fail("unexpected text in \"" + text_ + "\"");
    return value;
  }

 private:
  void Skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  void Expect(char c) {
    Skip();
    if (at_ >= text_.size() || text_[at_] != c) Fail(std::string("expected '") + c + "' in \"" + text_ + "\"");
    ++at_;
  }
  // A sign is not part of a word, so "-5" is rejected here and numbers cannot be negative.
  std::string Word() {
    Skip();
    size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
    if (start == at_) Fail("expected a name or number in \"" + text_ + "\"");
    return text_.substr(start, at_ - start);
  }
  long Number() {
    std::string word = Word();
    char* end = nullptr;
    // Base 0 accepts 0x for hexadecimal and reads a leading 0 as octal, so "010" is 8.
    long value = std::strtol(word.c_str(), &end, 0);
    if (*end) Fail("bad number " + word);
    return value;
  }
  Rgb Term() {
    std::string name = Word();
    auto key = keys_.find(name);
    // Keys are looked up before functions and take no brackets; a key named like a function would
    // hide it.
    if (key != keys_.end()) return key->second;
    Expect('(');
    Rgb result = 0;
    if (name == "rgb" || name == "raw") {
      // Both forms give the plain number. What sets raw apart is the mark RoleTable makes from the
      // text, which FitDistinctCount obeys.
      result = static_cast<Rgb>(Number());
    } else if (name == "light" || name == "dark") {
      Rgb c = Term();
      Expect(',');
      result = Mix(c, name == "light" ? 0xFFFFFF : 0x000000, static_cast<int>(Number()), 100);
    } else if (name == "contrast") {
      // Black or white, whichever reads better on c.
      Rgb c = Term();
      int luma = (299 * Channel(c, 16) + 587 * Channel(c, 8) + 114 * Channel(c, 0)) / 1000;
      result = luma > 150 ? 0x000000 : 0xFFFFFF;
    } else if (name == "readable") {
      // a, moved away from b in small steps until the two are far enough apart in
      // brightness to read one on the other.
      Rgb a = Term();
      Expect(',');
      Rgb b = Term();
      auto luma = [](Rgb c) { return (299 * Channel(c, 16) + 587 * Channel(c, 8) + 114 * Channel(c, 0)) / 1000; };
      // The direction depends mainly on b, and the colour may pass through b on its way. Grey 120
      // on grey 100 heads for black and stops at step 67 with grey 40, the first that is 60 away.
      Rgb away = luma(a) >= luma(b) || luma(b) > 200 ? 0x000000 : 0xFFFFFF;
      if (luma(a) >= luma(b) && luma(b) < 60) away = 0xFFFFFF;
      result = a;
      // Each step mixes from the original a, so rounding does not build up; a pair already 60
      // apart leaves a unchanged.
      for (int step = 1; step <= 100 && std::abs(luma(result) - luma(b)) < 60; ++step) result = Mix(a, away, step, 100);
    } else if (name == "mix") {
      Rgb a = Term();
      Expect(',');
      Rgb b = Term();
      Expect(',');
      result = Mix(a, b, static_cast<int>(Number()), 100);
    } else if (name == "ramp") {
      Rgb a = Term();
      Expect(',');
      Rgb b = Term();
      if (steps_ < 2) Fail("ramp outside a range of entries");
      // The first entry of the range gets exactly a and the last exactly b; with five entries,
      // step 2 lies halfway. The check above also keeps the divisor from being 0.
      result = Mix(a, b, step_, steps_ - 1);
    } else {
      Fail("unknown name " + name);
    }
    Expect(')');
    return result;
  }

  const std::string& text_;
  const std::map<std::string, Rgb>& keys_;
  int step_;
  int steps_;
  size_t at_ = 0;
};

struct Range {
  int first;
  int last;
};

// A weighted squared distance, meant for comparing pairs only; green counts most and blue least.
int Distance(Rgb a, Rgb b) {
  int dr = Channel(a, 16) - Channel(b, 16), dg = Channel(a, 8) - Channel(b, 8), db = Channel(a, 0) - Channel(b, 0);
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

void Fail(const std::string& message) {
  std::fprintf(stderr, "make-builtin-appearance: %s\n", message.c_str());
  std::exit(1);
}

RoleTable::RoleTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  std::array<bool, EntryCount> seen{};
  std::string line;
  std::vector<std::pair<Range, std::string>> rows;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string entries;
    fields >> entries;
    // The expression runs to the first run of two spaces, after which the role's name stands.
    std::string rest;
    std::getline(fields, rest);
    size_t start = rest.find_first_not_of(' ');
    // Single spaces may stand inside an expression, but a double space ends it.
    size_t end = rest.find("  ", start);
    std::string expression = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Range range{};
    size_t dots = entries.find("..");
    range.first = std::atoi(entries.c_str());
    range.last = dots == std::string::npos ? range.first : std::atoi(entries.c_str() + dots + 2);
    if (range.first < 0 || range.last >= EntryCount || range.last < range.first) Fail("bad entry range " + entries);
    for (int entry = range.first; entry <= range.last; ++entry) {
      if (seen[entry]) Fail("entry " + std::to_string(entry) + " is given twice");
      seen[entry] = true;
      // An entry of a range carries its position in front: entry 12 of "10..14" is stored as
      // "2/5:" and the expression. A single entry has no prefix.
      expressions_[entry] = (range.first == range.last ? "" : std::to_string(entry - range.first) + "/" +
                                                                  std::to_string(range.last - range.first + 1) + ":") +
                            expression;
      // Only text that begins with exactly "raw(" is marked; a raw nested in another function is
      // not.
      raw_[entry] = expression.rfind("raw(", 0) == 0;
    }
  }
  for (int entry = 0; entry < EntryCount; ++entry)
    if (!seen[entry]) Fail("entry " + std::to_string(entry) + " has no role");
}

std::array<Rgb, EntryCount> RoleTable::Evaluate(const std::map<std::string, Rgb>& keys) const {
  std::array<Rgb, EntryCount> table{};
  for (int entry = 0; entry < EntryCount; ++entry) {
    const std::string& stored = expressions_[entry];
    int step = 0, steps = 0;
    std::string text = stored;
    size_t colon = stored.find(':');
    // Without a prefix steps stays 0, which makes ramp fail for a single entry.
    if (colon != std::string::npos && std::isdigit(static_cast<unsigned char>(stored[0]))) {
      std::sscanf(stored.c_str(), "%d/%d", &step, &steps);
      text = stored.substr(colon + 1);
    }
    table[entry] = Expression(text, keys, step, steps).Value();
  }
  return table;
}

SchemeList ReadSchemes(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  SchemeList list;
  // The order here is the order of the key columns in a scheme line.
  static const char* const KeyNames[] = {"bg", "text", "hot", "row1", "row2", "accent", "caret"};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "keep") {
      int entry;
      while (fields >> entry) list.keep.push_back(entry);
    } else if (first == "builtin-fixed") {
      std::string pair;
      while (fields >> pair) {
        size_t equals = pair.find('=');
        if (equals == std::string::npos) Fail("bad fixed entry " + pair);
        // atoi stops at the equals sign; a later pair for the same entry replaces the earlier one.
        list.builtinFixed[std::atoi(pair.c_str())] = static_cast<Rgb>(std::strtoul(pair.c_str() + equals + 1, nullptr, 0));
      }
    } else {
      Scheme scheme;
      scheme.number = first;
      // A count that is not a number leaves the stream failed, so the first key is then reported
      // as lacking.
      fields >> scheme.count;
      for (const char* key : KeyNames) {
        std::string value;
        if (!(fields >> value)) Fail("scheme " + first + " lacks the key " + key);
        scheme.keys[key] = static_cast<Rgb>(std::strtoul(value.c_str(), nullptr, 0));
      }
      list.schemes.push_back(scheme);
    }
  }
  return list;
}

int DistinctCount(const std::array<Rgb, EntryCount>& table) {
  return static_cast<int>(std::set<Rgb>(table.begin(), table.end()).size());
}

void FitDistinctCount(std::array<Rgb, EntryCount>& table, int count, const std::vector<int>& keep,
                      const RoleTable& roles) {
  std::array<bool, EntryCount> kept{};
  // The kept entries index the array directly, so they must lie in 0 to EntryCount - 1.
  for (int entry : keep) kept[entry] = true;
  // Distinct values in the order of their first entry, so that every choice is the same on every run.
  auto distinct = [&] {
    std::vector<Rgb> values;
    for (Rgb value : table)
      if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    return values;
  };
  // Each round recolours every entry of one value to another present value, so the count drops by
  // exactly one and cannot overshoot.
  while (DistinctCount(table) > count) {
    std::vector<Rgb> values = distinct();
    // Per value: whether it holds a kept entry (it may not move) or a number (nothing
    // may join it).
    std::vector<bool> fixed(values.size()), raw(values.size());
    for (int entry = 0; entry < EntryCount; ++entry) {
      size_t at = std::find(values.begin(), values.end(), table[entry]) - values.begin();
      if (kept[entry] || roles.IsRaw(entry)) fixed[at] = true;
      if (roles.IsRaw(entry)) raw[at] = true;
    }
    int best = -1;
    Rgb from = 0, to = 0;
    for (size_t a = 0; a < values.size(); ++a) {
      if (fixed[a]) continue;
      for (size_t b = 0; b < values.size(); ++b) {
        // Pairs are tried in both directions, since a kept colour may take in others but not move
        // itself.
        if (a == b || raw[b]) continue;
        int distance = Distance(values[a], values[b]);
        // The strict comparison lets the first of equally near pairs win, which keeps the result
        // repeatable.
        if (best < 0 || distance < best) best = distance, from = values[a], to = values[b];
      }
    }
    if (best < 0) Fail("cannot merge down to " + std::to_string(count) + " colours");
    for (Rgb& value : table)
      if (value == from) value = to;
  }
  while (DistinctCount(table) < count) {
    // The last movable entry of the most shared colour takes the nearest unused value.
    std::vector<Rgb> values = distinct();
    int chosen = -1;
    // Starting at 1 demands a colour with at least two uses; moving its only entry would not raise
    // the count.
    size_t largest = 1;
    for (Rgb value : values) {
      size_t uses = std::count(table.begin(), table.end(), value);
      int last = -1;
      for (int entry = 0; entry < EntryCount; ++entry)
        if (table[entry] == value && !kept[entry] && !roles.IsRaw(entry)) last = entry;
      if (last >= 0 && uses > largest) largest = uses, chosen = last;
    }
    if (chosen < 0) Fail("cannot spread up to " + std::to_string(count) + " colours");
    Rgb original = table[chosen];
    bool placed = false;
    // The search widens one step at a time, blue first, then green, then red, up before down. If
    // 0x202020 must move and 0x202021 is taken, it becomes 0x20201F.
    for (int step = 1; step < 256 && !placed; ++step) {
      for (int shift : {0, 8, 16}) {
        for (int sign : {1, -1}) {
          int channel = Channel(original, shift) + sign * step;
          if (channel < 0 || channel > 255) continue;
          Rgb moved = (original & ~(Rgb(0xFF) << shift)) | (Rgb(channel) << shift);
          // A value already in the table, numbers included, would add no distinct one.
          if (std::find(table.begin(), table.end(), moved) != table.end()) continue;
          table[chosen] = moved;
          placed = true;
          break;
        }
        if (placed) break;
      }
    }
    if (!placed) Fail("no free colour near an entry");
  }
}

}  // namespace tandrel::look_tool
