// PString: the program's short text, a length byte (0 to 255) followed by that many
// Windows-1252 characters and no terminator. The operations work on raw pointers to
// the length byte: a destination is a 256-byte buffer, a null source reads as the
// empty string, and every result longer than 255 characters is cut at 255. Each
// operation that changes dst returns the resulting length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/memory.h"

namespace tandrel {

constexpr size_t PStringMax = 255;

// The characters of a raw PString; null reads as empty.
inline std::string_view PStringView(const uint8_t* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s + 1), s[0]) : std::string_view();
}

// A PString held by value, for locals and fields.
struct PString {
  uint8_t bytes[PStringMax + 1] = {};

  size_t Length() const { return bytes[0]; }
  const char* Chars() const { return reinterpret_cast<const char*>(bytes + 1); }
  std::string_view View() const { return PStringView(bytes); }
  const uint8_t* Ref() const { return bytes; }
  uint8_t* Ref() { return bytes; }

  // The first 255 characters of text.
  static PString From(std::string_view text);
};

// A PString read where it is held: an argument or a field that only looks at one.
// The null reference reads as empty. It does not keep the text alive, so it is never
// made from a temporary PString.
class PStringRef {
 public:
  constexpr PStringRef() = default;
  PStringRef(const PString& text) : bytes_(text.Ref()) {}
  PStringRef(PString&&) = delete;
  // The length byte of a raw PString, or null.
  constexpr PStringRef(const uint8_t* raw) : bytes_(raw) {}

  const uint8_t* Raw() const { return bytes_; }
  size_t Length() const { return bytes_ ? bytes_[0] : 0; }
  bool Empty() const { return Length() == 0; }
  std::string_view View() const { return PStringView(bytes_); }

 private:
  const uint8_t* bytes_ = nullptr;
};

size_t PStringCopy(uint8_t* dst, const uint8_t* src);
size_t PStringCopyMax(uint8_t* dst, const uint8_t* src, size_t max);
size_t PStringAppend(uint8_t* dst, const uint8_t* src);
// Appends at most max characters of src.
size_t PStringAppendMax(uint8_t* dst, const uint8_t* src, size_t max);
size_t PStringAppendChars(uint8_t* dst, const char* chars, size_t count);
// Appends nothing when dst is already 255 characters long.
size_t PStringAppendChar(uint8_t* dst, uint8_t ch);
// Appends FormatNumber (value, flags), cut to the room that is left.
size_t PStringAppendNumber(uint8_t* dst, uint32_t value, uint32_t flags);
size_t PStringSetChars(uint8_t* dst, const char* chars, size_t count);

// Copies at most max characters to out, without a terminator; returns the count.
size_t PStringGetChars(const uint8_t* src, char* out, size_t max);
// Copies at most max characters and a zero byte: out must hold max + 1 bytes.
// Returns the count of characters (the zero byte not counted).
size_t PStringToCString(char* out, const uint8_t* src, size_t max);

// A new block holding a PString of the first 255 of count characters: length + 1
// bytes, so it is a source, not a destination buffer. Empty (no block) for count 0.
// Raises ErrMemFull when memory is exhausted.
MemBlock PStringNew(const char* chars, size_t count);
// A new block holding a copy of src, sized as PStringNew's; empty for a null or empty src.
MemBlock PStringDuplicate(const uint8_t* src);

// Same length and the same bytes (case-sensitive); null reads as empty.
bool PStringEqual(const uint8_t* a, const uint8_t* b);

// The position (1..length) of the first or last ch in s, or 0 when there is none.
size_t PStringFindChar(const uint8_t* s, uint8_t ch);
size_t PStringFindLastChar(const uint8_t* s, uint8_t ch);

}  // namespace tandrel
