/*
 * Checks how an error becomes text, how OS error numbers become the program's own codes, and what
 * the raising functions put into the SError they throw. A code holds its class in the upper 16
 * bits and its number in the lower 16, and the ID text prints both in decimal. Raising from an OS
 * number joins these parts: the number is mapped to a code for the message and also kept, so that
 * the text can show it in brackets.
 */
#include "base/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace tandrel {
namespace {

std::string LongText(const SError& error) {
  char buffer[300];
  // The string is built from the returned length, so the helper does not depend on a terminating
  // zero in the buffer.
  return std::string(buffer, FormatError(&error, buffer, sizeof buffer));
}

std::string IdText(const SError& error) {
  char buffer[300];
  return std::string(buffer, FormatErrorId(&error, buffer, sizeof buffer));
}

TEST(ErrorText, FourFormatsBySourceAndOsError) {
  struct Case {
    SError error;
    const char* longText;
    const char* idText;
  } cases[] = {
      {{ErrInvalidValue, nullptr, 0, 0, 0}, "An unknown error has occurred (invalid value). (ID 1/2)", "ID 1/2"},
      {{ErrNetRefused, nullptr, 0, 0, 10061}, "Remote host refused connection. (ID 4/107 [10061])", "ID 4/107 [10061]"},
      {{ErrFsNoSuchFile, "files.cpp", 42, 0, 0}, "Specified file does not exist. (ID 3/103 @ files.cpp #42)",
       "ID 3/103 @ files.cpp #42"},
      {{ErrSoundInput, "input", 7, 0, -3}, "Failed to open sound input. (ID 5/102 [-3] @ input #7)",
       "ID 5/102 [-3] @ input #7"},
      // An empty source counts as none: the line is not shown.
      {{ErrAborted, "", 9, 0, 0}, "An operation was aborted. (ID 1/7)", "ID 1/7"},
      // Codes outside the table keep their own class and number.
      {{0x40099, nullptr, 0, 0, 0}, "An unknown error has occurred. (ID 4/153)", "ID 4/153"},
      {{0, nullptr, 0, 0, 0}, "An unknown error has occurred. (ID 0/0)", "ID 0/0"},
      {{0xFFFFFFFF, nullptr, 0, 0, 0}, "An unknown error has occurred. (ID 65535/65535)", "ID 65535/65535"},
  };
  // The OS error appears in brackets when it is not 0, and the source with its line appears when
  // the source is not empty, which gives the four formats. The ID is split from the code: 0x40099
  // has 4 above and 0x99 below, so it prints as 4/153.
  for (const Case& c : cases) {
    EXPECT_EQ(LongText(c.error), c.longText);
    EXPECT_EQ(IdText(c.error), c.idText);
  }
}

TEST(ErrorText, NullErrorWritesNothingAndCapacityCuts) {
  char buffer[8] = {};
  EXPECT_EQ(FormatError(nullptr, buffer, sizeof buffer), 0u);
  EXPECT_EQ(FormatErrorId(nullptr, buffer, sizeof buffer), 0u);
  SError error{ErrNetRefused, nullptr, 0, 0, 0};
  // The return value is the number of characters written, not the length the whole text would
  // need. With room for 6, the result is the first six characters and no terminator.
  EXPECT_EQ(FormatError(&error, buffer, 6), 6u);
  EXPECT_EQ(std::string(buffer, 6), "Remote");
}

TEST(ErrorMessages, EveryTableCodeHasItsOwnMessageAndLookupIsExact) {
  // The first and last entries and one in each class.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ErrorMessage(ErrUnknown) + 1), ErrorMessage(ErrUnknown)[0]),
            "An unknown error has occurred.");
  // Messages are stored with their length in the first byte, so the text starts at offset 1.
  auto message = [](ErrorCode code) {
    const uint8_t* text = ErrorMessage(code);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  };
  EXPECT_EQ(message(ErrInvalidObject), "Invalid object.");
  EXPECT_EQ(message(ErrMemFull), "Not enough memory.  Try closing some windows.");
  EXPECT_EQ(message(ErrFsAccessDenied), "Access Denied by file system.");
  EXPECT_EQ(message(ErrNetLimitExceeded), "A limit in the net protocol was exceeded.");
  EXPECT_EQ(message(ErrSoundInput), "Failed to open sound input.");
  // Neighbours of table codes that are not in it fall back to ErrUnknown's message.
  for (ErrorCode code : {0x1001Au, 0x20063u, 0x30078u, 0x40076u, 0x50067u, 0x60064u, 0x10000u})
    EXPECT_EQ(message(code), "An unknown error has occurred.") << std::hex << code;
}

