#include "net/host_lookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "net/async_socket.h"
#include "tests/support/loop_pump.h"

namespace tandrel {
namespace {

constexpr char Numeric[] = "127.0.0.1";

std::vector<uint32_t> answered;  // addresses, in the order they arrived

void RecordAnswer(uint32_t, uint32_t address, uint32_t error, uint32_t) {
  EXPECT_EQ(error, 0u);
  answered.push_back(address);
}

// An idle worker is claimed by the first of two lookups started back to back: the
// second gets a worker of its own instead of waiting behind the first. A worker that
// answers the first before the second starts is idle again and rightly takes the
// second too; that rare order is tried again, while a wrong count repeats every time.
TEST(HostLookup, BackToBackLookupsDoNotShareTheOneIdleWorker) {
  SocketLayerInit();  // the main-thread calls
  uint32_t workers = 0;
  for (int attempt = 0; attempt < 3 && workers != 2; ++attempt) {
    HostLookupStop();  // no workers left from earlier tests or attempts
    answered.clear();
    HostLookupStart(Numeric, sizeof Numeric - 1, RecordAnswer);
    ASSERT_TRUE(testing::PumpUntil([] { return answered.size() == 1; }));
    EXPECT_EQ(answered[0], htonl(INADDR_LOOPBACK));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the worker goes idle
    ASSERT_EQ(HostLookupWorkerCount(), 1u);

    HostLookupStart(Numeric, sizeof Numeric - 1, RecordAnswer);
    HostLookupStart(Numeric, sizeof Numeric - 1, RecordAnswer);
    workers = HostLookupWorkerCount();
    ASSERT_TRUE(testing::PumpUntil([] { return answered.size() == 3; }));
  }
  EXPECT_EQ(workers, 2u);
  HostLookupStop();
}

}  // namespace
}  // namespace tandrel
