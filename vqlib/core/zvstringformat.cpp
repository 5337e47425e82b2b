// ZVString's own printf-style formatting: a table-driven reader of the
// format over 8-bit or 16-bit characters, so that format, result and "%s"
// arguments may be either kind of text.
//
// Formats come from data (string tables, scripts), so nothing a format says
// may write outside a buffer or through an argument: widths and precisions
// are clamped, and "%n" is refused.

#include <cstdio>
#include <cstring>

#include "zvstring.h"

namespace {

// Integer digits are built backwards in a buffer of this size; precisions
// and widths are clamped below it so no directive can overrun it.
constexpr int kDigitBufferSize = 512;
constexpr int32_t kMaxDigits = 500;
// Room for the longest "%f" text: 309 integer digits, the point and
// kMaxDigits decimals, with a sign.
constexpr int kFloatBufferSize = 1024;
// Padding is bounded too: a width from data must not make a huge string.
constexpr int32_t kMaxWidth = 4096;

enum State { kLiteral, kPercent, kFlag, kWidth, kDot, kPrecision, kSize, kType };

int ClassOf(uint32_t c) {
  if (c < ' ' || c > 'x') return 0;
  switch (c) {
    case '%': return 1;
    case '.': return 2;
    case '*': return 3;
    case '0': return 4;
    case ' ': case '#': case '+': case '-': return 6;
    case 'F': case 'I': case 'L': case 'N': case 'h': case 'l': case 'w': return 7;
    case 'B': case 'C': case 'E': case 'G': case 'S': case 'X': case 'Z':
    case 'c': case 'd': case 'e': case 'f': case 'g': case 'i': case 'n':
    case 'o': case 'p': case 's': case 'u': case 'x':
      return 8;
    default: return (c >= '1' && c <= '9') ? 5 : 0;
  }
}

// Next state by [class][state].
constexpr uint8_t kNextState[9][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},  // other
    {1, 0, 0, 0, 0, 0, 0, 1},  // %
    {0, 4, 4, 4, 0, 0, 0, 0},  // .
    {0, 3, 3, 0, 5, 0, 0, 0},  // *
    {0, 2, 2, 3, 5, 5, 0, 0},  // 0
    {0, 3, 3, 3, 5, 5, 0, 0},  // 1-9
    {0, 2, 2, 0, 0, 0, 0, 0},  // flags
    {0, 6, 6, 6, 6, 6, 6, 0},  // sizes
    {0, 7, 7, 7, 7, 7, 7, 0},  // types
};

enum : uint32_t {
  kLeft = 0x1,
  kSign = 0x2,
  kSpaceSign = 0x4,
  kAlternate = 0x8,
  kZeroPad = 0x10,
  kShort = 0x20,
  kLong64 = 0x40,
  kNegative = 0x80,
};

int32_t ClampWidth(int64_t v) { return v > kMaxWidth ? kMaxWidth : static_cast<int32_t>(v); }
// Precisions are kept up to the longest string ("%.*s" limits a text) ...
int32_t ClampPrecision(int64_t v) {
  return v > ZVString::kMaxCapacity ? ZVString::kMaxCapacity : static_cast<int32_t>(v);
}
// ... and cut to the digit buffers for numbers.
int32_t ClampNumeric(int32_t precision) { return precision > kMaxDigits ? kMaxDigits : precision; }

uint32_t ReadFormatChar(const void* format, ZVCHAR_TYPE t, size_t i) {
  return t == ZVCHAR_16BIT ? static_cast<const uint16_t*>(format)[i] : static_cast<const unsigned char*>(format)[i];
}

// Digits of value in the radix, written backwards ending at end; returns the
// first digit. precision is at most kMaxDigits, so the buffer holds them all.
char* Digits(uint64_t value, unsigned radix, bool upper, int32_t precision, char* end) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* p = end;
  int32_t made = 0;
  while (value != 0 || made < precision) {
    *--p = set[value % radix];
    value /= radix;
    ++made;
  }
  return p;
}

}  // namespace

