/*
 * Raises errors as SError exceptions and turns them into text. System error numbers pass through
 * MapOsError to become program codes, while the raw number travels along in the SError. The
 * formatting functions look the code up in a sorted message table and choose a format by which
 * details the error carries. The table's order and size are checked at compile time, so a
 * misplaced entry stops the build.
 */
#include "base/error.h"

#include <cerrno>

#include "base/format_text.h"

namespace tandrel {

namespace {

// One code with its message, stored as a length byte followed by the characters: "Hi" would be 2,
// 'H', 'i'. That leaves room for 63 characters; a longer message in the constexpr table writes
// past the array during constant evaluation and so fails to compile.
struct MessageEntry {
  ErrorCode code;
  uint8_t text[64];  // a PString

  constexpr MessageEntry(ErrorCode entryCode, const char* message) : code(entryCode), text{} {
    size_t length = 0;
    while (message[length] != 0) {
      // Shifted by one because byte 0 is kept for the length.
      text[length + 1] = static_cast<uint8_t>(message[length]);
      ++length;
    }
    text[0] = static_cast<uint8_t>(length);
  }
};

// Sorted by code: the lookup is a binary search.
constexpr MessageEntry Messages[] = {
    {ErrUnknown, "An unknown error has occurred."},
    {ErrInvalidValue, "An unknown error has occurred (invalid value)."},
    {ErrProtocolBreach, "An unknown error has occurred (protocol breach)."},
    {ErrUnimplemented, "Operation is unimplemented."},
    {ErrUnsupported, "Operation is unsupported."},
    {ErrTimedOut, "An operation timed out."},
    {ErrAborted, "An operation was aborted."},
    {ErrDataVersion, "Data version is not compatible."},
    {ErrDataFormat, "Data format is not compatible."},
    {ErrDataCorrupt, "Data is corrupt."},
    {ErrOutOfRange, "Value is out of range."},
    {ErrNoSuchItem, "Specified item does not exist."},
    {ErrItemExists, "An item with the same identifier already exists."},
    {ErrLimitExceeded, "Limit cannot be exceeded."},
    {ErrLocked, "Cannot change locked object."},
    {ErrDataFileMissing, "A data file is missing."},
    {ErrResourceMissing, "A resource is missing."},
    {ErrNoSuchProcess, "Specified process does not exist."},
    {ErrMessageQueueFull, "Unable to send inter-process message (queue is full)."},
    {ErrAccessDenied, "Access Denied."},
    {ErrHardware, "A hardware error has occurred."},
    {ErrHardwareBusy, "Hardware is busy."},
    {ErrUnknownViewClass, "Unknown view class."},
    {ErrNoSuchView, "Specified view does not exist."},
    {ErrInvalidObject, "Invalid object."},
    {ErrMemUnknown, "An unknown memory related error has occurred."},
    {ErrMemFull, "Not enough memory.  Try closing some windows."},
    {ErrMemInvalidBlock, "Memory block is not valid."},
    {ErrFsUnknown, "An unknown file system error has occurred."},
    {ErrFsInvalidRef, "Invalid file system reference."},
    {ErrFsNoSuchItem, "Specified file/folder/item does not exist."},
    {ErrFsNoSuchFile, "Specified file does not exist."},
    {ErrFsNoSuchFolder, "Specified folder does not exist."},
    {ErrFsNoSuchAlias, "Specified alias does not exist."},
    {ErrFsNotFile, "Expected file, but got something else."},
    {ErrFsNotFolder, "Expected folder, but got something else."},
    {ErrFsNotAlias, "Expected alias, but got something else."},
    {ErrFsAliasTargetMissing, "Cannot find alias target."},
    {ErrFsReadOnly, "Volume is read-only (cannot be modified)."},
    {ErrFsVolumeClosed, "Volume is closed."},
    {ErrFsVolumeFull, "Not enough free space in volume. Try deleting something."},
    {ErrFsVolumeLimit, "Internal limit reached in volume."},
    {ErrFsWrongPassphrase, "Wrong passphrase for volume."},
    {ErrFsNameExists, "A file/folder already exists with the same name."},
    {ErrFsUnexpectedEnd, "The end of the file was encountered unexpectedly."},
    {ErrFsItemOpen, "Access denied because the file/folder is open."},
    {ErrFsBadName, "Invalid file/folder name."},
    {ErrFsAccessDenied, "Access Denied by file system."},
    {ErrNetUnknown, "An unknown network error has occurred."},
    {ErrNetInvalidRef, "Invalid network reference."},
    {ErrNetInvalidState, "Invalid network state."},
    {ErrNetInvalidAddress, "Invalid network address."},
    {ErrNetNoResources, "Not enough network resources."},
    {ErrNetAddressInUse, "Network address or port is already in use."},
    {ErrNetRemoteClosed, "Remote host terminated connection."},
    {ErrNetRefused, "Remote host refused connection."},
    {ErrNetTimedOut, "Connection timed out."},
    {ErrNetAborted, "Connection aborted for unknown reason."},
    {ErrNetLocalClosed, "Local host disconnected."},
    {ErrNetNoRoute, "No route to remote host."},
    {ErrNetBadLogin, "Incorrect login and/or password."},
    {ErrNetUnknownProtocol, "The network protocol is unknown."},
    {ErrNetPeerTooOld, "The protocol version of the remote host is too OLD."},
    {ErrNetPeerTooNew, "The protocol version of the remote host is more recent."},
    {ErrNetBadData, "Received data that was invalid according to the protocol."},
    {ErrNetLimitExceeded, "A limit in the net protocol was exceeded."},
    {ErrSoundUnknown, "An unknown sound error has occurred."},
    {ErrSoundOutput, "Failed to open sound output."},
    {ErrSoundInput, "Failed to open sound input."},
};
constexpr size_t MessageCount = sizeof Messages / sizeof Messages[0];
// Adding or removing a message means changing this number as well.
static_assert(MessageCount == 69);

// The comparison is strict, so a code entered twice is refused just like one out of order.
constexpr bool MessagesSorted() {
  for (size_t i = 1; i < MessageCount; ++i)
    if (Messages[i - 1].code >= Messages[i].code) return false;
  return true;
}
static_assert(MessagesSorted());

// The formats by (source present, osError present), long text and identification only.
constexpr const char* LongFormats[2][2] = {
    {"%#s (ID %i/%i)", "%#s (ID %i/%i [%li])"},
    {"%#s (ID %i/%i @ %s #%lu)", "%#s (ID %i/%i [%li] @ %s #%lu)"},
};
// Same layout as LongFormats without the message. The first index is the source, the second the
// system error number, so [1][0] is a source with no number.
constexpr const char* IdFormats[2][2] = {
    {"ID %i/%i", "ID %i/%i [%li]"},
    {"ID %i/%i @ %s #%lu", "ID %i/%i [%li] @ %s #%lu"},
};

// Shared by both public formatters. The caller passes a format table together with the matching
// withMessage: the long formats begin with the message argument and the short ones do not, so a
// wrong pairing would shift every argument by one. A null error gives 0 and leaves the buffer
// untouched.
size_t FormatWith(const char* const (&formats)[2][2], bool withMessage, const SError* error,
                  char* buffer, size_t capacity) {
  if (!error) return 0;
  // An empty source counts as none, which avoids an "@" with nothing after it.
  bool hasSource = error->source && error->source[0] != 0;
  bool hasOsError = error->osError != 0;
  // The two bools serve as indexes, false as 0 and true as 1. The branches below test the same two
  // flags, so the arguments passed always match the format chosen here.
  const char* format = formats[hasSource][hasOsError];
  int errorClass = static_cast<int>(ErrorClass(error->code));
  int number = static_cast<int>(ErrorNumber(error->code));
  int osError = error->osError;
  unsigned line = error->line;
  const uint8_t* message = ErrorMessage(error->code);
  // The arguments follow the format's order; the message leads only in the long text.
  if (withMessage) {
    if (hasSource && hasOsError)
      return FormatText(buffer, capacity, format, message, errorClass, number, osError, error->source, line);
    if (hasSource) return FormatText(buffer, capacity, format, message, errorClass, number, error->source, line);
    if (hasOsError) return FormatText(buffer, capacity, format, message, errorClass, number, osError);
    return FormatText(buffer, capacity, format, message, errorClass, number);
  }
  // The same four cases without the message. When both details are present, osError goes before
  // source, as in the bracketed part of the format.
  if (hasSource && hasOsError)
    return FormatText(buffer, capacity, format, errorClass, number, osError, error->source, line);
  if (hasSource) return FormatText(buffer, capacity, format, errorClass, number, error->source, line);
  if (hasOsError) return FormatText(buffer, capacity, format, errorClass, number, osError);
  return FormatText(buffer, capacity, format, errorClass, number);
}

}  // namespace

// Binary search over the half-open range from low to high: a smaller entry moves low past the
// middle, a larger one brings high down to it, and the search ends when they meet. The result
// points into the static table, so it is never null and needs no freeing.
const uint8_t* ErrorMessage(ErrorCode code) {
  size_t low = 0;
  size_t high = MessageCount;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (Messages[middle].code == code) return Messages[middle].text;
    if (Messages[middle].code < code)
      low = middle + 1;
    else
      high = middle;
  }
  // A code without an entry gets the first message, the general "unknown error" text.
  return Messages[0].text;
}

