// ZVString: buffers, construction, copying, appending, comparison, search,
// case, escaped forms and identifier text.

#include "zvstring.h"

#include <bit>
#include <climits>
#include <cstring>
#include <cwchar>
#include <ostream>
#include <string>

#include "rw/cstring.h"
#include "zverror.h"
#include "zvidstr.h"
#include "zvmempool.h"

namespace {

// The two bytes FF FE as one unit in host order.
constexpr uint16_t kMarkerUnit = std::endian::native == std::endian::little ? 0xFEFF : 0xFFFE;

// Buffer bytes for a capacity: the 16-bit kind carries the FF FE marker.
size_t BufferBytes(int32_t capacity, ZVCHAR_TYPE t) {
  // The extra unit is the terminator's place, so a string may be filled to its full capacity. For
  // a capacity of 10 this gives 11 bytes of 8-bit text, or 2 + 11 * 2 = 24 bytes of 16-bit text.
  size_t units = static_cast<size_t>(capacity) + 1;
  return t == ZVCHAR_16BIT ? 2 + units * 2 : units;
}

// Returns the text pointer of a new buffer (the terminator already written),
// or null when the pool failed. capacity > 0.
void* AllocBuffer(int32_t capacity, ZVCHAR_TYPE t) {
  unsigned char* block = static_cast<unsigned char*>(AllocMPPtr(BufferBytes(capacity, t)));
  if (!block) return nullptr;
  if (t == ZVCHAR_8BIT) {
    block[0] = 0;
    return block;
  }
  // The marker is written byte by byte, so its order in memory is FF FE on any host. The pointer
  // returned lies 2 bytes past the start of the block; whoever frees the block must step back over
  // the marker first, as _freeBuffer does.
  block[0] = 0xFF;
  block[1] = 0xFE;
  uint16_t* units = reinterpret_cast<uint16_t*>(block + 2);
  units[0] = 0;
  return units;
}

// Only A-Z and a-z change case: the process never sets a locale.
inline ZVChar LowerChar(ZVChar c) { return (c >= 'A' && c <= 'Z') ? static_cast<ZVChar>(c + 32) : c; }
inline ZVChar UpperChar(ZVChar c) { return (c >= 'a' && c <= 'z') ? static_cast<ZVChar>(c - 32) : c; }

inline ZVChar ReadChar(const void* text, ZVCHAR_TYPE t, int32_t i) {
  return t == ZVCHAR_16BIT ? static_cast<const uint16_t*>(text)[i] : static_cast<const unsigned char*>(text)[i];
}

// The limit is tested before the unit is read, so a text without a terminator is not read past
// limit units. A null text counts as empty.
int32_t Length16(const unsigned short* text, int32_t limit = INT32_MAX) {
  int32_t n = 0;
  if (text)
    while (n < limit && text[n]) ++n;
  return n;
}

int32_t Length8(const unsigned char* text) {
  if (!text) return 0;
  size_t n = std::strlen(reinterpret_cast<const char*>(text));
  return n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

// 255 is the largest unit that fits an 8-bit string, so a true result means that narrowing would
// lose characters.
bool AnyWide(const unsigned short* text, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (text[i] > 255) return true;
  return false;
}

}  // namespace

// Every empty string without a buffer of its own points at one of these two arrays, so they must
// stay unchanged. The wide one has the marker in front of its terminator, which lets _trueDataPtr
// step back 2 bytes even on an empty 16-bit string.
char ZVString::_commonEmptyNarrow[1] = {0};
uint16_t ZVString::_commonEmptyWide[2] = {kMarkerUnit, 0};
ZVCHAR_TYPE ZVString::_defaultCharType = ZVCHAR_8BIT;
// The least number of characters by which a growing buffer is enlarged, so that appending one
// character at a time does not reallocate on each call.
int32_t ZVString::_resizeIncrement = 15;

// ---------------------------------------------------------------- internals

// The shared empty buffers (capacity 0) and lent ones are not freed.
void ZVString::_freeBuffer(void* text, uint32_t flagsCapacity) {
  // Capacity and flags share one word. A zero capacity identifies the shared arrays, which is why
  // constructors can set the word to 0 and then call _release without anything being freed.
  if ((flagsCapacity & kCapacityMask) == 0 || (flagsCapacity & kFlagLent)) return;
  DeallocMPPtr((flagsCapacity & kFlagWide) ? static_cast<char*>(text) - 2 : text);
}

// Lets go of the current buffer and leaves a valid empty string of type t, so the type is kept
// even when there is no text. The old characters are gone afterwards: a source that lies in this
// buffer must be copied first.
void ZVString::_release(ZVCHAR_TYPE t) {
  _freeBuffer(_text, _flagsCapacity);
  _text = t == ZVCHAR_16BIT ? static_cast<void*>(&_commonEmptyWide[1]) : static_cast<void*>(_commonEmptyNarrow);
  _flagsCapacity = t == ZVCHAR_16BIT ? kFlagWide : 0;
  _length = 0;
}

// On success the length is still 0 and the characters are not yet set; the caller fills the buffer
// and then calls _setLength. On failure the old text is lost too, and the string is empty with
// type t. Zero or a negative n counts as success and uses the shared buffer.
bool ZVString::_allocExact(int32_t n, ZVCHAR_TYPE t) {
  _release(t);
  if (n <= 0) return true;
  if (n > kMaxCapacity) return false;
  void* text = AllocBuffer(n, t);
  if (!text) return false;
  _text = text;
  _flagsCapacity = (t == ZVCHAR_16BIT ? kFlagWide : 0) | static_cast<uint32_t>(n);
  return true;
}

void ZVString::_setLength(int32_t n) {
  // n may equal the capacity, because the buffer has one more place for the terminator written
  // below.
  ZV_CHECK(n >= 0 && n <= capacity());
  _length = n;
  if (capacity() == 0) return;  // never write into the shared buffers
  if (isWide())
    _text16()[n] = 0;
  else
    _text8()[n] = 0;
}

// Makes room for extra more characters by the growth rule; false when the
// string cannot hold them. Only for callers that read nothing from the old
// buffer afterwards.
bool ZVString::_grow(int64_t extra) {
  // The sum is made in 64 bits, so a large extra cannot wrap round to a small or negative need.
  int64_t need = static_cast<int64_t>(_length) + extra;
  if (need <= capacity()) return true;
  if (need > kMaxCapacity) return false;
  int64_t stepped = static_cast<int64_t>(capacity()) + _resizeIncrement;
  // The larger of the exact need and one growth step is taken. With length and capacity 10 and a
  // step of 15, one more character gives a capacity of 25, while 40 more give exactly 50. The step
  // is cut at kMaxCapacity, which need has already been found not to exceed.
  int32_t newCap = static_cast<int32_t>(need > stepped ? need : (stepped > kMaxCapacity ? kMaxCapacity : stepped));
  capacity(newCap);
  // capacity(newCap) reports a failed allocation by leaving the old capacity in force, so the
  // result has to be tested again here.
  return capacity() >= need;
}

// Reserves room and does not shrink. The result is the capacity now in force; a value below n
// tells the caller that the request was too large or that the pool failed, and in both cases the
// text is unchanged.
int32_t ZVString::capacity(int32_t n) {
  if (n <= capacity()) return capacity();
  if (n > kMaxCapacity) return capacity();
  int64_t stepped = static_cast<int64_t>(capacity()) + _resizeIncrement;
  int32_t newCap = n > stepped ? n : static_cast<int32_t>(stepped > kMaxCapacity ? kMaxCapacity : stepped);
  ZVCHAR_TYPE t = type();
  void* text = AllocBuffer(newCap, t);
  if (!text) return capacity();
  // The terminator is copied with the text, so the new buffer is complete without a call to
  // _setLength.
  size_t bytes = static_cast<size_t>(_length + 1) * (t == ZVCHAR_16BIT ? 2 : 1);
  std::memcpy(text, _text, bytes);
  // A lent buffer is left alone here, so growing turns a string on a lent buffer into one that
  // owns its memory.
  _freeBuffer(_text, _flagsCapacity);
  _text = text;
  // A new buffer of our own: the UTF-8 mark goes with the old one.
  _flagsCapacity = (t == ZVCHAR_16BIT ? kFlagWide : 0) | static_cast<uint32_t>(newCap);
  return newCap;
}

// Becomes exactly the n characters at text (type t). The source may lie in
// this string's own buffer.
void ZVString::_assign(const void* text, int32_t n, ZVCHAR_TYPE t) {
  if (!text || n < 0) n = 0;
  size_t unit = t == ZVCHAR_16BIT ? 2 : 1;
  // The buffer is reused when it fits exactly and has the right type. A larger one is replaced, so
  // an assigned string does not keep spare room. memmove is needed because the source may overlap
  // the destination.
  if (n != 0 && capacity() == n && type() == t) {
    std::memmove(_text, text, static_cast<size_t>(n) * unit);
    _setLength(n);
    return;
  }
  void* fresh = nullptr;
  if (n > 0) {
    // The characters are copied into the new buffer before _release frees the old one. In the
    // other order, a source inside this string would be read after it was freed.
    fresh = n <= kMaxCapacity ? AllocBuffer(n, t) : nullptr;
    if (fresh) std::memcpy(fresh, text, static_cast<size_t>(n) * unit);
  }
  _release(t);
  if (!fresh) return;  // no room: the string is left empty
  _text = fresh;
  _flagsCapacity = (t == ZVCHAR_16BIT ? kFlagWide : 0) | static_cast<uint32_t>(n);
  _setLength(n);
}

// Appends n characters of type t, widening this string first when 16-bit
// characters above 255 arrive. The source may lie in this string's buffer.
void ZVString::_appendUnits(const void* text, int32_t n, ZVCHAR_TYPE t) {
  if (!text || n <= 0) return;
  if (t == ZVCHAR_16BIT && !isWide() && AnyWide(static_cast<const unsigned short*>(text), n)) setType(ZVCHAR_16BIT);
  int64_t need = static_cast<int64_t>(_length) + n;
  // A text that would pass the limit is refused as a whole; no part of it is appended.
  if (need > kMaxCapacity) return;
  void* oldText = nullptr;
  uint32_t oldFlags = 0;
  if (need > capacity()) {
    int64_t stepped = static_cast<int64_t>(capacity()) + _resizeIncrement;
    int32_t newCap = static_cast<int32_t>(need > stepped ? need : (stepped > kMaxCapacity ? kMaxCapacity : stepped));
    void* fresh = AllocBuffer(newCap, type());
    if (!fresh) return;
    // The old block is kept in oldText until the new characters have been copied, because text may
    // point into it. This is why the growth is done here and not through _grow, which frees the
    // old buffer at once.
    std::memcpy(fresh, _text, static_cast<size_t>(_length + 1) * (isWide() ? 2 : 1));
    oldText = _text;
    oldFlags = _flagsCapacity;
    _text = fresh;
    _flagsCapacity = (isWide() ? kFlagWide : 0) | static_cast<uint32_t>(newCap);
  }
  if (isWide()) {
    // Writing starts on the old terminator; _setLength puts a new one behind the added characters.
    uint16_t* dst = _text16() + _length;
    if (t == ZVCHAR_16BIT)
      std::memmove(dst, text, static_cast<size_t>(n) * 2);
    else
      for (int32_t i = 0; i < n; ++i) dst[i] = static_cast<const unsigned char*>(text)[i];
  } else {
    char* dst = _text8() + _length;
    if (t == ZVCHAR_8BIT)
      std::memmove(dst, text, static_cast<size_t>(n));
    else  // 16-bit text whose units all fit
      for (int32_t i = 0; i < n; ++i) dst[i] = static_cast<char>(static_cast<const uint16_t*>(text)[i]);
  }
  _setLength(static_cast<int32_t>(need));
  if (oldText) _freeBuffer(oldText, oldFlags);
}

// n units in host order at bytes that need not be aligned for 16-bit access
// (a "%s" argument handed over by any caller).
void ZVString::_appendBytesOfUnits(const unsigned char* bytes, int32_t n) {
  if (!bytes || n <= 0) return;
  // memcpy accepts any alignment, so the units are first moved into a buffer of a temporary
  // string. From there _appendUnits can read them as 16-bit values.
  ZVString units;
  if (!units._allocExact(n, ZVCHAR_16BIT)) return;
  std::memcpy(units._text, bytes, static_cast<size_t>(n) * 2);
  units._setLength(n);
  _appendUnits(units._text, n, ZVCHAR_16BIT);
}

// ---------------------------------------------------------------- construction

ZVString::ZVString() : _text(nullptr), _flagsCapacity(0), _length(0) { _release(_defaultCharType); }

// n is a capacity, not a length: the string starts out empty with room for n characters. A value
// of zero or less gives the shared empty buffer.
ZVString::ZVString(int n) : _text(nullptr), _flagsCapacity(0), _length(0) {
  _allocExact(n > kMaxCapacity ? kMaxCapacity : n, _defaultCharType);
}

ZVString::ZVString(const unsigned short* text) : _text(nullptr), _flagsCapacity(0), _length(0) {
  _release(ZVCHAR_16BIT);
  _assign(text, Length16(text), ZVCHAR_16BIT);
}

ZVString::ZVString(const unsigned char* text) : _text(nullptr), _flagsCapacity(0), _length(0) {
  _release(ZVCHAR_8BIT);
  _assign(text, Length8(text), ZVCHAR_8BIT);
}

ZVString::ZVString(const char* text) : ZVString(reinterpret_cast<const unsigned char*>(text)) {}

// Takes n characters as counted, zeros included, so text need not be terminated. A null text or a
// negative n gives an empty string.
ZVString::ZVString(const char* text, int n) : _text(nullptr), _flagsCapacity(0), _length(0) {
  _release(ZVCHAR_8BIT);
  _assign(text, n, ZVCHAR_8BIT);
}

ZVString::ZVString(const ZVString* other) : _text(nullptr), _flagsCapacity(0), _length(0) {
  _release(ZVCHAR_8BIT);
  if (other) _assign(other->_text, other->_length, other->type());
}

ZVString::ZVString(const ZVString& other) : _text(nullptr), _flagsCapacity(0), _length(0) {
  _release(other.type());
  _assign(other._text, other._length, other.type());
}

ZVString::ZVString(ZVString&& other) noexcept
    : _text(other._text), _flagsCapacity(other._flagsCapacity), _length(other._length) {
  if (_flagsCapacity & kFlagLent) {
    // A lent buffer may not outlive its lender: this string gets a copy.
    _text = nullptr;
    _flagsCapacity = 0;
    _length = 0;
    _release(other.type());
    _assign(other._text, other._length, other.type());
    _setUTF8Mark(other.isUTF8());
  }
  // The buffer now belongs to this string, so the source must forget it, or both destructors would
  // free it. The source ends as an empty 8-bit string whatever its type was.
  other._text = _commonEmptyNarrow;
  other._flagsCapacity = 0;
  other._length = 0;
}

// Joins two texts. Both pointers are char pointers, but na and nb count characters: for a 16-bit
// part the pointer must address the first unit after the marker.
ZVString::ZVString(const char* a, int32_t na, ZVCHAR_TYPE ta, const char* b, int32_t nb, ZVCHAR_TYPE tb)
    : _text(nullptr), _flagsCapacity(0), _length(0) {
  if (!a || na < 0) na = 0;
  if (!b || nb < 0) nb = 0;
  // A 16-bit part widens the result only when it has characters, so joining an 8-bit text with an
  // empty 16-bit one stays 8-bit.
  ZVCHAR_TYPE t = (na > 0 && ta == ZVCHAR_16BIT) || (nb > 0 && tb == ZVCHAR_16BIT) ? ZVCHAR_16BIT : ZVCHAR_8BIT;
  // When the sum is too long, the first text has priority and the second is cut. With 3 places
  // left after a, a b of 10 characters gives its first 3.
  if (static_cast<int64_t>(na) + nb > kMaxCapacity) nb = kMaxCapacity - na > 0 ? kMaxCapacity - na : 0;
  if (na > kMaxCapacity) na = kMaxCapacity;
  // The whole room is reserved beforehand, so the two appends below need no further buffer.
  _allocExact(na + nb, t);
  _appendUnits(a, na, ta);
  _appendUnits(b, nb, tb);
}

ZVString::ZVString(const RWCString& text) : _text(nullptr), _flagsCapacity(0), _length(0) {
  _release(ZVCHAR_8BIT);
  size_t n = text.length();
  _assign(text.data(), n > static_cast<size_t>(kMaxCapacity) ? kMaxCapacity : static_cast<int32_t>(n), ZVCHAR_8BIT);
}

ZVString::~ZVString() { _freeBuffer(_text, _flagsCapacity); }

ZVString& ZVString::operator=(ZVString&& other) noexcept {
  // Moving a string onto itself enters neither branch. Without that test the second branch would
  // free the buffer and then take it over again.
  if (this != &other && (other._flagsCapacity & kFlagLent)) {
    // A lent buffer may not outlive its lender: this string gets a copy.
    const bool utf8 = other.isUTF8();
    copyFrom(other);
    _setUTF8Mark(utf8);
    other._release(ZVCHAR_8BIT);
  } else if (this != &other) {
    _freeBuffer(_text, _flagsCapacity);
    _text = other._text;
    _flagsCapacity = other._flagsCapacity;
    _length = other._length;
    other._text = _commonEmptyNarrow;
    other._flagsCapacity = 0;
    other._length = 0;
  }
  return *this;
}

// ---------------------------------------------------------------- queries

const char* ZVString::data() const {
  ZV_CHECK(!isWide());
  return _text8();
}

const unsigned short* ZVString::wideData() const {
  ZV_CHECK(isWide());
  return _text16();
}

ZVChar ZVString::charAt(int32_t i) const {
  // The index may equal the length, in which case the terminator, 0, is returned.
  ZV_CHECK(i >= 0 && i <= _length);
  return ReadChar(_text, type(), i);
}

// For 16-bit text this is the address of the FF FE marker, not of the first character. _format
// looks for these two bytes in a "%s" argument to recognise 16-bit text; code that wants the
// characters has to add 2, as operator+ does.
const char* ZVString::_trueDataPtr() const {
  return isWide() ? reinterpret_cast<const char*>(_text) - 2 : _text8();
}

// ---------------------------------------------------------------- copying in

ZVString& ZVString::copyFrom(const ZVString& other) {
  if (&other != this) _assign(other._text, other._length, other.type());
  return *this;
}

ZVString& ZVString::copyFrom(const unsigned char* text) {
  _assign(text, Length8(text), ZVCHAR_8BIT);
  return *this;
}

ZVString& ZVString::copyFromMBCS(const unsigned char* text) { return copyFrom(text); }

ZVString& ZVString::copyFrom(const unsigned short* text) {
  _assign(text, Length16(text), ZVCHAR_16BIT);
  return *this;
}

ZVString& ZVString::copyFrom(const RWCString& text) {
  size_t n = text.length();
  _assign(text.data(), n > static_cast<size_t>(kMaxCapacity) ? kMaxCapacity : static_cast<int32_t>(n), ZVCHAR_8BIT);
  return *this;
}

// ---------------------------------------------------------------- copying out

bool ZVString::copyTo(unsigned short* buffer) const {
  if (!buffer) return false;
  for (int32_t i = 0; i < _length; ++i) buffer[i] = ReadChar(_text, type(), i);
  buffer[_length] = 0;
  return true;
}

// size counts the terminator's place too. A text of 10 characters copied with size 5 gives 4
// characters and a zero, and the result does not report the cut.
bool ZVString::copyTo(unsigned short* buffer, int32_t size) const {
  if (!buffer || size <= 0) return true;
  int32_t n = _length < size - 1 ? _length : size - 1;
  for (int32_t i = 0; i < n; ++i) buffer[i] = ReadChar(_text, type(), i);
  buffer[n] = 0;
  return true;
}

bool ZVString::copyTo(unsigned char* buffer) const {
  if (!buffer) return false;
  return copyTo(buffer, _length + 1);
}

bool ZVString::copyTo(unsigned char* buffer, int32_t size) const {
  if (!buffer || size <= 0) return true;
  int32_t n = _length < size - 1 ? _length : size - 1;
  bool kept = true;
  for (int32_t i = 0; i < n; ++i) {
    ZVChar c = ReadChar(_text, type(), i);
    // The result tells whether each copied character fitted a byte. One that does not is stored as
    // its low byte, so 0x0141 becomes 0x41. A text cut by size does not make the result false.
    if (c > 255) kept = false;
    buffer[i] = static_cast<unsigned char>(c);
  }
  buffer[n] = 0;
  return kept;
}

bool ZVString::copyTo(ZVString& other) const {
  other.copyFrom(*this);
  return true;
}

bool ZVString::copyTo(RWCString& other) const {
  std::string bytes(static_cast<size_t>(_length), '\0');
  bool kept = true;
  for (int32_t i = 0; i < _length; ++i) {
    ZVChar c = ReadChar(_text, type(), i);
    if (c > 255) kept = false;
    bytes[static_cast<size_t>(i)] = static_cast<char>(c);
  }
  // The target is replaced even when characters were lost; the caller learns of that from the
  // result alone.
  other = RWCString(bytes);
  return kept;
}

bool ZVString::copyToMBCS(ZVString& other) const {
  if (&other == this) return true;
  if (!isWide()) return copyTo(other);
  // First pass measures, so a refused text leaves the target as it was.
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  int64_t total = 0;
  for (int32_t i = 0; i < _length; ++i) {
    size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(_text16()[i]), &state);
    // wcrtomb returns -1 for a character that the current locale cannot encode. Nothing has been
    // written to other so far.
    if (n == static_cast<size_t>(-1)) return false;
    total += static_cast<int64_t>(n);
  }
  if (total > kMaxCapacity) return false;
  if (!other._allocExact(static_cast<int32_t>(total), ZVCHAR_8BIT)) return false;
  // The second pass has to start from the same conversion state as the first, or its byte counts
  // might differ from the measured total.
  state = std::mbstate_t{};
  int32_t at = 0;
  for (int32_t i = 0; i < _length; ++i) {
    size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(_text16()[i]), &state);
    // total is also the capacity of the target, so this test keeps the copy inside the buffer. The
    // target's old text is already gone here, so it is left empty.
    if (n == static_cast<size_t>(-1) || at + static_cast<int64_t>(n) > total) {
      other._release(ZVCHAR_8BIT);
      return false;
    }
    std::memcpy(other._text8() + at, bytes, n);
    at += static_cast<int32_t>(n);
  }
  other._setLength(at);
  return true;
}

