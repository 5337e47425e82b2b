#pragma once
// ZVSpriteManager: static members only. The three process-wide sprite
// settings, the translator procedures of "TILE" sprites and "SPLT" shared
// palette arrays (registered by ZVLibManager_AddCommonTranslators), and the
// calls through which the rest of the system gets sprites (LoadPix) and
// shared palette arrays. Game (drawing) thread only.
//
// Load modes of a "TILE" request (the low 8 bits of the request flags; the
// translator stores the mode in the entry):
//   0, 1 and any mode above 7: a sprite with its pixels (stored as mode 0
//        for modes above 7)
//   7    a sprite with header and palettes; its pixels are read on first
//        use (only the 26 header bytes are accounted until then)
//   2, 5, 6  an offport made by ZVOffportManager::AllocateOffport from it
//   4    a new ZVOffport built over it
//   3    nothing: the request fails
// In modes 2 to 6 the sprite is deleted once the offport exists and the
// offport is linked to the entry in its place. A resource that fails its
// checks (short header, negative palette count, a pixel block too small
// or malformed for its kind) is refused: answer 0, entry empty, nothing
// accounted. "SPLT" entries hold a ZVPaletteArray of one palette, stored
// with mode 1.
//
// Sprites and arrays answered by LoadPix and GetPaletteArray carry no
// reference: they stay valid while the type's cache policy keeps them.

#include <cstdint>

class ZVLibHeader;
class ZVLibDataEntry;
class ZVPixSprite;
class ZVPaletteArray;

// Load modes of "TILE" requests.
enum : int32_t {
  kZVTileModeSprite = 1,
  kZVTileModeOffportAllocated = 2,
  kZVTileModeNothing = 3,
  kZVTileModeOffport = 4,
  kZVTileModeDeferred = 7,
};

class ZVSpriteManager {
 public:
  ZVSpriteManager() = delete;

  // The "TILE" sprite of that ID (library null: all, in priority order),
  // mode 1, or mode 7 when deferred; no reference. Null when none loads.
  static ZVPixSprite* LoadPix(ZVLibHeader* library, uint32_t id);
  static ZVPixSprite* LoadPix(ZVLibHeader* library, uint32_t id, bool deferred);
  // The "SPLT" array of that ID, mode 0, no reference.
  static ZVPaletteArray* GetPaletteArray(ZVLibHeader* library, uint32_t id);

  // Darkened palettes made when a sprite asks for the default count (8;
  // the game sets 4).
  static int32_t GetMaxDarkendPalettes() { return _maxDarkendPalettes; }
  static int32_t SetMaxDarkendPalettes(int32_t count) { return _maxDarkendPalettes = count; }
  // Sprite copies share the palette array instead of copying it (false).
  static bool UseSharedPalettes() { return _useSharedPalettes; }
  static bool UseSharedPalettes(bool on) { return _useSharedPalettes = on; }
  // Sprites built or read from now on keep their pixels in memory handles
  // (false).
  static bool UsePixelDataHandles() { return _usePixelDataHandles; }
  static bool UsePixelDataHandles(bool on) { return _usePixelDataHandles = on; }

  // The translator procedures. Message 3 loads (flag `extra` 1 when a
  // deferred sprite fetches its pixels), 2 disposes (kept when the cache
  // says so), 7 disposes unused entries; the rest go to the base handling.
  static int32_t ZVLibTILETranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                     int32_t message, int32_t mode, uint32_t extra);
  // Message 3 reads the first 1032 bytes (shorter entries are refused);
  // message 2 frees the array only while no sprite holds it.
  static int32_t ZVLibSPLTTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                                     int32_t message, int32_t mode, uint32_t extra);

 private:
  static int32_t _maxDarkendPalettes;
  static bool _useSharedPalettes;
  static bool _usePixelDataHandles;
};
