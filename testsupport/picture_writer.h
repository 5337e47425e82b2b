#pragma once
// Byte-by-byte writers of picture and palette files for tests, seeds and
// benchmarks: TGA, PCX, RIFF palettes, BMP headers with any field values,
// IFF (ILBM/PBM) forms and FLIC chunks. Each returns the file's bytes; the
// product's own writers (ZVPict_BMP_Write, ZVPict_FLC_Write,
// SaveOffportToLBM) make the ordinary files.

#include <cstdint>
#include <string>
#include <vector>

namespace pictw {

inline void U8(std::string& s, uint32_t v) { s.push_back(static_cast<char>(v & 0xFF)); }
inline void LE16(std::string& s, uint32_t v) {
  U8(s, v);
  U8(s, v >> 8);
}
inline void LE32(std::string& s, uint32_t v) {
  LE16(s, v);
  LE16(s, v >> 16);
}
inline void BE16(std::string& s, uint32_t v) {
  U8(s, v >> 8);
  U8(s, v);
}
inline void BE32(std::string& s, uint32_t v) {
  BE16(s, v >> 16);
  BE16(s, v);
}
inline std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) U8(s, static_cast<uint32_t>(v));
  return s;
}

// ---- TGA: the 18-byte header, then id, colour map and data as given.
struct Tga {
  uint8_t imageType = 2;
  uint8_t colorMapType = 0;
  uint16_t mapLength = 0;
  uint8_t mapEntrySize = 0;
  uint16_t width = 0, height = 0;
  uint8_t depth = 24;
  uint8_t descriptor = 0;
  std::string id;
  std::string map;   // stored entries
  std::string data;  // image data
};
inline std::string TgaBytes(const Tga& t) {
  std::string s;
  U8(s, static_cast<uint32_t>(t.id.size()));
  U8(s, t.colorMapType);
  U8(s, t.imageType);
  LE16(s, 0);
  LE16(s, t.mapLength);
  U8(s, t.mapEntrySize);
  LE16(s, 0);
  LE16(s, 0);
  LE16(s, t.width);
  LE16(s, t.height);
  U8(s, t.depth);
  U8(s, t.descriptor);
  return s + t.id + t.map + t.data;
}

// ---- PCX: header, run-length data as given, optional 256-colour tail.
struct Pcx {
  uint8_t version = 5;
  uint8_t bitsPerPlane = 8;
  uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  uint8_t planes = 1;
  uint16_t bytesPerLine = 0;
  std::string palette16 = std::string(48, '\0');
  std::string data;
  bool tail = false;  // the marker 12 and 768 palette bytes
  uint8_t marker = 12;
  std::string tailColours = std::string(768, '\0');
};
inline std::string PcxBytes(const Pcx& p) {
  std::string s;
  U8(s, 10);
  U8(s, p.version);
  U8(s, 1);
  U8(s, p.bitsPerPlane);
  LE16(s, p.xmin);
  LE16(s, p.ymin);
  LE16(s, p.xmax);
  LE16(s, p.ymax);
  LE16(s, 72);
  LE16(s, 72);
  s += p.palette16.substr(0, 48);
  s.resize(64, '\0');
  U8(s, 0);
  U8(s, p.planes);
  LE16(s, p.bytesPerLine);
  LE16(s, 1);
  s.resize(128, '\0');
  s += p.data;
  if (p.tail) {
    U8(s, p.marker);
    s += p.tailColours.substr(0, 768);
  }
  return s;
}
// Plain PCX run-length coding of a line (runs of up to 63, bytes of 0xC0
// and above always in a run).
inline std::string PcxEncode(const std::vector<uint8_t>& line) {
  std::string s;
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    while (i + n < line.size() && n < 63 && line[i + n] == line[i]) ++n;
    if (n > 1 || line[i] >= 0xC0) U8(s, 0xC0 | static_cast<uint32_t>(n));
    U8(s, line[i]);
    i += n;
  }
  return s;
}