// ---------------------------------------------------------------- appending

ZVString& ZVString::append(ZVChar ch) { return append(ch, 1); }

ZVString& ZVString::append(ZVChar ch, int n) {
  // A zero character is not stored: it would end the text.
  if (ch == 0 || n <= 0) return *this;
  // One character above 255 turns the whole text into 16-bit units: appending 0x20AC to an 8-bit
  // string converts what is there before the character is added.
  if (ch > 255 && !isWide()) setType(ZVCHAR_16BIT);
  if (!_grow(n)) return *this;
  for (int i = 0; i < n; ++i) {
    if (isWide())
      _text16()[_length + i] = ch;
    else
      _text8()[_length + i] = static_cast<char>(ch);
  }
  _setLength(_length + n);
  return *this;
}

// The step through unsigned char matters where char is signed: the byte 0xE9 would otherwise
// become 0xFFE9 and widen the string.
ZVString& ZVString::append(char ch) { return append(static_cast<ZVChar>(static_cast<unsigned char>(ch)), 1); }

ZVString& ZVString::append(char ch, int n) { return append(static_cast<ZVChar>(static_cast<unsigned char>(ch)), n); }

ZVString& ZVString::append(const ZVString& s) {
  ZV_CHECK(&s != this);
  // A 16-bit string always widens, even when its characters would fit.
  if (s.isWide() && !isWide()) setType(ZVCHAR_16BIT);
  _appendUnits(s._text, s._length, s.type());
  return *this;
}

