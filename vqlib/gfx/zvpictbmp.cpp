// BMP reader and writer.

#include "zvpictbmp.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "breadstream.h"
#include "bstream.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpict.h"

namespace {

// Reads BMP files into a ZVPictDataReader and writes offports out as BMP. Reading takes both
// headers, the colour table and then the rows, which are handed over by their position from the
// top whatever their order in the file. The destination is created only after the sizes have been
// checked, and once that has been tried it is closed with the final result, good or bad. Writing
// goes the other way, with bottom-up rows that are either indexed or 24-bit. Both directions pad
// rows to four bytes.
constexpr uint16_t kBM = 0x4D42;
constexpr int32_t kFileHeaderSize = 14;
constexpr int32_t kInfoHeaderSize = 40;

// Picture format by bit count, compression and masks.
uint32_t FormatOf(const ZVPict_BMP_BitmapInfoHeader& h) {
  // The numbers are offport pixel formats, and 0 means that none fits. For 16 bits the choice
  // needs the colour masks, which count only under compression 3.
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
      return 1;
    case 16:
      if (h.compression != 3) return 0;
      if (h.redMask == 0x7C00 && h.greenMask == 0x03E0 && h.blueMask == 0x001F) return 2;
      if (h.redMask == 0xF800 && h.greenMask == 0x07E0 && h.blueMask == 0x001F) return 3;
      if (h.redMask == 0x0F00 && h.greenMask == 0x00F0 && h.blueMask == 0x000F) return 7;
      return 0;
    case 24:
      return 4;
    case 32:
      return 5;
    default:
      return 0;
  }
}

// A 16-bit offport pixel as blue, green, red.
void Expand16(uint16_t v, int32_t format, uint8_t* bgr) {
  uint32_t r, g, b;
  if (format == 3) {
    r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    // The high bits are repeated in the low ones so that full intensity reaches 255: 31 becomes
    // 248 | 7 and 63 becomes 252 | 3. The 4-bit case gets there with 15 * 17.
    r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
  } else if (format == 7) {
    r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
    r *= 17, g *= 17, b *= 17;
  } else {
    r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
    r = (r << 3) | (r >> 2), g = (g << 3) | (g >> 2), b = (b << 3) | (b >> 2);
  }
  bgr[0] = static_cast<uint8_t>(b);
  bgr[1] = static_cast<uint8_t>(g);
  bgr[2] = static_cast<uint8_t>(r);
}

}  // namespace

// ---------------------------------------------------------------- headers

int32_t ZVPict_BMP_BitmapHeader::Unserialize(BReadStream& in) {
  in.ReadLWORD(&type);
  in.ReadLDWORD(&fileSize);
  in.ReadLWORD(&reserved1);
  in.ReadLWORD(&reserved2);
  in.ReadLDWORD(&offset);
  if (type != kBM) {
    // The error is also left on the stream, so code that looks only at GetError() sees it.
    in.SetError(kZVBMPErrNotBMP);
    return kZVBMPErrNotBMP;
  }
  return in.GetError();
}

int32_t ZVPict_BMP_BitmapHeader::Serialize(obstream& out) const {
  // The signature is written as two fixed characters, so the type field has no influence. The
  // fields add up to the 14 bytes of kFileHeaderSize.
  out.WriteBYTE('B');
  out.WriteBYTE('M');
  out.WriteDWORD(fileSize);
  out.WriteWORD(reserved1);
  out.WriteWORD(reserved2);
  return out.WriteDWORD(offset);
}

int32_t ZVPict_BMP_BitmapInfoHeader::Unserialize(BReadStream& in) {
  *this = ZVPict_BMP_BitmapInfoHeader{};
  in.ReadLDWORD(&size);
  // Each field in turn while it lies within the declared size.
  uint32_t at = 4;
  auto field32 = [&](uint32_t* v) {
    if (at + 4 <= size) in.ReadLDWORD(v), at += 4;
  };
  auto field16 = [&](uint16_t* v) {
    if (at + 2 <= size) in.ReadLWORD(v), at += 2;
  };
  field32(reinterpret_cast<uint32_t*>(&width));
  field32(reinterpret_cast<uint32_t*>(&height));
  field16(&planes);
  field16(&bitCount);
  field32(&compression);
  field32(&imageSize);
  field32(reinterpret_cast<uint32_t*>(&xPelsPerMeter));
  field32(reinterpret_cast<uint32_t*>(&yPelsPerMeter));
  field32(&clrUsed);
  field32(&clrImportant);
  field32(&redMask);
  field32(&greenMask);
  field32(&blueMask);
  field32(&alphaMask);
  field32(&csType);
  for (uint32_t& e : endpoints) field32(&e);
  field32(&gammaRed);
  field32(&gammaGreen);
  field32(&gammaBlue);
  field32(&intent);
  field32(&profileData);
  field32(&profileSize);
  field32(&reserved);
  // A header longer than the fields known here is skipped with a relative seek, which leaves the
  // stream at the header's end.
  if (size > at) in.SetPos(static_cast<int32_t>(std::min<uint32_t>(size - at, INT32_MAX)), 1);
  return in.GetError();
}

