// A gateway's replies as arbitrary bytes: the location, control URL, reply length and
// answer readers stay inside the reply, split URLs keep their limits, and whatever host and
// path pass the plain-text check make a request of exactly its own lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/upnp_protocol.h"

using namespace tandrel;

namespace {

bool Inside(std::string_view piece, const char* text, size_t length) {
  return piece.data() >= text && piece.data() + piece.size() <= text + length;
}

void CheckUrl(std::string_view url) {
  PString host = PString::From("10.0.0.1:5000");
  PString path;
  SplitUrl(url, &host, &path);
  if (host.Length() > RouterHostMax || path.Length() == 0 || path.Chars()[0] != '/') std::abort();
  if (!IsPlainText(host.View()) || !IsPlainText(path.View())) return;
  std::string request = DescriptionRequest(host, path);
  if (std::count(request.begin(), request.end(), '\r') != 6 || std::count(request.begin(), request.end(), '\n') != 6)
    std::abort();
  std::string header = ActionHeader(host, path, 611);
  if (std::count(header.begin(), header.end(), '\r') != 6 || std::count(header.begin(), header.end(), '\n') != 6)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  std::string_view url;
  if (FindSearchLocation(text, size, &url)) {
    if (!Inside(url, text, size)) std::abort();
    CheckUrl(url);
  }
  if (FindControlUrl(text, size, &url)) {
    if (!Inside(url, text, size)) std::abort();
    CheckUrl(url);
  }
  CheckUrl(std::string_view(text, size));
  // A reply's length covers at least its head's end, and never more than a reply may hold.
  size_t whole = HttpReplyLength(text, size);
  if (whole != 0) {
    std::string_view head(text, std::min(size, ReplyHeadLimit));
    size_t headEnd = head.find("\r\n\r\n");
    if (headEnd == std::string_view::npos || whole < headEnd + 4 || whole > ReplySizeLimit + 1) std::abort();
  }
  std::string line = ActionReplyComplaint(text, size);
  if (!line.empty()) {
    if (line.back() != '\r' || line.size() > 255) std::abort();
    for (size_t i = 0; i + 1 < line.size(); ++i)
      if (static_cast<uint8_t>(line[i]) < 32) std::abort();
  }
  return 0;
}
