// Number parsing, word bounds and text search on arbitrary bytes: none may read
// outside the text, a parsed number formatted again reads back the same, and the
// bounds and positions found are consistent with the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/char_class.h"
#include "base/format_number.h"
#include "base/pstring.h"
#include "base/text_compare.h"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t flags = static_cast<uint32_t>(data[0]) << 8;  // the base and signed bits
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;

  const uint32_t value = ParseNumber(text, length, flags | (data[0] & 1 ? NumberSigned : 0));
  char formatted[256];
  const size_t count = FormatNumber(value, formatted, sizeof formatted, NumberGrouped | (data[0] & 0x7F));
  if (ParseNumber(formatted, count, 0) != value) std::abort();

  size_t start = 0;
  size_t wordLength = 0;
  const size_t position = length > 0 ? data[0] % (length + 1) : 0;
  if (WordBounds(text, length, position, start, wordLength)) {
    if (start > position || start + wordLength <= position || start + wordLength > length) std::abort();
  } else if (start != length || wordLength != 0) {
    std::abort();
  }

  // A piece of the text is searched for in the whole text: it is found at its own
  // offset or before, and what is found matches it.
  const size_t offset = length > 0 ? data[0] % length : 0;
  const size_t pieceLength = length - offset < 4 ? length - offset : 4;
  const PString piece = PString::From({text + offset, pieceLength});
  const bool ignoreCase = (data[0] & 2) != 0;
  const size_t found = FindText(piece.Ref(), text, length, ignoreCase);
  if (pieceLength == 0) {
    if (found != TextNotFound) std::abort();
  } else if (found > offset || !EqualText(text + found, pieceLength, piece.Chars(), pieceLength, ignoreCase)) {
    std::abort();
  }
  return 0;
}
