// GLT_: plain 8-bit text helpers.

#include "glt.h"

#include <cstring>

#include "zvmempool.h"

// The order matters as well as the members: GLT_SkipSequence goes on only while positions in this
// array rise.
char glt_eol_sequence[8] = {'\r', '\n'};
int glt_eol_sequence_count = 2;
char glt_eof_sequence[8] = {'\0'};
// The count is 1 although the only member is NUL, so these arrays are measured by their counts and
// not as strings.
int glt_eof_sequence_count = 1;

namespace {

inline unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The sequences hold at most 8 characters.
inline int SequenceCount(int count) { return count > 8 ? 8 : count; }

}  // namespace

// Returns the one-based position of *p in the sequence, or 0 when it is not there, so the result
// serves both as a truth value and as a rank.
int GLT_IsSequenceChar(const char* p, int count, const char* sequence) {
  if (!p || !sequence) return 0;
  for (int i = 0; i < count; ++i)
    if (sequence[i] == *p) return i + 1;
  return 0;
}

int GLT_IsEOL(const char* p) { return GLT_IsSequenceChar(p, SequenceCount(glt_eol_sequence_count), glt_eol_sequence); }

int GLT_IsEOF(const char* p) { return GLT_IsSequenceChar(p, SequenceCount(glt_eof_sequence_count), glt_eof_sequence); }

// Skips one pass through the sequence, not a whole run of its characters. With CR LF, the text CR
// LF CR LF gives ranks 1, 2, 1 and stops at the second CR, so an empty line survives. LF CR stops
// after the LF.
const char* GLT_SkipSequence(const char* p, int count, const char* sequence) {
  int a = GLT_IsSequenceChar(p, count, sequence);
  if (a == 0) return p;
  for (;;) {
    bool atEnd = *p == 0;
    ++p;
    if (atEnd) return p;  // a NUL in the sequence ends the run: nothing after it is read
    int b = GLT_IsSequenceChar(p, count, sequence);
    if (b <= a) return p;
    a = b;
  }
}

const char* GLT_SkipEOL(const char* p) {
  return GLT_SkipSequence(p, SequenceCount(glt_eol_sequence_count), glt_eol_sequence);
}

// Returns a one-based position, 0 for no match; the terminating NUL is never a match.
int GLT_CharInStr(char ch, const char* text) {
  if (!text || ch == 0) return 0;
  for (int i = 0; text[i]; ++i)
    if (text[i] == ch) return i + 1;
  return 0;
}

bool GLT_CharInStr(ZVChar ch, const ZVString* s) {
  if (ch == 0 || !s || s->isEmpty()) return false;
  return s->first(ch) >= 0;
}

// Tests whether b begins with a, minding case: "ab" matches "abc" but not "cab", and an empty a
// matches any b. If b is shorter, its NUL differs from *a and ends the loop before anything past
// it is read.
bool GLT_StrInStr(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a; ++a, ++b)
    if (*a != *b) return false;
  return true;
}

