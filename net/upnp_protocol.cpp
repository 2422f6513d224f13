/*
 * Builds and parses the texts of a port-mapping exchange and does no network traffic itself. The
 * search reply yields a location, SplitUrl turns it into host and path for the description
 * request, and the description yields the control URL, which is split the same way for the action
 * request. The parsers hand back views into the caller's buffer, so that buffer must outlive them.
 * HttpReplyLength tells when a reply is complete, and ActionReplyComplaint turns a refusal into a
 * journal line.
 */
#include "net/upnp_protocol.h"

#include <algorithm>

#include "base/format_number.h"
#include "base/text_compare.h"

namespace tandrel {

namespace {

constexpr std::string_view Search =
    "M-SEARCH * HTTP/1.1\r\n"
    "HOST: 239.255.255.250:1900\r\n"
    "MAN: \"ssdp:discover\"\r\n"
    "MX: 1\r\n"
    "ST: urn:schemas-upnp-org:service:WANIPConnection:1\r\n"
    "\r\n";
static_assert(Search.size() == 132);

constexpr std::string_view IpConnectionService = "urn:schemas-upnp-org:service:WANIPConnection:1";
constexpr size_t ErrorCodeMax = 16;
constexpr size_t GatewayTextMax = 128;

// FindText from a starting position; the result is an index into the whole text.
size_t FindFrom(std::string_view pattern, const char* text, size_t length, size_t from, bool ignoreCase) {
  // Without this test the unsigned length - from could wrap to a huge size.
  if (from > length) return TextNotFound;
  PString wanted = PString::From(pattern);
  size_t found = FindText(wanted.Ref(), text + from, length - from, ignoreCase);
  return found == TextNotFound ? TextNotFound : from + found;
}

// The text between the two tags, after from; false when either is missing.
bool FindBetween(std::string_view open, std::string_view close, const char* text, size_t length, size_t from,
                 std::string_view* inside) {
  size_t start = FindFrom(open, text, length, from, true);
  if (start == TextNotFound) return false;
  // The closing tag is looked for only behind the opening one, so a stray earlier one is ignored.
  // Adjacent tags give an empty view and true, which is why ActionReplyComplaint also tests for
  // empty.
  start += open.size();
  size_t end = FindFrom(close, text, length, start, true);
  if (end == TextNotFound) return false;
  *inside = std::string_view(text + start, end - start);
  return true;
}

void AppendCut(std::string& out, std::string_view text, size_t max) { out.append(text.substr(0, max)); }

void AppendNumber(std::string& out, uint32_t value) {
  // Ten digits are enough for the largest uint32_t, so 16 leaves room.
  char digits[16];
  out.append(digits, FormatNumber(value, digits, sizeof digits, 0));
}

// The gateway's text as the journal may show it.
void AppendShown(std::string& out, std::string_view text, size_t max) {
  for (char ch : text.substr(0, max)) {
    auto byte = static_cast<uint8_t>(ch);
    out.push_back(byte < 32 || byte == 127 ? '?' : ch);
  }
}

void AppendElement(std::string& out, std::string_view name, std::string_view value) {
  out.append("<").append(name).append(">");
  AppendCut(out, value, PStringMax);
  out.append("</").append(name).append(">\r\n");
}

void AppendNumberElement(std::string& out, std::string_view name, uint32_t value) {
  char digits[16];
  AppendElement(out, name, std::string_view(digits, FormatNumber(value, digits, sizeof digits, 0)));
}

}  // namespace

std::string_view SearchDatagram() { return Search; }

bool FindSearchLocation(const char* reply, size_t length, std::string_view* url) {
  // Both searches start at 0, so the service and the location may come in either order.
  if (FindFrom(IpConnectionService, reply, length, 0, true) == TextNotFound) return false;
  // The leading line break ties the match to the start of a field, so a longer name that merely
  // ends in LOCATION is not taken. Blanks after the colon stay in the result; SplitUrl skips
  // leading spaces.
  constexpr std::string_view Header = "\r\nLOCATION:";
  size_t start = FindFrom(Header, reply, length, 0, true);
  if (start == TextNotFound) return false;
  start += Header.size();
  size_t end = FindFrom("\r\n", reply, length, start, false);
  if (end == TextNotFound) return false;
  *url = std::string_view(reply + start, end - start);
  return true;
}

void SplitUrl(std::string_view url, PString* host, PString* path) {
  size_t at = 0;
  while (at < url.size() && url[at] == ' ') ++at;
  url.remove_prefix(at);
  // A path-only text is taken as it stands, doubled slashes included; only the branch below
  // collapses them.
  if (!url.empty() && url[0] == '/') {
    *path = PString::From(url);
    return;
  }
  size_t colon = url.find(':');
  at = colon == std::string_view::npos ? url.size() : colon + 1;
  while (at < url.size() && url[at] == '/') ++at;
  size_t hostEnd = url.find('/', at);
  if (hostEnd == std::string_view::npos) hostEnd = url.size();
  *host = PString::From(url.substr(at, hostEnd - at).substr(0, RouterHostMax));
  at = hostEnd;
  while (at < url.size() && url[at] == '/') ++at;
  std::string rest = "/";
  rest.append(url.substr(at));
  *path = PString::From(rest);
}

bool FindControlUrl(const char* description, size_t length, std::string_view* url) {
  // The pattern stops before the version number, so any version of the service matches. Starting
  // the tag search at this position passes over the control URLs of services listed earlier.
  size_t service = FindFrom("<serviceType>urn:schemas-upnp-org:service:WANIPConnection", description, length, 0, true);
  if (service == TextNotFound) return false;
  return FindBetween("<controlURL>", "</controlURL>", description, length, service, url);
}

bool IsPlainText(std::string_view text) {
  for (char ch : text) {
    // Where char is signed, bytes from 128 up would be negative and count as below 32 without this
    // cast.
    auto byte = static_cast<uint8_t>(ch);
    if (byte < 32 || byte == 127) return false;
  }
  return true;
}

std::string RouterConnectText(const PString& host) {
  std::string text(host.View());
  // Any colon is taken to introduce a port: gw becomes gw:80, while gw:5000 stays as it is.
  if (text.find(':') == std::string::npos) text.append(":80");
  return text;
}

std::string DescriptionRequest(const PString& host, const PString& path) {
  std::string request = "GET ";
  AppendCut(request, path.View(), RequestPieceMax);
  request.append(" HTTP/1.1\r\nHost: ");
  AppendCut(request, host.View(), RequestPieceMax);
  request.append("\r\nAccept: */*\r\nAccept-Language: en\r\nConnection: close\r\n\r\n");
  return request;
}

// bodyLength must be the size of the finished SoapBody text, so the body has to be built before
// this header. The gateway relies on it to know where the body ends.
std::string ActionHeader(const PString& host, const PString& path, size_t bodyLength) {
  std::string header = "POST ";
  AppendCut(header, path.View(), RequestPieceMax);
  header.append(" HTTP/1.1\r\nHost: ");
  AppendCut(header, host.View(), RequestPieceMax);
  header.append("\r\nContent-Length: ");
  AppendNumber(header, static_cast<uint32_t>(bodyLength));
  header.append(
      "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n"
      "SOAPACTION: \"urn:schemas-upnp-org:service:WANIPConnection:1#AddPortMapping\"\r\n\r\n");
  return header;
}

std::string SoapBody(const PortMappingRequest& request) {
  std::string body =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
      "<s:Body>\r\n"
      "<u:AddPortMapping xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">\r\n";
  AppendElement(body, "NewRemoteHost", request.remoteHost.View());
  AppendNumberElement(body, "NewExternalPort", request.externalPort);
  AppendElement(body, "NewProtocol", request.protocol.View());
  AppendNumberElement(body, "NewInternalPort", request.internalPort);
  AppendElement(body, "NewInternalClient", request.internalClient.View());
  AppendNumberElement(body, "NewEnabled", request.enabled);
  AppendElement(body, "NewPortMappingDescription", request.description.View());
  AppendNumberElement(body, "NewLeaseDuration", request.leaseDuration);
  body.append("</u:AddPortMapping>\r\n</s:Body>\r\n</s:Envelope>\r\n");
  return body;
}

namespace {

// The value of one Content-Length field: digits between optional blanks, saturated
// just beyond the reply limit. False when it is anything else.
bool ParseContentLength(std::string_view value, size_t* result) {
  size_t start = value.find_first_not_of(" \t");
  size_t end = value.find_last_not_of(" \t");
  // A value of blanks alone must stop here, because substr would throw when given npos as its
  // start.
  if (start == std::string_view::npos) return false;
  size_t number = 0;
  for (char ch : value.substr(start, end - start + 1)) {
    if (ch < '0' || ch > '9') return false;
    // Capping after every digit keeps the product small, so no number of digits can overflow:
    // 300000 becomes 262145, and further digits leave it there.
    number = std::min(number * 10 + static_cast<size_t>(ch - '0'), ReplySizeLimit + 1);
  }
  *result = number;
  return true;
}

bool IsFieldNamed(std::string_view line, std::string_view name) {
  // The size test comes first because it makes both the colon lookup and the comparison stay
  // inside the line. The colon must follow the name directly, so a longer field name with the same
  // beginning does not match.
  return line.size() > name.size() && line[name.size()] == ':' &&
         EqualText(line.data(), name.size(), name.data(), name.size(), true);
}

}  // namespace

size_t HttpReplyLength(const char* reply, size_t length) {
  constexpr std::string_view HeadEnd = "\r\n\r\n";
  std::string_view text(reply, std::min(length, ReplyHeadLimit));
  size_t headEnd = text.find(HeadEnd);
  if (headEnd == std::string_view::npos) return 0;
  // Keeping the first line break of the blank line means that every find below succeeds, so
  // neither the start position nor lineEnd can be npos.
  std::string_view head = text.substr(0, headEnd + 2);  // each line with its "\r\n"
  constexpr std::string_view ContentLength = "Content-Length";
  constexpr std::string_view TransferEncoding = "Transfer-Encoding";
  bool found = false;
  size_t body = 0;
  // The status line is skipped: fields begin after it.
  for (size_t at = head.find("\r\n") + 2; at < head.size();) {
    size_t lineEnd = head.find("\r\n", at);
    std::string_view line = head.substr(at, lineEnd - at);
    at = lineEnd + 2;
    // This applies even after a valid Content-Length, so the loop has to read all the fields
    // before it may answer.
    if (IsFieldNamed(line, TransferEncoding)) return 0;
    if (!IsFieldNamed(line, ContentLength)) continue;
    size_t value = 0;
    // Two fields that disagree leave no length that can be trusted.
    if (!ParseContentLength(line.substr(ContentLength.size() + 1), &value) || (found && value != body)) return 0;
    found = true;
    body = value;
  }
  if (!found) return 0;
  // A 15-byte status line, its line break and a 17-byte field put headEnd at 34; with a body of 5
  // the whole reply is 34 + 4 + 5 = 43 bytes.
  return std::min(headEnd + HeadEnd.size() + body, ReplySizeLimit + 1);
}

std::string ActionReplyComplaint(const char* reply, size_t length) {
  std::string line;
  std::string_view code;
  // The error code is looked for before the status, so a fault is reported whatever status came
  // with it. An empty code falls through to the status line.
  if (FindBetween("<errorCode>", "</errorCode>", reply, length, 0, &code) && !code.empty()) {
    line = "Router answered with UPnP error ";
    AppendShown(line, code, ErrorCodeMax);
    std::string_view description;
    if (FindBetween("<errorDescription>", "</errorDescription>", reply, length, 0, &description) &&
        !description.empty()) {
      line.append(": ");
      AppendShown(line, description, GatewayTextMax);
    }
    line.push_back('\r');
    return line;
  }
  std::string_view text(reply, length);
  std::string_view status = text.substr(0, text.find_first_of("\r\n"));
  constexpr std::string_view Version = "HTTP/";
  size_t space = status.find(' ');
  bool isHttp = status.size() >= Version.size() &&
                EqualText(status.data(), Version.size(), Version.data(), Version.size(), true);
  // The space is tested before the pointer past it is formed. A reply without the HTTP prefix is a
  // complaint even if it contains 200, and so is an empty reply.
  if (isHttp && space != std::string_view::npos &&
      ParseNumber(status.data() + space + 1, status.size() - space - 1, NumberDecimalOnly) == 200) {
    return line;
  }
  line = "Router answered: ";
  AppendShown(line, status, GatewayTextMax);
  line.push_back('\r');
  return line;
}

}  // namespace tandrel
