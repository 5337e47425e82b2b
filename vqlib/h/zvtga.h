#pragma once
// Truevision TGA files (picture type 1), delivered through a scan callback
// (zvpict.h): begin, palette, one call per row, end.
//
// Raw types 1, 2, 3 and run-length types (every other type). Rows are
// delivered bottom-up, or top row first when the image descriptor's bit 5
// says the rows are stored top-down. Colour-map entries of 15, 16, 24 and
// 32 bits are read; any other entry size, a pixel depth above 32 bits, a
// run passing the end of its row and a file that ends early give no
// picture.

#include <cstdint>

#include "zvpict.h"

class BReadStream;

struct _TgaFormat {
  uint8_t idLength = 0;
  uint8_t colorMapType = 0;
  uint8_t imageType = 0;
  uint16_t colorMapFirst = 0;  // not used: map entry i is palette index i
  uint16_t colorMapLength = 0;
  uint8_t colorMapEntrySize = 0;  // 24 once the map is read
  uint16_t xOrigin = 0;
  uint16_t yOrigin = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixelDepth = 0;
  uint8_t descriptor = 0;  // bit 5: rows stored top-down
  uint8_t* id = nullptr;        // idLength bytes, owned
  uint8_t* colorMap = nullptr;  // 3 bytes per entry (blue, green, red), owned
  int32_t dataPos = 0;          // stream position of the image data
};

// 0, or -1 when the header is short, the map's entry size unknown or memory
// is short (the record is then disposed).
int32_t ReadTgaHeader(_TgaFormat* header, BReadStream* stream);
void DisposeTGAHeader(_TgaFormat* header);
// One row into row (room for width × bytesPerPixel bytes): the bytes made,
// or -1 for a run passing the row's end or data that ends early.
int32_t TgaDecodeScanLine(uint8_t* row, uint16_t width, uint16_t bytesPerPixel, BReadStream* stream,
                          uint16_t imageType);
void* ReadTGA(const void* source, int32_t openMode, ZVPictScanProc callback, void** paletteOut);
