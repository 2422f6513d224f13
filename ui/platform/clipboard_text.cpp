/*
 * Converts text between the program's form and the clipboard's, and finds the single local file in
 * a URI list. Each text direction cuts at the first zero byte and adjusts line ends on the
 * Windows-1252 side, where one byte is one character. FileFromUriList splits the list into lines
 * and leaves each entry to PathOfFileUri, which rejects whatever it cannot turn into an absolute
 * path.
 */
#include "ui/platform/clipboard_text.h"

#include "base/text_encoding.h"

namespace tandrel {

std::string ClipboardOfferFromText(const char* chars, size_t length) {
  std::string text;
  if (!chars) return text;
  for (size_t i = 0; i < length && chars[i] != 0; ++i) {
    text += chars[i];
    if (chars[i] == '\r') text += '\n';
  }
  return Utf8From1252(text);
}

std::optional<std::string> ClipboardTextFromOffer(std::string_view utf8) {
  const size_t end = utf8.find('\0');
  if (end != std::string_view::npos) utf8 = utf8.substr(0, end);
  std::string text = Win1252FromUtf8Lossy(utf8, '?');
  std::string out;
  out.reserve(text.size());
  // Set by any character except a line feed. "a\r\nb\nc" becomes "a\rb\rc"; "\n\n" gives none, but
  // a single "\r" counts as text and is returned.
  bool any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      // A line feed after a carriage return is the second half of one line end.
      if (i == 0 || text[i - 1] != '\r') out += '\r';
      continue;
    }
    any = true;
    out += c;
  }
  if (!any) return std::nullopt;
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The path of one file: URI, or none.
std::optional<std::string> PathOfFileUri(std::string_view uri) {
  if (!StartsWithNoCase(uri, "file:")) return std::nullopt;
  uri.remove_prefix(5);
  if (uri.starts_with("//")) {
    uri.remove_prefix(2);
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    // The length test turns the prefix test into a whole match, so "localhost2" is refused.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return std::nullopt;
    uri.remove_prefix(slash);
  }
  if (!uri.starts_with('/')) return std::nullopt;
  std::string path;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" at the end is refused, while "%41" gives 4 << 4 |
    // 1 = 65, the letter A.
    if (i + 2 >= uri.size()) return std::nullopt;
    const int high = HexValue(uri[i + 1]);
    const int low = HexValue(uri[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high << 4 | low);
    if (byte == 0) return std::nullopt;
    path += byte;
    i += 2;
  }
  return path;
}

}  // namespace

std::optional<std::string> FileFromUriList(std::string_view list) {
  std::optional<std::string> found;
  size_t count = 0;
  while (!list.empty()) {
    size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Counted before parsing, so a second entry gives none whatever it holds.
    if (++count > 1) return std::nullopt;
    found = PathOfFileUri(line);
    if (!found) return std::nullopt;
  }
  return found;
}

}  // namespace tandrel
