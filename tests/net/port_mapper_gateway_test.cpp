// The mapper against a real gateway (miniupnpd) in network namespaces the test makes:
// the search goes to the SSDP group inside the LAN namespace, where only the test's
// own gateway hears it.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "net/async_socket.h"
#include "net/port_mapper.h"
#include "tests/support/loop_pump.h"
#include "tests/support/upnp_gateway.h"

namespace tandrel {
namespace {

using Lines = std::vector<std::string>;

void RecordLine(void* context, const char* text, size_t length) {
  static_cast<Lines*>(context)->emplace_back(text, length);
}

class RealGatewayTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { gateway.reset(); }

  void SetUp() override {
    std::string why = testing::UpnpTestGateway::Unavailable();
    if (!why.empty()) GTEST_SKIP() << "No real UPnP gateway here: " << why;
    if (!gateway) {
      gateway = std::make_unique<testing::UpnpTestGateway>();
      ASSERT_TRUE(gateway->Start()) << gateway->Problem();
    }
    SocketLayerInit();
  }

  // Runs one mapper in the LAN namespace until its run is over.
  Lines Map(const char* internalClient, uint32_t port) {
    testing::NetworkNamespaceScope lan(gateway->Lan());
    EXPECT_TRUE(lan.Entered());
    PortMappingRequest request;
    request.protocol = PString::From("TCP");
    request.internalClient = PString::From(internalClient);
    request.description = PString::From("Tandrel");
    request.externalPort = port;
    request.internalPort = port;
    request.enabled = 1;
    Lines lines;
    OwnedPortMapper mapper(PortMapperCreate());
    PortMapperSetJournal(mapper.get(), RecordLine, &lines);
    PortMapperStart(mapper.get(), &request);
    bool over = testing::PumpUntil(
        [&] {
          for (const std::string& line : lines)
            if (line == JournalDone || line == JournalBadDesc || line == JournalDisconnected) return true;
          return lines.size() > 1 && lines.back() == JournalNoRouter;
        },
        8000);
    EXPECT_TRUE(over) << gateway->DaemonLog();
    // The answer's own line, if any, follows at once.
    testing::PumpUntil([] { return false; }, 50);
    // A busy gateway may answer only a later search, sent a second after the one
    // before: repeated searches count once.
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const std::string& a, const std::string& b) {
                              return a == JournalSentDiscover && b == JournalSentDiscover;
                            }),
                lines.end());
    return lines;
  }

  static Lines Road(uint32_t port) {
    std::string connecting = std::string("Connecting to router at ") + testing::UpnpTestGateway::RouterHost + "...\r";
    return {"Requesting port " + std::to_string(port) + " be mapped...\r",
            JournalSentDiscover,
            JournalGoodDiscover,
            connecting,
            JournalConnected,
            JournalSentDescRequest,
            JournalGoodDesc,
            connecting,
            JournalConnected,
            JournalSentAction,
            JournalDone};
  }

  static std::unique_ptr<testing::UpnpTestGateway> gateway;
};

std::unique_ptr<testing::UpnpTestGateway> RealGatewayTest::gateway;

TEST_F(RealGatewayTest, MapsThePortAndTheGatewayListsIt) {
  EXPECT_EQ(Map(testing::UpnpTestGateway::LanAddress, 10200), Road(10200)) << gateway->DaemonLog();
  std::string listed = gateway->ListMappings();
  EXPECT_NE(listed.find("TCP 10200->10.77.0.2:10200 'Tandrel' ''"), std::string::npos) << listed;
}

TEST_F(RealGatewayTest, AMappingForAnotherHostIsRefusedWithTheGatewaysError) {
  // secure_mode lets a client map ports only to itself.
  Lines expected = Road(10300);
  expected.push_back("Router answered with UPnP error 718: ConflictInMappingEntry\r");
  EXPECT_EQ(Map("10.77.0.99", 10300), expected) << gateway->DaemonLog();
}

}  // namespace
}  // namespace tandrel
