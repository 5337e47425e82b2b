#pragma once
// Windows BMP files: the reader (picture type 8) into a ZVPictDataReader
// and the writer of an offport.
//
// Read: 8-, 24- and 32-bit rows of uncompressed files become pixels (1- and
// 4-bit rows are unpacked to one byte per pixel); 16-bit bit-field files
// and compressed files get a picture of their format without pixels. Rows
// are stored bottom-up, or top-down for a negative height. Width, height
// and the rows' extent are checked before anything is made.
//
// Written: 8-bit offports as 8-bit files with their palette; every other
// depth as 24-bit rows (blue, green, red).

#include <cstdint>

class BReadStream;
class ZVOffport;
class ZVPictDataReader;
class ZVString;
class obstream;

// Results of the reader besides the stream's own errors.
enum : int32_t {
  kZVBMPErrNotBMP = 1,     // the file does not start with "BM"
  kZVBMPErrOpen = 2,       // the source cannot be opened
  kZVBMPErrBadSize = 3,    // width, height or rows out of range, or no picture could be made
  kZVBMPErrTruncated = 4,  // the rows end early
};

// The 14-byte file header.
struct ZVPict_BMP_BitmapHeader {
  uint16_t type = 0;
  uint32_t fileSize = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t offset = 0;  // of the pixel data, from the file's start

  // Not "BM": stream error 1 and answer 1; else the stream's error.
  int32_t Unserialize(BReadStream& in);
  int32_t Serialize(obstream& out) const;
};

// BITMAPINFOHEADER with the V4 and V5 fields that follow it.
struct ZVPict_BMP_BitmapInfoHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;  // V4: used for 16-bit files
  uint32_t alphaMask = 0, csType = 0;
  uint32_t endpoints[9] = {};
  uint32_t gammaRed = 0, gammaGreen = 0, gammaBlue = 0;
  uint32_t intent = 0, profileData = 0, profileSize = 0, reserved = 0;

  // Reads the fields that lie within the declared size and skips what is
  // declared beyond them; the stream's error.
  int32_t Unserialize(BReadStream& in);
  // The 40-byte header.
  int32_t Serialize(obstream& out) const;
};

// 0, or an error above (or the stream's).
int32_t ZVPict_BMP_Read(const void* source, int32_t openMode, ZVPictDataReader* reader);
// The reader may be null: the file is then only parsed.
int32_t ZVPict_BMP_Read(BReadStream& in, ZVPictDataReader* reader);
// The stream's error code.
int32_t ZVPict_BMP_Write(obstream& out, ZVOffport* o);
// Creates the file in the home folder; 1 when it cannot be opened.
int32_t ZVPict_BMP_Write(const ZVString* name, ZVOffport* o);
