// FLIC animation files: the open file, frame positioning, the chunk
// decoders and the FLC writer.

#include "zvflic.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "breadstream.h"
#include "bstream.h"
#include "zvendian.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpict.h"

namespace {

// A chunk header is a 4-byte size that counts the header itself, then a 2-byte type. A frame
// header is those 6 bytes, a 2-byte sub-chunk count and 8 more bytes, which the writer fills with
// zeros.
constexpr int32_t kChunkHeaderSize = 6;
constexpr int32_t kFrameHeaderSize = 16;

// Each field is picked from its fixed byte offset instead of copying the block over the struct, so
// neither struct padding nor host byte order matters. The last field ends at 88 + 40 = 128 bytes.
// FlicHeader_Serialize writes the same fields in the same order, so a layout change has to be made
// in both.
void UnpackHeader(const uint8_t* b, FlicHeader* h) {
  h->size = ZVGetLE32(b);
  h->magic = ZVGetLE16(b + 4);
  h->frames = ZVGetLE16(b + 6);
  h->width = ZVGetLE16(b + 8);
  h->height = ZVGetLE16(b + 10);
  h->depth = ZVGetLE16(b + 12);
  h->flags = ZVGetLE16(b + 14);
  h->speed = ZVGetLE32(b + 16);
  h->reserved1 = ZVGetLE16(b + 20);
  h->created = ZVGetLE32(b + 22);
  h->creator = ZVGetLE32(b + 26);
  h->updated = ZVGetLE32(b + 30);
  h->updater = ZVGetLE32(b + 34);
  h->aspectX = ZVGetLE16(b + 38);
  h->aspectY = ZVGetLE16(b + 40);
  std::memcpy(h->reserved2, b + 42, 38);
  h->frame1 = ZVGetLE32(b + 80);
  h->frame2 = ZVGetLE32(b + 84);
  std::memcpy(h->reserved3, b + 88, 40);
}

// The decoders below see one sub-chunk's data and the frame's offport;
// every write is clipped to the frame, every read to the data.
struct Frame {
  ZVOffport* o;
  int32_t w, h;
  // Row does not check y: each decoder compares y with h before it asks for a row.
  uint8_t* Row(int32_t y) const { return o->GetSurfacePtr(0, y); }
};

// The data is a packet count, then packets of a skip byte, a count byte and that many RGB triples.
// shift 2 widens 6-bit components to 8 bits, so 63 becomes 252. Data that ends early keeps the
// colours read so far, and the palette is still refreshed.
void DecodeColor(const Frame& f, const uint8_t* d, int32_t len, int32_t shift) {
  ZVPalette* pal = f.o->GetPalette();
  if (len < 2 || !pal) return;
  const int32_t packets = ZVGetLE16(d);
  int32_t pos = 2, index = 0;
  for (int32_t p = 0; p < packets && pos + 2 <= len; ++p) {
    // The skip is relative to where the last packet ended: after 10 colours from entry 0, a skip
    // of 5 continues at entry 15.
    index += d[pos];
    int32_t count = d[pos + 1];
    pos += 2;
    if (count == 0) count = 256;
    for (int32_t c = 0; c < count; ++c, ++index) {
      if (pos + 3 > len) {
        f.o->RefreshPalette();
        return;
      }
      // Colours past entry 255 are dropped but their bytes are still consumed, which keeps pos in
      // step with the next packet.
      if (index <= 255)
        pal->SetRGB(index, static_cast<uint8_t>(d[pos] << shift), static_cast<uint8_t>(d[pos + 1] << shift),
                    static_cast<uint8_t>(d[pos + 2] << shift));
      pos += 3;
    }
  }
  f.o->RefreshPalette();
}

void DecodeBlack(const Frame& f) {
  for (int32_t y = 0; y < f.h; ++y) std::memset(f.Row(y), 0, static_cast<size_t>(f.w));
}

// Rows are stored back to back, w bytes each with no padding. If the data runs out, the remaining
// pixels keep the previous frame's content.
void DecodeLiteral(const Frame& f, const uint8_t* d, int32_t len) {
  int32_t pos = 0;
  for (int32_t y = 0; y < f.h && pos < len; ++y) {
    const int32_t n = std::min(f.w, len - pos);
    std::memcpy(f.Row(y), d + pos, static_cast<size_t>(n));
    pos += n;
  }
}

// A positive count repeats one byte and a negative count copies that many literal bytes.
// DecodeLineDelta uses the opposite signs. A zero count moves x nowhere but still uses up a byte,
// so the loop ends with the data.
void DecodeByteRun(const Frame& f, const uint8_t* d, int32_t len) {
  int32_t pos = 0;
  for (int32_t y = 0; y < f.h && pos < len; ++y) {
    uint8_t* row = f.Row(y);
    ++pos;  // the packet count: rows end by their width
    int32_t x = 0;
    while (x < f.w && pos < len) {
      const int32_t c = static_cast<int8_t>(d[pos++]);
      if (c > 0) {
        if (pos >= len) return;
        const uint8_t v = d[pos++];
        // The write is clipped while x advances by the full count: with w 320, x 300 and c 50, 20
        // bytes are set and x becomes 350, which ends the row.
        std::memset(row + x, v, static_cast<size_t>(std::min(c, f.w - x)));
        x += c;
      } else if (c < 0) {
        const int32_t n = std::min(-c, len - pos);
        std::memcpy(row + x, d + pos, static_cast<size_t>(std::min(n, f.w - x)));
        pos += n;
        x -= c;
      }
    }
  }
}

// The data starts with the first changed row and the number of rows. Each row then has a packet
// count and packets of a column skip and a signed size. Pixels that no packet covers stay as the
// previous frame left them.
void DecodeLineDelta(const Frame& f, const uint8_t* d, int32_t len) {
  if (len < 4) return;
  int32_t y = ZVGetLE16(d);
  const int32_t lines = ZVGetLE16(d + 2);
  int32_t pos = 4;
  for (int32_t l = 0; l < lines && y < f.h && pos < len; ++l, ++y) {
    uint8_t* row = f.Row(y);
    const int32_t packets = d[pos++];
    int32_t x = 0;
    for (int32_t p = 0; p < packets; ++p) {
      if (pos + 2 > len) return;
      x += d[pos];
      const int32_t size = static_cast<int8_t>(d[pos + 1]);
      pos += 2;
      if (size > 0) {
        // The packet's bytes are consumed even when x is already past the right edge, because the
        // next packet starts behind them.
        const int32_t n = std::min(size, len - pos);
        if (x < f.w) std::memcpy(row + x, d + pos, static_cast<size_t>(std::min(n, f.w - x)));
        pos += n;
        x += size;
      } else if (size < 0) {
        if (pos >= len) return;
        const uint8_t v = d[pos++];
        if (x < f.w) std::memset(row + x, v, static_cast<size_t>(std::min(-size, f.w - x)));
        x -= size;
      }
    }
  }
}

// The line count covers rows that carry packets. Rows passed over by a skip word are not counted,
// which is why y moves separately from l.
void DecodeWordDelta(const Frame& f, const uint8_t* d, int32_t len) {
  if (len < 2) return;
  const int32_t lines = ZVGetLE16(d);
  int32_t pos = 2, y = 0;
  for (int32_t l = 0; l < lines; ++l, ++y) {
    int32_t packets = -1;
    // Several control words may precede a row. The loop ends at the first word whose top two bits
    // are clear, and that word is the packet count, possibly 0.
    while (packets < 0) {
      if (pos + 2 > len) return;
      const uint16_t word = ZVGetLE16(d + pos);
      pos += 2;
      switch (word & 0xC000) {
        case 0xC000:  // rows to skip, as a negative number
          // The word is negative as a signed value, so subtracting it moves down: 0xFFFD is -3 and
          // skips three rows.
          y -= static_cast<int16_t>(word);
          break;
        case 0x8000:  // the row's last pixel
          // Packets write pixels in pairs, so an odd width needs its last pixel stored separately.
          // An earlier skip may already have moved y below the frame, hence the row test.
          if (y < f.h && f.w > 0) f.Row(y)[f.w - 1] = static_cast<uint8_t>(word);
          break;
        case 0x0000:
          packets = word;
          break;
        default:  // undefined in the format
          return;
      }
    }
    // This is tested after the control words because they may have moved y.
    if (y >= f.h) return;
    uint8_t* row = f.Row(y);
    int32_t x = 0;
    for (int32_t p = 0; p < packets; ++p) {
      if (pos + 2 > len) return;
      x += d[pos];
      const int32_t c = static_cast<int8_t>(d[pos + 1]);
      pos += 2;
      if (c > 0) {
        // Counts are in two-byte words: c = 5 stands for 10 pixels.
        const int32_t n = std::min(2 * c, len - pos);
        if (x < f.w) std::memcpy(row + x, d + pos, static_cast<size_t>(std::min(n, f.w - x)));
        pos += n;
        x += 2 * c;
      } else if (c < 0) {
        if (pos + 2 > len) return;
        const uint8_t a = d[pos], b = d[pos + 1];
        pos += 2;
        for (int32_t i = 0; i < -c && x < f.w; ++i) {
          // A pair can straddle the right edge. At x = w - 1 only its first byte is stored, and x
          // is then brought back from w + 1 to w.
          row[x++] = a;
          if (x < f.w) row[x] = b;
          ++x;
        }
        if (x >= f.w) x = f.w;
      }
    }
  }
}

// A type not listed here is ignored and the frame stays valid. DecodeFrame passes on just the
// types that IsDataChunk accepts, so a new decoder needs an entry in both.
void DecodeData(const Frame& f, uint16_t type, const uint8_t* d, int32_t len) {
  switch (type) {
    case kFlicColor256:
      DecodeColor(f, d, len, 0);
      break;
    case kFlicColor64:
      DecodeColor(f, d, len, 2);
      break;
    case kFlicBlack:
      DecodeBlack(f);
      break;
    case kFlicLiteral:
      DecodeLiteral(f, d, len);
      break;
    case kFlicByteRun:
      DecodeByteRun(f, d, len);
      break;
    case kFlicLineDelta:
      DecodeLineDelta(f, d, len);
      break;
    case kFlicWordDelta:
      DecodeWordDelta(f, d, len);
      break;
    default:
      break;
  }
}

bool IsDataChunk(uint16_t type) {
  return type == kFlicColor256 || type == kFlicColor64 || type == kFlicLiteral || type == kFlicByteRun ||
         type == kFlicLineDelta || type == kFlicWordDelta;
}

// The frame's sub-chunks, from just behind its header to end. False when
// one is malformed or cannot be read: the frame is then not complete.
bool DecodeFrame(FlicFile* file, const Frame& f, int32_t subChunks, int64_t end) {
  BReadStream* s = file->stream;
  std::vector<uint8_t> data;
  for (int32_t i = 0; i < subChunks; ++i) {
    // Positions are kept in 64 bits because size is an unsigned 32-bit value from the file, and at
    // + size could overflow an int32_t.
    const int64_t at = s->GetPos();
    uint8_t h[kChunkHeaderSize];
    if (at + kChunkHeaderSize > end || s->Read(h, kChunkHeaderSize) != kChunkHeaderSize) return false;
    const uint32_t size = ZVGetLE32(h);
    const uint16_t type = ZVGetLE16(h + 4);
    // A size below the header would never move on.
    if (size < kChunkHeaderSize || at + size > end) return false;
    const int32_t len = static_cast<int32_t>(size) - kChunkHeaderSize;
    if (IsDataChunk(type)) {
      // Never more than the stream still holds.
      if (len > s->RemainingSize()) return false;
      // The buffer grows to the largest sub-chunk of the frame and is reused, so its size may
      // exceed len. The decoders must go by len.
      if (data.size() < static_cast<size_t>(len)) data.resize(static_cast<size_t>(len));
      if (s->Read(data.data(), len) != len) return false;
      DecodeData(f, type, data.data(), len);
    } else if (type == kFlicBlack) {
      DecodeBlack(f);
    }
    // The next sub-chunk is found from the stored size and not from what was read, which also
    // steps over unknown types and a black chunk's body.
    s->SetPos(static_cast<int32_t>(at + size), 0);
  }
  return true;
}

// Decodes until frame target - 1 is the last decoded one.
bool DecodeUpTo(ZVPict* picture, FlicFile* f, int32_t target) {
  // lastFrame is the index of the last decoded frame, -1 before the first, so a target of 1
  // decodes frame 0 and a target of 0 decodes nothing. A successful ExpandFLICFrame may have
  // stepped over a chunk that is no frame, so the loop tests lastFrame and does not count calls.
  while (f->lastFrame < target - 1) {
    // Past the last frame ExpandFLICFrame returns 1 without doing anything, so the end has to be
    // noticed here.
    if (f->lastFrame + 1 >= f->header.frames) return false;
    const int32_t before = f->stream->GetPos();
    if (ExpandFLICFrame(picture) != 1) return false;
    // A chunk that moves nowhere would be read again for ever.
    if (f->stream->GetPos() <= before) return false;
  }
  return true;
}

// Position and lastFrame must change together, since decoding assumes that the stream stands
// behind frame lastFrame. The surface is not cleared.
void Rewind(FlicFile* f) {
  f->stream->SetPos(static_cast<int32_t>(std::min<uint32_t>(f->header.frame1, INT32_MAX)), 0);
  f->lastFrame = -1;
}

}  // namespace

