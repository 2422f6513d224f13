// The main-thread call queue: any thread posts a function with four 32-bit words,
// and the main loop runs the posted calls on the main thread in posting order. Its
// lock is the only lock that program logic ever sees.
#pragma once

#include <cstdint>

namespace tandrel {

using MainThreadFunction = void (*)(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3);
// Called after a post that found the queue empty: wakes the main loop. Any thread.
using MainThreadWake = void (*)();

// Remembers the calling thread as the main thread and fills the node pool; later
// calls do nothing.
void MainThreadCallsStart();
bool IsMainThread();

// Any thread. A call that finds no node even after the pool grew is dropped.
void PostMainThreadCall(MainThreadFunction function, uint32_t word0, uint32_t word1, uint32_t word2,
                        uint32_t word3);

// Main thread: runs every call posted so far, in posting order. What a call raises
// propagates; the calls after it stay queued for the next run.
void RunMainThreadCalls();

// True while posted calls wait to run.
bool MainThreadCallsPending();

void SetMainThreadWake(MainThreadWake wake);

// Nodes in the pool, free or in use: for tests and benchmarks.
uint32_t MainThreadCallPoolSize();

}  // namespace tandrel
