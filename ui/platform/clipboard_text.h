// The clipboard's plain text exchange as the program sees it: its Windows-1252 text
// with carriage returns for line ends on one side, the system's UTF-8 on the other.
// Pure conversions, so the rules hold without a screen.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// The text to offer: cut at its first zero byte, every carriage return followed by a
// line feed, in UTF-8. Empty for nothing to put.
std::string ClipboardOfferFromText(const char* chars, size_t length);

// The program's text from what the clipboard held: up to the first zero byte, a
// carriage return and line feed pair or a lone line feed (the system's own line end)
// becoming one carriage return, characters Windows-1252 lacks and malformed bytes
// becoming '?'. None when nothing but line feeds is left.
std::optional<std::string> ClipboardTextFromOffer(std::string_view utf8);

// The one local file a text/uri-list names ("file:" URIs with an empty host or
// "localhost", percent-escapes decoded; comment lines skipped). None when the list
// names no file, more than one, another scheme or host, or a path holding a zero byte.
std::optional<std::string> FileFromUriList(std::string_view list);

}  // namespace tandrel
