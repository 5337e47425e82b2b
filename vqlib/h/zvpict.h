#pragma once
// Pictures: a whole image held in an offport, loaded from a picture file
// (TGA, LBM/IFF, FLIC, PCX, BMP, or a streamed movie) or from a "PICT"
// resource, and the stand-alone palette files.
//
// The readers hand their rows to the picture through one of two
// destinations: the scan callback (ImageScanToSurface: TGA, LBM, PCX) or a
// ZVPictDataReader (ZVPictStdReader: BMP). The FLIC reader builds its
// picture itself.
//
// "PICT" resource data: picture type (32-bit little-endian), then the
// picture file's bytes.
//
// Ownership: a ZVPict holds one reference on its offport. A stand-alone
// picture belongs to its maker and goes with Release (or delete); a picture
// from a "PICT" resource belongs to the resource cache and goes back with
// Release. The scan callback's picture under construction is process-wide,
// so one scan load runs at a time. Game thread only.

#include <cstdint>

class ZVLibDataEntry;
class ZVLibHeader;
class ZVOffport;
class ZVPalette;

// Picture types (GetPictureTypeFromExt).
enum : int32_t {
  kZVPictTGA = 1,
  kZVPictLBM = 2,
  kZVPictIFF = 3,
  kZVPictFLC = 4,
  kZVPictPCX = 5,
  kZVPictSMK = 6,
  kZVPictBIK = 7,
  kZVPictBMP = 8,
};

// Scan callback: (code, data, row, length, planes, bits) -> result.
//   0 begin  (null, height, width, picture type, bits per pixel) -> the new picture or null
//   4 palette (count RGB triples, -, -, -, count) -> the palette made
//   3 row    (row bytes, row number from the top, bytes per plane line, planes, bits)
//   2 error  -> the half-built picture is given up
//   1 end    -> the finished picture
using ZVPictScanProc = void* (*)(int code, unsigned char* data, int row, int length, int planes, int bits);

enum : int {
  kZVScanBegin = 0,
  kZVScanEnd = 1,
  kZVScanError = 2,
  kZVScanRow = 3,
  kZVScanPalette = 4,
};

// The record behind open mode 4 (BReadStream's descriptor, breadstream.h).
struct BReadStreamSource;

class ZVPict {
 public:
  // Init; check GetOffport for success.
  ZVPict(int32_t width, int32_t height, int32_t format);
  ZVPict(int32_t width, int32_t height, int32_t format, int32_t type, void* extra);
  // A picture still held by a library entry is a fatal stop (use Release).
  // Type 4 closes its FLIC state, types 6 and 7 close their movie.
  virtual ~ZVPict();
  ZVPict(const ZVPict&) = delete;
  ZVPict& operator=(const ZVPict&) = delete;

  // A new offport of the default allocation type, its pixels cleared (index
  // 0, or black). False, with no offport,
  // when none can be had or it got no pixels (format -1, the movie form,
  // has none by design).
  bool Init(int32_t width, int32_t height, int32_t format, int32_t type, void* extra);
  // Takes a reference on o (and marks it), gives back the old offport.
  void SetOffport(ZVOffport* o);
  ZVOffport* GetOffport() const { return mOffport; }

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetType() const { return mType; }
  bool IsMovie() const { return (mMovieFlag & 1) != 0; }
  void SetMovieFlag(bool on) { mMovieFlag = on ? 1 : 0; }
  void* GetExtra() const { return mExtra; }
  void SetExtra(void* extra) { mExtra = extra; }
  ZVLibDataEntry* GetLibEntry() const { return mLibEntry; }
  void SetLibEntry(ZVLibDataEntry* entry) { mLibEntry = entry; }

  // Type 4: the frame count, the current frame in *current. Others: 0.
  int32_t GetFrame(int32_t* current);
  // Type 4: milliseconds per frame. Others: 0.
  int32_t GetRate();
  // Type 4: positions on frame and decodes it (1, or 0 when it cannot).
  // Others: 1.
  int32_t DrawFrame(int32_t frame);
  // A resource picture goes back to the cache; any other is deleted.
  void Release();

