// Pictures, the picture manager, the two reader destinations, the "PICT"
// translator and the palette file loader.

#include "zvpict.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "breadstream.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvflic.h"
#include "zvlbm.h"
#include "zvlibmanager.h"
#include "zvmempool.h"
#include "zvmovie.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvpcx.h"
#include "zvpictbmp.h"
#include "zvtga.h"

namespace {

// Builds pictures from files, memory and library entries, and loads standalone palettes.
// LoadPicture picks a reader by type; readers deliver rows either through ImageScanToSurface,
// which works on one file-level picture, or through a ZVPictStdReader, which holds its own until
// it is claimed. The \"PICT\" translator feeds library bytes into the same LoadPicture and ties
// the result to its entry, which changes how the picture must be released. Pixels live in a
// reference-counted offport, and a picture without one counts as failed. The shared scan picture
// means that two callback-driven loads must not overlap.
const uint32_t kPICT = ZVMakeID("PICT");
// The data kind a loaded "PICT" entry holds; only this translator frees it.
constexpr int32_t kPictDataKind = 2;
// Offport flag bit: the offport belongs to a picture.
constexpr uint32_t kOffportOfPicture = 0x1;

// The picture under construction between scan codes 0 and 1.
ZVPict* sgScanPict = nullptr;
bool sgPictTranslatorRegistered = false;

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  // Copying bytes avoids any alignment demand on row data, which may start at an odd address.
  std::memcpy(&v, p, 2);
  return v;
}

inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Red and green move up one bit and green's new lowest bit stays 0, so 0x7FFF becomes 0xFFDF. The
// source's top bit is dropped.
inline uint16_t To565(uint16_t v) { return static_cast<uint16_t>(((v & 0x7FE0) << 1) | (v & 0x001F)); }
// The reverse loses green's lowest bit and leaves the top bit clear: 0xFFFF becomes 0x7FFF.
inline uint16_t To1555(uint16_t v) { return static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x001F)); }

// Type 0 is only taken from a name: any other source is not text.
int32_t TypeOf(const void* source, int32_t openMode, int32_t type, int32_t (*fromExt)(const char*)) {
  if (type != 0) return type;
  if (openMode != kBRSFileName || !source) return 0;
  return fromExt(static_cast<const char*>(source));
}

}  // namespace

// ---------------------------------------------------------------- ZVPict

ZVPict::ZVPict(int32_t width, int32_t height, int32_t format) { Init(width, height, format, 0, nullptr); }

// A constructor cannot report failure, so callers test GetOffport() afterwards. When Init fails,
// extra has not been stored and still belongs to the caller.
ZVPict::ZVPict(int32_t width, int32_t height, int32_t format, int32_t type, void* extra) {
  Init(width, height, format, type, extra);
}

ZVPict::~ZVPict() {
  // A library picture is still known to its entry. The translator clears mLibEntry before
  // deleting, which is the way past this check.
  if (mLibEntry) fatal("Tried to delete a ZVPict that was allocated from a ZVLib, use Release()\r\n");
  if (mType == kZVPictFLC) {
    FlicFile* f = static_cast<FlicFile*>(mExtra);
    if (f) CloseFLIC(&f);
  } else if (ZVPictManager::IsPictTypeStreamed(mType) && mExtra) {
    // The movie was given this picture's offport by ReadMovie, so it is closed before the picture
    // drops its reference below.
    static_cast<ZVMovie*>(mExtra)->Close();
  }
  mExtra = nullptr;
  SetOffport(nullptr);
}

bool ZVPict::Init(int32_t width, int32_t height, int32_t format, int32_t type, void* extra) {
  ZVOffport* o = ZVOffportManager::Instance()->AllocateOffport(width, height, format, ZVOffportManager::TYPE_DEFAULT);
  // The manager answers an offport even when its pixels could not be had;
  // rows written into it would go nowhere. Only the movie form has none.
  if (o && format != -1 && !o->GetBasePtr()) {
    // Deleted directly because SetOffport, which takes the picture's reference, has not run for
    // it.
    delete o;
    o = nullptr;
  }
  if (!o) return false;
  // Readers may store fewer rows, or shorter ones, than the picture has:
  // what they leave must not show old memory.
  if (format != -1 && o->Lock()) {
    const size_t bytes = static_cast<size_t>(o->GetWidth()) * o->BytesPerPixel();
    // Cleared row by row through GetSurfacePtr, so nothing is assumed about the distance between
    // rows.
    for (int32_t y = 0; y < o->GetHeight(); ++y) std::memset(o->GetSurfacePtr(0, y), 0, bytes);
    o->Unlock();
  }
  SetOffport(o);
  mMovieFlag = 0;
  mType = type;
  mExtra = extra;
  mLibEntry = nullptr;
  return true;
}

