// ILBM and PBM pictures: reader, palette reader, PBM writer, snapshots.

#include "zvlbm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "breadstream.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvstring.h"

namespace {

// Reads ILBM and PBM pictures chunk by chunk and hands them row by row to a scan procedure, reads
// just their palette, and writes PBM files and numbered snapshots. ReadLBM walks the chunks up to
// BODY, where ReadBody turns each row into one byte per pixel. After a successful begin call the
// scan procedure gets the rows, then either an error call or the palette call, if wanted, and the
// end call. Chunk positions are absolute, so a handler may read less than its chunk holds. Writing
// puts down a header, then the packed rows, then the header again with the real body length.
const uint32_t kFORM = ZVMakeID("FORM");
const uint32_t kILBM = ZVMakeID("ILBM");
const uint32_t kPBM = ZVMakeID("PBM ");
const uint32_t kBMHD = ZVMakeID("BMHD");
const uint32_t kCMAP = ZVMakeID("CMAP");
const uint32_t kBODY = ZVMakeID("BODY");
constexpr int32_t kBMHDSize = 20;
constexpr int32_t kCMAPBytes = 768;
// Everything WriteHeader puts before the pixels: 12 bytes of form header, 8 + 20 for BMHD, 8 + 768
// for CMAP and 8 for the start of BODY.
constexpr int32_t kHeaderBytes = 824;

// Identifiers are compared as their four characters in file order.
inline uint32_t IDAt(const uint8_t* b) { return ZVGetLE32(b); }

struct Bmhd {
  uint16_t width = 0, height = 0;
  uint8_t planes = 0, masking = 0, compression = 0;
};

struct Chunk {
  uint32_t id = 0;
  uint32_t size = 0;
  int64_t data = 0;  // stream position of the data
  // Where the next chunk starts: after the data and its pad byte.
  int64_t Next() const { return data + size + (size & 1); }
};

// The id keeps file order while the size is big-endian. A short read returns false, which is how
// the chunk loops notice the end of the file.
bool ReadChunk(BReadStream* s, Chunk* c) {
  uint8_t b[8];
  if (s->Read(b, 8) != 8) return false;
  c->id = IDAt(b);
  c->size = ZVGetBE32(b + 4);
  c->data = s->GetPos();
  return true;
}

// False when the next chunk lies beyond what a stream position can hold.
bool SkipTo(BReadStream* s, int64_t pos) {
  if (pos > INT32_MAX) return false;
  s->SetPos(static_cast<int32_t>(pos), 0);
  return true;
}

// The form header: "FORM", a size, "ILBM" or "PBM ". The form type, or 0.
uint32_t ReadForm(BReadStream* s) {
  uint8_t b[12];
  // The form's own size field, bytes 4 to 7, is read but not used; the chunk loops end at the
  // stream's end instead.
  if (s->Read(b, 12) != 12 || IDAt(b) != kFORM) return 0;
  const uint32_t form = IDAt(b + 8);
  return form == kILBM || form == kPBM ? form : 0;
}

// Reads or decompresses len bytes of one row into dst; remaining counts the
// body bytes left. False when a byte-run packet passes the row's end.
bool ReadRow(BReadStream* s, uint8_t* dst, int32_t len, bool compressed, int64_t* remaining) {
  if (!compressed) {
    // A body shorter than the row fills just its first part; the rest of dst keeps what the caller
    // had there.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(len, *remaining));
    s->Read(dst, n);
    *remaining -= n;
    return true;
  }
  int32_t done = 0;
  while (done < len && *remaining > 0) {
    // The control byte is signed: 0 to 127 is followed by that many plus one literal bytes, -1 to
    // -127 by one byte to repeat, and -128 does nothing. For example 0xFD is -3, so the next byte
    // is written 1 + 3 = 4 times.
    const int32_t n = static_cast<int8_t>(s->GetBYTE());
    *remaining -= 1;
    if (n >= 0) {
      const int32_t count = n + 1;
      // The check comes before the read, so a packet can't write past len. Packets therefore may
      // not run on from one row or plane into the next.
      if (done + count > len) return false;
      s->Read(dst + done, count);
      *remaining -= count;
      done += count;
    } else if (n != -128) {
      const int32_t count = 1 - n;
      if (done + count > len) return false;
      std::memset(dst + done, s->GetBYTE(), static_cast<size_t>(count));
      *remaining -= 1;
      done += count;
    }
  }
  return true;
}

// The body's rows through the scan procedure; false for a refused row.
bool ReadBody(BReadStream* s, const Chunk& body, const Bmhd& h, uint32_t form, ZVPictScanProc scanProc) {
  const int32_t w = h.width, n = h.planes;
  const int32_t planeBytes = (w + 7) / 8;
  const bool pbm = form == kPBM;
  const int32_t readLen = pbm ? w : planeBytes;
  // One pixel per byte either way; rows of the pixel buffer are even.
  const int32_t rowLen = std::min((w + 1) & ~1, kLBMMaxRowBytes);
  // Both row buffers have this fixed size, so wider pictures must be refused before anything is
  // read into them.
  if (w > kLBMMaxRowBytes) return false;
  // Starts as zeros, as pixels does, so an empty body yields rows of zeros.
  uint8_t plane[kLBMMaxRowBytes] = {};
  uint8_t pixels[kLBMMaxRowBytes] = {};
  const int32_t left = s->RemainingSize();
  // The chunk's size may claim more than the stream holds, so the smaller of the two counts.
  int64_t remaining = std::min<int64_t>(body.size, left < 0 ? 0 : left);
  // With masking 1 each row carries one more plane after the colour planes. It has to be read to
  // reach the next row: 4 planes with a mask make 5 reads.
  const int32_t rowsPlanes = n + (h.masking == 1 ? 1 : 0);
  for (int32_t y = 0; y < h.height; ++y) {
    // Once the body is used up, rows repeat the last decoded one.
    if (remaining > 0) {
      if (pbm) {
        // If the body ends inside a row, the rest of plane still holds the row before it, which
        // then shows in the tail.
        if (!ReadRow(s, plane, readLen, h.compression != 0, &remaining)) return false;
        std::memcpy(pixels, plane, static_cast<size_t>(readLen));
      } else {
        // The planes are ORed into pixels bit by bit, so the previous row must be cleared first.
        std::memset(pixels, 0, sizeof pixels);
        for (int32_t p = 0; p < rowsPlanes; ++p) {
          std::memset(plane, 0, static_cast<size_t>(readLen));
          if (!ReadRow(s, plane, readLen, h.compression != 0, &remaining)) return false;
          if (p >= n || p >= 8) continue;  // the mask plane, or bits a byte cannot hold
          // The leftmost pixel is the top bit of a byte: x = 10 tests byte 1 with mask 0x20. Plane
          // p supplies bit p of the pixel.
          for (int32_t x = 0; x < w; ++x)
            if (plane[x >> 3] & (0x80 >> (x & 7))) pixels[x] = static_cast<uint8_t>(pixels[x] | (1 << p));
        }
      }
    }
    if (scanProc) scanProc(kZVScanRow, pixels, y, rowLen, 1, 8);
  }
  return true;
}

// ---- writing

bool WriteAll(int32_t handle, const void* bytes, int32_t count) {
  return ZVFileSystem::Instance()->Write(handle, bytes, count) == count;
}

// SaveOffportToLBM calls this twice, first with length 0 to hold the place and then with the real
// length. Both calls must write the same number of bytes, or the second would overwrite pixels.
bool WriteHeader(int32_t handle, ZVOffport* o, uint32_t bodyLength) {
  std::vector<uint8_t> b(kHeaderBytes, 0);
  uint8_t* p = b.data();
  auto id = [&](const char* s) {
    std::memcpy(p, s, 4);
    p += 4;
  };
  auto be32 = [&](uint32_t v) {
    ZVPutBE32(p, v);
    p += 4;
  };
  auto be16 = [&](uint16_t v) {
    ZVPutBE16(p, v);
    p += 2;
  };
  auto byte = [&](uint8_t v) { *p++ = v; };
  const uint16_t w = static_cast<uint16_t>(o->GetWidth()), h = static_cast<uint16_t>(o->GetHeight());
  id("FORM");
  // The form size leaves out its own id and size field: a body of 1000 bytes gives 816 + 1000 =
  // 1816.
  be32(kHeaderBytes - 8 + bodyLength);
  id("PBM ");
  id("BMHD");
  be32(kBMHDSize);
  be16(w);
  be16(h);
  be16(0);
  be16(0);
  byte(8);   // planes
  byte(0);   // masking
  byte(1);   // byte-run compression
  byte(0);   // pad
  be16(0);   // transparent colour
  byte(10);  // aspect
  byte(11);
  be16(w);
  be16(h);
  id("CMAP");
  be32(kCMAPBytes);
  const ZVPalette* pal = o->GetPalette();
  for (int32_t i = 0; i < 256; ++i) {
    // Entries the palette doesn't have, or all 256 without a palette, become a grey ramp in which
    // entry i is (i, i, i).
    uint8_t r = static_cast<uint8_t>(i), g = r, bl = r;
    if (pal && i < pal->GetCount()) {
      const uint32_t rgb = pal->IndexToRGB(i);
      r = static_cast<uint8_t>(rgb >> 16), g = static_cast<uint8_t>(rgb >> 8), bl = static_cast<uint8_t>(rgb);
    }
    byte(r);
    byte(g);
    byte(bl);
  }
  id("BODY");
  be32(bodyLength);
  return WriteAll(handle, b.data(), kHeaderBytes);
}

// ByteRun1 of one row into out.
void PackRow(const uint8_t* row, int32_t w, std::vector<uint8_t>* out) {
  int32_t x = 0;
  while (x < w) {
    if (x + 1 < w && row[x] == row[x + 1]) {
      // Stopping at 128 makes the lowest control byte -127, so the no-operation value -128 is not
      // produced.
      int32_t n = 2;
      while (x + n < w && n < 128 && row[x + n] == row[x]) ++n;
      out->push_back(static_cast<uint8_t>(-(n - 1)));
      out->push_back(row[x]);
      x += n;
    } else {
      // A literal ends before three equal bytes in a row.
      int32_t n = 1;
      while (x + n < w && n < 127 && !(x + n + 2 < w && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]))
        ++n;
      out->push_back(static_cast<uint8_t>(n - 1));
      out->insert(out->end(), row + x, row + x + n);
      x += n;
    }
  }
}

}  // namespace

