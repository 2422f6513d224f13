// Opening a document for the user: only web addresses, handed to the desktop's
// opener (xdg-open) as one argument without a shell. Any other text, a peer's
// included, is refused with a beep, so it can open no local file and run no program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tandrel {

// The address to open for the text (Windows-1252): an http or https address, or a
// bare host name (with an optional port and path) given http. Characters a URL
// carries only escaped (spaces, quotes, '$', '`', non-ASCII) are percent-escaped.
// None for anything else.
std::optional<std::string> WebAddressForDocument(const char* text, size_t length);

// Opens the text's web address with xdg-open; a text of 1024 characters or more
// raises ErrLimitExceeded. Refused text, or an opener that cannot be started, beeps;
// returns whether the opener was started.
bool OpenDocument(const char* text, size_t length);

}  // namespace tandrel
