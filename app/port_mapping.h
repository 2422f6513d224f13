// The application's side of the UPnP port mapping: a mapping of the listening port
// started at start-up or on the user's request, and the journal the mapper writes,
// which the application keeps and shows.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/application.h"

namespace tandrel {

// The journal line written when there is no listening socket whose port could be
// mapped (another program holds the port).
inline constexpr const char* JournalNotListening = "Not accepting incoming calls, so no port can be mapped.\r";

// Maps the listening port: a new mapper replaces the previous one, asking for TCP
// `port` to the listening socket's local IPv4 address, described as "Tandrel", with
// no expiry. Errors of the mapper's start go to the caller.
void StartPortMapping(Application& app);

// The mapper's journal callback: appends the line to the journal window (made
// hidden with the first line). Without a screen the lines go nowhere.
void AppendJournalLine(Application& app, std::string_view text);

// Command 232: the alert "UPnP journal is empty." while no line has arrived, else the
// journal window in front.
void ShowUpnpJournal(Application& app);

}  // namespace tandrel