// Returns what the scan procedure gives for its end call. Without a scan procedure made stays
// false and the result is null.
void* ReadLBM(const void* name, int32_t flags, ZVPictScanProc scanProc, void** palette) {
  BReadStream* s = BReadStream::Open(name, flags);
  if (!s) return nullptr;
  // Colours stay black where the file gives none.
  uint8_t cmap[kCMAPBytes] = {};
  Bmhd h;
  bool haveHeader = false, made = false, failed = false;
  const uint32_t form = ReadForm(s);
  Chunk c;
  while (form && !failed && ReadChunk(s, &c)) {
    // Only the first BMHD counts; a later one is skipped like an unknown chunk.
    if (c.id == kBMHD && !haveHeader) {
      uint8_t b[kBMHDSize];
      if (s->Read(b, kBMHDSize) != kBMHDSize) break;
      h.width = ZVGetBE16(b);
      h.height = ZVGetBE16(b + 2);
      h.planes = b[8];
      h.masking = b[9];
      h.compression = b[10];
      haveHeader = true;
      // Rows of more pixels than the row buffers hold are refused.
      if (h.width > kLBMMaxRowBytes) break;
      if (scanProc) {
        made = scanProc(kZVScanBegin, nullptr, h.height, h.width, kZVPictLBM, 8) != nullptr;
        if (!made) break;
      }
    } else if (c.id == kCMAP) {
      // A short map fills just the first colours and a longer one is cut at 256. The skip below
      // goes by the chunk's size, not by what was read here.
      s->Read(cmap, static_cast<int32_t>(std::min<uint32_t>(c.size, kCMAPBytes)));
    } else if (c.id == kBODY) {
      // The rows can't be sized without a header, so BODY has to come after BMHD.
      if (!haveHeader) break;
      failed = !ReadBody(s, c, h, form, made ? scanProc : nullptr);
      break;
    }
    if (!SkipTo(s, c.Next())) break;
  }
  s->Close(false);
  // No begin call succeeded, so the scan procedure has nothing to undo and gets no error call.
  if (!made) return nullptr;
  if (failed || !haveHeader || h.width > kLBMMaxRowBytes) {
    scanProc(kZVScanError, nullptr, 0, 0, 0, 0);
    return nullptr;
  }
  if (palette) *palette = scanProc(kZVScanPalette, cmap, 0, 0, 0, 256);
  return scanProc(kZVScanEnd, nullptr, h.height, h.width, 1, 8);
}

