#pragma once
// ZVString: the text type of the whole system.
//
// A string holds either 8-bit characters or UTF-16 code units in host order
// and widens itself to 16-bit the moment a character above 255 arrives. It
// owns its buffer (taken from the memory pool) and frees it when destroyed;
// copies always copy the characters. The one exception is a buffer lent by
// a longer-lived owner (_lendBuffer, for the XML reader's documents), which
// the string uses but never frees. Empty strings sit on one of two shared
// empty buffers and cost no allocation. A string is a plain value: one
// thread at a time. The class statics are set once at start-up.
//
// Case folding never depends on a locale: only A-Z and a-z change case.

#include <cstdarg>
#include <cstdint>
#include <iosfwd>

class RWCString;
class obstream;
class ibstream;

// One character of either kind.
typedef uint16_t ZVChar;

enum ZVCHAR_TYPE {
  ZVCHAR_8BIT = 0,   // bytes
  ZVCHAR_16BIT = 1,  // UTF-16 code units, host byte order
};

class ZVString {
 public:
  // 0 compares exactly; any other value ignores case.
  enum caseCompare { exact = 0, ignoreCase = 1 };

  // Longest text a string can hold: the capacity is a 24-bit field. Growth
  // beyond it is refused (the append that asked for it adds nothing).
  static constexpr int32_t kMaxCapacity = 0x00FFFFFF;

  // ---- construction (a null text pointer always stands for the empty text)
  ZVString();                       // empty, of the default type
  explicit ZVString(int n);         // empty, of the default type, room for n
  ZVString(const unsigned short* text);  // always 16-bit
  ZVString(const unsigned char* text);   // 8-bit
  ZVString(const char* text);            // 8-bit
  ZVString(const char* text, int n);     // exactly n bytes, zero bytes included
  explicit ZVString(const ZVString* other);  // copy, or empty 8-bit for null
  ZVString(const ZVString& other);
  ZVString(ZVString&& other) noexcept;  // takes the buffer; other is left empty 8-bit
  // Concatenation of na characters of type ta at a and nb of type tb at b
  // (a 16-bit part's pointer is that of its units).
  ZVString(const char* a, int32_t na, ZVCHAR_TYPE ta, const char* b, int32_t nb, ZVCHAR_TYPE tb);
  ZVString(const RWCString& text);
  ~ZVString();

  ZVString& operator=(const ZVString& other) { return copyFrom(other); }
  ZVString& operator=(ZVString&& other) noexcept;
  ZVString& operator=(const char* text) { return copyFrom(reinterpret_cast<const unsigned char*>(text)); }
  ZVString& operator=(const unsigned short* text) { return copyFrom(text); }

  // ---- queries
  int32_t length() const { return _length; }
  bool isEmpty() const { return _length == 0; }
  ZVCHAR_TYPE type() const { return (_flagsCapacity & kFlagWide) ? ZVCHAR_16BIT : ZVCHAR_8BIT; }
  bool isWide() const { return type() == ZVCHAR_16BIT; }
  // Set by toUTF8: the 8-bit characters are a UTF-8 encoding.
  bool isUTF8() const { return (_flagsCapacity & kFlagUTF8) != 0; }
  int32_t capacity() const { return static_cast<int32_t>(_flagsCapacity & kCapacityMask); }
  // The 8-bit text; asking a 16-bit string for it is a programming error.
  const char* data() const;
  // The 16-bit units; asking an 8-bit string for them is a programming error.
  const unsigned short* wideData() const;
  // The character at i (0 <= i <= length) of either kind.
  ZVChar charAt(int32_t i) const;
  // Start of the buffer: the text of an 8-bit string, the FF FE marker in
  // front of the units of a 16-bit one. This is what "%s" takes.
  const char* _trueDataPtr() const;

  // ---- copying in (each sizes the buffer to exactly the new length)
  ZVString& copyFrom(const ZVString& other);
  ZVString& copyFrom(const unsigned char* text);
  ZVString& copyFrom(const char* text) { return copyFrom(reinterpret_cast<const unsigned char*>(text)); }
  ZVString& copyFromMBCS(const unsigned char* text);
  ZVString& copyFrom(const unsigned short* text);
  ZVString& copyFrom(const RWCString& text);

  // ---- copying out; false when a character above 255 was cut to 8 bits
  bool copyTo(unsigned short* buffer) const;                // length + 1 units
  bool copyTo(unsigned short* buffer, int32_t size) const;  // at most size - 1 and a zero
  bool copyTo(unsigned char* buffer) const;                 // length + 1 bytes
  bool copyTo(unsigned char* buffer, int32_t size) const;   // at most size - 1 and a NUL
  bool copyTo(char* buffer, int32_t size) const { return copyTo(reinterpret_cast<unsigned char*>(buffer), size); }
  bool copyTo(ZVString& other) const;
  bool copyTo(RWCString& other) const;
  // 16-bit text through the system's wide-to-multibyte conversion.
  bool copyToMBCS(ZVString& other) const;

