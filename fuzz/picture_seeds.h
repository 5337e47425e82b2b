/*
 * Builds small picture files as byte strings in memory; only Write touches the disk. Pattern draws
 * the pixels that the BMP and FLC writers turn into files, while the other files are put together
 * field by field from hand-picked bytes. Each format has a function returning a list of complete
 * files, and these share no state, so they can be called in any order.
 */
#pragma once
// Seed files of the picture fuzz targets, made by the product's writers
// (BMP, FLC, PBM) and the test writers of testsupport/picture_writer.h.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "picture_writer.h"
#include "zvflic.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvpictbmp.h"

namespace picseed {

// A failed open is silent: a missing folder leaves no file and no message.
inline void Write(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// An offport of the format with a pattern of runs and noise.
inline ZVOffport* Pattern(int w, int h, int format, int seed) {
  ZVOffport* o = new ZVOffport(w, h, format);
  // x counts bytes, not pixels, so the run covers the first w / 2 bytes of a row. With w 7 and
  // seed 3, row 1 starts with three bytes of 4, then 3 * 31 + 7 + 3 = 103.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * o->BytesPerPixel(); ++x)
      o->GetSurfacePtr(0, y)[x] = static_cast<uint8_t>(x < w / 2 ? (y + seed) : (x * 31 + y * 7 + seed));
  if (format == 1) {
    ZVPalette* p = new ZVPalette(256);
    for (int i = 0; i < 256; ++i) p->SetRGB(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * seed));
    o->SetPalette(p);
  }
  // The caller owns the offport.
  return o;
}

inline std::string Bmp(int w, int h, int format) {
  ZVOffport* o = Pattern(w, h, format, 3);
  std::ostringstream os;
  {
    obstream out(os);
    ZVPict_BMP_Write(out, o);
  }
  // The inner scope has ended the writer's stream by now, so the string is taken after it is gone.
  delete o;
  return os.str();
}

inline std::vector<std::string> Bmps() {
  std::vector<std::string> v = {Bmp(7, 3, 1), Bmp(5, 2, 3), Bmp(3, 3, 4), Bmp(2, 2, 5)};
  pictw::Bmp b;
  // The negative height means rows run top down. Three 4-bit pixels pad to 4 bytes a row, hence 8
  // pixel bytes; 16 colours of 4 bytes make 64.
  b.width = 3, b.height = -2, b.bitCount = 4, b.clrUsed = 16;
  b.colours = std::string(64, '\x40');
  b.pixels = pictw::Bytes({0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0});
  v.push_back(pictw::BmpBytes(b));
  pictw::Bmp f;
  f.infoSize = 108, f.width = 4, f.height = 2, f.bitCount = 16, f.compression = 3;
  f.masks[0] = 0x7C00, f.masks[1] = 0x03E0, f.masks[2] = 0x001F;
  v.push_back(pictw::BmpBytes(f));
  return v;
}

inline std::vector<std::string> Tgas() {
  std::vector<std::string> v;
  pictw::Tga t;
  t.width = 3, t.height = 2, t.depth = 24, t.id = "seed";
  t.data = std::string(18, '\x21');
  v.push_back(pictw::TgaBytes(t));
  t.imageType = 10, t.descriptor = 0x20;
  // Run-length packets: 0x82 repeats one pixel 3 times, 0x00 holds one literal pixel and 0x01 two,
  // together the 6 pixels of 3 x 2.
  t.data = pictw::Bytes({0x82, 1, 2, 3, 0x00, 4, 5, 6, 0x01, 7, 8, 9, 1, 2, 3});
  v.push_back(pictw::TgaBytes(t));
  pictw::Tga m;
  // Three 16-bit map entries take 6 bytes, and the pixel indices must stay below 3.
  m.imageType = 1, m.colorMapType = 1, m.mapLength = 3, m.mapEntrySize = 16, m.width = 2, m.height = 2, m.depth = 8;
  m.map = pictw::Bytes({0xFF, 0x7F, 0x1F, 0x00, 0xE0, 0x03});
  m.data = pictw::Bytes({0, 1, 2, 1});
  v.push_back(pictw::TgaBytes(m));
  pictw::Tga s;
  s.imageType = 2, s.width = 2, s.height = 1, s.depth = 16;
  s.data = pictw::Bytes({0xFF, 0x7F, 0x1F, 0x00});
  v.push_back(pictw::TgaBytes(s));
  return v;
}

inline std::string Pcx8(int w, int h) {
  pictw::Pcx p;
  // The maxima are inclusive, so w and h must be at least 1; a 0 would wrap to 65535.
  p.xmax = static_cast<uint16_t>(w - 1), p.ymax = static_cast<uint16_t>(h - 1), p.bytesPerLine = static_cast<uint16_t>(w);
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> line(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) line[static_cast<size_t>(x)] = static_cast<uint8_t>(x < w / 2 ? y : x * 53);
    // Rows are encoded one at a time, so no run crosses into the next row.
    p.data += pictw::PcxEncode(line);
  }
  p.tail = true;
  return pictw::PcxBytes(p);
}