ZVString& ZVString::append(const unsigned char* text) {
  _appendUnits(text, Length8(text), ZVCHAR_8BIT);
  return *this;
}

ZVString& ZVString::append(const unsigned char* text, int n) {
  if (!text || n <= 0) return *this;
  // The count may include the terminator: "abc" with n = 4 appends 3 characters. One trailing zero
  // is dropped, not several.
  if (text[n - 1] == 0) --n;
  _appendUnits(text, n, ZVCHAR_8BIT);
  return *this;
}

// The range runs from start up to but not including end and is cut to the text, so "hello" with 1
// and 3 appends "el". A null text has length 0, which leaves the range empty before any pointer
// arithmetic.
ZVString& ZVString::append(const unsigned char* text, int start, int end) {
  int32_t len = Length8(text);
  if (start < 0) start = 0;
  if (end > len) end = len;
  if (start < end) _appendUnits(text + start, end - start, ZVCHAR_8BIT);
  return *this;
}

ZVString& ZVString::append(const unsigned short* text) {
  _appendUnits(text, Length16(text), ZVCHAR_16BIT);
  return *this;
}

// The widening test covers only the n units given: the buffer need not be
// terminated after them.
ZVString& ZVString::append(const unsigned short* text, int n) {
  if (!text || n <= 0) return *this;
  if (text[n - 1] == 0) --n;
  _appendUnits(text, n, ZVCHAR_16BIT);
  return *this;
}

