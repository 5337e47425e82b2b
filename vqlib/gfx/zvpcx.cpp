// PCX pictures and palettes, RIFF palettes.

#include "zvpcx.h"

#include <cstring>
#include <new>
#include <vector>

#include "breadstream.h"
#include "zvendian.h"
#include "zvfourcc.h"
#include "zvpalette.h"

namespace {

// Decodes PCX pictures row by row into a scan callback, and extracts palettes from PCX and RIFF
// sources. ReadPCX checks the header, announces the picture with a begin code, sends the decoded
// rows, then the palette, and finishes with an end code whose result it returns. The run-length
// state lives at file level because a run may cross a line boundary, so it has to be reset before
// a picture's first row and two decodes cannot be interleaved. The two palette readers return a
// new palette, or null on failure.
constexpr int32_t kPcxHeaderSize = 128;
constexpr int32_t kPaletteMarker = 12;
constexpr int32_t kPaletteTail = 769;  // the marker and 768 bytes of colours

// The run carried from one line to the next.
uint8_t sgPcxRunCount = 0;
uint8_t sgPcxRunValue = 0;

bool ReadHeaderOK(_PcxHeader* h, BReadStream* s) {
  ReadPcxHeader(h, s);
  return s->GetError() == 0 && h->manufacturer == 10;
}

// The 768 bytes after the marker 769 bytes before the end, when present.
bool ReadTailPalette(BReadStream* s, uint8_t* rgb) {
  // A memory source of unknown length has no end to seek back from.
  if (s->RemainingSize() == BReadStream::kUnknownLength && s->GetKind() == kBRSMemory) return false;
  // Origin 2 counts from the end: in a 1000-byte file the marker is looked for at offset 231.
  s->SetPos(-kPaletteTail, 2);
  uint8_t marker = 0;
  if (s->Read(&marker, 1) != 1 || marker != kPaletteMarker) return false;
  return s->Read(rgb, 768) == 768;
}

}  // namespace

int32_t ReadPcxHeader(_PcxHeader* h, BReadStream* s) {
  // Zeroed so that a short read still fills the fields with defined values. The function returns 0
  // even then; ReadHeaderOK learns of the failure from the stream's error.
  uint8_t b[kPcxHeaderSize] = {};
  if (s->Read(b, kPcxHeaderSize) != kPcxHeaderSize) {
    // A short header is an error like any other failed read.
    if (s->GetError() == 0) s->SetError(-1);
  }
  h->manufacturer = b[0];
  h->version = b[1];
  h->encoding = b[2];
  h->bitsPerPlane = b[3];
  h->xmin = ZVGetLE16(b + 4);
  h->ymin = ZVGetLE16(b + 6);
  h->xmax = ZVGetLE16(b + 8);
  h->ymax = ZVGetLE16(b + 10);
  h->hres = ZVGetLE16(b + 12);
  h->vres = ZVGetLE16(b + 14);
  std::memcpy(h->palette16, b + 16, 48);
  h->reserved = b[64];
  h->planes = b[65];
  h->bytesPerLine = ZVGetLE16(b + 66);
  h->paletteInfo = ZVGetLE16(b + 68);
  h->hScreenSize = ZVGetLE16(b + 70);
  h->vScreenSize = ZVGetLE16(b + 72);
  std::memcpy(h->filler, b + 74, 54);
  return 0;
}

void PcxResetRunState() {
  sgPcxRunCount = 0;
  sgPcxRunValue = 0;
}

int32_t PcxDecodeScanLine(uint8_t* buffer, int32_t count, BReadStream* s) {
  int32_t i = 0;
  // Input bytes only load the run; output happens in the branch above the read. The bytes C5 07
  // load five 07s: if the line has room for three, the other two open the next line. A literal is
  // a run of one, and a run of length zero writes nothing.
  while (i < count) {
    if (sgPcxRunCount > 0) {
      buffer[i++] = sgPcxRunValue;
      --sgPcxRunCount;
      continue;
    }
    uint8_t b;
    if (s->Read(&b, 1) != 1) return 0;
    if ((b & 0xC0) == 0xC0) {
      uint8_t v;
      // The value is read before the run is stored, so a failed read leaves no half-loaded run.
      if (s->Read(&v, 1) != 1) return 0;
      sgPcxRunCount = b & 0x3F;
      sgPcxRunValue = v;
    } else {
      sgPcxRunCount = 1;
      sgPcxRunValue = b;
    }
  }
  return count;
}

