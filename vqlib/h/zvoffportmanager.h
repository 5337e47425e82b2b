#pragma once
// ZVOffportManager: the singleton through which offports and textures are
// made. It maps bit depths to pixel-format codes and back, keeps the default
// allocation type, allocation options and texture type the game's start-up
// configures, remembers the primary (screen) offport, and keeps the 20-entry
// stack of active offports with which drawing code redirects the raster
// primitives to another offport for a while (Push, draw, Pop).
//
// The settings and the stack are class-wide (one per process); the manager
// object only holds the primary offport (not owned) and whether it can be
// locked. Created by the first Instance call, deleted by Release at
// shut-down. Drawing thread only.
//
// Fatal stops ("zvoffportmanager"): allocating a type other than 1, 4 and 9
// (after the default, whose initial value 2 is not allocatable), a texture
// by library and ID with texture type 0, a 21st Push or a Pop of the empty
// stack. An unknown texture type is fatal with its own message.

#include <cstdint>

class ZVImage;
class ZVLibHeader;
class ZVOffport;
class ZVPixSprite;

class ZVOffportManager {
 public:
  // Allocation types (also the texture types).
  enum TYPES : int32_t {
    TYPE_DEFAULT = 0,
    TYPE_MEMORY = 1,       // ZVOffport; texture load mode 4
    TYPE_UNALLOCATABLE = 2,  // texture load mode 3
    TYPE_MEMORY_4 = 4,     // ZVOffport whose type field is 4
    TYPE_5 = 5,            // texture load mode 3
    TYPE_7 = 7,            // texture load mode 6
    TYPE_PLATFORM = 9,     // ZVLinuxOffport
  };
  // Allocation options, handed to the platform surface: 2 asks for video
  // memory, any other value for system memory.
  enum ALLOC_OPTIONS : int32_t { ALLOC_SYSTEM = 1, ALLOC_VIDEO = 2 };
  static constexpr int32_t kStackDepth = 20;

  static ZVOffportManager* Instance();
  // Deletes the current manager and installs the given one (null allowed).
  static void SetInstance(ZVOffportManager* manager);
  static void Release() { SetInstance(nullptr); }

  ZVOffportManager();
  virtual ~ZVOffportManager();
  ZVOffportManager(const ZVOffportManager&) = delete;
  ZVOffportManager& operator=(const ZVOffportManager&) = delete;

  // ---- primary offport
  // Remembers p and tests (with a log note, topic 0x10) that it locks.
  void SetPrimary(ZVOffport* p);
  ZVOffport* GetPrimary() const { return mPrimary; }
  bool CanLockPrimary() const { return mCanLockPrimary; }

  // ---- formats
  // 0: the display's depth; 8 → 1; 16 → the display's format when it is
  // 16-bit, else 2; 24 → 4; 32 → 5; anything else 0.
  static int32_t GetPixFormatFromDepth(int32_t depth);
  // 1 → 8; 2, 3, 7 → 16; 4 → 24; 5 → 32; anything else 0.
  static int32_t GetDepthFromPixFormat(int32_t format);

  // ---- allocation
  // Format -1: an offport object without pixels (movie pictures ask for
  // those), whatever the type. Otherwise format 0 is the display's format
  // and type 0 the default type; the object is answered even when its
  // pixels could not be had.
  ZVOffport* AllocateOffport(int32_t width, int32_t height, int32_t format, TYPES type);
  // The sprite's size, the given format (0: the display's), the default
  // type, the sprite rendered in.
  ZVOffport* AllocateOffport(ZVPixSprite* sprite, int32_t format);
  // The "TILE" resource as a texture offport, loaded with the texture load
  // mode (null when none loads or the mode makes none).
  ZVOffport* AllocateTexture(ZVLibHeader* library, uint32_t id);
  // An offport of the display's format and the texture type.
  ZVOffport* AllocateTexture(int32_t width, int32_t height);
  // The texture of the sprite in slot (0, 0) of that set and subset, from
  // the image's library; null when the slot is missing, empty or not a
  // sprite.
  virtual ZVOffport* AllocateTexture(ZVImage* image, uint32_t set, int32_t subset);
  // The same over the "IMAG" resource imageID from any library (the image
  // is given back afterwards, its sprites kept).
  virtual ZVOffport* AllocateTexture(uint32_t imageID, uint32_t set, int32_t subset);

  // ---- settings (each setter answers the previous value)
  static TYPES SetAllocationType(TYPES type);
  static TYPES GetAllocationType() { return _sgDefaultAllocType; }
  static ALLOC_OPTIONS SetAllocationOptions(ALLOC_OPTIONS options);
  static ALLOC_OPTIONS GetAllocationOptions() { return _sgDefaultAllocOptions; }
  // 1 → load mode 4, 2 and 5 → 3, 7 → 6; any other type is a fatal stop.
  static TYPES SetTextureType(TYPES type);
  static TYPES GetTextureType() { return _sgDefaultTextureType; }
  static int32_t GetTextureLoadMode() { return _sgZVLibTextureType; }
  // Option bits nothing here reads (the game sets 3 when the primary
  // offport locks). SetOptions answers the given bits, ClearOptions the new
  // set.
  static int32_t SetOptions(int32_t bits);
  static int32_t ClearOptions(int32_t bits);
  static int32_t GetOptions() { return sgOffportManagerOption; }

  // ---- the active offport stack
  // Saves the active offport (possibly none) and activates p (none: closes
  // the active one; answers false).
  static bool Push(ZVOffport* p);
  // Reactivates the offport saved by the matching Push.
  static bool Pop();
  static int32_t GetStackDepth();

 private:
  bool mCanLockPrimary = false;
  ZVOffport* mPrimary = nullptr;

  static ZVOffportManager* sInstance;
  static int32_t sgOffportManagerOption;
  static TYPES _sgDefaultAllocType;
  static ALLOC_OPTIONS _sgDefaultAllocOptions;
  static TYPES _sgDefaultTextureType;
  static int32_t _sgZVLibTextureType;
};

// Switching the active offport without the stack.
// Closes the active offport, then activates p (false for null).
bool ActivateOffport(ZVOffport* p);
// Closes (unlocks) the active offport, if any.
void CloseActiveOffport();
// Nothing when p is already active; null closes; otherwise activates p.
bool SetActiveOffport(ZVOffport* p);
// Activates the primary offport (gpPrimaryOffport), when there is one.
void ResetScreenOffport();
