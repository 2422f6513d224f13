// An application created and listening on a free loopback port, as the call tests
// start the side that answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/app_core.h"
#include "app/application.h"
#include "base/byte_order.h"
#include "net/async_socket.h"
#include "net/net_address.h"

namespace tandrel::testing {

// Creates and starts app on a port the system chooses, its UPnP offer already
// answered; returns that port, or 0 (with a test failure) when it does not listen.
inline uint16_t StartLoopbackListener(Application& app) {
  AppCreate(app);
  app.settings.port = 0;
  app.settings.upnpOfferAnswered = true;
  AppStart(app);
  if (!app.engine.listeningSocket) {
    ADD_FAILURE() << "the listener does not listen";
    return 0;
  }
  uint8_t address[NetAddressSize];
  SocketLocalAddress(app.engine.listeningSocket.get(), address, sizeof address);
  return ReadU16BE(address + 8);
}

inline std::string LoopbackTarget(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace tandrel::testing