void* ReadPCX(const void* source, int32_t openMode, ZVPictScanProc callback, void** paletteOut) {
  BReadStream* s = BReadStream::Open(source, openMode);
  if (!s) return nullptr;
  _PcxHeader h;
  if (!ReadHeaderOK(&h, s) || h.xmax < h.xmin || h.ymax < h.ymin) {
    s->Close(false);
    return nullptr;
  }
  // The bounds are inclusive: xmin 0 and xmax 319 make 320 pixels.
  const int32_t width = h.xmax - h.xmin + 1;
  const int32_t height = h.ymax - h.ymin + 1;
  // One decoded line holds the planes one after another, so three planes of 640 bytes make 1920.
  const int32_t lineBytes = h.planes * h.bytesPerLine;
  const int32_t bits = h.bitsPerPlane * h.planes;
  if (lineBytes <= 0) {
    s->Close(false);
    return nullptr;
  }
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));

  void* context = nullptr;
  // Without a callback the rows are still decoded but dropped, and the result is null.
  if (callback) {
    context = callback(kZVScanBegin, nullptr, height, width, kZVPictPCX, bits);
    if (!context) {
      s->Close(false);
      return nullptr;
    }
  }
  PcxResetRunState();
  for (int32_t y = 0; y < height; ++y) {
    if (PcxDecodeScanLine(line.data(), lineBytes, s) != lineBytes) {
      s->Close(false);
      // The error code lets the destination discard the picture it began.
      if (callback) callback(kZVScanError, nullptr, 0, 0, 0, 0);
      return nullptr;
    }
    if (callback) callback(kZVScanRow, line.data(), y, h.bytesPerLine, h.planes, bits);
  }

  // The tail palette is fetched after the rows because reading it moves the stream to the end of
  // the file. It must also precede the end code, after which the destination no longer holds the
  // picture.
  if (h.version == 5 && bits == 8) {
    uint8_t rgb[768];
    if (ReadTailPalette(s, rgb) && context && callback && paletteOut)
      *paletteOut = callback(kZVScanPalette, rgb, 0, 0, 0, 256);
  } else if (bits == 4 && callback && paletteOut) {
    *paletteOut = callback(kZVScanPalette, h.palette16, 0, 0, 0, 16);
  }
  s->Close(false);
  return callback ? callback(kZVScanEnd, nullptr, height, width, 0, bits) : nullptr;
}

ZVPalette* ReadPCXPalette(const void* source, int32_t openMode) {
  BReadStream* s = BReadStream::Open(source, openMode);
  if (!s) return nullptr;
  _PcxHeader h;
  ZVPalette* p = nullptr;
  uint8_t rgb[768];
  // The rows are not decoded; the header check is followed directly by the seek to the tail.
  if (ReadHeaderOK(&h, s) && h.version == 5 && ReadTailPalette(s, rgb)) {
    p = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
    if (p)
      for (int32_t i = 0; i < 256; ++i) p->SetRGB(i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  s->Close(false);
  return p;
}

ZVPalette* ReadRIFFPal(const void* source, int32_t openMode) {
  BReadStream* s = BReadStream::Open(source, openMode);
  if (!s) return nullptr;
  ZVPalette* p = nullptr;
  uint8_t b[12];
  uint8_t chunk[8];
  uint8_t info[4];
  if (s->Read(b, 8) == 8 && ZVGetLE32(b) == ZVMakeID("RIFF") && s->Read(b, 4) == 4 &&
      ZVGetLE32(b) == ZVMakeID("PAL ") && s->Read(chunk, 8) == 8 && s->Read(info, 4) == 4) {
    // The entry count is the second 16-bit word. At most 65535, it keeps the byte size 4 * n well
    // inside 32 bits.
    const int32_t n = ZVGetLE16(info + 2);
    std::vector<uint8_t> entries(static_cast<size_t>(4 * n));
    // The declared entries must be present in full, though no more than 256 are used: 300 entries
    // need 1200 bytes and give a palette of 256. The fourth byte of an entry is ignored.
    if (n > 0 && s->Read(entries.data(), 4 * n) == 4 * n) {
      const int32_t used = n < ZVPalette::kMaxColors ? n : ZVPalette::kMaxColors;
      p = new (std::nothrow) ZVPalette(used);
      if (p)
        for (int32_t i = 0; i < used; ++i)
          p->SetRGB(i, entries[static_cast<size_t>(4 * i)], entries[static_cast<size_t>(4 * i + 1)],
                    entries[static_cast<size_t>(4 * i + 2)]);
    }
  }
  s->Close(false);
  return p;
}
