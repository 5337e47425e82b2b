#pragma once
// The one place that turns stored bytes into values and back. Stored data
// is little-endian (some picture formats big-endian) whatever the host, so
// values are assembled byte by byte, never by reading a struct or a word.

#include <cstdint>

inline uint16_t ZVGetLE16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }
inline uint16_t ZVGetBE16(const uint8_t* b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); }

inline uint32_t ZVGetLE32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

inline uint32_t ZVGetBE32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
         static_cast<uint32_t>(b[3]);
}

inline void ZVPutLE16(uint8_t* b, uint16_t v) {
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}

inline void ZVPutLE32(uint8_t* b, uint32_t v) {
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16);
  b[3] = static_cast<uint8_t>(v >> 24);
}

// Big-endian writers, for the IFF pictures.
inline void ZVPutBE16(uint8_t* b, uint16_t v) {
  b[0] = static_cast<uint8_t>(v >> 8);
  b[1] = static_cast<uint8_t>(v);
}

inline void ZVPutBE32(uint8_t* b, uint32_t v) {
  b[0] = static_cast<uint8_t>(v >> 24);
  b[1] = static_cast<uint8_t>(v >> 16);
  b[2] = static_cast<uint8_t>(v >> 8);
  b[3] = static_cast<uint8_t>(v);
}
