#pragma once
// PCX pictures (picture type 5) through a scan callback (zvpict.h), the
// 256-colour palette of a PCX file, and RIFF palette files ("RIFF" ...
// "PAL ").
//
// The run-length state of the PCX decoder is process-wide and survives from
// one line to the next (a run may continue on the next line), so PCX
// pictures are decoded one at a time.

#include <cstdint>

#include "zvpict.h"

class BReadStream;
class ZVPalette;

struct _PcxHeader {
  uint8_t manufacturer = 0;  // 10
  uint8_t version = 0;       // 5 announces a 256-colour palette at the end
  uint8_t encoding = 0;
  uint8_t bitsPerPlane = 0;
  uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  uint16_t hres = 0, vres = 0;
  uint8_t palette16[48] = {};
  uint8_t reserved = 0;
  uint8_t planes = 0;
  uint16_t bytesPerLine = 0;
  uint16_t paletteInfo = 0;
  uint16_t hScreenSize = 0, vScreenSize = 0;
  uint8_t filler[54] = {};
};

// Reads the 128 bytes; 0 (the caller tests the stream's error).
int32_t ReadPcxHeader(_PcxHeader* header, BReadStream* stream);
// Fills count bytes from the run-length data: count, or 0 when the data
// ends first.
int32_t PcxDecodeScanLine(uint8_t* buffer, int32_t count, BReadStream* stream);
// Clears the run carried from line to line.
void PcxResetRunState();
// The end call's result, or null.
void* ReadPCX(const void* source, int32_t openMode, ZVPictScanProc callback, void** paletteOut);
// The 256-colour palette of a version-5 file, or null.
ZVPalette* ReadPCXPalette(const void* source, int32_t openMode);
// A palette of the file's colours (at most 256), or null.
ZVPalette* ReadRIFFPal(const void* source, int32_t openMode);