// The returned FlicFile owns the stream, and CloseFLIC ends both. The stream is left just behind
// the header, and Rewind is what moves it to frame1.
FlicFile* OpenFLIC(const void* name, int32_t flags) {
  BReadStream* s = BReadStream::Open(name, flags);
  if (!s) return nullptr;
  uint8_t b[kFlicHeaderSize];
  // A short header read and a failed allocation both leave f null and share the cleanup below.
  FlicFile* f = s->Read(b, kFlicHeaderSize) == kFlicHeaderSize ? new (std::nothrow) FlicFile : nullptr;
  if (!f) {
    s->Close(false);
    return nullptr;
  }
  f->stream = s;
  f->lastFrame = -1;
  UnpackHeader(b, &f->header);
  return f;
}

void CloseFLIC(FlicFile** handle) {
  if (!handle || !*handle) return;
  if ((*handle)->stream) (*handle)->stream->Close(false);
  delete *handle;
  *handle = nullptr;
}

ZVPict* AllocFLICOffport(FlicFile* handle) {
  if (!handle) return nullptr;
  ZVPict* p = new (std::nothrow) ZVPict(handle->header.width, handle->header.height, 1, kZVPictFLC, handle);
  // Without a surface there is nothing to give a palette or decode into.
  ZVPalette* pal = p && p->GetOffport() ? new (std::nothrow) ZVPalette(ZVPalette::kMaxColors) : nullptr;
  if (!pal) {
    if (p) {
      // On failure the file remains the caller's, and ReadFLIC closes it itself. The picture is
      // therefore detached from it before being deleted.
      p->SetExtra(nullptr);
      delete p;
    }
    return nullptr;
  }
  p->GetOffport()->SetPalette(pal);
  return p;
}

