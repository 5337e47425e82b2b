// TGA reader.

#include "zvtga.h"

#include <algorithm>
#include <cstring>

#include "breadstream.h"
#include "zvendian.h"
#include "zvmempool.h"

namespace {

// Decodes a TGA picture from a stream and hands it row by row to a scan callback. ReadTGA drives
// it: the header reader fills the _TgaFormat and leaves the stream on the first pixel byte, then
// the scan-line decoder is called once per row with one shared row buffer. Rows must be decoded in
// stored order, because nothing here seeks. The header owns its id and colour map blocks until
// DisposeTGAHeader releases them.
constexpr int32_t kMinRowBuffer = 2048;

// Read exactly n bytes, or report that the data ended first.
bool ReadAll(BReadStream* s, uint8_t* dst, int32_t n) { return n <= 0 || s->Read(dst, n) == n; }

// Stored 16-bit pixels are little-endian; rows carry them in host order.
void SwapToHost16(uint8_t* p, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t v = ZVGetLE16(p + 2 * i);
    std::memcpy(p + 2 * i, &v, 2);
  }
}

}  // namespace

// Clearing both pointers makes a second call on the same header harmless.
void DisposeTGAHeader(_TgaFormat* header) {
  if (!header) return;
  if (header->id) DeallocMPPtr(header->id);
  if (header->colorMap) DeallocMPPtr(header->colorMap);
  header->id = nullptr;
  header->colorMap = nullptr;
}

// Overwrites *h without freeing anything, so it must not own blocks on entry. After a -1 it owns
// none, so the caller has nothing to dispose.
int32_t ReadTgaHeader(_TgaFormat* h, BReadStream* s) {
  *h = _TgaFormat{};
  uint8_t b[18];
  if (!ReadAll(s, b, 18)) return -1;
  h->idLength = b[0];
  h->colorMapType = b[1];
  h->imageType = b[2];
  h->colorMapFirst = ZVGetLE16(b + 3);
  h->colorMapLength = ZVGetLE16(b + 5);
  h->colorMapEntrySize = b[7];
  h->xOrigin = ZVGetLE16(b + 8);
  h->yOrigin = ZVGetLE16(b + 10);
  h->width = ZVGetLE16(b + 12);
  h->height = ZVGetLE16(b + 14);
  h->pixelDepth = b[16];
  h->descriptor = b[17];
  if (h->idLength) {
    h->id = static_cast<uint8_t*>(AllocMPPtr(h->idLength));
    if (!h->id || !ReadAll(s, h->id, h->idLength)) {
      DisposeTGAHeader(h);
      return -1;
    }
  }
  if (h->colorMapType != 0) {
    // Entries of another size would leave the image data misplaced.
    const int32_t size = h->colorMapEntrySize;
    if (size != 15 && size != 16 && size != 24 && size != 32) {
      DisposeTGAHeader(h);
      return -1;
    }
    const int32_t n = h->colorMapLength;
    if (n > 0) {
      h->colorMap = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(3 * n)));
      if (!h->colorMap) {
        DisposeTGAHeader(h);
        return -1;
      }
      // Sizes 15 and 16 take 2 bytes, 24 takes 3, and 32 takes 4, of which the last is dropped.
      const int32_t stored = (size + 7) / 8;
      for (int32_t i = 0; i < n; ++i) {
        uint8_t e[4] = {};
        if (!ReadAll(s, e, stored)) {
          DisposeTGAHeader(h);
          return -1;
        }
        uint8_t* out = h->colorMap + 3 * i;
        if (stored == 2) {
          const uint16_t v = ZVGetLE16(e);
          // Five bits per channel, blue lowest: 0x7C00 gives 0, 0, 0xF8.
          out[0] = static_cast<uint8_t>((v << 3) & 0xF8);
          out[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
          out[2] = static_cast<uint8_t>((v >> 7) & 0xF8);
        } else {
          std::memcpy(out, e, 3);
        }
      }
    }
    // The map now holds 3-byte entries, whatever size was stored.
    h->colorMapEntrySize = 24;
  }
  h->dataPos = s->GetPos();
  return 0;
}

