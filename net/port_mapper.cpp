/*
 * Drives the run from timer and socket events, with the mapper as the context of each callback.
 * DiscoveryTick sends searches; a usable answer in DiscoveryEvent opens a connection served by
 * DescriptionEvent, and the control URL found there opens a second one served by ActionEvent. Both
 * connections use the same httpSocket and reply fields, so the first is closed and its reply freed
 * before the second begins. The handlers return at once when halted is set, and do their work
 * inside RunStep, which turns an SError into a journal line.
 */
#include "net/port_mapper.h"

#include <cstring>
#include <new>

#include "base/error.h"
#include "base/format_text.h"
#include "base/timer.h"
#include "net/async_socket.h"

namespace tandrel {

namespace {

constexpr uint32_t DiscoveryIntervalMs = 1000;
// The tick that gives up: searches go out on the first four.
constexpr uint8_t DiscoveryGiveUpTick = 5;

void StopDiscoveryTimer(PortMapper* mapper) {
  if (mapper->discoveryTimer) TimerStop(mapper->discoveryTimer);
}

void Journal(PortMapper* mapper, const char* text, size_t length) {
  if (!mapper->journal) return;
  // An SError let through here would halt the run in RunStep or undo PortMapperStart.
  try {
    mapper->journal(mapper->journalContext, text, length);
  } catch (...) {
  }
}

void Journal(PortMapper* mapper, const char* text) { Journal(mapper, text, std::strlen(text)); }

void Journal(PortMapper* mapper, const std::string& text) { Journal(mapper, text.data(), text.size()); }

void JournalConnecting(PortMapper* mapper) {
  char text[160];
  size_t length = FormatText(text, sizeof text, "Connecting to router at %#s...\r", mapper->routerHost.Ref());
  Journal(mapper, text, length);
}

// Runs one step of the run. A failure ends the run: its long text goes to the
// journal, and nothing is shown to the user.
template <class Step>
void RunStep(PortMapper* mapper, Step&& step) {
  try {
    step();
  } catch (SError& error) {
    // Sockets still open stay so until PortMapperDestroy, and this flag makes their later events
    // return early.
    mapper->halted = true;
    StopDiscoveryTimer(mapper);
    char text[512];
    // One byte is held back for the carriage return added next.
    size_t length = FormatError(&error, text, sizeof text - 1);
    text[length++] = '\r';
    Journal(mapper, text, length);
  }
}

void DescriptionEvent(void* context, AsyncSocket* socket, SocketEvent event);
void ActionEvent(void* context, AsyncSocket* socket, SocketEvent event);

void ConnectToRouter(PortMapper* mapper, SocketCallback callback) {
  // Stored before connecting, because the event handlers ignore a socket that is not httpSocket,
  // and so that PortMapperDestroy can destroy it if connecting raises an error.
  mapper->httpSocket = SocketCreate(callback, mapper, SocketTcp);
  std::string target = RouterConnectText(mapper->routerHost);
  SocketConnect(mapper->httpSocket, target.data(), target.size(), true);
  JournalConnecting(mapper);
}

// A URL from the network split against the current router host. Only a non-empty
// host and a host and path without control characters are taken.
bool TakeUrl(PortMapper* mapper, std::string_view url) {
  // Works on copies so that a refused URL leaves the mapper's host and path alone. The host starts
  // as the current one, for a URL that names none.
  PString host = mapper->routerHost;
  PString path;
  SplitUrl(url, &host, &path);
  // Both go into the next HTTP request, where a line break would start a header line of its own.
  if (host.Length() == 0 || !IsPlainText(host.View()) || !IsPlainText(path.View())) return false;
  mapper->routerHost = host;
  mapper->routerPath = path;
  return true;
}

// Appends what is readable to the reply. A reply beyond the limit ends the run.
// Returns whether the reply is whole by its Content-Length: a gateway that keeps the
// connection open (HTTP/1.1 does by default) has then said all it will say, and the
// reply is cut to that length. Without one, only the close ends the reply.
bool CollectReply(PortMapper* mapper, AsyncSocket* socket) {
  for (;;) {
    size_t size = 0;
    bool more = false;
    MemBlock block = SocketReceive(socket, &size, &more);
    if (!block) return false;
    // Tested before appending, so the buffer never holds more than the limit. The run ends here
    // without a journal line.
    if (mapper->reply.length + size > ReplySizeLimit) {
      SocketAbort(socket);
      FreeBuffer(&mapper->reply);
      mapper->halted = true;
      return false;
    }
    AppendBytes(&mapper->reply, block.get(), size);
    // A result of 0 means no length is known, and collecting goes on. With a whole length of 300,
    // a buffer of 340 bytes is cut to 300.
    size_t whole = HttpReplyLength(reinterpret_cast<const char*>(mapper->reply.data), mapper->reply.length);
    if (whole != 0 && mapper->reply.length >= whole) {
      mapper->reply.length = whole;
      return true;
    }
    if (!more) return false;
  }
}

void CloseHttpSocket(PortMapper* mapper) {
  SocketDestroy(mapper->httpSocket);
  mapper->httpSocket = nullptr;
}

void DiscoveryTick(void* context, Timer*) {
  auto* mapper = static_cast<PortMapper*>(context);
  if (mapper->halted) return;
  RunStep(mapper, [&] {
    // PortMapperStart runs the first tick itself, so searches go out at about 0, 1, 2 and 3
    // seconds, and the fifth tick, at about 4, gives up. Giving up neither sets halted nor closes
    // the socket, so a late answer is still taken.
    if (++mapper->attempts >= DiscoveryGiveUpTick) {
      StopDiscoveryTimer(mapper);
      Journal(mapper, JournalNoRouter);
      return;
    }
    std::string_view datagram = SearchDatagram();
    SocketSendToCopy(mapper->discoverySocket, mapper->searchAddress.data(), mapper->searchAddress.size(),
                     datagram.data(), datagram.size(), true);
    Journal(mapper, JournalSentDiscover);
  });
}

// Returns whether the reply was taken; the discovery socket is gone then.
bool HandleSearchReply(PortMapper* mapper, const uint8_t* bytes, size_t size) {
  std::string_view url;
  if (!FindSearchLocation(reinterpret_cast<const char*>(bytes), size, &url) || !TakeUrl(mapper, url)) {
    Journal(mapper, JournalBadDiscover);
    return false;
  }
  Journal(mapper, JournalGoodDiscover);
  // Destroyed before the connection is made, so a second answer cannot start another one.
  SocketDestroy(mapper->discoverySocket);
  mapper->discoverySocket = nullptr;
  StopDiscoveryTimer(mapper);
  ConnectToRouter(mapper, DescriptionEvent);
  return true;
}

void DiscoveryEvent(void* context, AsyncSocket* socket, SocketEvent event) {
  auto* mapper = static_cast<PortMapper*>(context);
  if (event != EventReadable || mapper->halted || socket != mapper->discoverySocket) return;
  RunStep(mapper, [&] {
    for (;;) {
      uint8_t sender[NetAddressSize];
      uint32_t senderLength = sizeof sender;
      size_t size = 0;
      bool more = false;
      MemBlock datagram = SocketReceiveFrom(socket, sender, &senderLength, &size, &more);
      if (!datagram) return;
      // Once a reply is taken, the socket variable points at a destroyed socket, so the loop must
      // not receive again.
      if (HandleSearchReply(mapper, datagram.get(), size) || !more) return;
    }
  });
}

void FinishDescription(PortMapper* mapper) {
  CloseHttpSocket(mapper);
  std::string_view url;
  bool found = FindControlUrl(reinterpret_cast<const char*>(mapper->reply.data), mapper->reply.length, &url) &&
               TakeUrl(mapper, url);
  // Freed only now, as url is a view and TakeUrl had to copy from it first. The action's reply
  // then starts from an empty buffer.
  FreeBuffer(&mapper->reply);
  if (!found) {
    Journal(mapper, JournalBadDesc);
    return;
  }
  Journal(mapper, JournalGoodDesc);
  ConnectToRouter(mapper, ActionEvent);
}

void DescriptionEvent(void* context, AsyncSocket* socket, SocketEvent event) {
  auto* mapper = static_cast<PortMapper*>(context);
  if (mapper->halted || socket != mapper->httpSocket) return;
  RunStep(mapper, [&] {
    if (event == EventConnected) {
      Journal(mapper, JournalConnected);
      std::string request = DescriptionRequest(mapper->routerHost, mapper->routerPath);
      SocketSendCopy(socket, request.data(), request.size());
      Journal(mapper, JournalSentDescRequest);
    } else if (event == EventReadable) {
      if (CollectReply(mapper, socket)) FinishDescription(mapper);
    } else if (SocketState(socket) == SocketClosed) {
      FinishDescription(mapper);
    }
  });
}

void SendAction(PortMapper* mapper, AsyncSocket* socket) {
  std::string header = ActionHeader(mapper->routerHost, mapper->routerPath, mapper->soapBodyLength);
  size_t size = header.size() + mapper->soapBodyLength;
  // Header and body travel in one block whose ownership passes to SocketSend; soapBody itself
  // stays with the mapper.
  MemBlock whole = MemBlockAllocate(size);
  std::memcpy(whole.get(), header.data(), header.size());
  if (mapper->soapBodyLength > 0)
    std::memcpy(whole.get() + header.size(), mapper->soapBody.get(), mapper->soapBodyLength);
  SocketSend(socket, std::move(whole), size);
}

void FinishAction(PortMapper* mapper) {
  CloseHttpSocket(mapper);
  if (mapper->reply.length == 0) {
    Journal(mapper, JournalDisconnected);
    return;
  }
  Journal(mapper, JournalDone);
  std::string complaint =
      ActionReplyComplaint(reinterpret_cast<const char*>(mapper->reply.data), mapper->reply.length);
  FreeBuffer(&mapper->reply);
  if (!complaint.empty()) Journal(mapper, complaint);
}

void ActionEvent(void* context, AsyncSocket* socket, SocketEvent event) {
  auto* mapper = static_cast<PortMapper*>(context);
  if (mapper->halted || socket != mapper->httpSocket) return;
  RunStep(mapper, [&] {
    if (event == EventConnected) {
      Journal(mapper, JournalConnected);
      SendAction(mapper, socket);
      Journal(mapper, JournalSentAction);
    } else if (event == EventReadable) {
      if (CollectReply(mapper, socket)) FinishAction(mapper);
    } else if (SocketState(socket) == SocketClosed) {
      // A failed connect leads here as well, since its state is SocketClosed; the empty reply then
      // journals JournalDisconnected.
      FinishAction(mapper);
    }
  });
}

}  // namespace

PortMapper* PortMapperCreate() {
  auto* mapper = new (std::nothrow) PortMapper;
  if (!mapper) RaiseError(ErrMemFull);
  return mapper;
}

void PortMapperSetJournal(PortMapper* mapper, PortMapperJournal journal, void* context) {
  if (!mapper) RaiseError(ErrInvalidValue);
  mapper->journal = journal;
  mapper->journalContext = context;
}

void PortMapperSetSearchAddress(PortMapper* mapper, const char* text, size_t length) {
  if (!mapper || (!text && length > 0)) RaiseError(ErrInvalidValue);
  mapper->searchAddress.assign(text ? text : "", length);
}

void PortMapperStart(PortMapper* mapper, const PortMappingRequest* request) {
  if (!mapper || !request) RaiseError(ErrInvalidValue);
  // The flag is set at the end of a successful call and not cleared later, so a finished run also
  // refuses a second start.
  if (mapper->started) RaiseError(ErrProtocolBreach);
  try {
    mapper->discoverySocket = SocketCreate(DiscoveryEvent, mapper, SocketUdp);
    SocketListen(mapper->discoverySocket, 0);
    char text[64];
    size_t length = FormatText(text, sizeof text, "Requesting port %u be mapped...\r", request->internalPort);
    Journal(mapper, text, length);
    mapper->attempts = 0;
    mapper->discoveryTimer = TimerStart(DiscoveryTick, mapper, DiscoveryIntervalMs, true);
    // The tick works inside RunStep: an SError in this first search is journaled and halts the
    // run, and does not reach the catch below.
    DiscoveryTick(mapper, mapper->discoveryTimer);
    // Built after the first search, yet in time: the body is needed only when ActionEvent reports
    // a connection.
    std::string body = SoapBody(*request);
    mapper->soapBody = MemBlockDuplicate(body.data(), body.size());
    mapper->soapBodyLength = body.size();
    mapper->started = true;
  } catch (...) {
    // Undoes whichever steps were reached, so that PortMapperStart can be tried again on the same
    // mapper. The first tick may have set halted, so that is reset too.
    TimerDestroy(mapper->discoveryTimer);
    mapper->discoveryTimer = nullptr;
    mapper->soapBody.reset();
    mapper->soapBodyLength = 0;
    SocketDestroy(mapper->discoverySocket);
    mapper->discoverySocket = nullptr;
    mapper->attempts = 0;
    mapper->halted = false;
    throw;
  }
}

void PortMapperDestroy(PortMapper* mapper) {
  if (!mapper) return;
  // The sockets and the timer hold the mapper as their callback context, so they go before it.
  SocketDestroy(mapper->discoverySocket);
  SocketDestroy(mapper->httpSocket);
  TimerDestroy(mapper->discoveryTimer);
  FreeBuffer(&mapper->reply);
  delete mapper;
}

}  // namespace tandrel