// Reads one top-level chunk at the stream position and decodes it if it is a frame; other chunks
// are stepped over and also return 1. On failure lastFrame does not advance, but the surface may
// hold part of the frame.
int32_t ExpandFLICFrame(ZVPict* picture) {
  if (!picture || picture->GetType() != kZVPictFLC || !picture->GetExtra() || !picture->GetOffport()) return 0;
  FlicFile* f = static_cast<FlicFile*>(picture->GetExtra());
  if (f->lastFrame + 1 >= f->header.frames) return 1;
  BReadStream* s = f->stream;
  const int64_t p = s->GetPos();
  uint8_t h[kFrameHeaderSize];
  if (s->Read(h, kChunkHeaderSize) != kChunkHeaderSize) return 0;
  const uint32_t size = ZVGetLE32(h);
  const uint16_t type = ZVGetLE16(h + 4);
  // This bound makes the later casts of p + size to int32_t valid, in DecodeFrame as well.
  if (size < kChunkHeaderSize || p + size > INT32_MAX) return 0;
  if (type == kFlicFrame) {
    if (size < kFrameHeaderSize || s->Read(h + kChunkHeaderSize, kFrameHeaderSize - kChunkHeaderSize) !=
                                       kFrameHeaderSize - kChunkHeaderSize)
      return 0;
    ZVOffport* o = picture->GetOffport();
    const Frame frame{o, o->GetWidth(), o->GetHeight()};
    if (!DecodeFrame(f, frame, ZVGetLE16(h + 6), p + size)) return 0;
    // The frame counts only after all its sub-chunks were decoded.
    ++f->lastFrame;
  }
  s->SetPos(static_cast<int32_t>(p + size), 0);
  return 1;
}

