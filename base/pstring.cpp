/*
 * Implements the length-prefixed text operations on raw buffers. Copying and appending PStrings
 * reduce to PStringSetChars and PStringAppendChars, which cut the count to the room there is and
 * write the length byte last. Sources pass through OrEmpty where null is allowed, while a
 * destination must be a real buffer whose length byte is already valid when something is appended.
 */
#include "base/pstring.h"

#include <cstring>

#include "base/format_number.h"

namespace tandrel {
namespace {

// Stands in for a null source: its length of 0 means that no character after it is read.
const uint8_t EmptyPString[1] = {0};

inline const uint8_t* OrEmpty(const uint8_t* s) { return s ? s : EmptyPString; }

}  // namespace

PString PString::From(std::string_view text) {
  PString result;
  PStringSetChars(result.bytes, text.data(), text.size());
  return result;
}

size_t PStringCopy(uint8_t* dst, const uint8_t* src) { return PStringCopyMax(dst, src, PStringMax); }

size_t PStringCopyMax(uint8_t* dst, const uint8_t* src, size_t max) {
  src = OrEmpty(src);
  // The smaller of the source's length and max; the length is read before dst changes, so src may
  // be dst.
  return PStringSetChars(dst, reinterpret_cast<const char*>(src + 1), src[0] < max ? src[0] : max);
}

size_t PStringAppend(uint8_t* dst, const uint8_t* src) { return PStringAppendMax(dst, src, PStringMax); }

size_t PStringAppendMax(uint8_t* dst, const uint8_t* src, size_t max) {
  src = OrEmpty(src);
  return PStringAppendChars(dst, reinterpret_cast<const char*>(src + 1), src[0] < max ? src[0] : max);
}

size_t PStringAppendChars(uint8_t* dst, const char* chars, size_t count) {
  const size_t length = dst[0];
  // With 250 characters in dst there is room for 5, so appending 10 stores 5 and the length
  // becomes 255.
  const size_t room = PStringMax - length;
  if (!chars) count = 0;
  if (count > room) count = room;
  // memmove: the characters may come from dst itself (appending a PString to itself).
  if (count > 0) std::memmove(dst + 1 + length, chars, count);
  dst[0] = static_cast<uint8_t>(length + count);
  return dst[0];
}

size_t PStringAppendChar(uint8_t* dst, uint8_t ch) {
  if (dst[0] < PStringMax) {
    dst[1 + dst[0]] = ch;
    ++dst[0];
  }
  return dst[0];
}

size_t PStringAppendNumber(uint8_t* dst, uint32_t value, uint32_t flags) {
  const size_t length = dst[0];
  // Formats straight into dst behind the present text. The result must fit the room passed, since
  // the new length is stored in one byte.
  const size_t written = FormatNumber(value, reinterpret_cast<char*>(dst + 1 + length), PStringMax - length, flags);
  dst[0] = static_cast<uint8_t>(length + written);
  return dst[0];
}

size_t PStringSetChars(uint8_t* dst, const char* chars, size_t count) {
  if (!chars) count = 0;
  if (count > PStringMax) count = PStringMax;
  // memmove, because chars may point into dst itself, for example to drop its first characters.
  if (count > 0) std::memmove(dst + 1, chars, count);
  dst[0] = static_cast<uint8_t>(count);
  return count;
}

size_t PStringGetChars(const uint8_t* src, char* out, size_t max) {
  src = OrEmpty(src);
  const size_t count = src[0] < max ? src[0] : max;
  if (count > 0) std::memcpy(out, src + 1, count);
  return count;
}

size_t PStringToCString(char* out, const uint8_t* src, size_t max) {
  const size_t count = PStringGetChars(src, out, max);
  // Written at out[max] when the text is cut, hence the extra byte that out needs.
  out[count] = '\0';
  return count;
}

MemBlock PStringNew(const char* chars, size_t count) {
  if (!chars || count == 0) return MemBlock();
  if (count > PStringMax) count = PStringMax;
  // One byte more for the length; a 3-character text takes 4 bytes.
  MemBlock block = MemBlockAllocate(count + 1);
  block[0] = static_cast<uint8_t>(count);
  std::memcpy(block.get() + 1, chars, count);
  return block;
}

MemBlock PStringDuplicate(const uint8_t* src) {
  if (!src || src[0] == 0) return MemBlock();
  return MemBlockDuplicate(src, size_t{src[0]} + 1);
}

bool PStringEqual(const uint8_t* a, const uint8_t* b) {
  a = OrEmpty(a);
  b = OrEmpty(b);
  // The lengths are compared first, so memcmp stays within both texts.
  return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

size_t PStringFindChar(const uint8_t* s, uint8_t ch) {
  s = OrEmpty(s);
  // The position is also the byte offset, as byte 0 holds the length; that leaves 0 free to mean
  // not found. The counter is wider than a byte, so it can pass 255 and end the loop.
  for (size_t i = 1; i <= s[0]; ++i) {
    if (s[i] == ch) return i;
  }
  return 0;
}

size_t PStringFindLastChar(const uint8_t* s, uint8_t ch) {
  s = OrEmpty(s);
  for (size_t i = s[0]; i > 0; --i) {
    if (s[i] == ch) return i;
  }
  return 0;
}

}  // namespace tandrel
