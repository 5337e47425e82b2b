#pragma once
// Numbers in kit sources: decimal with an optional minus sign, or 0x and
// hexadecimal digits. Every value is checked against the range its field
// takes, so no source can overflow a field.

#include <cstdint>
#include <string>

#include "kitlines.h"

// The word's value when it is a number from low to high; else false with
// the reason in why (naming `what`, e.g. "width").
bool KitParseNumber(const KitWord& word, int64_t low, int64_t high, const char* what, int64_t& value,
                    std::string& why);