// Ignores the case of ASCII letters only. A null pointer equals another null pointer but not an
// empty string.
bool GLT_StrEqu(const char* a, const char* b) {
  if (!a || !b) return a == b;
  for (;; ++a, ++b) {
    unsigned char x = Lower(static_cast<unsigned char>(*a));
    unsigned char y = Lower(static_cast<unsigned char>(*b));
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// size counts the NUL, so "hello" with size 4 becomes "hel". A null src gives an empty string.
char* GLT_StrCpyLimit(char* dst, const char* src, int size) {
  if (!dst || size <= 0) return dst;
  int i = 0;
  if (src)
    for (; i < size - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

char* GLT_StrCpy(char* dst, const char* src, int size) { return GLT_StrCpyLimit(dst, src, size); }

// Turns backslash codes into the characters they stand for, so the result is never longer than
// src: a backslash followed by n becomes one newline.
char* GLT_StrCpy_CollapseCodes(char* dst, const char* src, int size) {
  if (!dst || size <= 0) return dst;
  int out = 0;
  const int room = size - 1;
  if (src) {
    for (const char* p = src; *p && out < room;) {
      char c = *p++;
      if (c != '\\' || *p == 0) {  // a final backslash is copied as it is
        dst[out++] = c;
        continue;
      }
      // single stays 0 for a code that is not known; both its characters are then copied.
      char next = *p;
      char single = 0;
      switch (next) {
        case '"': single = '"'; break;
        case '\\': single = '\\'; break;
        case 'n': single = '\n'; break;
        case 'r': single = '\r'; break;
        case 't': single = '\t'; break;
      }
      if (single) {
        dst[out++] = single;
        ++p;
      } else {
        if (out + 2 > room) break;  // the unknown code stays whole or goes
        dst[out++] = c;
        dst[out++] = next;
        ++p;
      }
    }
  }
  dst[out] = 0;
  return dst;
}

// The reverse of GLT_StrCpy_CollapseCodes. dst must not be src: a code writes two characters for
// one read and would overwrite text not yet read.
char* GLT_StrCpy_ExpandCodes(char* dst, const char* src, int size) {
  if (!dst || size <= 0) return dst;
  int out = 0;
  const int room = size - 1;
  if (src) {
    for (const char* p = src; *p; ++p) {
      char code = 0;
      switch (*p) {
        case '\t': code = 't'; break;
        case '\n': code = 'n'; break;
        case '\r': code = 'r'; break;
        case '"': code = '"'; break;
        case '\\': code = '\\'; break;
      }
      if (code) {
        if (out + 2 > room) break;  // never half a code: the result must collapse back
        dst[out++] = '\\';
        dst[out++] = code;
      } else {
        if (out + 1 > room) break;
        dst[out++] = *p;
      }
    }
  }
  dst[out] = 0;
  return dst;
}

int GLT_StrLen(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// Steps past the text and its NUL, which is GLT_ByteSize bytes. Unlike GLT_StrLen, it needs a
// non-null text.
const char* GLT_Skip(const char* text) { return text + std::strlen(text) + 1; }

int GLT_ByteSize(const char* text) { return GLT_StrLen(text) + 1; }

// n is the number of characters without the NUL, which gets a byte of its own.
char* GLT_AllocStr(int n) {
  if (n < 0) return nullptr;
  char* text = static_cast<char*>(AllocMPPtr(static_cast<size_t>(n) + 1));
  if (text) text[0] = 0;
  return text;
}

void GLT_DeallocStr(char* text) {
  if (text) DeallocMPPtr(text);
}

void GLT_DeallocStrAndClear(char** holder) {
  if (!holder || !*holder) return;
  DeallocMPPtr(*holder);
  *holder = nullptr;
}

bool GLT_AttachCopy(char** holder, const char* src) {
  if (!holder) return false;
  // src may be the holder's own text: copy before freeing.
  char* copy = nullptr;
  if (src) {
    size_t n = std::strlen(src);
    copy = static_cast<char*>(AllocMPPtr(n + 1));
    if (copy) std::memcpy(copy, src, n + 1);
  }
  // The old text goes in every case: a null src or a failed allocation leaves the holder null and
  // returns false.
  GLT_DeallocStrAndClear(holder);
  *holder = copy;
  return copy != nullptr;
}

char GLT_ToUpper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

char* GLT_Append(char* dst, const char* src, int size) {
  if (!dst || !src || size <= 0) return dst;
  // A destination that already fills its size gets nothing, not even a NUL
  // past its end.
  size_t used = strnlen(dst, static_cast<size_t>(size));
  if (used >= static_cast<size_t>(size)) return dst;
  // size is the whole of dst, not the space left: with size 8 and "abc" in it, used is 3 and room
  // is 4, one byte being kept for the NUL.
  size_t room = static_cast<size_t>(size) - used - 1;
  size_t i = 0;
  for (; i < room && src[i]; ++i) dst[used + i] = src[i];
  dst[used + i] = 0;
  return dst;
}