  // ---- appending (each returns this string)
  ZVString& append(ZVChar ch);
  ZVString& append(ZVChar ch, int n);
  ZVString& append(char ch);
  ZVString& append(char ch, int n);
  ZVString& append(const ZVString& s);  // s must not be this string
  ZVString& append(const unsigned char* text);
  ZVString& append(const unsigned char* text, int n);  // a zero in the last place is dropped
  ZVString& append(const unsigned char* text, int start, int end);
  ZVString& append(const char* text) { return append(reinterpret_cast<const unsigned char*>(text)); }
  ZVString& append(const char* text, int n) { return append(reinterpret_cast<const unsigned char*>(text), n); }
  ZVString& append(const unsigned short* text);
  ZVString& append(const unsigned short* text, int n);
  ZVString& append(const unsigned short* text, int start, int end);
  ZVString& append(const RWCString& text);

  // ---- comparison and search (-1, 0, 1 by unsigned character values)
  int compareTo(const unsigned short* text, int cmp = exact) const;
  int compareTo(const unsigned char* text, int cmp = exact) const;
  int compareTo(const char* text, int cmp = exact) const {
    return compareTo(reinterpret_cast<const unsigned char*>(text), cmp);
  }
  int compareTo(const ZVString& other, int cmp = exact) const;
  // Index of the first ch, or -1.
  int32_t first(ZVChar ch) const;
  // First position at or after start holding the first patternLength
  // characters of pattern, or -1.
  int32_t index(const unsigned char* pattern, int32_t patternLength, int32_t start = 0,
                caseCompare cmp = exact) const;
  int32_t index(const unsigned short* pattern, int32_t patternLength, int32_t start = 0,
                caseCompare cmp = exact) const;
  int32_t index(const char* pattern, int32_t start = 0, caseCompare cmp = exact) const;
  int32_t index(const ZVString& pattern, int32_t start = 0, caseCompare cmp = exact) const;

  // ---- changing the characters
  void toUpper();
  void toLower();
  // Converts the storage; false when narrowing cut a character above 255.
  bool setType(ZVCHAR_TYPE t);
  // Moves n characters from index from to index to (overlap allowed). The
  // caller makes room first with capacity().
  void shift(int32_t from, int32_t to, int32_t n);
  // Makes room for at least n characters; returns the capacity.
  int32_t capacity(int32_t n);
  // Cuts to n characters, or pads with spaces up to n.
  void resize(int32_t n);
  void remove(int32_t pos);
  void remove(int32_t pos, int32_t n);
  // Length 0; keeps the buffer, its type and the UTF-8 mark.
  void clear();
  // Has the string keep up to room 8-bit characters in a buffer of room + 1
  // bytes that it does not own and never frees, the first length of them
  // already its text; the lender keeps the buffer alive as long as the
  // string. Growing past the room or widening moves the text into a buffer
  // of the string's own, and moving such a string copies it instead of
  // taking the buffer. room lies in 1 to kMaxCapacity, length in 0 to room.
  void _lendBuffer(char* buffer, int32_t room, int32_t length = 0);

  // ---- escaped forms, written into another string (never this one)
  void copyToQuoted(ZVString& target) const;
  void copyToExpandCodes(ZVString& target) const;
  void copyToCollapseCodes(ZVString& target) const;

  // ---- four-character identifiers
  void assignZVID(uint32_t id);
  void appendZVID(uint32_t id);
  uint32_t toZVID() const;

  // ---- printf-style formatting. Either kind of format; "%s" takes a
  // pointer from _trueDataPtr() or plain 8-bit text. Returns the count of
  // characters produced.
  int32_t printTo(const char* format, ...);
  int32_t printTo(const ZVString* format, ...);
  int32_t printToAppended(const char* format, ...);
  int32_t printToAppended(const ZVString* format, ...);
  int32_t _printTo(const char* format, va_list args);
  int32_t _printTo(const unsigned short* format, va_list args);

  // ---- stored form: 8-bit bytes and a NUL, or FF FE, little-endian units
  // and a zero unit. Each returns the stream's error code.
  int32_t serialize(obstream& out) const;
  static int32_t serialize(const ZVString* s, obstream& out);  // null writes one 00
  int32_t binaryStoreSize() const;
  int32_t serializeCharacters(obstream& out) const;
  int32_t serializeQuotedCharacters(obstream& out) const;
  int32_t serializeUTF8(obstream& out) const;
  int32_t unserialize(ibstream& in);
  int32_t unserializeWide(ibstream& in);
  int32_t unserializeUTF8(ibstream& in);

  // ---- UTF-8: a 16-bit string becomes its UTF-8 bytes with the mark set;
  // fromUTF8 decodes an 8-bit string (back to 8-bit storage when every
  // character fits). fromUTF8 returns false when the decoder refused the
  // text, which is then left unchanged.
  void toUTF8();
  bool fromUTF8();

  // ---- class functions
  static int32_t length(const unsigned char* text);
  static int32_t length(const unsigned short* text);
  static int32_t length(const char* text);
  // True when a unit before the zero unit is above 255.
  static bool containsWide(const unsigned short* text);
  static void SetDefaultType(ZVCHAR_TYPE t);
  static ZVCHAR_TYPE GetDefaultType();
  // Sets the growth step (at least 1); returns the previous one.
  static int32_t resizeIncrement(int32_t n);
  // Case of one character: codes above 255 stay as they are.
  static ZVChar towlower(ZVChar ch);
  static ZVChar towupper(ZVChar ch);

