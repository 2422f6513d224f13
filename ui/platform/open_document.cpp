/*
 * Turns text into an http or https address and starts xdg-open on it. WebAddressForDocument
 * refuses control characters and spaces, converts the text to UTF-8, splits off the scheme, checks
 * the part up to the first '/', '?' or '#' as an authority, and then escapes everything after the
 * scheme. OpenDocument starts the opener without waiting for it, and a detached thread collects
 * its exit status, so true means started, not that a page opened.
 */
#include "ui/platform/open_document.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

#include "base/error.h"
#include "base/text_encoding.h"
#include "sound/sound_beep.h"

extern char** environ;

namespace tandrel {

namespace {

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The prefix must be given in lower case, as only the text is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

// A host name of labels (letters, digits, inner hyphens), or an IPv6 literal.
bool ValidHost(std::string_view host, bool needsDot) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!(IsAlnum(c) || c == ':' || c == '.')) return false;
    return true;
  }
  size_t labels = 0;
  size_t start = 0;
  // The bound gives a trailing dot one more pass: "a.com." ends with start at 6, the size, and an
  // empty label, which is accepted, while the empty label inside "a..b" is refused.
  while (start <= host.size()) {
    size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    const std::string_view label = host.substr(start, end - start);
    // One dot at the very end names the root.
    if (label.empty()) return end == host.size() && labels > 0 && start == host.size();
    if (label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!(IsAlnum(c) || c == '-' || c == '_')) return false;
    ++labels;
    start = end + 1;
  }
  // Bare text needs a second label, so "readme" is refused; the length check narrows the prefix
  // match to exactly localhost.
  return !needsDot || labels > 1 || (StartsWithNoCase(host, "localhost") && host.size() == 9);
}

// [user[:password]@]host[:port], the user part only when allowed.
bool ValidAuthority(std::string_view authority, bool allowUser, bool needsDot) {
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    if (!allowUser) return false;
    for (char c : authority.substr(0, at))
      if (!(IsAlnum(c) || std::strchr("-._~%!&'()*+,;=:", c))) return false;
    authority.remove_prefix(at + 1);
  }
  const size_t close = authority.rfind(']');
  const size_t colon = authority.rfind(':');
  // A colon inside the brackets belongs to the IPv6 literal: "[::1]" has no port, while
  // "[::1]:8080" has its last colon after the bracket and gives 8080.
  if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
    const std::string_view port = authority.substr(colon + 1);
    // Five digits at most keep value within 99999, so it cannot wrap before the range check.
    if (port.empty() || port.size() > 5) return false;
    unsigned value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    authority = authority.substr(0, colon);
  }
  return ValidHost(authority, needsDot);
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The address with every byte a URL may not carry as it is escaped.
std::string Escaped(std::string_view utf8) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const bool plain = IsAlnum(static_cast<char>(c)) || std::strchr("-._~:/?#[]@!&()*+,;=", c);
    // An escape already there is kept, so "%41" does not become "%2541"; a lone '%' becomes "%25".
    const bool escape = c == '%' && i + 2 < utf8.size() && IsHex(utf8[i + 1]) && IsHex(utf8[i + 2]);
    // strchr also finds the terminator, so a zero byte counts as plain and is excluded here.
    if ((plain && c != 0) || escape) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Takes over the wait so that the ended child does not stay a zombie, without holding up the
// caller.
void ReapWhenDone(pid_t child) {
  // The opener usually hands over to a browser and ends at once; nobody else waits.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

std::optional<std::string> WebAddressForDocument(const char* text, size_t length) {
  if (!text || length == 0) return std::nullopt;
  const std::string_view raw(text, length);
  // The cast keeps bytes from 0x80 up, negative where char is signed, from being refused as
  // control characters.
  for (char c : raw)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
  const std::string utf8 = Utf8From1252(raw);
  std::string_view rest = utf8;
  std::string prefix;
  bool bare = false;
  if (StartsWithNoCase(rest, "http://")) {
    prefix = "http://";
    rest.remove_prefix(7);
  } else if (StartsWithNoCase(rest, "https://")) {
    prefix = "https://";
    rest.remove_prefix(8);
  } else {
    prefix = "http://";
    bare = true;
  }
  const size_t end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, end);
  // A bare text must be a host name: "file:", "mailto:" and the like are not.
  if (!ValidAuthority(authority, !bare, bare)) return std::nullopt;
  return prefix + Escaped(rest);
}

bool OpenDocument(const char* text, size_t length) {
  if (length >= 1024) RaiseError(ErrLimitExceeded);
  std::optional<std::string> address = WebAddressForDocument(text, length);
  if (!address) {
    SoundBeep();
    return false;
  }
  std::string program = "xdg-open";
  char* argv[] = {program.data(), address->data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener reads an empty standard input instead of the program's own.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = -1;
  const int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    SoundBeep();
    return false;
  }
  ReapWhenDone(child);
  return true;
}

}  // namespace tandrel
