#pragma once
// Strict decimal numbers of kit sources: digits only (a leading '-' where
// the range allows it), no blanks, no overflow.

#include <cstdint>
#include <string>

// True with the value when the text is a decimal number from low to high.
bool KitDecimal(const std::string& text, int64_t low, int64_t high, int32_t& value);