 private:
  static constexpr uint32_t kFlagWide = 0x01000000u;
  static constexpr uint32_t kFlagUTF8 = 0x02000000u;
  static constexpr uint32_t kFlagLent = 0x04000000u;  // the buffer is not ours to free
  static constexpr uint32_t kCapacityMask = 0x00FFFFFFu;

  // Internals shared by the source files of this class.
  char* _text8() { return static_cast<char*>(_text); }
  const char* _text8() const { return static_cast<const char*>(_text); }
  uint16_t* _text16() { return static_cast<uint16_t*>(_text); }
  const uint16_t* _text16() const { return static_cast<const uint16_t*>(_text); }
  void _setUTF8Mark(bool on) { _flagsCapacity = on ? (_flagsCapacity | kFlagUTF8) : (_flagsCapacity & ~kFlagUTF8); }
  // Frees a buffer (given with its flags and capacity) unless it is a
  // shared empty one or lent.
  static void _freeBuffer(void* text, uint32_t flagsCapacity);
  // Frees an own buffer and puts the string on the shared empty buffer of
  // type t (length 0, UTF-8 mark cleared).
  void _release(ZVCHAR_TYPE t);
  // _release(t), then a buffer of exactly n characters (n may be 0) with
  // length 0. False when the pool failed (the string is then empty).
  bool _allocExact(int32_t n, ZVCHAR_TYPE t);
  // Sets the length and writes the terminator (n <= capacity).
  void _setLength(int32_t n);
  // Makes room for length + extra characters; false when impossible.
  bool _grow(int64_t extra);
  void _assign(const void* text, int32_t n, ZVCHAR_TYPE t);
  void _appendUnits(const void* text, int32_t n, ZVCHAR_TYPE t);
  void _appendBytesOfUnits(const unsigned char* bytes, int32_t n);
  int32_t _format(const void* format, ZVCHAR_TYPE formatType, va_list* args);

  void* _text;
  uint32_t _flagsCapacity;  // flags in the top 8 bits, capacity in the low 24
  int32_t _length;

  static char _commonEmptyNarrow[1];
  static uint16_t _commonEmptyWide[2];  // the bytes FF FE, then the zero unit
  static ZVCHAR_TYPE _defaultCharType;
  static int32_t _resizeIncrement;
};

// Equality with case, by full character value.
bool operator==(const ZVString& a, const ZVString& b);
bool operator==(const ZVString& a, const unsigned short* b);
bool operator==(const ZVString& a, const unsigned char* b);
bool operator==(const unsigned short* a, const ZVString& b);
bool operator==(const unsigned char* a, const ZVString& b);
bool operator==(const ZVString& a, const char* b);
bool operator==(const char* a, const ZVString& b);

// Order with case, by character value: the key order of ordered maps.
inline bool operator<(const ZVString& a, const ZVString& b) { return a.compareTo(b) < 0; }

// Joins through the concatenating constructor.
ZVString operator+(const ZVString& a, const ZVString& b);
ZVString operator+(const ZVString& a, const char* b);

// Orders strings without regard to case (for ordered containers).
struct string_less_ci {
  bool operator()(const ZVString& a, const ZVString& b) const { return a.compareTo(b, ZVString::ignoreCase) < 0; }
};

// Writes the 8-bit characters honouring the field width (16-bit characters
// are cut to their low 8 bits).
std::ostream& operator<<(std::ostream& os, const ZVString& s);
// Reads one token through the tokenizer (defined with it).
std::istream& operator>>(std::istream& is, ZVString& s);

// ---- Unicode converters over ranges [start, end). Each advances both start
// pointers over what it consumed and produced.
enum ConversionResult {
  conversionOK = 0,     // all of the source converted
  sourceExhausted = 1,  // a UTF-8 sequence runs past the source end
  targetExhausted = 2,  // the next character does not fit
};
ConversionResult ConvertUTF16toUTF8(const uint16_t** sourceStart, const uint16_t* sourceEnd, uint8_t** targetStart,
                                    uint8_t* targetEnd);
ConversionResult ConvertUTF8toUTF16(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint16_t** targetStart,
                                    uint16_t* targetEnd);
ConversionResult ConvertUCS4toUTF16(const uint32_t** sourceStart, const uint32_t* sourceEnd, uint16_t** targetStart,
                                    uint16_t* targetEnd);
ConversionResult ConvertUTF16toUCS4(const uint16_t** sourceStart, const uint16_t* sourceEnd, uint32_t** targetStart,
                                    uint32_t* targetEnd);
ConversionResult ConvertUCS4toUTF8(const uint32_t** sourceStart, const uint32_t* sourceEnd, uint8_t** targetStart,
                                   uint8_t* targetEnd);
ConversionResult ConvertUTF8toUCS4(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint32_t** targetStart,
                                   uint32_t* targetEnd);
