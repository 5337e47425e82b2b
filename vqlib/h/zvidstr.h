#pragma once
// Text form of four-character identifiers (first character in the lowest
// byte), for logs, reports and text data. Values up to 0xFFFFFF are plain
// numbers and 0xFFFFFFFF means no identifier.

#include <cstdint>

// Writes the identifier's text into buffer (at least 11 bytes) and returns
// it: "" for 0xFFFFFFFF, the decimal number when the top byte is 0, else the
// four characters, in single quotes when the first one is a digit.
char* ZVIDToStr(uint32_t id, char* buffer);

// The identifier or number a text names; reverses ZVIDToStr. Null or empty
// gives 0.
uint32_t StrToZVID(const char* text);