// Looks for the first CMAP and needs neither BMHD nor BODY. Returns null when there is none; a
// short map leaves the remaining colours black. The caller gets a new palette.
ZVPalette* ReadLBMPalette(const void* name, int32_t flags) {
  BReadStream* s = BReadStream::Open(name, flags);
  if (!s) return nullptr;
  uint8_t cmap[kCMAPBytes] = {};
  bool found = false;
  Chunk c;
  if (ReadForm(s)) {
    while (!found && ReadChunk(s, &c)) {
      if (c.id == kCMAP) {
        s->Read(cmap, static_cast<int32_t>(std::min<uint32_t>(c.size, kCMAPBytes)));
        found = true;
      } else if (!SkipTo(s, c.Next())) {
        break;
      }
    }
  }
  s->Close(false);
  if (!found) return nullptr;
  ZVPalette* p = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
  if (p)
    for (int32_t i = 0; i < 256; ++i) p->SetRGB(i, cmap[3 * i], cmap[3 * i + 1], cmap[3 * i + 2]);
  return p;
}

bool SaveOffportToLBM(const ZVString& name, ZVOffport* offport) {
  if (!offport) return false;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Create(name, 1);
  if (handle < 0) {
    ErrorMsg("Can't create '%s'.\n", name._trueDataPtr());
    return false;
  }
  // Each write failure after the file was created goes through here, so that the handle is closed.
  auto fail = [&]() {
    ErrorMsg("Write error on '%s'", name._trueDataPtr());
    fs->Close(handle);
    return false;
  };
  if (!WriteHeader(handle, offport, 0)) return fail();

  const int32_t w = offport->GetWidth();
  uint32_t body = 0;
  std::vector<uint8_t> packed;
  offport->Lock();
  for (int32_t y = 0; y < offport->GetHeight(); ++y) {
    packed.clear();
    PackRow(offport->GetSurfacePtr(0, y), std::min(w, offport->GetRowbytes()), &packed);
    if (!WriteAll(handle, packed.data(), static_cast<int32_t>(packed.size()))) {
      // The lock must be given back here as well, since fail knows nothing of it.
      offport->Unlock();
      return fail();
    }
    body += static_cast<uint32_t>(packed.size());
  }
  offport->Unlock();
  // Chunks start at even positions. The pad byte is counted in body, so both sizes in the final
  // header include it.
  if (body & 1) {
    const uint8_t pad = 0;
    if (!WriteAll(handle, &pad, 1)) return fail();
    ++body;
  }
  if (fs->Seek(handle, 0, 0) != 0 || !WriteHeader(handle, offport, body)) return fail();
  fs->Close(handle);
  return true;
}

void ScreenSnapShot() {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  for (int32_t i = 0; i < 100; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "snap%02d", static_cast<int>(i));
    ZVString name(text);
    fs->SetExt(name, ZVString("LBM"), 1);
    // Takes the first free name from snap00 to snap99. When all are in use, the last one is
    // written over.
    if (!fs->FileExists(name) || i == 99) {
      SaveOffportToLBM(name, gpActiveOffport);
      return;
    }
  }
}
