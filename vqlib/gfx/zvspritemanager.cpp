// The sprite manager: settings, LoadPix, and the "TILE" and "SPLT"
// translator procedures.
#include "zvspritemanager.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "zverror.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlibtranslator.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpalette.h"
#include "zvpalettearray.h"
#include "zvsprite.h"

// Turns library entries into drawable objects and disposes of them again. LoadPix asks the library
// manager for a "TILE" entry; the load message reaches LoadTile, which reads the header, the pixel
// block and the palettes, then stores a sprite or a surface in the entry. A deferred sprite gets
// its header and palettes first and its pixels through a second load message with extra set to 1.
// "SPLT" entries become palette arrays that sprites without palettes of their own can share.
// Loaded tile bytes are counted in the translator's total, which drives cache collection.
int32_t ZVSpriteManager::_maxDarkendPalettes = 8;
bool ZVSpriteManager::_useSharedPalettes = false;
bool ZVSpriteManager::_usePixelDataHandles = false;

namespace {

const uint32_t kTILE = ZVMakeID("TILE");
const uint32_t kSPLT = ZVMakeID("SPLT");

void Warn(const char* what, const ZVLibDataEntry* entry) {
  if (GLErrLogLevel & GLERRLOG_WARNINGS)
    WriteErrLog("WARNING:TILE resource %u refused: %s.\r\n", entry ? entry->ID() : 0u, what);
}

// The mode kept with an entry is what tells a ZVOffport from a ZVPixSprite behind its untyped data
// pointer. These two tests therefore decide which cast is valid and must not overlap.
bool IsSurfaceMode(int32_t mode) { return mode >= 2 && mode <= 6; }
bool IsSpriteMode(int32_t mode) { return mode == 0 || mode == 1 || mode == kZVTileModeDeferred; }

// Whether the entry's data came from that procedure (without it registered,
// the default translator would hand out raw bytes).
bool MadeBy(const ZVLibDataEntry* entry, ZVLibDispatchProc proc) {
  const ZVLibTranslator* t = entry ? entry->GetTranslator() : nullptr;
  return t && t->GetDispatcher() == proc;
}

ZVLibTranslator* TranslatorOf(uint32_t type, ZVLibDataEntry* entry) {
  // The translator attached to the entry goes first; the manager's one for the type serves only
  // when there is none.
  if (entry && entry->GetTranslator()) return entry->GetTranslator();
  return ZVLibManager::IsActive() ? ZVLibManager::Instance()->GetTranslator(type) : nullptr;
}

// Message 3 of "TILE". `fetch` is the flag of a deferred sprite asking for
// its pixels (the sprite is then in the entry already).
int32_t LoadTile(ZVLibHeader* library, uint32_t type, ZVLibDataEntry* entry, int32_t mode, bool fetch) {
  if (!library || !entry) return 0;
  ZVLibTranslator* translator = entry->GetTranslator();
  const int32_t size = entry->GetDataSize();
  const bool deferred = mode == kZVTileModeDeferred && !fetch;
  // A deferred load is charged for its header alone; the rest is charged when the pixels arrive.
  int64_t account = deferred ? kZVTileHeaderSize : size;

  ZVPixSprite* sprite = fetch ? static_cast<ZVPixSprite*>(entry->GetData()) : nullptr;
  if (translator) {
    // The sprite in hand must survive a collection the check may run.
    if (sprite) entry->AddRef(1);
    translator->CheckDataCache(type, static_cast<int32_t>(account), ZVLibTranslator::DISPOSE_PREFERRED, true);
    if (sprite) entry->AddRef(-1);
  }

  // The header: a shorter entry would read into whatever follows it.
  if (size < kZVTileHeaderSize) {
    Warn("shorter than its header", entry);
    return 0;
  }
  uint8_t bytes[kZVTileHeaderSize];
  if (library->LoadDataToPtr(entry->GetDataOffset(), kZVTileHeaderSize, bytes) != 0) return 0;
  ZVTileHeader header;
  header.Read(bytes);
  const int32_t paletteCount = header.paletteCount;
  // The pixel block is what remains between the header and the palette records at the end. The sum
  // is 64-bit, so a huge palette count from the resource gives a negative size, which the minimum
  // size test below refuses, instead of wrapping round.
  const int64_t blockSize =
      static_cast<int64_t>(size) - kZVTileHeaderSize - static_cast<int64_t>(kZVTilePaletteRecordSize) * paletteCount;
  // A negative count would make the computed pixel block larger than the entry itself.
  if (paletteCount < 0) {
    Warn("negative palette count", entry);
    return 0;
  }

  // A fetched sprite belongs to the entry and may be in use, so a refusal may delete only a sprite
  // created in this call.
  bool madeHere = false;
  if (!sprite) {
    sprite = new (std::nothrow) ZVPixSprite(header.fields);
    if (!sprite) return 0;
    madeHere = true;
  } else {
    account -= kZVTileHeaderSize;  // accounted when it was deferred
  }
  auto refuse = [&](const char* what) {
    if (what) Warn(what, entry);
    if (madeHere) delete sprite;
    return 0;
  };
  const int64_t need = ZVTile_MinimumBlockSize(sprite->GetKind(), sprite->GetWidth(), sprite->GetHeight(),
                                               sprite->GetRowBytes(), sprite->BytesPerPixel());
  if (need < 0) return refuse("unusable geometry (pixel width or row bytes)");
  if (blockSize < need) return refuse("pixel block too small for its kind");

  if (deferred) {
    // Only the palettes are read now; they follow the pixel block.
    if (library->OpenFile() < 0) return refuse(nullptr);
  } else {
    const bool handle = sprite->IsPixelDataHandle();
    // An empty block still asks for one byte, so that a null result can only mean that memory ran
    // out.
    const size_t n = blockSize > 0 ? static_cast<size_t>(blockSize) : 1;
    void* block = handle ? static_cast<void*>(AllocMPHandle(n)) : AllocMPPtr(n);
    if (!block) {
      // Not a failure: the pixels are fetched on first use instead.
      account = std::max<int64_t>(account - blockSize, 0);
    } else {
      // A handle's memory is locked while the raw address is in use, for both the read and the
      // check, and unlocked again before the block is freed or handed over.
      uint8_t* address = handle ? reinterpret_cast<uint8_t*>(LockMPHandle(static_cast<char**>(block), true))
                                : static_cast<uint8_t*>(block);
      // No offset is passed here. The block begins where the header ends, and the header was the
      // last thing read from the library, so no other read may come between the two.
      const bool read = library->LoadDataToPtr(-1, static_cast<int32_t>(blockSize), address) == 0;
      const bool sound = read && ZVTile_CheckPixelBlock(address, static_cast<size_t>(blockSize), sprite->GetKind(),
                                                        sprite->GetWidth(), sprite->GetHeight(),
                                                        sprite->GetRowBytes(), sprite->BytesPerPixel(), true);
      if (handle) LockMPHandle(static_cast<char**>(block), false);
      // The sprite has not been given the block yet, so deleting the sprite would not free it; it
      // has to be released here, by the call that matches how it was allocated.
      if (!sound) {
        if (handle) {
          DeallocMPHandle(static_cast<char**>(block));
        } else {
          DeallocMPPtr(block);
        }
        return refuse(read ? "malformed pixel block" : nullptr);
      }
      sprite->SetDataPtr(block, static_cast<int32_t>(blockSize));
      sprite->XData();
    }
  }

  // A fetch normally finds the palettes its deferred load created and leaves them alone.
  if (sprite->GetPaletteCount() == 0) {
    if (paletteCount > 0) {
      sprite->CreatePalettes(paletteCount);
      // The palette records follow the pixel block, so record i lies at the data offset plus the
      // header, the block and i records. This is kept in 64 bits and tested before it is narrowed
      // for the read.
      int64_t at = static_cast<int64_t>(entry->GetDataOffset()) + kZVTileHeaderSize + blockSize;
      for (int32_t i = 0; i < paletteCount; ++i, at += kZVTilePaletteRecordSize) {
        ZVPalette_Tile_Saved_Ver1 saved;
        // One unreadable palette does not spoil the tile: that palette stays as it was created,
        // and the loop goes on to the next record.
        if (at > INT32_MAX ||
            library->LoadDataToPtr(static_cast<int32_t>(at), kZVTilePaletteRecordSize, saved.bytes) != 0)
          continue;
        if (ZVPalette* p = sprite->GetPalette(i)) p->Copy(&saved);
      }
    } else if (sprite->GetFlags() & ZVPixSprite::kFlagSharedPalette) {
      // Here paletteRef is the id of an "SPLT" entry in the same library, so loading a tile can
      // load a second entry on the way.
      sprite->AttachPaletteArray(ZVSpriteManager::GetPaletteArray(library, header.paletteRef));
    }
  }

  if (fetch) {
    // The sprite stays where it is: the entry keeps its users' references.
    if (translator && sprite->IsPixelDataLoaded()) translator->AddToTotalLoaded(static_cast<uint32_t>(account));
    // This is also the result when no memory was available for the pixels: the total stays
    // untouched and the sprite remains without them.
    return 1;
  }

  void* stored = nullptr;
  if (IsSurfaceMode(mode)) {
    ZVOffport* surface = nullptr;
    // With kZVTileModeNothing no surface is made, so the call ends in the branch for nothing
    // stored and returns 0.
    if (mode == kZVTileModeOffport) {
      surface = new (std::nothrow) ZVOffport(sprite, 0);
    } else if (mode != kZVTileModeNothing) {
      surface = ZVOffportManager::Instance()->AllocateOffport(sprite, 0);
    }
    // In the surface modes the sprite only served as the source, and the entry will not refer to
    // it.
    delete sprite;
    // An offport without pixels is no texture.
    if (surface && !surface->GetBasePtr()) {
      delete surface;
      surface = nullptr;
    }
    if (surface) surface->SetLibEntry(entry);
    stored = surface;
  } else {
    sprite->SetLibEntry(entry);
    stored = sprite;
  }
  entry->ClearData();
  if (!stored) {
    // Nothing stored, nothing accounted; the mode stays for what follows.
    entry->SetData(nullptr, mode);
    return 0;
  }
  if (translator) translator->AddToTotalLoaded(static_cast<uint32_t>(account));
  // Modes the translator does not know load as mode 0 and are stored so,
  // so that disposing of them finds a known mode.
  entry->SetData(stored, IsSurfaceMode(mode) || IsSpriteMode(mode) ? mode : 0);
  ZVLibTranslator::CallNotifyProc(type, ZVLIB_NOTIFY_LOADED);
  return 1;
}

int32_t DisposeTile(uint32_t type, ZVLibDataEntry* entry, uint32_t extra) {
  if (!entry || !entry->GetData()) return 0;
  ZVLibTranslator* translator = entry->GetTranslator();
  // KeepDataInCache can decide that the data stays; results 1 and 2 mean that, and the caller gets
  // 0. A result of 1 from this function means the entry no longer holds data.
  if (translator) {
    const int keep = translator->KeepDataInCache(entry, static_cast<int32_t>(extra), true);
    if (keep == 1 || keep == 2) return 0;
    // The collection may have disposed of the entry already.
    if (!entry->GetData()) return 1;
  }
  const int32_t mode = entry->GetDataKind();
  if (IsSurfaceMode(mode)) {
    ZVOffport* surface = static_cast<ZVOffport*>(entry->GetData());
    if (translator) translator->SubtractFromTotalLoaded(static_cast<uint32_t>(entry->GetDataSize()));
    surface->SetLibEntry(nullptr);
    delete surface;
  } else if (IsSpriteMode(mode)) {
    ZVPixSprite* sprite = static_cast<ZVPixSprite*>(entry->GetData());
    // The amount depends on whether the pixels are in memory, so the sprite must be asked before
    // it is deleted. With pixels it is the whole entry size, without them the header size charged
    // by a deferred load.
    if (translator)
      translator->SubtractFromTotalLoaded(
          static_cast<uint32_t>(sprite->IsPixelDataLoaded() ? entry->GetDataSize() : kZVTileHeaderSize));
    sprite->SetLibEntry(nullptr);
    delete sprite;
  } else {
    // LoadTile stores unknown modes as 0, so a kind outside both groups did not come from it, and
    // the pointer's type is unknown.
    fatal("ZVLibTILETranslator: TILE loaded in unknown format.\r\n");
  }
  // The entry held a dangling pointer since the delete; it is cleared before the notification, so
  // that listeners do not find it.
  entry->ClearData();
  ZVLibTranslator::CallNotifyProc(type, ZVLIB_NOTIFY_DISPOSED);
  return 1;
}

}  // namespace