// A part of a terminated text: the whole text decides whether this string
// widens, so that the rest can follow later without a type change.
ZVString& ZVString::append(const unsigned short* text, int start, int end) {
  int32_t len = Length16(text);
  if (start < 0) start = 0;
  if (end > len) end = len;
  if (start >= end) return *this;
  // The whole text is tested, not just the range. For "ab" followed by 0x20AC, the range 0 to 2
  // alone would fit 8 bits, yet the string is widened. An empty range has returned above and
  // changes no type.
  if (!isWide() && AnyWide(text, len)) setType(ZVCHAR_16BIT);
  _appendUnits(text + start, end - start, ZVCHAR_16BIT);
  return *this;
}

ZVString& ZVString::append(const RWCString& text) {
  size_t n = text.length();
  // A text above the limit is left out entirely, and the test also keeps the cast to 32 bits from
  // changing the count.
  if (n <= static_cast<size_t>(kMaxCapacity)) _appendUnits(text.data(), static_cast<int32_t>(n), ZVCHAR_8BIT);
  return *this;
}

// ---------------------------------------------------------------- comparison

namespace {

// Compares with a zero-terminated text of either width by unsigned character value and returns -1,
// 0 or 1. A null text counts as empty.
template <class T>
int CompareWith(const void* mine, ZVCHAR_TYPE myType, int32_t myLength, const T* text, bool foldCase) {
  int32_t i = 0;
  if (text) {
    for (; text[i]; ++i) {
      // This string ended first and is the smaller: "ab" against "abc" returns -1 at i = 2. The
      // other way round the loop ends at i = 2 with a length of 3, and the last line returns 1.
      if (i >= myLength) return -1;
      ZVChar a = ReadChar(mine, myType, i);
      ZVChar b = static_cast<ZVChar>(text[i]);
      if (foldCase) {
        a = LowerChar(a);
        b = LowerChar(b);
      }
      if (a != b) return a < b ? -1 : 1;
    }
  }
  return i == myLength ? 0 : 1;
}

// Tries each position from start onwards and returns the first match or -1. The pattern is given
// by its length, so it may contain zeros and need not be terminated.
template <class T>
int32_t IndexOf(const void* mine, ZVCHAR_TYPE myType, int32_t myLength, const T* pattern, int32_t patternLength,
                int32_t start, bool foldCase) {
  if (start < 0 || patternLength < 0) return -1;
  if (static_cast<int64_t>(myLength) < static_cast<int64_t>(start) + patternLength) return -1;
  // An empty pattern is found at start, even when start is the end of the text. This comes before
  // the null test, so a null pattern of length 0 is found as well.
  if (patternLength == 0) return start;
  if (!pattern) return -1;
  // The last position tried is the last one where the pattern still fits: with a length of 5 and a
  // pattern of 2 that is 3.
  for (int32_t p = start; p <= myLength - patternLength; ++p) {
    int32_t k = 0;
    for (; k < patternLength; ++k) {
      ZVChar a = ReadChar(mine, myType, p + k);
      ZVChar b = static_cast<ZVChar>(pattern[k]);
      if (foldCase) {
        a = LowerChar(a);
        b = LowerChar(b);
      }
      if (a != b) break;
    }
    if (k == patternLength) return p;
  }
  return -1;
}

}  // namespace