void ZVPict::SetOffport(ZVOffport* o) {
  if (o == mOffport) return;
  if (o) {
    // The new offport is referenced before the old one is released. Null is allowed and simply
    // drops the current one, as the destructor does.
    o->Reference();
    o->SetFlags(kOffportOfPicture);
  }
  if (mOffport) mOffport->Release();
  mOffport = o;
}

int32_t ZVPict::GetWidth() const { return mOffport ? mOffport->GetWidth() : 0; }
int32_t ZVPict::GetHeight() const { return mOffport ? mOffport->GetHeight() : 0; }

// Returns the total number of frames and stores the current one when the pointer is not null.
// Types other than FLC report 0 for both, movies included.
int32_t ZVPict::GetFrame(int32_t* current) {
  if (mType == kZVPictFLC && mExtra) {
    FlicFile* f = static_cast<FlicFile*>(mExtra);
    if (current) *current = f->lastFrame;
    return f->header.frames;
  }
  if (current) *current = 0;
  return 0;
}

int32_t ZVPict::GetRate() {
  if (mType == kZVPictFLC && mExtra) return static_cast<int32_t>(static_cast<FlicFile*>(mExtra)->header.speed);
  return 0;
}

int32_t ZVPict::DrawFrame(int32_t frame) {
  if (mType != kZVPictFLC) return 1;
  // The frame is expanded into the picture only when positioning answers 1; another answer goes
  // back to the caller unchanged. Types other than FLC have nothing to draw and report 1.
  const int32_t r = SetFLICFramePos(this, frame);
  return r == 1 ? ExpandFLICFrame(this) : r;
}

void ZVPict::Release() {
  // A picture from a library goes back through the manager, since deleting it here would end in
  // the destructor's fatal error. Either way the caller must not use the pointer afterwards.
  if (mLibEntry) {
    ZVLibManager::Instance()->DisposeDataHandle(this, true);
    return;
  }
  delete this;
}

// ---------------------------------------------------------------- scan callback