inline std::vector<std::string> Pcxs() {
  std::vector<std::string> v = {Pcx8(9, 4)};
  pictw::Pcx p;
  // 16 pixels at 1 bit take 2 bytes a plane; 4 planes and 2 rows make the 16 bytes.
  p.version = 3, p.bitsPerPlane = 1, p.planes = 4, p.xmax = 15, p.ymax = 1, p.bytesPerLine = 2;
  p.data = pictw::PcxEncode({0x80, 0xFF, 0, 0x0F, 0x80, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  v.push_back(pictw::PcxBytes(p));
  pictw::Pcx t;
  // Each plane's line is 3 pixels and a padding 0, so the first pixel is 1, 4, 7.
  t.planes = 3, t.xmax = 2, t.ymax = 0, t.bytesPerLine = 4;
  t.data = pictw::PcxEncode({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0});
  v.push_back(pictw::PcxBytes(t));
  return v;
}

// The index is also the seed, so pixels and palette change from frame to frame; with count 3,
// index 3 gives null.
inline ZVOffport* FlicFrame(int32_t i, uintptr_t count) {
  return i < static_cast<int32_t>(count) ? Pattern(12, 5, 1, i) : nullptr;
}

inline std::vector<std::string> Flics() {
  std::ostringstream os;
  {
    obstream out(os);
    ZVPict_FLC_Write(out, 12, 5, FlicFrame, 3);
  }
  std::vector<std::string> v = {os.str()};
  std::string c64, lc, wd;
  pictw::LE16(c64, 1);
  // One packet: skip 2 entries, then set 2 colours with components from 0 to 63.
  c64 += pictw::Bytes({2, 2, 63, 0, 1, 10, 20, 30});
  pictw::LE16(lc, 1);
  pictw::LE16(lc, 2);
  lc += pictw::Bytes({2, 1, 2, 5, 6, 0, 0xFE, 9, 1, 0, 0xFF, 3});
  pictw::LE16(wd, 2);
  // 0xFFFF is -1, skipping one line; 0x8055 sets the line's last byte to 0x55. The packet counts
  // follow.
  pictw::LE16(wd, 0xFFFF);
  pictw::LE16(wd, 0x8055);
  pictw::LE16(wd, 1);
  wd += pictw::Bytes({1, 1, 0xAB, 0xCD});
  pictw::LE16(wd, 1);
  wd += pictw::Bytes({0, 0xFE, 1, 2});
  // The literal chunk fills all 6 x 5 = 30 pixels first, since the later delta frames change only
  // parts of the picture before them.
  const std::string frames =
      pictw::FlicFrame({pictw::FlicChunk(kFlicColor64, c64), pictw::FlicChunk(kFlicBlack, ""),
                        pictw::FlicChunk(kFlicLiteral, std::string(30, '\x07'))}) +
      pictw::FlicFrame({pictw::FlicChunk(kFlicLineDelta, lc)}) + pictw::FlicFrame({pictw::FlicChunk(kFlicWordDelta, wd)});
  v.push_back(pictw::FlicHeaderBytes(3, 6, 5) + pictw::FlicChunk(kFlicPrefix, "pre") + frames);
  return v;
}

inline std::vector<std::string> Lbms() {
  std::string cmap;
  for (int i = 0; i < 48; ++i) cmap += static_cast<char>(i * 5);
  std::string planes;
  // One 16-pixel row: 2 bytes for each of 8 planes.
  for (int p = 0; p < 8; ++p) planes += pictw::Bytes({p * 17, 0xF0 >> (p % 4)});
  // In the packed PBM body, 0x80 does nothing and 0xFB (-5) repeats 9 six times, filling the first
  // row.
  return {
      pictw::IffForm("PBM ", pictw::IffChunk("BMHD", pictw::Bmhd(5, 2, 8, 0, 0)) + pictw::IffChunk("CMAP", cmap) +
                                 pictw::IffChunk("BODY", "\1\2\3\4\5\6\7\10\11\12")),
      pictw::IffForm("PBM ", pictw::IffChunk("BMHD", pictw::Bmhd(6, 2, 8, 0, 1)) +
                                 pictw::IffChunk("BODY", pictw::Bytes({0x80, 0xFB, 9, 0x02, 1, 2, 3, 0xFD, 4, 1, 5, 6}))),
      pictw::IffForm("ILBM", pictw::IffChunk("BMHD", pictw::Bmhd(16, 1, 8, 0, 0)) + pictw::IffChunk("CRNG", "12345678") +
                                 pictw::IffChunk("BODY", planes)),
      pictw::IffForm("ILBM", pictw::IffChunk("BMHD", pictw::Bmhd(8, 1, 4, 1, 1)) + pictw::IffChunk("CMAP", cmap) +
                                 pictw::IffChunk("BODY", pictw::Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5}))),
  };
}

inline int Usage(const char* name) {
  std::fprintf(stderr, "usage: %s folder\n", name);
  return 1;
}

}  // namespace picseed