int ZVString::compareTo(const unsigned short* text, int cmp) const {
  return CompareWith(_text, type(), _length, text, cmp != exact);
}

int ZVString::compareTo(const unsigned char* text, int cmp) const {
  return CompareWith(_text, type(), _length, text, cmp != exact);
}

// The other string is read up to its first zero, not by its length, so text behind an embedded
// zero does not take part.
int ZVString::compareTo(const ZVString& other, int cmp) const {
  return other.isWide() ? compareTo(other._text16(), cmp)
                        : compareTo(reinterpret_cast<const unsigned char*>(other._text8()), cmp);
}

int32_t ZVString::first(ZVChar ch) const {
  for (int32_t i = 0; i < _length; ++i)
    if (ReadChar(_text, type(), i) == ch) return i;
  return -1;
}

int32_t ZVString::index(const unsigned char* pattern, int32_t patternLength, int32_t start, caseCompare cmp) const {
  return IndexOf(_text, type(), _length, pattern, patternLength, start, cmp != exact);
}

int32_t ZVString::index(const unsigned short* pattern, int32_t patternLength, int32_t start, caseCompare cmp) const {
  return IndexOf(_text, type(), _length, pattern, patternLength, start, cmp != exact);
}

int32_t ZVString::index(const char* pattern, int32_t start, caseCompare cmp) const {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  return index(p, Length8(p), start, cmp);
}