int32_t ZVPict_BMP_BitmapInfoHeader::Serialize(obstream& out) const {
  // These fields come to exactly 40 bytes, matching the kInfoHeaderSize that the writer declares.
  out.WriteDWORD(size);
  out.WriteLONG(width);
  out.WriteLONG(height);
  out.WriteWORD(planes);
  out.WriteWORD(bitCount);
  out.WriteDWORD(compression);
  out.WriteDWORD(imageSize);
  out.WriteLONG(xPelsPerMeter);
  out.WriteLONG(yPelsPerMeter);
  out.WriteDWORD(clrUsed);
  return out.WriteDWORD(clrImportant);
}

// ---------------------------------------------------------------- reading

int32_t ZVPict_BMP_Read(const void* source, int32_t openMode, ZVPictDataReader* reader) {
  BReadStream* s = BReadStream::Open(source, openMode);
  if (!s) return kZVBMPErrOpen;
  const int32_t r = ZVPict_BMP_Read(*s, reader);
  s->Close(false);
  return r;
}

int32_t ZVPict_BMP_Read(BReadStream& in, ZVPictDataReader* reader) {
  // The pixel offset counts from the start of the bitmap, which need not be the start of the
  // stream.
  const int32_t start = in.GetPos();
  ZVPict_BMP_BitmapHeader file;
  if (int32_t e = file.Unserialize(in)) return e;
  ZVPict_BMP_BitmapInfoHeader info;
  if (int32_t e = info.Unserialize(in)) return e;

  // The colour table; more than 256 entries give their first 256.
  uint32_t colours = info.clrUsed;
  // Zero stands for a full table at the indexed depths: 4 bits give 16 entries.
  if (colours == 0 && (info.bitCount == 1 || info.bitCount == 4 || info.bitCount == 8)) colours = 1u << info.bitCount;
  ZVPalette* palette = nullptr;
  if (colours != 0) {
    palette = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
    const uint32_t n = std::min<uint32_t>(colours, ZVPalette::kMaxColors);
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t quad[4] = {};
      // Entries are stored blue, green, red and a fourth byte that is not used. They are read even
      // if the palette could not be allocated, so the stream still advances.
      in.Read(quad, 4);
      if (palette) palette->SetRGB(static_cast<int32_t>(i), quad[2], quad[1], quad[0]);
    }
  }
  const uint32_t format = FormatOf(info);

  // The rows start at the pixel-data offset, whatever lies between.
  if (file.offset != 0) in.SetPos(start + static_cast<int32_t>(std::min<uint32_t>(file.offset, INT32_MAX - 1)), 0);

  // Top-down files have a negative height.
  const bool topDown = info.height < 0;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart. The
  // check against INT32_MAX below then refuses it.
  const int64_t height = topDown ? -static_cast<int64_t>(info.height) : info.height;
  // Rows are rounded up to 32 bits: 5 pixels at 24 bits are 120 bits, which take 16 bytes.
  const int64_t rowBytes = ((static_cast<int64_t>(info.width) * info.bitCount + 31) / 32) * 4;
  const bool readRows = info.compression == 0 &&
                        (info.bitCount == 1 || info.bitCount == 4 || info.bitCount == 8 || info.bitCount == 24 ||
                         info.bitCount == 32);
  const int32_t remaining = in.RemainingSize();
  // Refuses sizes the source cannot hold before memory is set aside for them. Dividing the
  // remaining bytes by the height avoids a product that could overflow. For a source of unknown
  // length a shortage shows up as a failed row read instead.
  if (info.width <= 0 || height == 0 || height > INT32_MAX || rowBytes > INT32_MAX ||
      (readRows && remaining != BReadStream::kUnknownLength && rowBytes > remaining / height)) {
    delete palette;
    return kZVBMPErrBadSize;
  }

  int32_t result = 0;
  if (reader) {
    if (reader->CreateDestination(kZVPictBMP, info.width, static_cast<int32_t>(height), format, palette, nullptr) != 0)
      result = kZVBMPErrBadSize;
    else
      reader->SetPalette(palette);
  }
  if (result == 0 && readRows) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    // 1- and 4-bit rows are unpacked to one byte per pixel.
    const bool packed = info.bitCount < 8;
    // Stays empty for the other depths, whose rows are passed on as they are.
    std::vector<uint8_t> pixels(packed ? static_cast<size_t>(info.width) : 0);
    const int32_t rowFormat = static_cast<int32_t>(format);
    for (int64_t i = 0; i < height && in.GetError() == 0; ++i) {
      // Rows of a memory source are taken where they lie.
      const uint8_t* data = in.ReadInPlace(static_cast<int32_t>(rowBytes));
      // Null means that the row cannot be used in place, so it is read into the buffer.
      if (!data) {
        if (in.Read(row.data(), static_cast<int32_t>(rowBytes)) != rowBytes) {
          result = kZVBMPErrTruncated;
          break;
        }
        data = row.data();
      }
      // Without a reader the rows are still consumed, so a truncated file is reported all the
      // same.
      if (!reader) continue;
      // In a bottom-up file of 10 rows the first one stored is row 9.
      const int32_t y = static_cast<int32_t>(topDown ? i : height - 1 - i);
      if (packed) {
        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted down by 4 and
        // pixel 1 by 0; at 1 bit, pixel 9 is byte 1 shifted by 6.
        const int32_t bits = info.bitCount, perByte = 8 / bits, mask = (1 << bits) - 1;
        for (int32_t x = 0; x < info.width; ++x)
          pixels[static_cast<size_t>(x)] =
              static_cast<uint8_t>((data[x / perByte] >> (8 - bits * (x % perByte + 1))) & mask);
        data = pixels.data();
      }
      reader->ReadScanline(data, y, info.width, rowFormat, palette);
    }
  }
  if (result == 0) result = in.GetError();
  // Also called when creating the destination failed, so a reader must accept a close without a
  // picture.
  if (reader) reader->CloseDestination(result);
  // The reader has only borrowed the palette; one that wants to keep it must copy it, as
  // ZVPictStdReader does.
  delete palette;
  return result;
}