ZVPixSprite* ZVSpriteManager::LoadPix(ZVLibHeader* library, uint32_t id) { return LoadPix(library, id, false); }

// Returns null when the entry cannot be loaded or holds something other than a sprite. The sprite
// remains the entry's property and DisposeTile deletes it, so callers must not.
ZVPixSprite* ZVSpriteManager::LoadPix(ZVLibHeader* library, uint32_t id, bool deferred) {
  const uint32_t mode = deferred ? kZVTileModeDeferred : kZVTileModeSprite;
  ZVLibDataEntry* entry = nullptr;
  void* data = ZVLibManager::Instance()->GetDataHandle(library, kTILE, id, ZVLIB_BY_ID, mode, &entry);
  // Only the sprite translator makes sprites, and an entry it loaded as a
  // texture holds none.
  if (!data || !MadeBy(entry, ZVSpriteManager::ZVLibTILETranslator) || IsSurfaceMode(entry->GetDataKind()))
    return nullptr;
  return static_cast<ZVPixSprite*>(data);
}

// The translator check protects the cast: data made by another procedure is not a ZVPaletteArray,
// and the caller gets null instead.
ZVPaletteArray* ZVSpriteManager::GetPaletteArray(ZVLibHeader* library, uint32_t id) {
  ZVLibDataEntry* entry = nullptr;
  void* data = ZVLibManager::Instance()->GetDataHandle(library, kSPLT, id, ZVLIB_BY_ID, 0, &entry);
  return data && MadeBy(entry, ZVSpriteManager::ZVLibSPLTTranslator) ? static_cast<ZVPaletteArray*>(data) : nullptr;
}