int32_t ZVString::index(const ZVString& pattern, int32_t start, caseCompare cmp) const {
  return pattern.isWide() ? index(pattern._text16(), pattern._length, start, cmp)
                          : index(reinterpret_cast<const unsigned char*>(pattern._text8()), pattern._length, start, cmp);
}

// The length test does more than save time: "ab" and a string holding "ab", a zero and "c" compare
// as 0 above, but their lengths 2 and 4 make them unequal.
bool operator==(const ZVString& a, const ZVString& b) { return a.length() == b.length() && a.compareTo(b) == 0; }
bool operator==(const ZVString& a, const unsigned short* b) { return a.compareTo(b) == 0; }
bool operator==(const ZVString& a, const unsigned char* b) { return a.compareTo(b) == 0; }
bool operator==(const unsigned short* a, const ZVString& b) { return b.compareTo(a) == 0; }
bool operator==(const unsigned char* a, const ZVString& b) { return b.compareTo(a) == 0; }
bool operator==(const ZVString& a, const char* b) { return a.compareTo(b) == 0; }
bool operator==(const char* a, const ZVString& b) { return b.compareTo(a) == 0; }

ZVString operator+(const ZVString& a, const ZVString& b) {
  // Adding 2 skips the marker that _trueDataPtr points at in 16-bit text; the lengths are already
  // in characters.
  return ZVString(a._trueDataPtr() + (a.isWide() ? 2 : 0), a.length(), a.type(),
                  b._trueDataPtr() + (b.isWide() ? 2 : 0), b.length(), b.type());
}

ZVString operator+(const ZVString& a, const char* b) {
  return ZVString(a._trueDataPtr() + (a.isWide() ? 2 : 0), a.length(), a.type(), b,
                  ZVString::length(b), ZVCHAR_8BIT);
}

