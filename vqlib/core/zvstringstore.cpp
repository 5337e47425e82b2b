// ZVString: the stored binary form and the UTF-8 conversion, with the
// converters between UTF-8, UTF-16 and UCS-4 they rest on.

#include <cstring>
#include <string>
#include <vector>

#include "bstream.h"
#include "zvstring.h"

namespace {

constexpr uint8_t kMarker0 = 0xFF;  // FF FE opens 16-bit text
constexpr uint8_t kMarker1 = 0xFE;
constexpr uint32_t kReplacement = 0xFFFD;

// Bytes that follow a lead byte.
constexpr uint8_t FollowingBytes(uint8_t lead) {
  return lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
}

constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};
constexpr uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
// The smallest value each sequence length may carry; less is overlong.
constexpr uint32_t kMinForLength[6] = {0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

// Encodes one value; false (nothing written) when it does not fit.
bool PutUTF8(uint32_t ch, uint8_t** target, uint8_t* targetEnd) {
  if (ch > 0x7FFFFFFF) ch = kReplacement;
  int n = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : ch < 0x200000 ? 4 : ch < 0x4000000 ? 5 : 6;
  if (targetEnd - *target < n) return false;
  uint8_t* p = *target + n;
  for (int i = n - 1; i > 0; --i) {
    *--p = static_cast<uint8_t>((ch | 0x80) & 0xBF);
    ch >>= 6;
  }
  *--p = static_cast<uint8_t>(ch | kFirstByteMark[n]);
  *target += n;
  return true;
}

enum class Decode { ok, cut };

// Decodes one sequence at *src. A sequence that is well-formed up to the
// source end but cut by it answers cut and leaves *src alone. A malformed one (stray continuation byte, missing
// continuation, overlong form, lead byte FE or FF) gives U+FFFD and consumes
// its lead byte only, so decoding picks up again at the next byte.
Decode GetUTF8(const uint8_t** src, const uint8_t* end, uint32_t* out) {
  const uint8_t* p = *src;
  uint8_t lead = *p;
  int extra = FollowingBytes(lead);
  bool bad = (lead >= 0x80 && lead < 0xC0) || lead >= 0xFE;
  uint32_t ch = lead;
  for (int i = 1; i <= extra && !bad; ++i) {
    if (i >= end - p) return Decode::cut;  // well-formed so far, but cut
    if ((p[i] & 0xC0) != 0x80) bad = true;
    ch = (ch << 6) + p[i];
  }
  if (!bad) {
    ch -= kOffsetsFromUTF8[extra];
    if (ch < kMinForLength[extra]) bad = true;
  }
  if (bad) {
    *out = kReplacement;
    *src = p + 1;
  } else {
    *out = ch;
    *src = p + extra + 1;
  }
  return Decode::ok;
}

// Takes one character from UTF-16, pairing surrogates that belong together.
uint32_t GetUTF16(const uint16_t** src, const uint16_t* end) {
  uint32_t ch = *(*src)++;
  if (ch >= 0xD800 && ch <= 0xDBFF && *src < end) {
    uint32_t low = **src;
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ch = ((ch - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
      ++*src;
    }
  }
  return ch;
}

// Puts one value as UTF-16; false when the target has no room.
bool PutUTF16(uint32_t ch, uint16_t** target, uint16_t* targetEnd) {
  if (ch > 0x10FFFF) ch = kReplacement;
  if (ch <= 0xFFFF) {
    if (*target >= targetEnd) return false;
    *(*target)++ = static_cast<uint16_t>(ch);
    return true;
  }
  if (targetEnd - *target < 2) return false;
  ch -= 0x10000;
  *(*target)++ = static_cast<uint16_t>(0xD800 + (ch >> 10));
  *(*target)++ = static_cast<uint16_t>(0xDC00 + (ch & 0x3FF));
  return true;
}

}  // namespace

// ---------------------------------------------------------------- converters

ConversionResult ConvertUTF16toUTF8(const uint16_t** sourceStart, const uint16_t* sourceEnd, uint8_t** targetStart,
                                    uint8_t* targetEnd) {
  while (*sourceStart < sourceEnd) {
    uint32_t ch = GetUTF16(sourceStart, sourceEnd);
    if (!PutUTF8(ch, targetStart, targetEnd)) return targetExhausted;
  }
  return conversionOK;
}

ConversionResult ConvertUCS4toUTF8(const uint32_t** sourceStart, const uint32_t* sourceEnd, uint8_t** targetStart,
                                   uint8_t* targetEnd) {
  while (*sourceStart < sourceEnd) {
    uint32_t ch = *(*sourceStart)++;
    if (!PutUTF8(ch, targetStart, targetEnd)) return targetExhausted;
  }
  return conversionOK;
}

ConversionResult ConvertUTF8toUTF16(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint16_t** targetStart,
                                    uint16_t* targetEnd) {
  while (*sourceStart < sourceEnd) {
    uint32_t ch;
    if (GetUTF8(sourceStart, sourceEnd, &ch) == Decode::cut) return sourceExhausted;
    if (!PutUTF16(ch, targetStart, targetEnd)) return targetExhausted;
  }
  return conversionOK;
}

ConversionResult ConvertUTF8toUCS4(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint32_t** targetStart,
                                   uint32_t* targetEnd) {
  while (*sourceStart < sourceEnd) {
    uint32_t ch;
    if (GetUTF8(sourceStart, sourceEnd, &ch) == Decode::cut) return sourceExhausted;
    if (*targetStart >= targetEnd) return targetExhausted;
    *(*targetStart)++ = ch;
  }
  return conversionOK;
}

ConversionResult ConvertUCS4toUTF16(const uint32_t** sourceStart, const uint32_t* sourceEnd, uint16_t** targetStart,
                                    uint16_t* targetEnd) {
  while (*sourceStart < sourceEnd) {
    uint32_t ch = *(*sourceStart)++;
    if (!PutUTF16(ch, targetStart, targetEnd)) return targetExhausted;
  }
  return conversionOK;
}

ConversionResult ConvertUTF16toUCS4(const uint16_t** sourceStart, const uint16_t* sourceEnd, uint32_t** targetStart,
                                    uint32_t* targetEnd) {
  while (*sourceStart < sourceEnd) {
    uint32_t ch = GetUTF16(sourceStart, sourceEnd);
    if (*targetStart >= targetEnd) return targetExhausted;
    *(*targetStart)++ = ch;
  }
  return conversionOK;
}

// ---------------------------------------------------------------- UTF-8

void ZVString::toUTF8() {
  if (!isWide() || isUTF8()) return;
  // Three bytes per unit always suffice: a surrogate pair takes four.
  std::vector<uint8_t> bytes(3 * static_cast<size_t>(_length) + 3);
  const uint16_t* src = _text16();
  uint8_t* dst = bytes.data();
  if (ConvertUTF16toUTF8(&src, src + _length, &dst, bytes.data() + bytes.size() - 1) != conversionOK) return;
  *dst = 0;
  if (dst - bytes.data() > kMaxCapacity) return;
  copyFrom(bytes.data());
  _setUTF8Mark(true);
}

bool ZVString::fromUTF8() {
  if (isWide()) return true;
  std::vector<uint16_t> units(static_cast<size_t>(_length) + 2);
  const uint8_t* src = reinterpret_cast<const uint8_t*>(_text8());
  uint16_t* dst = units.data();
  // The terminator stays out of the decoder, so a sequence that the end of
  // the text cuts short leaves the string as it is.
  if (ConvertUTF8toUTF16(&src, src + _length, &dst, units.data() + _length) != conversionOK) return false;
  *dst = 0;
  copyFrom(units.data());
  _setUTF8Mark(false);
  if (!containsWide(units.data())) setType(ZVCHAR_8BIT);
  return true;
}

// ---------------------------------------------------------------- writing

namespace {

// An 8-bit text that starts with the marker bytes would read back as 16-bit
// garbage, so it goes out in the 16-bit form instead.
bool NeedsWideForm(const ZVString& s) {
  return !s.isWide() && s.length() >= 2 && static_cast<uint8_t>(s.data()[0]) == kMarker0 &&
         static_cast<uint8_t>(s.data()[1]) == kMarker1;
}

}  // namespace

namespace {

// The units up to the first zero unit (8-bit characters widened), stopping
// when the stream fails.
int32_t WriteUnits(const ZVString& s, obstream& out) {
  for (int32_t i = 0; i < s.length(); ++i) {
    ZVChar c = s.charAt(i);
    if (c == 0 || out.WriteWORD(c) != 0) break;
  }
  return out.GetError();
}

}  // namespace

int32_t ZVString::serialize(obstream& out) const {
  if (!isWide() && !NeedsWideForm(*this)) return out.Write(_text8(), _length + 1);
  if (out.WriteBYTE(kMarker0) || out.WriteBYTE(kMarker1)) return out.GetError();
  WriteUnits(*this, out);
  return out.WriteWORD(0);
}

int32_t ZVString::serialize(const ZVString* s, obstream& out) {
  if (!s) return out.WriteBYTE(0);
  return s->serialize(out);
}

int32_t ZVString::binaryStoreSize() const {
  if (isWide() || NeedsWideForm(*this)) return 2 + (_length + 1) * 2;
  return _length + 1;
}

int32_t ZVString::serializeCharacters(obstream& out) const {
  if (!isWide()) return out.Write(_text8(), _length);
  return WriteUnits(*this, out);
}

// Quote and backslash are escaped as well, so the tokenizer reads back
// exactly the text that was written (the plain quoted form drops them).
int32_t ZVString::serializeQuotedCharacters(obstream& out) const {
  ZVString quoted("");
  copyToQuoted(quoted);
  return quoted.serializeCharacters(out);
}

int32_t ZVString::serializeUTF8(obstream& out) const {
  if (isUTF8()) return serialize(out);
  ZVString copy(*this);
  copy.toUTF8();
  return copy.serialize(out);
}

// ---------------------------------------------------------------- reading

namespace {

// Reads 16-bit little-endian units up to a zero unit. False (with the
// stream in error) when the data ends first or the text would be longer
// than a string can hold.
bool ReadUnits(ibstream& in, std::vector<uint16_t>& units) {
  for (;;) {
    uint16_t u = 0;
    if (in.ReadWORD(&u) != 0) return false;
    if (u == 0) return true;
    if (units.size() >= static_cast<size_t>(ZVString::kMaxCapacity)) {
      in.SetError(kBStreamErrRead);
      return false;
    }
    units.push_back(u);
  }
}

}  // namespace

int32_t ZVString::unserialize(ibstream& in) {
  _release(ZVCHAR_8BIT);
  if (int32_t e = in.GetError()) return e;
  uint8_t b0 = 0, b1 = 0;
  if (in.ReadBYTE(&b0) != 0) return in.GetError();
  if (b0 == 0) return in.GetError();
  if (in.ReadBYTE(&b1) != 0) return in.GetError();
  if (b1 == 0) {
    char one[2] = {static_cast<char>(b0), 0};
    copyFrom(one);
    return in.GetError();
  }

  if (b0 == kMarker0 && b1 == kMarker1) {
    _release(ZVCHAR_16BIT);
    std::vector<uint16_t> units;
    if (!ReadUnits(in, units)) return in.GetError();
    int32_t n = static_cast<int32_t>(units.size());
    if (!_allocExact(n, ZVCHAR_16BIT)) {
      in.SetError(kBStreamErrOutOfMemory);
      return in.GetError();
    }
    if (n > 0) std::memcpy(_text16(), units.data(), units.size() * sizeof(uint16_t));
    _setLength(n);
    return in.GetError();
  }

  // 8-bit text: read in chunks of up to 32 bytes, never past the data, and
  // step back to just after the terminator.
  std::string text;
  text.push_back(static_cast<char>(b0));
  text.push_back(static_cast<char>(b1));
  for (;;) {
    int32_t pos = in.tellg();
    int32_t total = in.size();
    int32_t left = (pos >= 0 && total >= pos) ? total - pos : 1;
    int32_t chunk = left < 32 ? left : 32;
    if (chunk <= 0) chunk = 1;  // at the end: this read reports it
    char buf[32];
    if (in.Read(buf, chunk) != 0) {
      _release(ZVCHAR_8BIT);
      return in.GetError();
    }
    const void* zero = std::memchr(buf, 0, static_cast<size_t>(chunk));
    if (zero) {
      int32_t used = static_cast<int32_t>(static_cast<const char*>(zero) - buf);
      text.append(buf, static_cast<size_t>(used));
      if (used + 1 < chunk) in.seekg(used + 1 - chunk, std::ios_base::cur);
      break;
    }
    text.append(buf, static_cast<size_t>(chunk));
    if (text.size() > static_cast<size_t>(kMaxCapacity)) {
      in.SetError(kBStreamErrRead);
      return in.GetError();
    }
  }
  if (in.GetError()) return in.GetError();
  // The last chunk, the one holding the terminator, can carry the text past
  // the limit too.
  if (text.size() > static_cast<size_t>(kMaxCapacity)) {
    in.SetError(kBStreamErrRead);
    return in.GetError();
  }
  int32_t n = static_cast<int32_t>(text.size());
  if (!_allocExact(n, ZVCHAR_8BIT)) {
    in.SetError(kBStreamErrOutOfMemory);
    return in.GetError();
  }
  std::memcpy(_text8(), text.data(), text.size());
  _setLength(n);
  return in.GetError();
}

int32_t ZVString::unserializeWide(ibstream& in) {
  _release(ZVCHAR_16BIT);
  if (int32_t e = in.GetError()) return e;
  uint16_t first;
  if (in.ReadWORD(&first) != 0) return in.GetError();
  if (first == 0) return in.GetError();
  std::vector<uint16_t> units;
  // The marker bytes FF FE read as the unit 0xFEFF.
  if (first != 0xFEFF) units.push_back(first);
  if (!ReadUnits(in, units)) {
    _release(ZVCHAR_16BIT);
    return in.GetError();
  }
  int32_t n = static_cast<int32_t>(units.size());
  if (!_allocExact(n, ZVCHAR_16BIT)) {
    in.SetError(kBStreamErrOutOfMemory);
    return in.GetError();
  }
  if (n > 0) std::memcpy(_text16(), units.data(), units.size() * sizeof(uint16_t));
  _setLength(n);
  return in.GetError();
}

int32_t ZVString::unserializeUTF8(ibstream& in) {
  int32_t e = unserialize(in);
  if (e == 0) fromUTF8();
  return e;
}
