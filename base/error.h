// Errors: every failure is raised as an SError carrying a 32-bit ErrorCode (class in
// the high 16 bits, number in the low 16) and reported through one entry point that
// shows the code's fixed message and its identification, such as "(ID 4/107 [111])".
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

using ErrorCode = uint32_t;

enum : ErrorCode {
  ErrUnknown = 0x10001,
  ErrInvalidValue = 0x10002,
  ErrProtocolBreach = 0x10003,
  ErrUnimplemented = 0x10004,
  ErrUnsupported = 0x10005,
  ErrTimedOut = 0x10006,
  ErrAborted = 0x10007,
  ErrDataVersion = 0x10008,
  ErrDataFormat = 0x10009,
  ErrDataCorrupt = 0x1000A,
  ErrOutOfRange = 0x1000B,
  ErrNoSuchItem = 0x1000C,
  ErrItemExists = 0x1000D,
  ErrLimitExceeded = 0x1000E,
  ErrLocked = 0x1000F,
  ErrDataFileMissing = 0x10010,
  ErrResourceMissing = 0x10011,
  ErrNoSuchProcess = 0x10012,
  ErrMessageQueueFull = 0x10013,
  ErrAccessDenied = 0x10014,
  ErrHardware = 0x10015,
  ErrHardwareBusy = 0x10016,
  ErrUnknownViewClass = 0x10017,
  ErrNoSuchView = 0x10018,
  ErrInvalidObject = 0x10019,

  ErrMemUnknown = 0x20064,
  ErrMemFull = 0x20065,
  ErrMemInvalidBlock = 0x20066,

  ErrFsUnknown = 0x30064,
  ErrFsInvalidRef = 0x30065,
  ErrFsNoSuchItem = 0x30066,
  ErrFsNoSuchFile = 0x30067,
  ErrFsNoSuchFolder = 0x30068,
  ErrFsNoSuchAlias = 0x30069,
  ErrFsNotFile = 0x3006A,
  ErrFsNotFolder = 0x3006B,
  ErrFsNotAlias = 0x3006C,
  ErrFsAliasTargetMissing = 0x3006D,
  ErrFsReadOnly = 0x3006E,
  ErrFsVolumeClosed = 0x3006F,
  ErrFsVolumeFull = 0x30070,
  ErrFsVolumeLimit = 0x30071,
  ErrFsWrongPassphrase = 0x30072,
  ErrFsNameExists = 0x30073,
  ErrFsUnexpectedEnd = 0x30074,
  ErrFsItemOpen = 0x30075,
  ErrFsBadName = 0x30076,
  ErrFsAccessDenied = 0x30077,

  ErrNetUnknown = 0x40064,
  ErrNetInvalidRef = 0x40065,
  ErrNetInvalidState = 0x40066,
  ErrNetInvalidAddress = 0x40067,
  ErrNetNoResources = 0x40068,
  ErrNetAddressInUse = 0x40069,
  ErrNetRemoteClosed = 0x4006A,
  ErrNetRefused = 0x4006B,
  ErrNetTimedOut = 0x4006C,
  ErrNetAborted = 0x4006D,
  ErrNetLocalClosed = 0x4006E,
  ErrNetNoRoute = 0x4006F,
  ErrNetBadLogin = 0x40070,
  ErrNetUnknownProtocol = 0x40071,
  ErrNetPeerTooOld = 0x40072,
  ErrNetPeerTooNew = 0x40073,
  ErrNetBadData = 0x40074,
  ErrNetLimitExceeded = 0x40075,

  ErrSoundUnknown = 0x50064,
  ErrSoundOutput = 0x50065,
  ErrSoundInput = 0x50066,
};

// The alert offers only "Exit", and the program ends when it is dismissed.
constexpr uint32_t ErrorFlagFatal = 0x40;
// Already shown to the user in another way: never shown again.
constexpr uint32_t ErrorFlagReported = 0x80;

// The error object, raised by value and caught by reference. Only the raising
// operations below fill it.
struct SError {
  ErrorCode code = 0;
  const char* source = nullptr;  // where it was raised, or null; not owned
  uint32_t line = 0;             // meaningful only with a non-empty source
  uint32_t flags = 0;
  int32_t osError = 0;           // errno (or a socket-library number) behind it
};

constexpr uint32_t ErrorClass(ErrorCode code) { return code >> 16; }
constexpr uint32_t ErrorNumber(ErrorCode code) { return code & 0xFFFF; }

[[noreturn]] void RaiseError(ErrorCode code);
[[noreturn]] void RaiseErrorFlags(ErrorCode code, const char* source, uint32_t line, uint32_t flags);
[[noreturn]] void RaiseOsError(int32_t osError);
// Both read errno: on Linux the system and the sockets share one error number.
[[noreturn]] void RaiseLastOsError();
[[noreturn]] void RaiseLastSocketError();

// errno values, and the socket-library numbers 10000 to 11999 that some callers
// still pass, to error codes.
ErrorCode MapOsError(int32_t osError);

// The message of a code as a PString; unknown codes give ErrUnknown's message.
const uint8_t* ErrorMessage(ErrorCode code);

// The long text (message and identification) and the short one (identification
// only). No terminator is written; the count is returned. A null error writes 0.
size_t FormatError(const SError* error, char* buffer, size_t capacity);
size_t FormatErrorId(const SError* error, char* buffer, size_t capacity);

}  // namespace tandrel