// ---------------------------------------------------------------- changes

ZVChar ZVString::towlower(ZVChar ch) { return ch > 255 ? ch : LowerChar(ch); }
ZVChar ZVString::towupper(ZVChar ch) { return ch > 255 ? ch : UpperChar(ch); }

void ZVString::toUpper() {
  for (int32_t i = 0; i < _length; ++i) {
    if (isWide())
      _text16()[i] = towupper(_text16()[i]);
    else
      _text8()[i] = static_cast<char>(UpperChar(static_cast<unsigned char>(_text8()[i])));
  }
}

void ZVString::toLower() {
  for (int32_t i = 0; i < _length; ++i) {
    if (isWide())
      _text16()[i] = towlower(_text16()[i]);
    else
      _text8()[i] = static_cast<char>(LowerChar(static_cast<unsigned char>(_text8()[i])));
  }
}

// False has two meanings. When the buffer cannot be had, the string is unchanged; when characters
// above 255 were cut to their low byte, the type has changed all the same.
bool ZVString::setType(ZVCHAR_TYPE t) {
  if (t == type()) return true;
  ZVString converted;
  if (!converted._allocExact(_length, t)) return false;
  bool kept = true;
  for (int32_t i = 0; i < _length; ++i) {
    ZVChar c = ReadChar(_text, type(), i);
    if (t == ZVCHAR_16BIT) {
      converted._text16()[i] = c;
    } else {
      if (c > 255) kept = false;
      converted._text8()[i] = static_cast<char>(c);
    }
  }
  converted._setLength(_length);
  *this = std::move(converted);
  return kept;
}

// Moves n characters from one position to another inside the buffer and adjusts the length; it
// does not grow the buffer, so room must be reserved first. When a gap is opened, its places keep
// their old characters until the caller overwrites them.
void ZVString::shift(int32_t from, int32_t to, int32_t n) {
  if (n <= 0) return;
  // The buffer holds capacity + 1 characters, the terminator's place included.
  int64_t room = static_cast<int64_t>(capacity()) + 1;
  ZV_CHECK(capacity() > 0 && from >= 0 && to >= 0 && from + static_cast<int64_t>(n) <= room &&
           to + static_cast<int64_t>(n) <= room);
  size_t unit = isWide() ? 2 : 1;
  char* base = static_cast<char*>(_text);
  std::memmove(base + static_cast<size_t>(to) * unit, base + static_cast<size_t>(from) * unit,
               static_cast<size_t>(n) * unit);
  int64_t length = _length;
  // The length changes when the move reaches past the old end. At length 10, moving 7 characters
  // from 3 to 5 ends at 12, so the length becomes 12. Moving 6 from 5 to 3 takes the terminator
  // along, 5 + 6 = 11, and the length becomes 8. Moving just the 5 characters leaves it at 10.
  if (to > from && static_cast<int64_t>(to) + n > _length)
    length += to - from;
  else if (to < from && static_cast<int64_t>(from) + n > _length)
    length -= from - to;
  if (length < 0) length = 0;
  // The first check allows for the terminator's place, so it is not enough here. At length 10 and
  // capacity 11, moving 7 characters from 3 to 5 stays within the 12 places but would give a
  // length of 12.
  ZV_CHECK(length <= capacity());
  _setLength(static_cast<int32_t>(length));
}

// Sets the length, not the capacity: a longer text is cut and a shorter one is filled up with
// spaces. Cutting keeps the buffer.
void ZVString::resize(int32_t n) {
  if (n < 0) n = 0;
  if (n <= _length) {
    _setLength(n);
    return;
  }
  append(ZVChar(' '), n - _length);
}

void ZVString::remove(int32_t pos) { remove(pos, 1); }

void ZVString::remove(int32_t pos, int32_t n) {
  if (pos < 0 || pos >= _length || n <= 0) return;
  // The test subtracts because pos + n could overflow. At length 10, removing 100 characters from
  // position 7 removes 3.
  if (n > _length - pos) n = _length - pos;
  size_t unit = isWide() ? 2 : 1;
  char* base = static_cast<char*>(_text);
  // The terminator is not moved with the tail; _setLength writes it at the new end.
  std::memmove(base + static_cast<size_t>(pos) * unit, base + static_cast<size_t>(pos + n) * unit,
               static_cast<size_t>(_length - pos - n) * unit);
  _setLength(_length - n);
}

// Buffer, capacity and type stay as they are, so a cleared string can be refilled without a new
// allocation.
void ZVString::clear() { _setLength(0); }

// Works on the caller's memory without owning it. room does not count the terminator, so the
// buffer must hold room + 1 bytes. The first length characters are taken as the text already
// there. room must be at least 1 because a capacity of 0 denotes the shared empty buffer.
void ZVString::_lendBuffer(char* buffer, int32_t room, int32_t length) {
  ZV_CHECK(buffer && room >= 1 && room <= kMaxCapacity && length >= 0 && length <= room);
  _release(ZVCHAR_8BIT);
  _text = buffer;
  _flagsCapacity = kFlagLent | static_cast<uint32_t>(room);
  _setLength(length);
}

// ---------------------------------------------------------------- escaped forms

