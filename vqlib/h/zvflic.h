#pragma once
// FLIC animation files (Autodesk FLI/FLC, picture type 4): a type-4 ZVPict
// whose 8-bit offport shows one frame at a time, later frames decoded on
// demand; and the writer of FLC files from a sequence of offports.
//
// File form (little-endian): a 128-byte header, then chunks of a 6-byte
// header (size including the header, type). A frame chunk (0xF1FA) has a
// 16-byte header (size, type, sub-chunk count, 8 reserved bytes) and its
// sub-chunks: colours (4, 256-level; 11, 64-level), black (13), byte run
// (15), literal (16), line delta (12), word delta (7). Every packet is
// clipped to the frame and to its chunk; a chunk shorter than its header
// ends decoding, and so does one that passes the end of its frame or file.
//
// The picture owns the open file (FlicFile) as its extra data; the
// picture's destructor closes it. Game thread only.

#include <cstdint>

class BReadStream;
class ZVOffport;
class ZVPict;
class ZVString;
class obstream;

struct FlicHeader {
  uint32_t size = 0;
  uint16_t magic = 0;  // 0xAF12 written; not tested when read
  uint16_t frames = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t depth = 0;
  uint16_t flags = 0;
  uint32_t speed = 0;  // milliseconds per frame
  uint16_t reserved1 = 0;
  uint32_t created = 0;
  uint32_t creator = 0;
  uint32_t updated = 0;
  uint32_t updater = 0;
  uint16_t aspectX = 0;
  uint16_t aspectY = 0;
  uint8_t reserved2[38] = {};
  uint32_t frame1 = 0;  // offset of the first frame from the file's start
  uint32_t frame2 = 0;  // offset of the second frame
  uint8_t reserved3[40] = {};
};

constexpr int32_t kFlicHeaderSize = 128;
constexpr uint16_t kFlicMagic = 0xAF12;

// Chunk types.
enum : uint16_t {
  kFlicFrame = 0xF1FA,
  kFlicPrefix = 0xF100,
  kFlicColor256 = 4,
  kFlicWordDelta = 7,
  kFlicColor64 = 11,
  kFlicLineDelta = 12,
  kFlicBlack = 13,
  kFlicByteRun = 15,
  kFlicLiteral = 16,
};

struct FlicFile {
  BReadStream* stream = nullptr;
  int32_t lastFrame = -1;  // the last decoded frame, -1 before the first
  FlicHeader header;
};

// The open file, or null when it cannot be opened or its header read.
FlicFile* OpenFLIC(const void* name, int32_t flags);
// Closes the stream, frees the file and clears *handle.
void CloseFLIC(FlicFile** handle);
// A type-4 picture of the header's size with a 256-colour palette, owning
// handle; null (the handle untouched) when it cannot be made.
ZVPict* AllocFLICOffport(FlicFile* handle);
// Decodes the next chunk: 1, or 0 without a picture or when no chunk could
// be read (a short or malformed chunk header).
int32_t ExpandFLICFrame(ZVPict* picture);
// Positions so that the next ExpandFLICFrame shows frame n: 1, or 0
// without a picture or when the frames before n cannot be decoded.
int32_t SetFLICFramePos(ZVPict* picture, int32_t n);
// The picture showing frame 0, or null.
ZVPict* ReadFLIC(const void* name, int32_t flags);

// ---- writing; each answers the stream's error (0 on success)
int32_t FlicHeader_Serialize(obstream& out, const FlicHeader* header);
// frameProc (i, userData) gives frame i (8-bit, width × height) until it
// answers null; each frame is released after it is written.
using ZVFlicFrameProc = ZVOffport* (*)(int32_t frameIndex, uintptr_t userData);
int32_t ZVPict_FLC_Write(obstream& out, int32_t width, int32_t height, ZVFlicFrameProc frameProc,
                         uintptr_t userData);
// Creates the file in the home folder; 1 when it cannot be opened.
int32_t ZVPict_FLC_Write(const ZVString* name, int32_t width, int32_t height, ZVFlicFrameProc frameProc,
                         uintptr_t userData);
int32_t ZVPict_FLC_WritePalette(obstream& out, ZVOffport* o);
int32_t ZVPict_FLC_WriteByteRun(obstream& out, ZVOffport* o);
