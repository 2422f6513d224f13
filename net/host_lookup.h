// Host-name lookups: getaddrinfo runs on a few worker threads so that a slow name
// server never holds up the main thread. Each finished lookup is posted to the main
// thread as done(handle, address, error, 0): the first IPv4 address in network order
// with error 0, or address 0 with a host error number below. A cancelled lookup
// that has not started is dropped; one already running posts nothing when it ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/main_thread_calls.h"

namespace tandrel {

// The socket library's numbers for a failed lookup, which MapOsError knows.
constexpr uint32_t LookupHostNotFound = 11001;
constexpr uint32_t LookupTryAgain = 11002;
constexpr uint32_t LookupNoData = 11004;

// Main thread. Returns the request's handle, never 0. Raises the system's error when
// no worker thread exists and none can be started.
uint32_t HostLookupStart(const char* name, size_t length, MainThreadFunction done);
// Main thread. An unknown or finished handle is ignored.
void HostLookupCancel(uint32_t handle);
// Drops every waiting request and lets the workers end; a worker inside getaddrinfo
// ends when the call returns, and posts nothing.
void HostLookupStop();

// Worker threads alive now (they end after some idle seconds): for tests.
uint32_t HostLookupWorkerCount();

}  // namespace tandrel
