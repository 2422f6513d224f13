#include "app/port_mapping.h"

#include <string>

#include "app/app_alerts.h"
#include "app/journal_window.h"
#include "net/async_socket.h"
#include "net/net_address.h"
#include "net/port_mapper.h"

namespace tandrel {

namespace {

constexpr size_t AddressTextMax = 127;

void JournalToApplication(void* context, const char* text, size_t length) {
  AppendJournalLine(*static_cast<Application*>(context), std::string_view(text, text ? length : 0));
}

}  // namespace

void StartPortMapping(Application& app) {
  if (!app.engine.listeningSocket) {
    AppendJournalLine(app, JournalNotListening);
    return;
  }
  uint8_t address[NetAddressSize] = {};
  size_t addressLength = SocketLocalAddress(app.engine.listeningSocket.get(), address, sizeof address);
  char text[AddressTextMax + 1];
  size_t textLength = FormatNetAddress(address, addressLength < 4 ? addressLength : 4, text, AddressTextMax);

  PortMapper* mapper = PortMapperCreate();
  // Owned by the engine before it is configured, so an error raised below does not leave it
  // without an owner.
  app.engine.portMapper.reset(mapper);
  // Set before the start, so that lines written while starting are kept.
  PortMapperSetJournal(mapper, JournalToApplication, &app);

  PortMappingRequest request;
  request.protocol = PString::From("TCP");
  request.internalClient = PString::From(std::string_view(text, textLength));
  request.description = PString::From("Tandrel");
  request.externalPort = app.settings.port;
  request.internalPort = app.settings.port;
  request.leaseDuration = 0;
  request.enabled = 1;
  PortMapperStart(mapper, &request);
}

void AppendJournalLine(Application& app, std::string_view text) { AppendJournalText(app, text); }

void ShowUpnpJournal(Application& app) {
  if (!ShowJournalWindow(app)) ShowJournalEmptyAlert();
}

}  // namespace tandrel
