// One UPnP port-mapping run from start to end: search the local network for a
// gateway with the WANIPConnection:1 service, fetch its description for the control
// URL, post AddPortMapping there. Each step is told as a text line to the journal
// callback. A mapper runs once; to map again, destroy it and make a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/byte_buffer.h"
#include "base/memory.h"
#include "base/pstring.h"
#include "net/upnp_protocol.h"

namespace tandrel {

struct AsyncSocket;
struct Timer;

// Called with each journal line (ending in a carriage return). Anything it raises is
// dropped.
using PortMapperJournal = void (*)(void* context, const char* text, size_t length);

struct PortMapper {
  AsyncSocket* discoverySocket = nullptr;  // UDP, for the search and its replies
  AsyncSocket* httpSocket = nullptr;       // TCP, the description fetch or the action
  Timer* discoveryTimer = nullptr;
  PortMapperJournal journal = nullptr;
  void* journalContext = nullptr;
  bool started = false;
  uint8_t attempts = 0;  // discovery ticks run
  PString routerHost;    // at most 95 characters, with the port when the URL had one
  PString routerPath;
  ByteBuffer reply;      // the current HTTP reply
  MemBlock soapBody;
  size_t soapBodyLength = 0;
  // Set when a step failed or a reply was too large: the run is over and later events
  // are ignored.
  bool halted = false;
  // Where the search goes: the SSDP group. Tests point it at a loopback responder.
  std::string searchAddress{SearchAddressText};
};

// The journal texts the mapper sends.
inline constexpr const char* JournalSentDiscover = "Sent discover packet.\r";
inline constexpr const char* JournalNoRouter =
    "Router failed to reply, may not exist or does not support UPnP.\r";
inline constexpr const char* JournalGoodDiscover = "Received good discover reply.\r";
inline constexpr const char* JournalBadDiscover = "Received incompatible discover reply.\r";
inline constexpr const char* JournalConnected = "Connected.\r";
inline constexpr const char* JournalSentDescRequest = "Sent request for desc.\r";
inline constexpr const char* JournalGoodDesc = "Received good desc reply.\r";
inline constexpr const char* JournalBadDesc = "Received incompatible desc reply!\r";
inline constexpr const char* JournalSentAction = "Sent port mapping command.\r";
inline constexpr const char* JournalDone = "Received reply, all done! Yay!\r";
inline constexpr const char* JournalDisconnected = "Error, disconnected!\r";

// A new mapper with nothing running. Raises ErrMemFull.
PortMapper* PortMapperCreate();
// Raises ErrInvalidValue for no mapper.
void PortMapperSetJournal(PortMapper* mapper, PortMapperJournal journal, void* context);
// Opens the discovery socket, starts the one-second search timer and sends the first
// search at once. Raises ErrInvalidValue for a missing argument, ErrProtocolBreach
// when the mapper was started before; errors of the socket go to the caller, and the
// mapper is left as it was before the call.
void PortMapperStart(PortMapper* mapper, const PortMappingRequest* request);
// Where the search datagrams go instead of the SSDP group ("a.b.c.d:port"). Only
// tests call it, so that no search leaves the machine. Before PortMapperStart.
void PortMapperSetSearchAddress(PortMapper* mapper, const char* text, size_t length);
// Destroys both sockets and the timer, frees the reply and the body, then the
// mapper. Null is ignored. Not from inside the mapper's own journal callback.
void PortMapperDestroy(PortMapper* mapper);

struct PortMapperDeleter {
  void operator()(PortMapper* mapper) const { PortMapperDestroy(mapper); }
};
using OwnedPortMapper = std::unique_ptr<PortMapper, PortMapperDeleter>;

}  // namespace tandrel
