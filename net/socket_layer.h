// Inside the socket layer: the AsyncSocket record, the layer's global state (the
// socket list, the id counter, the node pools, the delivery guard) and the helpers
// its operations share. Only the socket layer's own files and its tests include
// this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/link_queue.h"
#include "base/main_thread_calls.h"
#include "base/memory.h"
#include "base/timer.h"
#include "net/async_socket.h"

namespace tandrel {

// One block waiting in a send queue. The node comes from the layer's fixed pool.
struct SendNode {
  SendNode* next = nullptr;
  MemBlock block;
  size_t size = 0;
};

// One datagram waiting for the lookup of its host name.
struct DatagramLookup {
  DatagramLookup* next = nullptr;
  uint32_t lookupHandle = 0;
  MemBlock data;
  size_t size = 0;
  uint16_t port = 0;  // host order
};

constexpr uint32_t SocketTag = 0x534F434B;  // "SOCK"

struct AsyncSocket {
  bool inList = false;          // between joining and leaving the layer's socket list
  AsyncSocket* next = nullptr;  // the layer's socket list: shutdown and the nudge go in creation order
  AsyncSocket* prev = nullptr;
  uint32_t tag = 0;             // SocketTag from complete to destroyed
  int fd = -1;
  // The main loop's interest in fd, standing where a notification window would; it
  // is changed only when what the socket waits for changes.
  bool watched = false;
  uint32_t watchedEvents = 0;
  uint32_t id = 0;  // from the layer's counter; what posted notifications carry
  SocketCallback callback = nullptr;
  void* context = nullptr;
  uint32_t lookupHandle = 0;  // pending host-name lookup for a connect, or 0
  ErrorCode closeReason = 0;  // the first reason wins
  LinkQueueOf<SendNode, &SendNode::next> sendQueue;
  LinkQueueOf<DatagramLookup, &DatagramLookup::next> datagramLookups;
  size_t sentOffset = 0;      // bytes of the first send node already taken
  uint16_t connectPort = 0;   // for the connect that waits for its lookup (host order)
  SocketStateValue state = SocketNew;
  bool closeWhenDrained = false;
  bool datagram = false;      // UDP
  // What the readiness bits mean depends on these.
  size_t queuedBytes = 0;        // still to send, over the whole queue
  bool hasConnection = false;    // TCP, accepted or connected (also after it closed)
  bool connectInFlight = false;  // TCP connect started, completion not yet seen
  bool readWaiting = false;      // EventReadable given, SocketReceive not called since
  bool finished = false;         // the last event was given; never armed again
  int hangupError = 0;           // pending socket error seen with a hang-up
  bool noticeDeferred = false;   // a notice waits for the one being handled; quiet till it ran
  uint32_t queuedNodes = 0;      // send nodes in sendQueue
  // Accepting short of descriptors or memory: the listener stops asking for a while.
  uint32_t acceptBackoffMs = 0;  // the present pause, 0 when accepting is not short
  bool acceptPaused = false;
  Timer* acceptResume = nullptr;
};

struct DeferredNotice {
  MainThreadFunction function;
  uint32_t words[4];
};

struct SocketLayer {
  bool started = false;
  AsyncSocket* sockets = nullptr;
  AsyncSocket* lastSocket = nullptr;  // the list's tail, so that adding takes no walk
  // The sockets of the list by id: readiness finds its socket without walking the
  // list, which matters with hundreds of calls.
  std::unordered_map<uint32_t, AsyncSocket*> byId;
  // Socket records are never given back to the allocator: a destroyed one is reset
  // and kept for the next socket, so that an operation on a destroyed socket reads
  // a record whose tag is clear instead of freed memory, and asks no lookup table.
  std::vector<std::unique_ptr<AsyncSocket>> records;
  std::vector<AsyncSocket*> freeRecords;
  uint32_t lastId = 0;
  std::unique_ptr<SendNode[]> sendNodes;
  SendNode* freeSendNodes = nullptr;
  uint32_t freeSendNodeCount = 0;
  std::vector<std::unique_ptr<DatagramLookup[]>> lookupBlocks;
  DatagramLookup* freeLookups = nullptr;
  // The delivery guard: set while a notification is handled, so that one arriving
  // from a loop run inside a callback waits in deferred.
  bool delivering = false;
  AsyncSocket* deliveringSocket = nullptr;  // cleared when it is destroyed meanwhile
  std::vector<DeferredNotice> deferred;
  bool runningDeferred = false;
  SocketBusyPointerHook busyPointer = nullptr;
  Timer* nudgeTimer = nullptr;
};

SocketLayer& Layer();

AsyncSocket* FindSocketById(uint32_t id);
bool SocketInList(const AsyncSocket* socket);
// In the list and complete.
bool SocketAlive(const AsyncSocket* socket);
// Raises ErrInvalidValue for null, ErrInvalidObject for a socket that is not alive.
AsyncSocket* CheckedSocket(const AsyncSocket* socket);

void SetCloseReason(AsyncSocket* socket, ErrorCode reason);
void ShutDownBoth(AsyncSocket* socket);

// The epoll bits the socket waits for in its present state (0: none).
uint32_t SocketInterest(const AsyncSocket* socket);
// Gives the main loop the socket's interest when it changed. Unless forced, it does
// nothing while the socket's own notice is being handled: the end of the handling
// does it once, so that a read inside the callback costs no change.
void SocketRearm(AsyncSocket* socket, bool force = false);

// Blocks one socket may keep waiting, and the nodes kept back for the rest of a block
// that the system took only in part, so that no peer ever gets half a message.
constexpr uint32_t SendNodeShare = SendNodeCount / 4;
constexpr uint32_t SendNodeReserve = 256;

// A fresh record, null when memory is short; a destroyed one goes back reset.
AsyncSocket* TakeSocketRecord();
void ReturnSocketRecord(AsyncSocket* socket);

// Null when the pool is empty.
SendNode* TakeSendNode();
void ReturnSendNode(SendNode* node);  // frees its block
uint32_t FreeSendNodeCount();
// Grows the pool by 64 when empty; raises ErrMemFull when it cannot.
DatagramLookup* TakeLookupNode();
void ReturnLookupNode(DatagramLookup* node);  // frees its data

// Sends what the queue holds; closes a socket whose close waited for it.
void SocketFlush(AsyncSocket* socket);
// The readable byte count (FIONREAD), 0 on failure. Asked only around a hang-up and
// for datagrams, never per step of a stream.
size_t ReadableBytes(int fd);

// The main loop's handler of every socket's readiness.
void SocketReady(uint32_t id, uint32_t events);
// Main-thread calls: readiness (also the nudge's) and the lookup workers' results.
void DeliverSocketNotice(uint32_t id, uint32_t readyBits, uint32_t flags, uint32_t);
void DeliverConnectLookup(uint32_t handle, uint32_t address, uint32_t error, uint32_t);
void DeliverDatagramLookup(uint32_t handle, uint32_t address, uint32_t error, uint32_t);
// flags of DeliverSocketNotice
constexpr uint32_t NoticeNudge = 1;

}  // namespace tandrel