int32_t TgaDecodeScanLine(uint8_t* row, uint16_t width, uint16_t bytesPerPixel, BReadStream* s,
                          uint16_t imageType) {
  const int32_t total = static_cast<int32_t>(width) * bytesPerPixel;
  if (imageType == 1 || imageType == 2 || imageType == 3) {
    if (!ReadAll(s, row, total)) return -1;
    if (bytesPerPixel == 2) SwapToHost16(row, width);
    return total;
  }
  // Every other image type is taken as run-length packets.
  int32_t done = 0;
  while (done < width) {
    uint8_t h;
    if (s->Read(&h, 1) != 1) return -1;
    // 0x82 repeats one pixel 3 times; 0x02 is followed by 3 literal pixels.
    const int32_t count = (h & 0x7F) + 1;
    // A packet must end within its row; testing before the copy keeps writes inside the buffer.
    if (done + count > width) return -1;
    uint8_t* at = row + done * bytesPerPixel;
    if (h & 0x80) {
      if (!ReadAll(s, at, bytesPerPixel)) return -1;
      for (int32_t i = 1; i < count; ++i) std::memcpy(at + i * bytesPerPixel, at, bytesPerPixel);
    } else if (!ReadAll(s, at, count * bytesPerPixel)) {
      return -1;
    }
    // Swaps only this packet's pixels, since earlier ones are already in host order.
    if (bytesPerPixel == 2) SwapToHost16(at, count);
    done += count;
  }
  return total;
}

void* ReadTGA(const void* source, int32_t openMode, ZVPictScanProc callback, void** paletteOut) {
  BReadStream* s = BReadStream::Open(source, openMode);
  if (!s) return nullptr;
  _TgaFormat h;
  if (ReadTgaHeader(&h, s) != 0) {
    s->Close(false);
    return nullptr;
  }
  const int32_t bpp = (h.pixelDepth + 7) / 8;
  // A row is at most 65535 pixels of 4 bytes: sized in 32 bits, never more.
  if (bpp < 1 || bpp > 4) {
    DisposeTGAHeader(&h);
    s->Close(false);
    return nullptr;
  }
  const int32_t rowBytes = std::max(kMinRowBuffer, static_cast<int32_t>(h.width) * bpp);
  uint8_t* row = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(rowBytes)));
  if (!row) {
    DisposeTGAHeader(&h);
    s->Close(false);
    return nullptr;
  }
  // Once the row buffer exists, every exit goes through here.
  auto finish = [&](void* result) {
    DisposeTGAHeader(&h);
    s->Close(false);
    DeallocMPPtr(row);
    return result;
  };

  if (callback && !callback(kZVScanBegin, nullptr, h.height, h.width, kZVPictTGA, h.pixelDepth))
    return finish(nullptr);
  // The map is freed on return, so the callback must not keep this pointer.
  if (callback && paletteOut && h.colorMap) {
    // The map holds blue, green, red; the palette call takes red, green, blue.
    for (int32_t i = 0; i < h.colorMapLength; ++i) std::swap(h.colorMap[3 * i], h.colorMap[3 * i + 2]);
    *paletteOut = callback(kZVScanPalette, h.colorMap, 0, 0, 0, h.colorMapLength);
  }

  // Bottom-up unless the descriptor says the rows are stored top-down.
  const bool topDown = (h.descriptor & 0x20) != 0;
  int32_t last = 0;
  for (int32_t i = 0; i < h.height; ++i) {
    // With height 100 and bottom-up storage, the first decoded row is reported as y 99.
    const int32_t y = topDown ? i : h.height - 1 - i;
    const int32_t n = TgaDecodeScanLine(row, h.width, static_cast<uint16_t>(bpp), s, h.imageType);
    if (n < 0) {
      if (callback) callback(kZVScanError, nullptr, h.height, -1, 1, h.pixelDepth);
      return finish(nullptr);
    }
    last = n;
    if (callback) callback(kZVScanRow, row, y, n, 1, h.pixelDepth);
  }
  // The end callback runs before finish releases anything. Without a callback the rows are still
  // decoded, but the result is null.
  return finish(callback ? callback(kZVScanEnd, nullptr, h.height, last, 1, h.pixelDepth) : nullptr);
}
