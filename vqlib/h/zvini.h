#pragma once
// Scanning of INI-style text held whole in memory: lines, words, headings in
// square brackets and the entries below them.
//
// The functions keep no state and never change the text: each takes a
// position (a pointer into a NUL-terminated 8-bit text) and returns a new
// position or a result; null is the absent position. Lines end with a
// carriage return, a line feed, or both. Blanks are space and tab; the basic
// forms also treat "=" as a blank between words. A word starting with "#" is
// a comment. Safe to call from any thread.
//
// The copy functions take the size of their destination and always store a
// terminated word, cut to fit; the array overloads take that size from the
// array itself.

#include <cstddef>
#include <cstdint>

// Start of the next line that is neither empty, blank nor a comment.
const char* ININextLine(const char* pos);
const char* ININextLineSS(const char* pos, const char* seps);
// Start of the first word at or after pos, crossing to the next line when
// the rest of this one holds none.
const char* INIStartWord(const char* pos);
// Start of the next word on the same line, or null.
const char* ININextWord(const char* pos);
const char* ININextWordS(const char* pos, char sep);
const char* ININextWordSS(const char* pos, const char* seps);
// Next word, crossing line ends; null at the end of the text.
const char* ININextWordSSL(const char* pos, const char* seps);
const char* INIStartWordSSL(const char* pos, const char* seps);

// Each returns the position of the word's first character.
const char* INICopyWord(const char* pos, char* dest, size_t destSize);
const char* INICopyWordS(const char* pos, char* dest, size_t destSize, char sep);
const char* INICopyWordSS(const char* pos, char* dest, size_t destSize, const char* seps);
// Copies a word that may be quoted and continued over lines with a trailing
// backslash; returns where copying stopped, or null at the end of the text.
const char* INICopyWordExSS(const char* pos, char* dest, size_t destSize, const char* seps);

template <size_t N>
const char* INICopyWord(const char* pos, char (&dest)[N]) {
  return INICopyWord(pos, dest, N);
}
template <size_t N>
const char* INICopyWordS(const char* pos, char (&dest)[N], char sep) {
  return INICopyWordS(pos, dest, N, sep);
}
template <size_t N>
const char* INICopyWordSS(const char* pos, char (&dest)[N], const char* seps) {
  return INICopyWordSS(pos, dest, N, seps);
}
template <size_t N>
const char* INICopyWordExSS(const char* pos, char (&dest)[N], const char* seps) {
  return INICopyWordExSS(pos, dest, N, seps);
}

// Moves *pos on by one character; null once it stands at the end.
void INISkipChar(const char** pos);
// The next position, or null at the end of the word's line.
const char* ININextChar(const char* pos);

// Heading line named name ("[]" matches any heading; null gives the start).
const char* INIFindHeader(const char* text, const char* name);
const char* INIFindHeaderIndex(const char* text, int32_t index);
int32_t INIGetHeadingCount(const char* text);
// Entry line index of the heading (null name: lines from the start).
const char* INIFindHeaderEntryIndex(const char* text, const char* name, int32_t index);
int32_t INIGetHeaderEntryCount(const char* text, const char* name);

// "true" 1, "false" 0, otherwise the word's leading signed decimal value.
int32_t INIGetEntryNumVal(const char* pos);
bool INICompareEntryStr(const char* pos, const char* text);
// First entry of the heading whose second word has the value.
const char* INIFindHeaderStrDesc(const char* text, const char* name, int32_t value);
bool INIFindHeaderNumVal(const char* text, const char* name, const char* key, int32_t* value);
