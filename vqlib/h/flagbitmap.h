#pragma once
// FlagBitmap: a two-dimensional map of one bit per cell, rows padded to whole
// bytes, with a search for the set cell nearest to a given one (footprints
// use it to find the closest allowed cell). The path grid and the unit
// footprints are built on it. The bitmap owns its bits; one thread.
//
// Cell (x, y) is bit (x % 8), counted from the least significant, of byte
// y * rowBytes + x / 8. Owners test and set bits themselves by that rule.

#include <cstdint>

class ibstream;
class obstream;

class FlagBitmap {
 public:
  // The bits come from the memory pool and are not cleared. A negative
  // size counts as 0; a bitmap with no cells, or whose bits the pool
  // refused, has no bits, and every operation treats it as empty.
  FlagBitmap(int32_t width, int32_t height);
  ~FlagBitmap();
  FlagBitmap(const FlagBitmap&) = delete;
  FlagBitmap& operator=(const FlagBitmap&) = delete;

  void Clear();
  // The rows as raw bytes, row 0 first, no header; each stops at the first
  // stream error and returns the stream's error code.
  int32_t Read(ibstream& in);
  int32_t Write(obstream& out);
  // The set cell nearest to (x, y) by square rings of growing size, up to
  // half the larger side; true with its cell in the outputs, false with the
  // outputs set to (x, y). Within a ring: the top row left to right, then
  // the sides row by row (left before right), then the bottom row.
  bool FindNearestON(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const;

  int32_t width;     // cells per row
  int32_t height;    // rows
  int32_t rowBytes;  // (width + 7) / 8
  // Where the owner's grid puts cell (0, 0); the bitmap never uses them.
  int32_t originX;
  int32_t originY;
  uint8_t* bits;     // height * rowBytes bytes, or none

 private:
  bool IsOn(int64_t x, int64_t y) const {
    return (bits[y * rowBytes + x / 8] >> (x % 8)) & 1;
  }
};
