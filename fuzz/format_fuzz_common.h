#pragma once
// Format texts from fuzz bytes, as either kind of text: 16-bit characters
// two bytes each, low byte first (an odd last byte is dropped), or 8-bit
// characters up to the first zero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zvstring.h"

inline ZVString FuzzFormatText(const uint8_t* data, size_t size, bool wide) {
  ZVString format;
  if (wide) {
    std::vector<unsigned short> units;
    for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<unsigned short>(data[i] | data[i + 1] << 8));
    units.push_back(0);
    format.copyFrom(units.data());
  } else {
    const std::string text(reinterpret_cast<const char*>(data), size);
    format.copyFrom(text.c_str());
  }
  return format;
}
