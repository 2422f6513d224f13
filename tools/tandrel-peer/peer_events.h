// What tandrel-peer prints: one line per event on standard output, in UTF-8, and
// nothing else there. Texts from the peer are Windows-1252; their control characters
// are shown as blanks, so a peer cannot break a line or steer the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tandrel {

// A text of the program (Windows-1252) as it is printed: UTF-8, controls as blanks.
std::string PrintableText(std::string_view win1252);

// Writes the line and a line feed, and flushes, so that a reader sees each event as
// it happens.
void PrintEventLine(std::string_view utf8);

// "KEYWORD TEXT" with the Windows-1252 text made printable.
void PrintEvent(std::string_view keyword, std::string_view win1252);

// "error TEXT": the error's long text, as the program's error alert words it.
void PrintErrorEvent(const SError& error);

// "closed TEXT": the message of the close reason.
void PrintClosedEvent(ErrorCode reason);

// A received chat line as the chat window shows it: one line per line of the text,
// each with the sender's prefix; trailing line breaks dropped, at most 100 lines,
// 0xA0 shown as a blank. "chat NAME: TEXT", or "action NAME TEXT" for an action.
void PrintChatEvent(std::string_view name, std::string_view text, bool action);

struct PeerTotals {
  uint64_t sentPackets = 0;
  uint64_t sentBytes = 0;
  uint64_t receivedPackets = 0;
  uint64_t receivedBytes = 0;
};

// "stats sent=PACKETS/BYTES received=PACKETS/BYTES".
void PrintStatsEvent(const PeerTotals& totals);

}  // namespace tandrel
