#pragma once
// GLT_: helpers for plain NUL-terminated 8-bit texts: line-end and end tests
// over configurable sequences, searching, bounded copying and appending,
// escape codes, and texts kept in memory-pool blocks.
//
// Every copy is bounded by its destination: the copying functions take the
// destination's size in bytes (the array forms deduce it). Case folding only
// touches A-Z and a-z.

#include <cstddef>

#include "zvstring.h"

// Character sequences for the line and end tests (up to 8 bytes each).
extern char glt_eol_sequence[8];  // carriage return, line feed
extern int glt_eol_sequence_count;
extern char glt_eof_sequence[8];  // the NUL
extern int glt_eof_sequence_count;

// Position (from 1) of the character at p among the first count characters
// of sequence; 0 when absent or count <= 0.
int GLT_IsSequenceChar(const char* p, int count, const char* sequence);
int GLT_IsEOL(const char* p);  // 1 carriage return, 2 line feed
int GLT_IsEOF(const char* p);  // 1 for the NUL
// Past the run starting at p whose characters stand ever later in the
// sequence; p when the character at p is not in it. Never reads past a NUL.
const char* GLT_SkipSequence(const char* p, int count, const char* sequence);
const char* GLT_SkipEOL(const char* p);  // one line end: CR LF, CR or LF

int GLT_CharInStr(char ch, const char* text);  // position from 1, 0 when absent
bool GLT_CharInStr(ZVChar ch, const ZVString* s);
bool GLT_StrInStr(const char* a, const char* b);  // a begins b, with case
bool GLT_StrEqu(const char* a, const char* b);    // equal without case

// Copies at most size - 1 characters and a NUL; for size <= 1 only the NUL
// (nothing at all for size <= 0). Each returns dst.
char* GLT_StrCpyLimit(char* dst, const char* src, int size);
char* GLT_StrCpy(char* dst, const char* src, int size);
// Backslash codes become characters.
char* GLT_StrCpy_CollapseCodes(char* dst, const char* src, int size);
// Control characters, quotes and backslashes become backslash codes; a code
// is never split at the end of dst. Up to twice the length + 1 bytes.
char* GLT_StrCpy_ExpandCodes(char* dst, const char* src, int size);

template <size_t N>
char* GLT_StrCpy(char (&dst)[N], const char* src) {
  return GLT_StrCpy(dst, src, static_cast<int>(N));
}
template <size_t N>
char* GLT_StrCpy_CollapseCodes(char (&dst)[N], const char* src) {
  return GLT_StrCpy_CollapseCodes(dst, src, static_cast<int>(N));
}
template <size_t N>
char* GLT_StrCpy_ExpandCodes(char (&dst)[N], const char* src) {
  return GLT_StrCpy_ExpandCodes(dst, src, static_cast<int>(N));
}

int GLT_StrLen(const char* text);
const char* GLT_Skip(const char* text);  // just past the NUL: the next packed text
int GLT_ByteSize(const char* text);      // length + 1

// Texts in memory-pool blocks.
char* GLT_AllocStr(int n);  // room for n characters, empty; null when the pool fails
void GLT_DeallocStr(char* text);
void GLT_DeallocStrAndClear(char** holder);
// Frees the holder's text, then stores a pool copy of src; true when a copy
// was stored.
bool GLT_AttachCopy(char** holder, const char* src);

char GLT_ToUpper(char ch);
// Appends src so that the whole text with its NUL fits in size bytes.
char* GLT_Append(char* dst, const char* src, int size);