TEST(MapOsError, SocketNumbersErrnoAndUnknowns) {
  struct Case {
    int32_t osError;
    ErrorCode code;
  } cases[] = {
      {10048, ErrNetAddressInUse}, {10049, ErrNetAddressInUse}, {10050, ErrNetNoRoute},
      {10051, ErrNetNoRoute},      {10052, ErrNetAborted},      {10053, ErrNetAborted},
      {10054, ErrNetRemoteClosed}, {10055, ErrNetNoResources},  {10059, ErrNetNoResources},
      {10060, ErrNetTimedOut},     {10061, ErrNetRefused},      {10064, ErrNetAborted},
      {10065, ErrNetNoRoute},      {11001, ErrNetInvalidAddress}, {11002, ErrNetInvalidAddress},
      {11004, ErrNetInvalidAddress}, {10058, ErrNetUnknown},    {11999, ErrNetUnknown},
      {10000, ErrNetUnknown},      {12000, ErrUnknown},         {9999, ErrUnknown},
      {ECONNREFUSED, ErrNetRefused}, {ETIMEDOUT, ErrNetTimedOut}, {EADDRINUSE, ErrNetAddressInUse},
      {ENETUNREACH, ErrNetNoRoute}, {EHOSTUNREACH, ErrNetNoRoute}, {ECONNRESET, ErrNetRemoteClosed},
      {ENOENT, ErrFsNoSuchFile},   {EACCES, ErrAccessDenied},   {ENOSPC, ErrFsVolumeFull},
      {EEXIST, ErrFsNameExists},   {ENOMEM, ErrMemFull},        {EINTR, ErrUnknown},
      {0, ErrUnknown},
  };
  // Numbers from 10000 to 11999 without a code of their own, such as 10058, give ErrNetUnknown.
  // Just outside, 9999 and 12000 give ErrUnknown. Errno values lead to the same codes as their
  // socket counterparts: ECONNREFUSED and 10061 both give ErrNetRefused.
  for (const Case& c : cases) EXPECT_EQ(MapOsError(c.osError), c.code) << c.osError;
}

TEST(RaiseError, FillsTheFieldsOfEachForm) {
  try {
    RaiseError(ErrLocked);
    // Reached only if nothing was thrown; without it, a function that simply returned would pass
    // the test.
    FAIL();
  } catch (const SError& error) {
    EXPECT_EQ(error.code, ErrLocked);
    EXPECT_EQ(error.source, nullptr);
    EXPECT_EQ(error.flags, 0u);
    EXPECT_EQ(error.osError, 0);
  }
  try {
    RaiseErrorFlags(ErrDataFormat, "here", 3, ErrorFlagReported);
    FAIL();
  } catch (const SError& error) {
    EXPECT_EQ(error.code, ErrDataFormat);
    EXPECT_STREQ(error.source, "here");
    EXPECT_EQ(error.line, 3u);
    EXPECT_EQ(error.flags, ErrorFlagReported);
    EXPECT_EQ(error.osError, 0);
  }
  // Set directly before the call because RaiseLastSocketError takes its number from errno, which a
  // library call in between could change.
  errno = ECONNREFUSED;
  try {
    RaiseLastSocketError();
    FAIL();
  } catch (const SError& error) {
    EXPECT_EQ(error.code, ErrNetRefused);
    EXPECT_EQ(error.osError, ECONNREFUSED);
  }
  try {
    // The number is a socket number and not an errno value, yet it maps to the same refusal; the
    // original 10061 stays visible in the text.
    RaiseOsError(10061);
    FAIL();
  } catch (const SError& error) {
    char buffer[100];
    EXPECT_EQ(std::string(buffer, FormatError(&error, buffer, sizeof buffer)),
              "Remote host refused connection. (ID 4/107 [10061])");
  }
}

}  // namespace
}  // namespace tandrel
