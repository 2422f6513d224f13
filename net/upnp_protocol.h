// The texts of a port-mapping exchange with a UPnP Internet gateway: the search
// datagram, the location in a search reply, URLs split into router host and path,
// the control URL in a device description, the two HTTP requests with the SOAP body
// of AddPortMapping, and what the gateway's answer to the action says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/pstring.h"

namespace tandrel {

// The arguments of AddPortMapping.
struct PortMappingRequest {
  PString protocol;        // "TCP" or "UDP"
  PString remoteHost;      // empty for none (an empty element)
  PString internalClient;  // dotted IPv4 address, no port
  PString description;
  uint32_t externalPort = 0;
  uint32_t internalPort = 0;
  uint32_t leaseDuration = 0;  // seconds, 0 for no expiry
  uint8_t enabled = 0;
};

constexpr size_t RouterHostMax = 95;
// How much of the router host and path goes into a request.
constexpr size_t RequestPieceMax = 128;
// A description or action reply larger than this ends the attempt.
constexpr size_t ReplySizeLimit = 262144;

// How far into a reply its head (status line and fields, to the empty line) is
// looked for; a longer head leaves the reply to end when the gateway closes.
constexpr size_t ReplyHeadLimit = 16384;

// The SSDP multicast group and port the search goes to.
inline constexpr std::string_view SearchAddressText = "239.255.255.250:1900";

// The 132-byte M-SEARCH datagram for routers with WANIPConnection:1.
std::string_view SearchDatagram();

// The location URL of a search reply: what follows "\r\nLOCATION:" (any letter case)
// up to the next "\r\n", when the reply also names the WANIPConnection:1 service
// (any case). Returns false when either is missing.
bool FindSearchLocation(const char* reply, size_t length, std::string_view* url);

// Splits a URL into host (at most 95 characters, with its port when it has one) and
// path (beginning with "/"). Leading spaces are skipped; a text beginning with "/" is
// a path only and leaves the host as it was. Otherwise the scheme up to its ":" and
// the "/" after it are skipped, the host runs to the next "/", and the "/" characters
// after the host collapse into the path's one.
void SplitUrl(std::string_view url, PString* host, PString* path);

// The text between "<controlURL>" and "</controlURL>" after the first
// "<serviceType>urn:schemas-upnp-org:service:WANIPConnection", all in any letter case.
bool FindControlUrl(const char* description, size_t length, std::string_view* url);

// Whether the text is free of control characters (below 32, and 127). A router host
// or path from the network goes into a request line; a CR or LF there would let the
// sender add lines of its own.
bool IsPlainText(std::string_view text);

// The text to connect to: the host, with HTTP's port 80 when it names no port.
std::string RouterConnectText(const PString& host);

// The description GET and the header of the action POST, each with at most 128
// characters of the path and of the host.
std::string DescriptionRequest(const PString& host, const PString& path);
std::string ActionHeader(const PString& host, const PString& path, size_t bodyLength);

// The SOAP envelope of AddPortMapping, one element to a line, values as they are.
std::string SoapBody(const PortMappingRequest& request);

// What the gateway's answer to the action tells about a failure, as a journal line
// (ending in a carriage return): the UPnP error code and description of a SOAP
// fault, else the status line when the status is not 200. Empty when the answer is a
// plain 200. Characters below 32 in the gateway's text are shown as "?".
std::string ActionReplyComplaint(const char* reply, size_t length);

// The length of the whole reply, head and the body its Content-Length announces,
// once the head has arrived; 0 while that cannot be told: the head has not ended
// (within ReplyHeadLimit), or it gives no single well-formed Content-Length, or it
// names a Transfer-Encoding. Then only the gateway's close ends the reply. A length
// beyond ReplySizeLimit is given as ReplySizeLimit + 1: that reply never fits.
size_t HttpReplyLength(const char* reply, size_t length);

}  // namespace tandrel
