/*
 * Interprets a printf-style format in a single pass. FormatTextV copies literal runs and parses
 * each "%" sequence into a fresh Conversion, then fetches the argument and hands it to PutInteger
 * or PutPadded. Those write through Output, which does the bounds checking for the whole
 * formatter, so the layout code can ask for any length. Formatting ends at the end of the format,
 * at a full buffer or at an unknown conversion. CopyTextCut stands apart, as a bounded copy for
 * text that is already built.
 */
#include "base/format_text.h"

#include <cstdint>
#include <cstring>

namespace tandrel {
namespace {

constexpr size_t NumericFieldMax = 500;
// Width and precision saturate here; output stops at capacity long before.
constexpr size_t CountMax = 0x7FFFFFFF;

// Copies into the caller's buffer until it is full.
class Output {
 public:
  // A null buffer gets capacity 0, so it is full from the start and is not written to.
  Output(char* buffer, size_t capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}

  bool Full() const { return count_ >= capacity_; }
  size_t Count() const { return count_; }

  void Put(char ch) {
    if (!Full()) buffer_[count_++] = ch;
  }
  void Put(const char* chars, size_t length) {
    // count_ never exceeds capacity_, so this subtraction cannot wrap.
    const size_t room = capacity_ - count_;
    if (length > room) length = room;
    if (length == 0) return;
    std::memcpy(buffer_ + count_, chars, length);
    count_ += length;
  }
  void Repeat(char ch, size_t times) {
    const size_t room = capacity_ - count_;
    if (times > room) times = room;
    if (times == 0) return;
    std::memset(buffer_ + count_, ch, times);
    count_ += times;
  }