// The engine. Output goes to this string through its append operations;
// returns the count of characters produced.
int32_t ZVString::_format(const void* format, ZVCHAR_TYPE formatType, va_list* args) {
  int64_t count = 0;
  int state = kLiteral;
  uint32_t flags = 0;
  int32_t width = 0;
  int32_t precision = -1;
  const char* prefix = "";
  char signPrefix[2] = {0, 0};

  char digitBuffer[kDigitBufferSize];
  char floatBuffer[kFloatBufferSize];

  for (size_t at = 0;; ++at) {
    uint32_t c = ReadFormatChar(format, formatType, at);
    if (c == 0) break;
    state = kNextState[ClassOf(c)][state];
    switch (state) {
      case kLiteral:
        append(static_cast<ZVChar>(c));
        ++count;
        break;

      case kPercent:
        flags = 0;
        width = 0;
        precision = -1;
        prefix = "";
        break;

      case kFlag:
        if (c == '-') flags |= kLeft;
        else if (c == '+') flags |= kSign;
        else if (c == ' ') flags |= kSpaceSign;
        else if (c == '#') flags |= kAlternate;
        else if (c == '0') flags |= kZeroPad;
        break;

      case kWidth:
        if (c == '*') {
          int64_t w = va_arg(*args, int);
          if (w < 0) {
            flags |= kLeft;
            w = -w;
          }
          width = ClampWidth(w);
        } else {
          width = ClampWidth(static_cast<int64_t>(width) * 10 + (c - '0'));
        }
        break;

      case kDot:
        precision = 0;
        break;

      case kPrecision:
        if (c == '*') {
          int p = va_arg(*args, int);
          precision = p < 0 ? -1 : ClampPrecision(p);
        } else {
          precision = ClampPrecision(static_cast<int64_t>(precision) * 10 + (c - '0'));
        }
        break;

      case kSize:
        if (c == 'h') {
          flags |= kShort;
        } else if (c == 'I') {
          if (ReadFormatChar(format, formatType, at + 1) == '6' && ReadFormatChar(format, formatType, at + 2) == '4') {
            flags |= kLong64;
            at += 2;
          } else {
            // Not a size after all: the I is printed and ends the directive.
            append(static_cast<ZVChar>(c));
            ++count;
            state = kLiteral;
          }
        }
        break;

      case kType: {
        const char* text = "";
        int32_t textLength = 0;
        bool wideText = false;  // text points at 16-bit units (maybe unaligned)
        bool signedConversion = false;
        flags &= ~kNegative;
        signPrefix[0] = 0;
        bool output = true;

        switch (c) {
          case 'd':
          case 'i':
          case 'u':
          case 'o':
          case 'x':
          case 'X':
          case 'p': {
            uint64_t magnitude;
            signedConversion = c == 'd' || c == 'i';
            if (c == 'p') {
              magnitude = reinterpret_cast<uintptr_t>(va_arg(*args, void*));
            } else if (signedConversion) {
              int64_t v;
              if (flags & kLong64) v = va_arg(*args, long long);
              else if (flags & kShort) v = static_cast<short>(va_arg(*args, int));
              else v = va_arg(*args, int);
              if (v < 0) flags |= kNegative;
              magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            } else {
              if (flags & kLong64) magnitude = va_arg(*args, unsigned long long);
              else if (flags & kShort) magnitude = static_cast<unsigned short>(va_arg(*args, unsigned));
              else magnitude = va_arg(*args, unsigned);
            }
            unsigned radix = (c == 'o') ? 8 : (c == 'x' || c == 'X' || c == 'p') ? 16 : 10;
            int32_t minDigits = c == 'p' ? 8 : ClampNumeric(precision);
            if (minDigits >= 0 || c == 'p')
              flags &= ~kZeroPad;
            else
              minDigits = 1;
            char* end = digitBuffer + kDigitBufferSize;
            char* first = Digits(magnitude, radix, c == 'X' || c == 'p', minDigits, end);
            if (c == 'o' && (flags & kAlternate) && (first == end || *first != '0')) *--first = '0';
            if ((c == 'x' || c == 'X' || c == 'p') && (flags & kAlternate) && magnitude != 0)
              prefix = c == 'x' ? "0x" : "0X";
            text = first;
            textLength = static_cast<int32_t>(end - first);
            break;
          }

          case 'c':
            digitBuffer[0] = static_cast<char>(va_arg(*args, int));
            text = digitBuffer;
            textLength = 1;
            break;

          case 's': {
            const unsigned char* s = va_arg(*args, const unsigned char*);
            if (!s) {
              text = "(null)";
              textLength = 6;
            } else if (s[0] == 0xFF && s[1] == 0xFE) {
              // The buffer of a 16-bit string: units follow the marker.
              text = reinterpret_cast<const char*>(s + 2);
              wideText = true;
              for (;;) {
                if (precision >= 0 && textLength >= precision) break;
                uint16_t unit;
                std::memcpy(&unit, text + static_cast<size_t>(textLength) * 2, 2);
                if (unit == 0 || textLength == kMaxCapacity) break;
                ++textLength;
              }
            } else {
              text = reinterpret_cast<const char*>(s);
              while ((precision < 0 || textLength < precision) && textLength < kMaxCapacity && s[textLength])
                ++textLength;
            }
            break;
          }

          case 'e':
          case 'E':
          case 'f':
          case 'g':
          case 'G': {
            double v = va_arg(*args, double);
            int n;
            if (precision >= 0) {
              const char directive[] = {'%', '.', '*', static_cast<char>(c), 0};
              n = std::snprintf(floatBuffer, sizeof floatBuffer, directive, ClampNumeric(precision), v);
            } else {
              const char directive[] = {'%', static_cast<char>(c), 0};
              n = std::snprintf(floatBuffer, sizeof floatBuffer, directive, v);
            }
            if (n < 0) n = 0;
            if (n >= kFloatBufferSize) n = kFloatBufferSize - 1;
            text = floatBuffer;
            textLength = n;
            // The sign goes in front of any zero padding.
            if (text[0] == '-') {
              prefix = "-";
              ++text;
              --textLength;
            }
            if (textLength > 0 && (text[0] < '0' || text[0] > '9')) flags &= ~kZeroPad;  // inf, nan
            break;
          }

          case 'n':
            // Refused: a format from data must not write through an argument.
            // The pointer is still taken so later arguments stay in place.
            (void)va_arg(*args, void*);
            output = false;
            break;

          default:  // B, C, S, Z: nothing of their own
            output = false;
            break;
        }

        if (!output) break;

        if (signedConversion) {
          if (flags & kNegative) signPrefix[0] = '-';
          else if (flags & kSign) signPrefix[0] = '+';
          else if (flags & kSpaceSign) signPrefix[0] = ' ';
          if (signPrefix[0]) prefix = signPrefix;
        }
        int64_t prefixLength = static_cast<int64_t>(std::strlen(prefix));
        int64_t pad = static_cast<int64_t>(width) - textLength - prefixLength;
        if (pad > 0 && !(flags & (kLeft | kZeroPad))) append(ZVChar(' '), static_cast<int>(pad));
        append(prefix);
        if (pad > 0 && (flags & kZeroPad) && !(flags & kLeft)) append(ZVChar('0'), static_cast<int>(pad));
        if (wideText)
          _appendBytesOfUnits(reinterpret_cast<const unsigned char*>(text), textLength);
        else if (!(c == 'c' && text[0] == 0))  // a zero character is counted, not stored
          _appendUnits(text, textLength, ZVCHAR_8BIT);
        if (pad > 0 && (flags & kLeft)) append(ZVChar(' '), static_cast<int>(pad));
        count += prefixLength + textLength + (pad > 0 ? pad : 0);
        break;
      }
    }
  }
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

// Formats into a fresh string first: a "%s" argument or the format itself
// may be this string's own buffer, which appending could move.
int32_t ZVString::_printTo(const char* format, va_list args) {
  if (!format) return 0;
  ZVString out;
  out._release(ZVCHAR_8BIT);
  va_list ap;
  va_copy(ap, args);
  int32_t count = out._format(format, ZVCHAR_8BIT, &ap);
  va_end(ap);
  append(out);
  return count;
}

int32_t ZVString::_printTo(const unsigned short* format, va_list args) {
  if (!format) return 0;
  ZVString out;
  out._release(ZVCHAR_8BIT);
  va_list ap;
  va_copy(ap, args);
  int32_t count = out._format(format, ZVCHAR_16BIT, &ap);
  va_end(ap);
  append(out);
  return count;
}

namespace {

// Runs the engine over a format held in a string; the format is copied when
// it is the target itself.
int32_t FormatFromString(ZVString& target, const ZVString* format, va_list args) {
  if (format == &target) {
    ZVString copy(*format);
    return FormatFromString(target, &copy, args);
  }
  return format->isWide() ? target._printTo(format->wideData(), args) : target._printTo(format->data(), args);
}

}  // namespace

int32_t ZVString::printTo(const char* format, ...) {
  if (!format) return 0;
  ZVString out;
  out._release(ZVCHAR_8BIT);
  va_list ap;
  va_start(ap, format);
  int32_t count = out._printTo(format, ap);
  va_end(ap);
  clear();
  setType(ZVCHAR_8BIT);
  append(out);
  return count;
}

int32_t ZVString::printTo(const ZVString* format, ...) {
  if (!format) return 0;
  ZVString out;
  out._release(ZVCHAR_8BIT);
  va_list ap;
  va_start(ap, format);
  int32_t count = FormatFromString(out, format, ap);
  va_end(ap);
  clear();
  setType(ZVCHAR_8BIT);
  append(out);
  return count;
}

int32_t ZVString::printToAppended(const char* format, ...) {
  if (!format) return 0;
  va_list ap;
  va_start(ap, format);
  int32_t count = _printTo(format, ap);
  va_end(ap);
  return count;
}

int32_t ZVString::printToAppended(const ZVString* format, ...) {
  if (!format) return 0;
  va_list ap;
  va_start(ap, format);
  int32_t count = FormatFromString(*this, format, ap);
  va_end(ap);
  return count;
}