void* ImageScanToSurface(int code, unsigned char* data, int row, int length, int planes, int bits) {
  // The arguments change meaning with the code. For begin, row is the height, length the width,
  // planes the picture type and bits the depth; for a palette, bits is the number of colours; for
  // a row, length is the bytes in one plane.
  switch (code) {
    case kZVScanBegin: {
      // A begin without an end gives up the earlier picture.
      if (sgScanPict) delete sgScanPict;
      sgScanPict = nullptr;
      // Depths below 8 are raised to 8 because their pixels are stored as one index per byte.
      const int32_t format = ZVOffportManager::GetPixFormatFromDepth(bits < 8 ? 8 : bits);
      ZVPict* p = new (std::nothrow) ZVPict(length, row, format, planes, nullptr);
      if (p && !p->GetOffport()) {
        delete p;
        p = nullptr;
      }
      sgScanPict = p;
      return p;
    }
    case kZVScanEnd: {
      ZVPict* p = sgScanPict;
      // Ownership passes to the caller. Clearing the pointer keeps the next begin from deleting a
      // picture already handed out.
      sgScanPict = nullptr;
      return p;
    }
    case kZVScanError:
      if (sgScanPict) sgScanPict->Release();
      sgScanPict = nullptr;
      return nullptr;
    case kZVScanPalette: {
      if (bits <= 0 || !sgScanPict || !data) return nullptr;
      // The palette holds 256 colours; a longer colour map gives its first 256.
      ZVPalette* pal = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
      if (!pal) return nullptr;
      const int32_t n = std::min(bits, ZVPalette::kMaxColors);
      // With fewer than 256 colours, such as the 16 of a PCX header, the remaining entries keep
      // the values the palette was constructed with.
      for (int32_t i = 0; i < n; ++i) pal->SetRGB(i, data[3 * i], data[3 * i + 1], data[3 * i + 2]);
      sgScanPict->GetOffport()->SetPalette(pal);
      return pal;
    }
    case kZVScanRow:
      break;
    default:
      return nullptr;
  }

  // One row of the current picture.
  ZVPict* p = sgScanPict;
  // A row outside the picture or without a begun picture is ignored. Stored rows answer null too,
  // so the result does not tell the caller whether a row was taken.
  if (!p || !data || row < 0 || length < 0 || planes < 0) return nullptr;
  ZVOffport* o = p->GetOffport();
  if (!o || row >= o->GetHeight() || !o->Lock()) return nullptr;
  const int32_t width = o->GetWidth();
  const int64_t given = static_cast<int64_t>(length) * planes;
  // Takes the smaller of what was given and what the row can hold. Three planes of 102 bytes give
  // 306, but a row of 101 pixels at 3 bytes holds 303, so the padding is cut off. The 64-bit
  // product cannot overflow.
  const int32_t count = static_cast<int32_t>(std::min<int64_t>(given, static_cast<int64_t>(width) * o->BytesPerPixel()));
  uint8_t* dst = o->GetSurfacePtr(0, row);
  if (bits == 16) {
    // 16-bit rows arrive with 5 bits per colour, so they are converted when the offport is format
    // 3 and copied otherwise.
    if (o->GetPixFormat() == 3) {
      for (int32_t i = 0; i + 1 < count; i += 2) Store16(dst + i, To565(Load16(data + i)));
    } else {
      std::memcpy(dst, data, static_cast<size_t>(count));
    }
  } else if (bits == 24 && p->GetType() == kZVPictPCX && planes >= 3) {
    // Three planes of length bytes: red, green, blue.
    const uint8_t* r = data;
    const uint8_t* g = data + length;
    const uint8_t* b = data + 2 * static_cast<int64_t>(length);
    for (int32_t x = 0; x < count / 3; ++x) {
      // The separate planes are woven into pixels with blue first.
      dst[3 * x] = b[x];
      dst[3 * x + 1] = g[x];
      dst[3 * x + 2] = r[x];
    }
  } else if (bits == 4) {
    // Bit planes, most significant bit first; only the given plane bytes.
    std::memset(dst, 0, static_cast<size_t>(width) * o->BytesPerPixel());
    // A plane byte covers eight pixels, so short planes limit the width that can be filled.
    const int32_t pixels = static_cast<int32_t>(std::min<int64_t>(width, static_cast<int64_t>(length) * 8));
    // An index is one byte, so a ninth plane would have no bit to go to.
    const int32_t used = std::min(planes, 8);
    for (int32_t pl = 0; pl < used; ++pl) {
      const uint8_t* plane = data + static_cast<int64_t>(length) * pl;
      // Each plane supplies one bit of the index. Pixel 10 is tested in byte 1 with mask 0x20; if
      // it is set in planes 0 and 2, its index is 5.
      for (int32_t x = 0; x < pixels; ++x)
        if (plane[x >> 3] & (0x80 >> (x & 7))) dst[x] = static_cast<uint8_t>(dst[x] | (1 << pl));
    }
  } else {
    std::memcpy(dst, data, static_cast<size_t>(count));
  }
  o->Unlock();
  return nullptr;
}

// ---------------------------------------------------------------- ZVPictStdReader

ZVPictStdReader::~ZVPictStdReader() { delete mPicture; }

// Returns 0 on success and 1 when no picture with pixels could be made. A picture left from an
// earlier use is deleted first.
int32_t ZVPictStdReader::CreateDestination(int32_t type, int32_t width, int32_t height, uint32_t format, ZVPalette*,
                                           void*) {
  delete mPicture;
  mPicture = new (std::nothrow) ZVPict(width, height, static_cast<int32_t>(format), type, nullptr);
  if (mPicture && !mPicture->GetOffport()) {
    delete mPicture;
    mPicture = nullptr;
  }
  return mPicture ? 0 : 1;
}

int32_t ZVPictStdReader::ReadScanline(const uint8_t* data, int32_t row, int32_t pixelCount, int32_t format,
                                      ZVPalette*) {
  ZVOffport* o = mPicture ? mPicture->GetOffport() : nullptr;
  if (!o || !data || row < 0 || row >= o->GetHeight() || pixelCount < 0 || !o->Lock()) return 0;
  // Rounds up to whole bytes, so a 15-bit format takes 2.
  const int32_t bpp = (ZVOffportManager::GetDepthFromPixFormat(format) + 7) / 8;
  const int64_t count =
      std::min<int64_t>(static_cast<int64_t>(pixelCount) * bpp, static_cast<int64_t>(o->GetWidth()) * o->BytesPerPixel());
  uint8_t* dst = o->GetSurfacePtr(0, row);
  const int32_t own = o->GetPixFormat();
  // Equal formats are copied, and formats 2 and 3 are converted into each other. For another
  // pairing the row keeps the zeros written by Init.
  if (format == own) {
    std::memcpy(dst, data, static_cast<size_t>(count));
  } else if (format == 2 && own == 3) {
    for (int64_t i = 0; i + 1 < count; i += 2) Store16(dst + i, To565(Load16(data + i)));
  } else if (format == 3 && own == 2) {
    for (int64_t i = 0; i + 1 < count; i += 2) Store16(dst + i, To1555(Load16(data + i)));
  }
  o->Unlock();
  return 0;
}