// ---- RIFF palette: N entries of red, green, blue, flags.
inline std::string RiffPalBytes(uint16_t count, const std::string& entries, const char* riff = "RIFF") {
  std::string s(riff, 4);
  LE32(s, static_cast<uint32_t>(16 + entries.size()));
  s += "PAL data";
  LE32(s, static_cast<uint32_t>(4 + entries.size()));
  LE16(s, 0x300);
  LE16(s, count);
  return s + entries;
}

// ---- BMP: file and info headers with the fields given, then what follows.
struct Bmp {
  uint32_t infoSize = 40;
  int32_t width = 0, height = 0;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  uint32_t masks[3] = {};       // written when infoSize reaches them (V4)
  std::string colours;          // the colour table, 4 bytes per entry
  std::string pixels;           // the rows as stored
  int32_t offset = -1;          // pixel offset; -1: just behind the colours
  const char* magic = "BM";
};
inline std::string BmpBytes(const Bmp& b) {
  std::string info;
  LE32(info, b.infoSize);
  LE32(info, static_cast<uint32_t>(b.width));
  LE32(info, static_cast<uint32_t>(b.height));
  LE16(info, 1);
  LE16(info, b.bitCount);
  LE32(info, b.compression);
  LE32(info, 0);
  LE32(info, 2835);
  LE32(info, 2835);
  LE32(info, b.clrUsed);
  LE32(info, 0);
  for (uint32_t m : b.masks) LE32(info, m);
  info.resize(b.infoSize, '\0');
  const uint32_t offset = b.offset >= 0 ? static_cast<uint32_t>(b.offset)
                                        : static_cast<uint32_t>(14 + info.size() + b.colours.size());
  std::string s(b.magic, 2);
  LE32(s, static_cast<uint32_t>(offset + b.pixels.size()));
  LE32(s, 0);
  LE32(s, offset);
  s += info + b.colours;
  s.resize(offset, '\0');
  return s + b.pixels;
}

// ---- IFF: a chunk (padded to even), and a FORM around chunks.
inline std::string IffChunk(const char* id, const std::string& data) {
  std::string s(id, 4);
  BE32(s, static_cast<uint32_t>(data.size()));
  s += data;
  if (data.size() & 1) U8(s, 0);
  return s;
}
inline std::string IffForm(const char* type, const std::string& chunks) {
  std::string s("FORM");
  BE32(s, static_cast<uint32_t>(4 + chunks.size()));
  return s + std::string(type, 4) + chunks;
}
inline std::string Bmhd(uint16_t w, uint16_t h, uint8_t planes, uint8_t masking, uint8_t compression) {
  std::string s;
  BE16(s, w);
  BE16(s, h);
  BE32(s, 0);
  U8(s, planes);
  U8(s, masking);
  U8(s, compression);
  U8(s, 0);
  BE16(s, 0);
  U8(s, 10);
  U8(s, 11);
  BE16(s, w);
  BE16(s, h);
  return s;
}

// ---- FLIC: a 128-byte header, chunks and frames.
inline std::string FlicHeaderBytes(uint16_t frames, uint16_t w, uint16_t h, uint32_t fileSize = 0,
                                   uint32_t frame1 = 128) {
  std::string s;
  LE32(s, fileSize);
  LE16(s, 0xAF12);
  LE16(s, frames);
  LE16(s, w);
  LE16(s, h);
  LE16(s, 8);
  LE16(s, 3);
  LE32(s, 70);
  s.resize(80, '\0');
  LE32(s, frame1);
  s.resize(128, '\0');
  return s;
}
inline std::string FlicChunk(uint16_t type, const std::string& data) {
  std::string s;
  LE32(s, static_cast<uint32_t>(6 + data.size()));
  LE16(s, type);
  return s + data;
}
inline std::string FlicFrame(const std::vector<std::string>& chunks) {
  std::string body;
  for (const std::string& c : chunks) body += c;
  std::string s;
  LE32(s, static_cast<uint32_t>(16 + body.size()));
  LE16(s, 0xF1FA);
  LE16(s, static_cast<uint32_t>(chunks.size()));
  s.resize(16, '\0');
  return s + body;
}

}  // namespace pictw