// Prepares frame n to be the next one expanded, so the surface then shows frame n - 1. With
// lastFrame 4, n = 5 decodes nothing, n = 8 decodes frames 5 to 7, and n = 3 rewinds and decodes 0
// to 2.
int32_t SetFLICFramePos(ZVPict* picture, int32_t n) {
  if (!picture || picture->GetType() != kZVPictFLC || !picture->GetExtra()) return 0;
  FlicFile* f = static_cast<FlicFile*>(picture->GetExtra());
  if (n < 0 || n >= f->header.frames) return 0;
  // Frames can be deltas against the one before, so going back means starting again from the
  // first.
  if (n == 0 || n <= f->lastFrame) Rewind(f);
  return DecodeUpTo(picture, f, n) ? 1 : 0;
}

ZVPict* ReadFLIC(const void* name, int32_t flags) {
  FlicFile* f = OpenFLIC(name, flags);
  if (!f) return nullptr;
  ZVPict* p = AllocFLICOffport(f);
  if (!p) {
    CloseFLIC(&f);
    return nullptr;
  }
  // A file whose first frame cannot be completed gives no picture.
  if (!DecodeUpTo(p, f, 1)) {
    // The picture now holds the file as its extra, so the picture alone is deleted, without
    // CloseFLIC.
    delete p;
    return nullptr;
  }
  return p;
}