int32_t ZVPictStdReader::SetPalette(ZVPalette* p) {
  if (mPicture && p) {
    // The picture gets its own copy because the BMP reader deletes its palette when it finishes. A
    // null palette, meaning no colour table, is ignored.
    ZVPalette* copy = new (std::nothrow) ZVPalette(p);
    if (copy) mPicture->GetOffport()->SetPalette(copy);
  }
  return 0;
}

void ZVPictStdReader::CloseDestination(int32_t error) {
  // On success the picture stays here until ClaimPicture takes it or the destructor deletes it.
  if (error != 0) {
    delete mPicture;
    mPicture = nullptr;
  }
}

ZVPict* ZVPictStdReader::ClaimPicture() {
  ZVPict* p = mPicture;
  // Cleared so that the destructor does not delete the picture now owned by the caller. After a
  // failed read the answer is null.
  mPicture = nullptr;
  return p;
}

// ---------------------------------------------------------------- ZVPictManager

ZVPict* ZVPictManager::LoadPicture(const void* source, int32_t openMode, int32_t type, int32_t movieArgument,
                                   int32_t) {
  type = TypeOf(source, openMode, type, GetPictureTypeFromExt);
  // The value is not used here, but its address matters: ReadPCX sends its palette to the callback
  // only when it has somewhere to store the result, and the callback is what puts the palette on
  // the offport.
  void* palette = nullptr;
  switch (type) {
    case kZVPictTGA:
      return static_cast<ZVPict*>(ReadTGA(source, openMode, ImageScanToSurface, &palette));
    case kZVPictLBM:
    case kZVPictIFF:
      return static_cast<ZVPict*>(ReadLBM(source, openMode, ImageScanToSurface, &palette));
    case kZVPictPCX:
      return static_cast<ZVPict*>(ReadPCX(source, openMode, ImageScanToSurface, &palette));
    case kZVPictFLC:
      return ReadFLIC(source, openMode);
    case kZVPictSMK:
    case kZVPictBIK:
      return ReadMovie(source, openMode, type, 0, movieArgument);
    case kZVPictBMP: {
      ZVPictStdReader reader;
      // The result code can be dropped because CloseDestination has already removed a picture
      // whose read failed.
      ZVPict_BMP_Read(source, openMode, &reader);
      return reader.ClaimPicture();
    }
    default:
      return nullptr;
  }
}

ZVPict* ZVPictManager::LoadPicture(ZVLibHeader* library, uint32_t id) {
  // The entry is loaded through the translator below and a reference is added, so the caller gives
  // the picture back with Release().
  return static_cast<ZVPict*>(
      ZVLibManager::Instance()->GetDataHandle(library, kPICT, id, ZVLIB_BY_ID, kZVLibLoadAddRef, nullptr));
}

ZVPict* ZVPictManager::ReadMovie(const void* source, int32_t openMode, int32_t type, int32_t flags,
                                 int32_t argument) {
  const int32_t kind = type == kZVPictSMK ? 3 : 4;
  ZVMovie* movie = ZVMovieManager::Instance()->Open(static_cast<const char*>(source), openMode, kind, argument);
  if (!movie) return nullptr;
  // Bit 0 of flags asks for the form without pixel memory, which Init accepts under format -1.
  const int32_t format = (flags & 1) ? -1 : 0;
  ZVPict* p = new (std::nothrow) ZVPict(movie->GetWidth(), movie->GetHeight(), format, type, movie);
  if (!p || !p->GetOffport()) {
    if (p) {
      // Detached first so that deleting the picture does not close the movie, which is closed once
      // just below.
      p->SetExtra(nullptr);
      delete p;
    }
    movie->Close();
    return nullptr;
  }
  p->SetMovieFlag(true);
  // From here the movie and the picture work on the same offport.
  movie->SetOffport(p->GetOffport());
  return p;
}

// ---------------------------------------------------------------- "PICT" translator