// Does not return: the SError is thrown by value, with no source, line, flags or system error
// number.
void RaiseError(ErrorCode code) { throw SError{code, nullptr, 0, 0, 0}; }

// Also throws, but carries the place and flags given by the caller; osError stays 0, so the
// formatted text has no bracketed number.
void RaiseErrorFlags(ErrorCode code, const char* source, uint32_t line, uint32_t flags) {
  throw SError{code, source, line, flags, 0};
}

// Keeps the raw number beside the mapped code, so numbers that map to one code can still be told
// apart in the text. A value of 0 is raised as ErrUnknown and shown without a number.
void RaiseOsError(int32_t osError) { throw SError{MapOsError(osError), nullptr, 0, 0, osError}; }

// Call it straight after the failed call, since other library calls in between may change errno.
void RaiseLastOsError() { RaiseOsError(errno); }

// Socket calls report through errno as well, so this does the same as RaiseLastOsError.
void RaiseLastSocketError() { RaiseOsError(errno); }

// Maps a system error number to a program code and always returns one. Several numbers may share a
// code, so the mapping cannot be reversed.
ErrorCode MapOsError(int32_t osError) {
  // This range is handled apart from the errno names below, and each path through the inner switch
  // returns. For example, 10061 gives ErrNetRefused, as ECONNREFUSED does; an unlisted number here
  // becomes ErrNetUnknown rather than ErrUnknown.
  if (osError >= 10000 && osError <= 11999) {
    switch (osError) {
      case 10048: case 10049: return ErrNetAddressInUse;
      case 10050: case 10051: case 10065: return ErrNetNoRoute;
      case 10052: case 10053: case 10064: return ErrNetAborted;
      case 10054: return ErrNetRemoteClosed;
      case 10055: case 10059: return ErrNetNoResources;
      case 10060: return ErrNetTimedOut;
      case 10061: return ErrNetRefused;
      case 11001: case 11002: case 11004: return ErrNetInvalidAddress;
      default: return ErrNetUnknown;
    }
  }
  // Some errno names share a value on Linux, such as EAGAIN and EWOULDBLOCK; listing both names of
  // such a pair would not compile.
  switch (osError) {
    // Network
    case EADDRINUSE: case EADDRNOTAVAIL: return ErrNetAddressInUse;
    case ENETDOWN: case ENETUNREACH: case EHOSTUNREACH: return ErrNetNoRoute;
    case ENETRESET: case ECONNABORTED: case EHOSTDOWN: return ErrNetAborted;
    // EPIPE comes from writing to a connection that is already closed, ECONNRESET from a reset by
    // the peer.
    case ECONNRESET: case EPIPE: return ErrNetRemoteClosed;
    case ENOBUFS: case ETOOMANYREFS: return ErrNetNoResources;
    case ETIMEDOUT: return ErrNetTimedOut;
    case ECONNREFUSED: return ErrNetRefused;
    // Files and the system
    case ENOENT: return ErrFsNoSuchFile;
    case ENOTDIR: case ENODEV: case ENXIO: return ErrFsNoSuchItem;
    // Gives the general ErrAccessDenied, not ErrFsAccessDenied, even when a file operation was
    // refused; code that tests for a refusal must compare with the former.
    case EACCES: case EPERM: return ErrAccessDenied;
    case EBADF: return ErrMemInvalidBlock;
    case ENOMEM: return ErrMemFull;
    // ETXTBSY means that a program file is being executed while something tries to write to it.
    case EBUSY: case ETXTBSY: return ErrFsItemOpen;
    case EEXIST: return ErrFsNameExists;
    case EINVAL: return ErrInvalidValue;
    case ENOSPC: case EDQUOT: return ErrFsVolumeFull;
    case ENAMETOOLONG: return ErrFsBadName;
    case EROFS: return ErrFsReadOnly;
    case EISDIR: return ErrFsNotFile;
    // Same code as EEXIST, since POSIX lets a system report either one for a folder that is not
    // empty.
    case ENOTEMPTY: return ErrFsNameExists;
    // ELOOP means that too many symbolic links were met while resolving a path, so no target was
    // reached.
    case ELOOP: return ErrFsAliasTargetMissing;
    case EFBIG: return ErrFsVolumeLimit;
    // EMFILE is the process's own descriptor limit, ENFILE the limit of the whole system.
    case EMFILE: case ENFILE: return ErrLimitExceeded;
    case EIO: return ErrHardware;
    default: return ErrUnknown;
  }
}

// Message first, then the identification. An error raised by RaiseOsError(ENOENT) reads "Specified
// file does not exist. (ID c/n [2])", where c and n are the class and number of ErrFsNoSuchFile
// and 2 is ENOENT on Linux.
size_t FormatError(const SError* error, char* buffer, size_t capacity) {
  return FormatWith(LongFormats, true, error, buffer, capacity);
}

// The identification alone, without message or parentheses: the same error reads "ID c/n [2]".
size_t FormatErrorId(const SError* error, char* buffer, size_t capacity) {
  return FormatWith(IdFormats, false, error, buffer, capacity);
}

}  // namespace tandrel