void ZVString::copyToQuoted(ZVString& target) const {
  // The target is cleared before the source is read, so the two must be different strings.
  ZV_CHECK(&target != this);
  target.clear();
  target.append('"');
  for (int32_t i = 0; i < _length; ++i) {
    ZVChar c = charAt(i);
    switch (c) {
      case '\t': target.append("\\t"); break;
      case '\n': target.append("\\n"); break;
      case '\r': target.append("\\r"); break;
      // Both are escaped so the quoted text reads back as the data.
      case '"': target.append("\\\""); break;
      case '\\': target.append("\\\\"); break;
      default: target.append(c);
    }
  }
  target.append('"');
}

void ZVString::copyToExpandCodes(ZVString& target) const {
  ZV_CHECK(&target != this);
  target.clear();
  for (int32_t i = 0; i < _length; ++i) {
    ZVChar c = charAt(i);
    switch (c) {
      case '\t': target.append("\\t"); break;
      case '\n': target.append("\\n"); break;
      case '\r': target.append("\\r"); break;
      case '"': target.append("\\\""); break;
      case '\\':
        if (i + 1 < _length && charAt(i + 1) == '"') {
          target.append("\\\"");
          ++i;
        }
        break;
      default: target.append(c);
    }
  }
}

// Turns the two-character codes back into single characters: the four characters a, backslash, n,
// b become a, line feed, b.
void ZVString::copyToCollapseCodes(ZVString& target) const {
  ZV_CHECK(&target != this);
  target.clear();
  for (int32_t i = 0; i < _length; ++i) {
    ZVChar c = charAt(i);
    if (c != '\\' || i + 1 >= _length) {  // a final backslash stays as it is
      target.append(c);
      continue;
    }
    ZVChar next = charAt(i + 1);
    switch (next) {
      case '"': target.append('"'); break;
      case '\\': target.append('\\'); break;
      case 'n': target.append('\n'); break;
      case 'r': target.append('\r'); break;
      case 't': target.append('\t'); break;
      default:
        // An unknown code is kept with its backslash, so no character of it is lost.
        target.append(c);
        target.append(next);
    }
    // Both characters of the pair are used up. Two backslashes followed by n therefore give one
    // backslash and an n, not a line feed.
    ++i;
  }
}

// ---------------------------------------------------------------- identifiers

void ZVString::assignZVID(uint32_t id) {
  if (id == 0xFFFFFFFFu) {
    clear();
    return;
  }
  char text[16];
  copyFrom(ZVIDToStr(id, text));
}

// Unlike assignZVID, this has no special case for 0xFFFFFFFF: that id goes through ZVIDToStr like
// the rest.
void ZVString::appendZVID(uint32_t id) {
  char text[16];
  append(ZVIDToStr(id, text));
}

// The first character decides the reading. A digit starts a decimal number that ends at the first
// other character, so "12ab" gives 12. Other text is packed from up to four characters. An empty
// string gives 0.
uint32_t ZVString::toZVID() const {
  if (_length == 0) return 0;
  ZVChar c = charAt(0);
  if (c >= '0' && c <= '9') {
    // Leading digits; the 32-bit conversion saturates like the C library's.
    int64_t value = 0;
    for (int32_t i = 0; i < _length; ++i) {
      c = charAt(i);
      if (c < '0' || c > '9') break;
      value = value * 10 + (c - '0');
      // Limiting the value at each digit keeps the next multiplication by 10 well inside 64 bits,
      // however many digits follow.
      if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<uint32_t>(value);
  }
  uint32_t id = 0;
  int taken = 0;
  for (int32_t i = 0; i < _length && taken < 4; ++i) {
    c = charAt(i);
    // Quotes are skipped wherever they stand and do not count towards the four characters.
    if (c == '\'' || c == '"') continue;
    // The first character goes into the lowest byte. The text 'ab' in quotes gives 0x61 and 0x62,
    // then two spaces from the loop below, so the id is 0x20206261.
    id |= static_cast<uint32_t>(c & 0xFF) << (8 * taken++);
  }
  for (; taken < 4; ++taken) id |= 0x20u << (8 * taken);
  return id;
}

// ---------------------------------------------------------------- class functions

int32_t ZVString::length(const unsigned char* text) { return Length8(text); }
int32_t ZVString::length(const unsigned short* text) { return Length16(text); }
int32_t ZVString::length(const char* text) { return Length8(reinterpret_cast<const unsigned char*>(text)); }

bool ZVString::containsWide(const unsigned short* text) {
  if (!text) return false;
  for (; *text; ++text)
    if (*text > 255) return true;
  return false;
}

// Applies to strings made later by the default and the capacity constructor; existing strings keep
// their type.
void ZVString::SetDefaultType(ZVCHAR_TYPE t) { _defaultCharType = t; }
ZVCHAR_TYPE ZVString::GetDefaultType() { return _defaultCharType; }

// Returns the previous step so that a caller can restore it. The value is shared by all strings,
// and anything below 1 is stored as 1.
int32_t ZVString::resizeIncrement(int32_t n) {
  int32_t previous = _resizeIncrement;
  _resizeIncrement = n < 1 ? 1 : n;
  return previous;
}

// ---------------------------------------------------------------- text streams

std::ostream& operator<<(std::ostream& os, const ZVString& s) {
  // The stream receives bytes: a character above 255 is written as its low byte.
  std::string bytes(static_cast<size_t>(s.length()), '\0');
  for (int32_t i = 0; i < s.length(); ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(s.charAt(i));
  return os << bytes;  // std::string honours the width, fill and adjustment
}