 private:
  char* buffer_;
  size_t capacity_;
  size_t count_ = 0;
};

// One parsed "%" sequence. The width is held as a positive number, with a negative "*" width
// turned into left; zeroFill is cleared when left is set.
struct Conversion {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zeroFill = false;
  size_t width = 0;
  // Tells an explicit precision of 0, as in "%.s", from none given.
  bool hasPrecision = false;
  size_t precision = 0;
  bool half = false;  // h
};

// Moves the cursor past the digits and returns 0 when there are none, so a missing width reads as
// 0 and a bare "." as precision 0. The clamp at each digit keeps a long run of digits from growing
// without limit.
size_t ReadCount(const char*& cursor) {
  size_t value = 0;
  while (*cursor >= '0' && *cursor <= '9') {
    value = value * 10 + static_cast<size_t>(*cursor - '0');
    if (value > CountMax) value = CountMax;
    ++cursor;
  }
  return value;
}

// Pads with spaces even when zeroFill is set: the 0 flag matters to PutInteger alone.
void PutPadded(Output& out, const Conversion& conv, const char* chars, size_t length) {
  const size_t padding = conv.width > length ? conv.width - length : 0;
  if (!conv.left) out.Repeat(' ', padding);
  out.Put(chars, length);
  if (conv.left) out.Repeat(' ', padding);
}

// d i u o x X p: magnitude plus, for d and i, whether it is negative.
void PutInteger(Output& out, const Conversion& conv, char conversion, uint64_t magnitude, bool negative) {
  const bool isSigned = conversion == 'd' || conversion == 'i';
  const bool hex = conversion == 'x' || conversion == 'X';
  const unsigned base = hex ? 16 : conversion == 'o' ? 8 : 10;
  const char* digitSet = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";

  char digits[24];  // 64 bits in octal is 22 digits
  size_t digitCount = 0;
  // Filled from the end of the array, so the digits end up in reading order; zero still yields one
  // digit.
  do {
    digits[sizeof digits - ++digitCount] = digitSet[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);

  char sign = 0;
  if (isSigned) {
    if (negative) {
      sign = '-';
    } else if (conv.plus) {
      sign = '+';
    } else if (conv.space) {
      sign = ' ';
    }
  }
  const char* prefix = "";
  if (hex && conv.alternate) prefix = conversion == 'x' ? "0x" : "0X";
  const size_t signLength = sign ? 1 : 0;

  size_t minDigits = 1;
  if (conv.hasPrecision) {
    // A precision overrides the 0 flag: "%08.3d" of 5 is five spaces and "005".
    minDigits = conv.precision;
  } else if (conv.zeroFill) {
    const size_t taken = signLength + std::strlen(prefix);
    // Zero fill becomes a digit count with room left for sign and prefix: "%08d" of -42 takes 1
    // for the sign, asks for 7 digits and prints "-0000042".
    if (conv.width > taken) minDigits = conv.width - taken;
  }
  size_t zeros = minDigits > digitCount ? minDigits - digitCount : 0;
  // Octal's alternate form is a leading 0, unless the digits already start with one.
  if (conversion == 'o' && conv.alternate && zeros == 0 && digits[sizeof digits - digitCount] != '0') {
    // "%#o" of 8 prints "010", while 0 stays "0".
    prefix = "0";
  }
  const size_t prefixLength = std::strlen(prefix);

  size_t fieldLength = signLength + prefixLength + zeros + digitCount;
  if (fieldLength > NumericFieldMax) {
    // The excess comes out of the zeros, so no digit is lost. Sign, prefix and digits take at most
    // 25 characters, so zeros cannot go below 0: "%.600d" of 7 drops from 599 zeros to 499.
    zeros -= fieldLength - NumericFieldMax;
    fieldLength = NumericFieldMax;
  }

  const size_t padding = conv.width > fieldLength ? conv.width - fieldLength : 0;
  if (!conv.left) out.Repeat(' ', padding);
  if (sign) out.Put(sign);
  out.Put(prefix, prefixLength);
  out.Repeat('0', zeros);
  out.Put(digits + sizeof digits - digitCount, digitCount);
  if (conv.left) out.Repeat(' ', padding);
}

}  // namespace

size_t FormatText(char* buffer, size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const size_t count = FormatTextV(buffer, capacity, format, arguments);
  va_end(arguments);
  return count;
}

size_t FormatTextV(char* buffer, size_t capacity, const char* format, va_list arguments) {
  Output out(buffer, capacity);
  if (!format) return 0;
  va_list args;
  // Arguments are taken from a copy, so the caller's list is left where it was.
  va_copy(args, arguments);

  const char* cursor = format;
  // Once the buffer is full the rest of the format is not read, so a later "%n" stores nothing.
  while (*cursor && !out.Full()) {
    if (*cursor != '%') {
      const char* run = cursor;
      while (*cursor && *cursor != '%') ++cursor;
      out.Put(run, static_cast<size_t>(cursor - run));
      continue;
    }
    ++cursor;

    Conversion conv;
    // Flags may come in any order and repeat. A leading 0 is taken here, so "%05d" is the 0 flag
    // with width 5.
    for (;; ++cursor) {
      if (*cursor == '-') {
        conv.left = true;
      } else if (*cursor == '+') {
        conv.plus = true;
      } else if (*cursor == ' ') {
        conv.space = true;
      } else if (*cursor == '#') {
        conv.alternate = true;
      } else if (*cursor == '0') {
        conv.zeroFill = true;
      } else {
        break;
      }
    }

    if (*cursor == '*') {
      ++cursor;
      // Held in 64 bits so that negating INT_MIN cannot overflow.
      const int64_t width = va_arg(args, int);
      if (width < 0) conv.left = true;
      conv.width = static_cast<size_t>(width < 0 ? -width : width);
    } else {
      conv.width = ReadCount(cursor);
    }

    if (*cursor == '.') {
      ++cursor;
      if (*cursor == '*') {
        ++cursor;
        const int precision = va_arg(args, int);
        // A negative "*" precision counts as none given, not as 0.
        conv.hasPrecision = precision >= 0;
        conv.precision = conv.hasPrecision ? static_cast<size_t>(precision) : 0;
      } else {
        conv.hasPrecision = true;
        conv.precision = ReadCount(cursor);
      }
    }
    if (conv.left) conv.zeroFill = false;

    // The letters do not change which argument type the integer conversions fetch: "%ld" still
    // reads an int, so the caller must pass one.
    while (*cursor == 'h' || *cursor == 'l' || *cursor == 'L') {
      if (*cursor == 'h') conv.half = true;
      ++cursor;
    }

    const char conversion = *cursor;
    bool stop = false;
    switch (conversion) {
      case 'd':
      case 'i': {
        int value = va_arg(args, int);
        // Keeps the low 16 bits with their sign: 40000 prints as -25536.
        if (conv.half) value = static_cast<int16_t>(value);
        const int64_t wide = value;
        // Widened first, so the magnitude of INT_MIN, 2147483648, can be formed.
        PutInteger(out, conv, conversion, static_cast<uint64_t>(wide < 0 ? -wide : wide), wide < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        unsigned value = va_arg(args, unsigned);
        if (conv.half) value = static_cast<uint16_t>(value);
        PutInteger(out, conv, conversion, value, false);
        break;
      }
      case 'p': {
        const void* pointer = va_arg(args, const void*);
        // Precision 8 replaces any given in the format, while width, left and "#" still apply.
        Conversion pointerSpec = conv;
        pointerSpec.hasPrecision = true;
        pointerSpec.precision = 8;
        PutInteger(out, pointerSpec, 'X', reinterpret_cast<uintptr_t>(pointer), false);
        break;
      }
      case 'c': {
        const char ch = static_cast<char>(va_arg(args, int));
        PutPadded(out, conv, &ch, 1);
        break;
      }
      case 's': {
        if (conv.alternate) {
          const uint8_t* text = va_arg(args, const uint8_t*);
          size_t length = text ? text[0] : 0;
          if (conv.hasPrecision && length > conv.precision) length = conv.precision;
          PutPadded(out, conv, text ? reinterpret_cast<const char*>(text + 1) : "", length);
        } else {
          const char* text = va_arg(args, const char*);
          size_t length = 0;
          // With a precision, strnlen looks at no more than that many characters, so such text
          // needs no terminator.
          if (text) length = conv.hasPrecision ? strnlen(text, conv.precision) : std::strlen(text);
          PutPadded(out, conv, text ? text : "", length);
        }
        break;
      }
      case 'n': {
        if (conv.half) {
          int16_t* target = va_arg(args, int16_t*);
          if (target) *target = static_cast<int16_t>(out.Count());
        } else {
          int* target = va_arg(args, int*);
          if (target) *target = static_cast<int>(out.Count());
        }
        break;
      }
      case '%':
        out.Put('%');
        break;
      default:
        stop = true;
        break;
    }
    // Leaves before the cursor moves: after a lone "%" at the end it stands on the terminator and
    // must not step past it.
    if (stop) break;
    ++cursor;
  }

  va_end(args);
  return out.Count();
}

size_t CopyTextCut(std::string_view text, char* out, size_t capacity) {
  if (!out) return 0;
  const size_t count = text.size() < capacity ? text.size() : capacity;
  // Skipping an empty copy keeps a null data pointer of an empty view away from memcpy.
  if (count > 0) std::memcpy(out, text.data(), count);
  return count;
}

}  // namespace tandrel
