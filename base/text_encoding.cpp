/*
 * Converts in both directions by way of Unicode code points, one character at a time. Only the
 * codes 0x80 to 0x9F need the table, since the others equal their code points. The exact and the
 * lossy conversion share the same decoder and differ in what they do when it, or the table search,
 * fails.
 */
#include "base/text_encoding.h"

namespace tandrel {

namespace {

// Code points of 0x80..0x9F; the unassigned ones keep their own number.
constexpr uint16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    // Every Windows-1252 character lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Decodes the sequence at text[at]: its code point and length, or length 0 when
// it is malformed.
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& codePoint) {
  const uint8_t lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length;
  uint32_t minimum;
  // C0 and C1 could only begin overlong forms of codes below 0x80, so they are not accepted as
  // leads.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // This must precede the loop, which reads up to at + length - 1.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = static_cast<uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that three bytes
  // require.
  if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

}  // namespace

uint32_t CodePointFrom1252(uint8_t code) {
  if (code >= 0x80 && code < 0xA0) return HighControls[code - 0x80];
  return code;
}

int Win1252FromCodePoint(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  // Unassigned codes hold their own number in the table, so 0x81 is found at index 1 and maps back
  // to 0x81.
  for (int i = 0; i < 32; ++i) {
    if (HighControls[i] == codePoint) return 0x80 + i;
  }
  return -1;
}

std::string Utf8From1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) AppendUtf8(out, CodePointFrom1252(static_cast<uint8_t>(ch)));
  return out;
}

bool Win1252FromUtf8(std::string_view utf8, std::string& out) {
  out.clear();
  // A sequence of one to four bytes yields one character, so the output never outgrows this.
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, at, codePoint);
    if (length == 0) return false;
    const int code = Win1252FromCodePoint(codePoint);
    if (code < 0) return false;
    out += static_cast<char>(code);
    at += length;
  }
  return true;
}

std::string Win1252FromUtf8Lossy(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, at, codePoint);
    if (length == 0) {
      out += replacement;
      // Advancing a single byte lets decoding resume at the next valid lead. A text ending in the
      // cut-short E2 82 therefore gives two replacements.
      ++at;
      continue;
    }
    const int code = Win1252FromCodePoint(codePoint);
    // A well-formed character without a code gives one replacement, however many bytes it took.
    out += code < 0 ? replacement : static_cast<char>(code);
    at += length;
  }
  return out;
}

}  // namespace tandrel