// ---------------------------------------------------------------- writing

int32_t ZVPict_BMP_Write(obstream& out, ZVOffport* o) {
  if (!o) return out.GetError();
  const int32_t w = o->GetWidth(), h = o->GetHeight(), n = o->GetDepth();
  const bool indexed = n <= 8;
  // Every other depth is written as 24-bit rows.
  const int32_t bits = indexed ? n : 24;
  const int32_t rowBytes = ((w * bits + 31) / 32) * 4;

  ZVPict_BMP_BitmapHeader file;
  file.type = kBM;
  file.fileSize = static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize + (n == 8 ? 1024 : 0) + h * rowBytes);
  // The 8-bit form has 256 entries of 4 bytes between headers and rows: 14 + 40 + 1024 = 1078.
  // Without them the rows start at 54.
  file.offset = n == 8 ? 1078 : 54;
  file.Serialize(out);

  ZVPict_BMP_BitmapInfoHeader info;
  info.size = kInfoHeaderSize;
  info.width = w;
  info.height = h;
  info.planes = 1;
  info.bitCount = static_cast<uint16_t>(bits);
  info.xPelsPerMeter = info.yPelsPerMeter = 1;
  info.clrUsed = indexed ? (n == 8 ? 256u : 1u << n) : 0;
  info.Serialize(out);

  if (n == 8) {
    const ZVPalette* p = o->GetPalette();
    // Stands in when the offport has no palette, so the table still has its full length.
    const ZVPalette cleared(ZVPalette::kMaxColors);
    for (int32_t i = 0; i < 256; ++i) {
      uint8_t quad[4] = {};
      const ZVPalette* src = p ? p : &cleared;
      // RGB palettes give their bytes directly, while other formats are converted by IndexToRGB.
      // Entries beyond the palette's count are written as zeros.
      if (i < src->GetCount() && src->GetFormat() == ZVPalette::kFormatRGB) {
        const uint8_t* e = src->GetEntry(i);
        quad[0] = e[2], quad[1] = e[1], quad[2] = e[0];
      } else if (i < src->GetCount()) {
        const uint32_t rgb = src->IndexToRGB(i);
        quad[0] = static_cast<uint8_t>(rgb), quad[1] = static_cast<uint8_t>(rgb >> 8),
        quad[2] = static_cast<uint8_t>(rgb >> 16);
      }
      out.Write(quad, 4);
    }
  }

  if (!o->Lock()) return out.GetError();
  // Zeroed once: the pixel copies stop before the padding, which therefore stays zero in the rows
  // written.
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
  const int32_t format = o->GetPixFormat();
  // A positive height in the header means bottom-up, so the last row goes out first.
  for (int32_t y = h - 1; y >= 0 && out.GetError() == 0; --y) {
    const uint8_t* src = o->GetSurfacePtr(0, y);
    if (indexed || n == 24) {
      std::memcpy(row.data(), src, static_cast<size_t>(w) * o->BytesPerPixel());
    } else if (n == 16) {
      for (int32_t x = 0; x < w; ++x) {
        uint16_t v;
        std::memcpy(&v, src + 2 * x, 2);
        Expand16(v, format, &row[static_cast<size_t>(3 * x)]);
      }
    } else {
      // Keeps the first three bytes of a 4-byte pixel and drops the fourth.
      for (int32_t x = 0; x < w; ++x) std::memcpy(&row[static_cast<size_t>(3 * x)], src + 4 * x, 3);
    }
    out.Write(row.data(), rowBytes);
  }
  o->Unlock();
  return out.GetError();
}

int32_t ZVPict_BMP_Write(const ZVString* name, ZVOffport* o) {
  // The answer 1 covers both a missing name and a file that could not be opened; after that the
  // stream's own error is returned.
  if (!name) return 1;
  obstream out(*name);
  if (!out.is_open()) return 1;
  return ZVPict_BMP_Write(out, o);
}