 private:
  ZVOffport* mOffport = nullptr;
  int32_t mType = 0;
  int32_t mMovieFlag = 0;
  ZVLibDataEntry* mLibEntry = nullptr;
  void* mExtra = nullptr;
};

// Destination of the BMP reader.
class ZVPictDataReader {
 public:
  virtual ~ZVPictDataReader() = default;
  // 0 when the destination exists.
  virtual int32_t CreateDestination(int32_t type, int32_t width, int32_t height, uint32_t format,
                                    ZVPalette* palette, void* extra) = 0;
  // One row of pixelCount pixels of the given format; row 0 is the top.
  virtual int32_t ReadScanline(const uint8_t* data, int32_t row, int32_t pixelCount, int32_t format,
                               ZVPalette* palette) = 0;
  virtual int32_t SetPalette(ZVPalette* palette) = 0;
  // A nonzero error discards what was built.
  virtual void CloseDestination(int32_t error) = 0;
};

// Builds a ZVPict. The reader owns the picture until ClaimPicture.
class ZVPictStdReader : public ZVPictDataReader {
 public:
  ZVPictStdReader() = default;
  ~ZVPictStdReader() override;
  ZVPictStdReader(const ZVPictStdReader&) = delete;
  ZVPictStdReader& operator=(const ZVPictStdReader&) = delete;

  int32_t CreateDestination(int32_t type, int32_t width, int32_t height, uint32_t format, ZVPalette* palette,
                            void* extra) override;
  // Same format: copied; 1-5-5-5 and 5-6-5 converted either way; any other
  // pair stores nothing.
  int32_t ReadScanline(const uint8_t* data, int32_t row, int32_t pixelCount, int32_t format,
                       ZVPalette* palette) override;
  // The picture's offport gets a copy of p.
  int32_t SetPalette(ZVPalette* p) override;
  void CloseDestination(int32_t error) override;
  // The picture, now the caller's; the reader forgets it.
  ZVPict* ClaimPicture();

 private:
  ZVPict* mPicture = nullptr;
};

// The scan callback that builds a ZVPict (see ZVPictScanProc). The current
// picture lives between codes 0 and 1 (or 2).
void* ImageScanToSurface(int code, unsigned char* data, int row, int length, int planes, int bits);

class ZVPictManager {
 public:
  static bool IsPictTypeStreamed(int32_t type) { return type == kZVPictSMK || type == kZVPictBIK; }
  // source and openMode open a BReadStream. Type 0 takes the name's
  // extension (open mode 1). Null when the type is unknown or the reader
  // fails. The last argument is not used.
  static ZVPict* LoadPicture(const void* source, int32_t openMode, int32_t type, int32_t movieArgument = 0,
                             int32_t unused = 0);
  // The "PICT" resource, with one reference; give it back with Release.
  static ZVPict* LoadPicture(ZVLibHeader* library, uint32_t id);
  // A picture over a movie of kind 3 (type 6) or 4 (type 7); flags bit 0
  // asks for an offport without pixels.
  static ZVPict* ReadMovie(const void* source, int32_t openMode, int32_t type, int32_t flags, int32_t argument);
};

// The "PICT" translator procedure.
int32_t ZVLibPICTTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                            int32_t message, int32_t param, uint32_t extra);
// Registers the "PICT" translator on the first call; always true.
// ShutdownGLPict forgets the registration (the translator stays).
bool InitGLPict(int32_t unused = 0);
void ShutdownGLPict();

// ---- palette files
// Type 0 takes the name's extension; 1 RIFF, 2 and 3 raw, 4 LBM, 5 PCX.
// A new palette the caller owns, or null.
ZVPalette* LoadPalette(const void* source, int32_t openMode, int16_t type);
// Exactly 768 bytes of red, green, blue: a 256-colour palette, or null.
ZVPalette* ReadRAWPal(const void* source, int32_t openMode);