int32_t ZVLibPICTTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                            int32_t message, int32_t param, uint32_t extra) {
  switch (message) {
    case ZVLIB_MSG_DISPOSE: {
      if (entry && entry->GetData()) {
        ZVPict* p = static_cast<ZVPict*>(entry->GetData());
        // Without this the destructor would stop with its fatal error. The entry is cleared before
        // the delete so that it does not keep a dead pointer.
        p->SetLibEntry(nullptr);
        entry->ClearData();
        delete p;
      }
      return 1;
    }
    case ZVLIB_MSG_LOAD:
    case ZVLIB_MSG_LOAD_ALTERNATE: {
      if (!library || !entry) return 0;
      const int32_t size = entry->GetDataSize();
      uint8_t typeBytes[4];
      // A record is a 4-byte little-endian picture type followed by the picture itself, hence the
      // offsets of 4 and the sizes less 4 below.
      if (size < 4 || library->LoadDataToPtr(entry->GetDataOffset(), 4, typeBytes) != 0) return 0;
      const int32_t pictType = static_cast<int32_t>(ZVGetLE32(typeBytes));
      ZVPict* p = nullptr;
      if (ZVPictManager::IsPictTypeStreamed(pictType)) {
        // A movie reads from a handle of its own, bounded by the picture's bytes.
        int32_t handle = library->CreateFilePointer(false);
        if (handle < 0) return 0;
        ZVFileSystem* fs = ZVFileSystem::Instance();
        if (fs->Seek(handle, entry->GetDataOffset() + 4, 0) != entry->GetDataOffset() + 4) {
          fs->Close(handle);
          return 0;
        }
        BReadStreamSource record{kBRSFileHandle, &handle, size - 4};
        p = ZVPictManager::LoadPicture(&record, kBRSDescriptor, pictType, static_cast<int32_t>(id), 0);
        // On success the handle stays open, because the movie goes on reading from it.
        if (!p) fs->Close(handle);
      } else {
        // The picture's bytes are read whole, so no reader can run on into
        // the resources that follow it in the library file.
        const int32_t bytes = size - 4;
        if (bytes <= 0) return 0;
        uint8_t* block = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(bytes)));
        if (!block) return 0;
        // Offset -1 carries on after the four type bytes read above, so no other read from the
        // library may come between the two.
        if (library->LoadDataToPtr(-1, bytes, block) == 0) {
          BReadStreamSource record{kBRSMemory, block, bytes};
          p = ZVPictManager::LoadPicture(&record, kBRSDescriptor, pictType, static_cast<int32_t>(id), 0);
        }
        DeallocMPPtr(block);
      }
      if (!p) return 0;
      // From now on Release() goes to the library manager instead of deleting the picture.
      p->SetLibEntry(entry);
      entry->ClearData();
      entry->SetData(p, kPictDataKind);
      return 1;
    }
    default: {
      // Messages not handled here fall to the translator's base behaviour, or answer 0 when no
      // translator is found for the type.
      ZVLibTranslator* t = ZVLibManager::Instance()->GetTranslator(type);
      return t ? t->BaseDispatch(library, type, entry, message, param, extra) : 0;
    }
  }
}

bool InitGLPict(int32_t) {
  // Repeated calls register the translator once. ShutdownGLPict clears the flag so that a later
  // call registers it again.
  if (!sgPictTranslatorRegistered) {
    ZVLibManager::Instance()->RegisterTranslator(kPICT, ZVLibPICTTranslator);
    sgPictTranslatorRegistered = true;
  }
  return true;
}

void ShutdownGLPict() { sgPictTranslatorRegistered = false; }

// ---------------------------------------------------------------- palettes

ZVPalette* LoadPalette(const void* source, int32_t openMode, int16_t type) {
  // Type 0 is resolved from the file name's extension; a type with no reader gives null.
  switch (TypeOf(source, openMode, type, GetPaletteTypeFromExt)) {
    case 1:
      return ReadRIFFPal(source, openMode);
    case 2:
    case 3:
      return ReadRAWPal(source, openMode);
    case 4:
      return ReadLBMPalette(source, openMode);
    case 5:
      return ReadPCXPalette(source, openMode);
    default:
      return nullptr;
  }
}

ZVPalette* ReadRAWPal(const void* source, int32_t openMode) {
  BReadStream* s = BReadStream::Open(source, openMode);
  if (!s) return nullptr;
  uint8_t rgb[768];
  const int32_t got = s->Read(rgb, sizeof rgb);
  // Closed before the length check, so the returns below need no cleanup. A source shorter than
  // 768 bytes is refused, while bytes beyond that are ignored.
  s->Close(false);
  if (got != static_cast<int32_t>(sizeof rgb)) return nullptr;
  ZVPalette* p = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
  if (!p) return nullptr;
  for (int32_t i = 0; i < 256; ++i) p->SetRGB(i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return p;
}