// ---------------------------------------------------------------- writing

int32_t FlicHeader_Serialize(obstream& out, const FlicHeader* h) {
  out.WriteDWORD(h->size);
  out.WriteWORD(h->magic);
  out.WriteWORD(h->frames);
  out.WriteWORD(h->width);
  out.WriteWORD(h->height);
  out.WriteWORD(h->depth);
  out.WriteWORD(h->flags);
  out.WriteDWORD(h->speed);
  out.WriteWORD(h->reserved1);
  out.WriteDWORD(h->created);
  out.WriteDWORD(h->creator);
  out.WriteDWORD(h->updated);
  out.WriteDWORD(h->updater);
  out.WriteWORD(h->aspectX);
  out.WriteWORD(h->aspectY);
  out.Write(h->reserved2, sizeof h->reserved2);
  out.WriteDWORD(h->frame1);
  out.WriteDWORD(h->frame2);
  return out.Write(h->reserved3, sizeof h->reserved3);
}

int32_t ZVPict_FLC_WritePalette(obstream& out, ZVOffport* o) {
  // 778 is the 6-byte chunk header, 2 bytes of packet count, 2 bytes of skip and count, and 256 *
  // 3 = 768 colour bytes.
  out.WriteDWORD(778);
  out.WriteWORD(kFlicColor256);
  out.WriteWORD(1);
  out.WriteBYTE(0);
  out.WriteBYTE(0);  // 256 colours
  const ZVPalette* pal = o ? o->GetPalette() : nullptr;
  for (int32_t i = 0; i < 256; ++i) {
    // The size written above is fixed, so all 256 entries are written. Those the palette lacks, or
    // all without a palette, become black.
    const uint32_t rgb = pal && i < pal->GetCount() ? pal->IndexToRGB(i) : 0;
    out.WriteBYTE(static_cast<uint8_t>(rgb >> 16));
    out.WriteBYTE(static_cast<uint8_t>(rgb >> 8));
    out.WriteBYTE(static_cast<uint8_t>(rgb));
  }
  return out.GetError();
}