// The meaning of extra depends on the message: for a load, 1 marks a deferred sprite fetching its
// pixels, while for the dispose messages it is passed on to the cache decisions.
int32_t ZVSpriteManager::ZVLibTILETranslator(ZVLibHeader* library, uint32_t type, uint32_t, ZVLibDataEntry* entry,
                                             int32_t message, int32_t mode, uint32_t extra) {
  switch (message) {
    case ZVLIB_MSG_LOAD:
      return LoadTile(library, type, entry, mode, extra == 1);
    case ZVLIB_MSG_DISPOSE:
      return DisposeTile(type, entry, extra);
    case ZVLIB_MSG_DISPOSE_UNUSED: {
      // This message concerns a whole type, so the translator is looked up by type and the entry
      // is not consulted.
      ZVLibTranslator* t = ZVLibManager::IsActive() ? ZVLibManager::Instance()->GetTranslator(type) : nullptr;
      return t ? t->DisposeUnused(library, type, mode, static_cast<int32_t>(extra)) : 0;
    }
    default: {
      ZVLibTranslator* t = TranslatorOf(type, entry);
      return t ? t->BaseDispatch(library, type, entry, message, mode, extra) : 0;
    }
  }
}

int32_t ZVSpriteManager::ZVLibSPLTTranslator(ZVLibHeader* library, uint32_t type, uint32_t, ZVLibDataEntry* entry,
                                             int32_t message, int32_t mode, uint32_t extra) {
  switch (message) {
    case ZVLIB_MSG_LOAD: {
      if (!library || !entry) return 0;
      // The record is read whole: a shorter entry would read past itself.
      if (entry->GetDataSize() < kZVTilePaletteRecordSize) {
        if (GLErrLogLevel & GLERRLOG_WARNINGS)
          WriteErrLog("WARNING:SPLT resource %u is %d bytes, shorter than a palette.\r\n", entry->ID(),
                      entry->GetDataSize());
        return 0;
      }
      ZVPalette_Tile_Saved_Ver1 saved;
      if (library->LoadDataToPtr(entry->GetDataOffset(), kZVTilePaletteRecordSize, saved.bytes) != 0) return 0;
      ZVPaletteArray* array = new (std::nothrow) ZVPaletteArray(1);
      // Covers both a failed allocation and an array that came up without its palette; deleting
      // null does nothing. The GetIndexed(0) call below relies on this test.
      if (!array || array->GetCount() != 1) {
        delete array;
        return 0;
      }
      array->GetIndexed(0)->Copy(&saved);
      array->SetLibEntry(entry);
      entry->ClearData();
      // The kind is always 1 here, whatever mode was asked for.
      entry->SetData(array, 1);
      return 1;
    }
    case ZVLIB_MSG_DISPOSE: {
      if (!entry || !entry->GetData()) return 0;
      ZVPaletteArray* array = static_cast<ZVPaletteArray*>(entry->GetData());
      // Sprites still holding it keep it (and its entry) alive.
      if (array->GetRefCount() > 0) return 0;
      // The link to the entry is cut while the array surely exists; after _Release the pointer
      // must not be used again.
      array->SetLibEntry(nullptr);
      array->_Release();
      entry->ClearData();
      return 1;
    }
    default: {
      ZVLibTranslator* t = TranslatorOf(type, entry);
      return t ? t->BaseDispatch(library, type, entry, message, mode, extra) : 0;
    }
  }
}
