/*
 * Turns session events into lines on standard output. Text in Windows-1252 goes through
 * PrintEvent, which cleans it and converts it once. PrintEventLine writes its bytes as they are,
 * so its callers must hand it finished UTF-8 with no line break inside.
 */
#include "tools/tandrel-peer/peer_events.h"

#include <cstdio>

#include "app/chat.h"
#include "base/text_encoding.h"

namespace tandrel {

namespace {

constexpr char LineBreak = '\r';
constexpr uint8_t NoBreakSpace = 0xA0;

}  // namespace

std::string PrintableText(std::string_view win1252) {
  std::string shown(win1252);
  for (char& ch : shown) {
    // Where char is signed, 0xE9 would compare as negative and be blanked as a control; the cast
    // keeps accented letters.
    auto code = static_cast<uint8_t>(ch);
    if (code < 0x20 || code == 0x7F) ch = ' ';
  }
  return Utf8From1252(shown);
}

void PrintEventLine(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PrintEvent(std::string_view keyword, std::string_view win1252) {
  std::string line(keyword);
  line += ' ';
  line += PrintableText(win1252);
  PrintEventLine(line);
}

void PrintErrorEvent(const SError& error) {
  char text[512];
  size_t length = FormatError(&error, text, sizeof text);
  PrintEvent("error", std::string_view(text, length));
}

void PrintClosedEvent(ErrorCode reason) {
  const uint8_t* message = ErrorMessage(reason);
  // The first byte of the message is its length and the text starts after it.
  PrintEvent("closed", std::string_view(reinterpret_cast<const char*>(message + 1), message[0]));
}

void PrintChatEvent(std::string_view name, std::string_view text, bool action) {
  while (!text.empty() && text.back() == LineBreak) text.remove_suffix(1);
  std::string prefix(name);
  prefix += action ? " " : ": ";
  size_t lines = 0;
  while (lines < ChatLinesMax) {
    // Empty lines inside the text are kept: "a\r\rb" from Ann prints "chat Ann: a", "chat Ann: "
    // and "chat Ann: b".
    size_t end = text.find(LineBreak);
    std::string line = prefix;
    line += text.substr(0, end);
    for (char& ch : line)
      if (static_cast<uint8_t>(ch) == NoBreakSpace) ch = ' ';
    PrintEvent(action ? "action" : "chat", line);
    ++lines;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void PrintStatsEvent(const PeerTotals& totals) {
  // Four 20-digit counters and 23 fixed characters need 104 bytes with the terminator, so the
  // returned length fits the buffer.
  char line[128];
  int length = std::snprintf(line, sizeof line, "stats sent=%llu/%llu received=%llu/%llu",
                             static_cast<unsigned long long>(totals.sentPackets),
                             static_cast<unsigned long long>(totals.sentBytes),
                             static_cast<unsigned long long>(totals.receivedPackets),
                             static_cast<unsigned long long>(totals.receivedBytes));
  PrintEventLine(std::string_view(line, static_cast<size_t>(length)));
}

}  // namespace tandrel