int32_t ZVPict_FLC_WriteByteRun(obstream& out, ZVOffport* o) {
  if (!o) return out.GetError();
  const int32_t start = out.tellp();
  // The chunk's size is unknown until the rows are packed, so a zero holds its place and is
  // overwritten at the end.
  out.WriteDWORD(0);
  out.WriteWORD(kFlicByteRun);
  const int32_t w = o->GetWidth();
  std::vector<uint8_t> row(static_cast<size_t>(w));
  for (int32_t y = 0; y < o->GetHeight(); ++y) {
    // Frames are 8-bit: one byte per pixel.
    if (o->GetDepth() == 8) std::memcpy(row.data(), o->GetSurfacePtr(0, y), static_cast<size_t>(w));
    // The row's packet count is written as 0, and DecodeByteRun skips it.
    out.WriteBYTE(0);
    int32_t x = 0;
    while (x < w) {
      if (x + 1 < w && row[x] == row[x + 1]) {
        // Counts are signed bytes, so a run stops at 127: 300 equal pixels become runs of 127, 127
        // and 46.
        int32_t n = 2;
        while (x + n < w && n < 127 && row[x + n] == row[x]) ++n;
        out.WriteBYTE(static_cast<uint8_t>(n));
        out.WriteBYTE(row[x]);
        x += n;
      } else {
        // A literal run ends before two equal bytes, at the row's end or at 127.
        int32_t n = 1;
        while (x + n < w && n < 127 && !(x + n + 1 < w && row[x + n] == row[x + n + 1])) ++n;
        // A literal run is stored as a negative count. The row 5 5 5 7 8 8 packs as 3 5, -1 7, 2
        // 8.
        out.WriteBYTE(static_cast<uint8_t>(-n));
        out.Write(&row[x], n);
        x += n;
      }
    }
  }
  const int32_t end = out.tellp();
  out.seekp(start);
  out.WriteDWORD(static_cast<uint32_t>(end - start));
  out.seekp(end);
  return out.GetError();
}

int32_t ZVPict_FLC_Write(obstream& out, int32_t width, int32_t height, ZVFlicFrameProc frameProc,
                         uintptr_t userData) {
  FlicHeader h;
  h.magic = kFlicMagic;
  h.width = static_cast<uint16_t>(width);
  h.height = static_cast<uint16_t>(height);
  h.depth = 8;
  h.flags = 3;
  h.speed = 100;
  h.aspectX = h.aspectY = 1;
  // The header is written twice: here to reserve its space, and again at the end when size,
  // frames, frame1 and frame2 are known. The second pass seeks to 0, so the stream has to start
  // with this file.
  FlicHeader_Serialize(out, &h);
  for (int32_t i = 0; frameProc && out.GetError() == 0; ++i) {
    ZVOffport* o = frameProc(i, userData);
    if (!o) break;
    const int32_t a = out.tellp();
    if (i == 0) h.frame1 = static_cast<uint32_t>(a);
    if (i == 1) h.frame2 = static_cast<uint32_t>(a);
    const bool palette = o->GetPalette() != nullptr;
    out.WriteDWORD(0);
    out.WriteWORD(kFlicFrame);
    // The sub-chunk count must agree with the chunks written below: palette and pixels, or pixels
    // alone.
    out.WriteWORD(palette ? 2 : 1);
    const uint8_t zero[8] = {};
    out.Write(zero, 8);
    if (palette) ZVPict_FLC_WritePalette(out, o);
    ZVPict_FLC_WriteByteRun(out, o);
    if (out.GetError() == 0) {
      const int32_t end = out.tellp();
      out.seekp(a);
      out.WriteDWORD(static_cast<uint32_t>(end - a));
      out.seekp(end);
    }
    // Every offport the callback returns is released here, so the callback gives up one reference
    // per frame.
    o->Release();
    ++h.frames;
  }
  const int32_t end = out.tellp();
  h.size = static_cast<uint32_t>(end);
  out.seekp(0);
  FlicHeader_Serialize(out, &h);
  out.seekp(end);
  return out.GetError();
}

int32_t ZVPict_FLC_Write(const ZVString* name, int32_t width, int32_t height, ZVFlicFrameProc frameProc,
                         uintptr_t userData) {
  if (!name) return 1;
  obstream out(*name);
  if (!out.is_open()) return 1;
  return ZVPict_FLC_Write(out, width, height, frameProc, userData);
}
