// The offport manager, the active offport stack and the activation helpers.
#include "zvoffportmanager.h"

#include <new>

#include "zvapp.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvlibmanager.h"
#include "zvlinuxoffport.h"
#include "zvoffport.h"
#include "zvspritemanager.h"
#include "zvsprite.h"

namespace {

// Creates offports in memory or platform variants, fetches textures out of library entries, and
// keeps a bounded stack of active offports. Requests that leave the type or format open fall back
// on process-wide defaults; the setters for types and allocation options hand back the old value
// so a caller can restore it. The sprite and image overloads boil down to a size or a resource ID
// and pass that to the general ones. Push saves gpActiveOffport and Pop brings it back, so the two
// must be paired. The free functions at the end switch the same global without touching the stack.
constexpr const char* kSource = "zvoffportmanager";

// The stack, filled from the top end downwards; an entry may be null.
ZVOffport* sgStack[ZVOffportManager::kStackDepth] = {};
// Push decrements before it stores and Pop increments after it reads, so this indexes a live entry
// except when the stack is empty.
int32_t sgStackTop = ZVOffportManager::kStackDepth;  // index of the top entry; the depth means empty

}  // namespace

ZVOffportManager* ZVOffportManager::sInstance = nullptr;
int32_t ZVOffportManager::sgOffportManagerOption = 0;
ZVOffportManager::TYPES ZVOffportManager::_sgDefaultAllocType = ZVOffportManager::TYPE_UNALLOCATABLE;
ZVOffportManager::ALLOC_OPTIONS ZVOffportManager::_sgDefaultAllocOptions = ZVOffportManager::ALLOC_SYSTEM;
ZVOffportManager::TYPES ZVOffportManager::_sgDefaultTextureType = ZVOffportManager::TYPE_MEMORY;
// Library data kind that AllocateTexture asks for. SetTextureType changes it together with
// _sgDefaultTextureType; the two must not drift apart.
int32_t ZVOffportManager::_sgZVLibTextureType = 2;

ZVOffportManager* ZVOffportManager::Instance() {
  if (!sInstance) sInstance = new ZVOffportManager();
  return sInstance;
}

// Takes ownership of the manager and deletes the one before. The equality test matters: without
// it, passing the current instance would delete the object about to be stored.
void ZVOffportManager::SetInstance(ZVOffportManager* manager) {
  if (manager == sInstance) return;
  delete sInstance;
  sInstance = manager;
}

ZVOffportManager::ZVOffportManager() { SetPrimary(nullptr); }

ZVOffportManager::~ZVOffportManager() {
  // Clearing the pointer lets a later Instance() build a new manager rather than return a deleted
  // one.
  if (sInstance == this) sInstance = nullptr;
}

// Finds out whether the primary can be locked by trying it once. The flag starts false, so a null
// offport or a failed lock leaves it false, and a lock that succeeds is undone before the flag is
// set.
void ZVOffportManager::SetPrimary(ZVOffport* p) {
  mCanLockPrimary = false;
  mPrimary = p;
  if (!p) return;
  const bool log = (GLErrLogLevel & GLERRLOG_STARTUP) != 0;
  if (log) WriteErrLog("Can lock Primary Offport:");
  if (!p->Lock()) {
    if (log) WriteErrLog("FALSE\r\n");
    return;
  }
  if (log) WriteErrLog("TRUE\r\n");
  p->Unlock();
  mCanLockPrimary = true;
}

int32_t ZVOffportManager::GetPixFormatFromDepth(int32_t depth) {
  // Depth 0 stands for the depth in use.
  if (depth == 0) depth = glUsePixDepth;
  switch (depth) {
    case 8:
      return 1;
    case 16:
      // Several formats share 16 bits. The one in use wins when the display itself is 16-bit;
      // otherwise format 2 is taken.
      return glUsePixDepth == 16 ? glUsePixFormat : 2;
    case 24:
      return 4;
    case 32:
      return 5;
    default:
      return 0;
  }
}

// Not a strict inverse of GetPixFormatFromDepth: 2, 3 and 7 all give 16, so format 7 turned into a
// depth and back comes out as 2 when the depth in use is not 16.
int32_t ZVOffportManager::GetDepthFromPixFormat(int32_t format) {
  switch (format) {
    case 1:
      return 8;
    case 2:
    case 3:
    case 7:
      return 16;
    case 4:
      return 24;
    case 5:
      return 32;
    default:
      return 0;
  }
}

ZVOffport* ZVOffportManager::AllocateOffport(int32_t width, int32_t height, int32_t format, TYPES type) {
  // Format -1 is passed through untouched and bypasses the type choice, so the result is a plain
  // ZVOffport whatever type was asked for.
  if (format == -1) return new (std::nothrow) ZVOffport(width, height, -1);
  if (format == 0) format = glUsePixFormat;
  // Resolved before the switch, so the value last given to SetAllocationType must be one that has
  // a case below; any other ends in debugfail.
  if (type == TYPE_DEFAULT) type = _sgDefaultAllocType;
  ZVOffport* o = nullptr;
  switch (type) {
    case TYPE_MEMORY:
      o = new (std::nothrow) ZVOffport(width, height, format);
      break;
    case TYPE_MEMORY_4:
      o = new (std::nothrow) ZVOffport(width, height, format);
      if (o) o->SetType(kZVOffportMemoryType4);
      break;
    case TYPE_PLATFORM:
      o = new (std::nothrow) ZVLinuxOffport(width, height, format);
      break;
    default:
      debugfail(__LINE__, kSource);
  }
  return o;
}

ZVOffport* ZVOffportManager::AllocateOffport(ZVPixSprite* sprite, int32_t format) {
  if (!sprite) return nullptr;
  ZVOffport* o = AllocateOffport(sprite->GetWidth(), sprite->GetHeight(), format, TYPE_DEFAULT);
  // An offport without pixel memory is still returned, just without the sprite's picture, so a
  // non-null result does not prove that the copy was made.
  if (o && o->GetBasePtr()) o->CopyTile(sprite);
  return o;
}

ZVOffport* ZVOffportManager::AllocateTexture(ZVLibHeader* library, uint32_t id) {
  if (_sgDefaultTextureType == TYPE_DEFAULT) debugfail(__LINE__, kSource);
  ZVLibDataEntry* entry = nullptr;
  // The handle call also reports the entry, which is needed to check what kind of data the untyped
  // pointer really refers to before it is cast.
  void* data = ZVLibManager::Instance()->GetDataHandle(library, ZVMakeID("TILE"), id, ZVLIB_BY_ID,
                                                       static_cast<uint32_t>(_sgZVLibTextureType), &entry);
  // Only the sprite translator makes textures, and an entry it loaded
  // earlier as a sprite holds none.
  const ZVLibTranslator* t = entry ? entry->GetTranslator() : nullptr;
  const int32_t mode = entry ? entry->GetDataKind() : 0;
  // Kinds 2 to 6 cover the starting mode 2 and the modes 3, 4 and 6 that SetTextureType picks. A
  // missing entry yields kind 0 and is refused here as well.
  if (!data || !t || t->GetDispatcher() != ZVSpriteManager::ZVLibTILETranslator || mode < 2 || mode > 6)
    return nullptr;
  return static_cast<ZVOffport*>(data);
}

ZVOffport* ZVOffportManager::AllocateTexture(ZVImage* image, uint32_t set, int32_t subset) {
  if (!image) return nullptr;
  const ZVImageFrameID id = image->GetFrameID(set, subset, 0, 0);
  // No slot, an empty one (it names no sprite) or another kind: no texture.
  if (id == 0xFFFFFFFFu || ZVImageFrameIsEmpty(id) || ZVImageFrameKind(id) != kZVImageFrameSprite) return nullptr;
  return AllocateTexture(image->GetLibrary(), ZVImageFrameResID(id));
}

ZVOffport* ZVOffportManager::AllocateTexture(uint32_t imageID, uint32_t set, int32_t subset) {
  ZVImage* image = ZVImage::Load(imageID);
  if (!image) return nullptr;
  ZVOffport* texture = AllocateTexture(image, set, subset);
  // The texture belongs to its "TILE" entry; the image is given back
  // keeping its sprites, so it is not held for ever.
  image->Release(false);
  return texture;
}

ZVOffport* ZVOffportManager::AllocateTexture(int32_t width, int32_t height) {
  return AllocateOffport(width, height, glUsePixFormat, _sgDefaultTextureType);
}

ZVOffportManager::TYPES ZVOffportManager::SetAllocationType(TYPES type) {
  const TYPES was = _sgDefaultAllocType;
  _sgDefaultAllocType = type;
  return was;
}

ZVOffportManager::ALLOC_OPTIONS ZVOffportManager::SetAllocationOptions(ALLOC_OPTIONS options) {
  const ALLOC_OPTIONS was = _sgDefaultAllocOptions;
  _sgDefaultAllocOptions = options;
  return was;
}

// Translates the type into a library data kind first and stores both afterwards, so an unknown
// type reaches fatal with the old pair still in place.
ZVOffportManager::TYPES ZVOffportManager::SetTextureType(TYPES type) {
  int32_t mode;
  switch (type) {
    case TYPE_MEMORY:
      mode = 4;
      break;
    case TYPE_UNALLOCATABLE:
    case TYPE_5:
      mode = 3;
      break;
    case TYPE_7:
      mode = 6;
      break;
    default:
      fatal("ZVOffportManager::SetTextureType, Unknown texture type");
  }
  const TYPES was = _sgDefaultTextureType;
  _sgDefaultTextureType = type;
  _sgZVLibTextureType = mode;
  return was;
}

// Returns the bits passed in, not the resulting set; ClearOptions returns what remains set.
int32_t ZVOffportManager::SetOptions(int32_t bits) {
  sgOffportManagerOption |= bits;
  return bits;
}

int32_t ZVOffportManager::ClearOptions(int32_t bits) {
  sgOffportManagerOption &= ~bits;
  return sgOffportManagerOption;
}

bool ZVOffportManager::Push(ZVOffport* p) {
  if (sgStackTop <= 0) debugfail(__LINE__, kSource);
  // The current offport is saved before the switch, even when it is null, so that Pop can restore
  // the state of having none active.
  sgStack[--sgStackTop] = gpActiveOffport;
  // A false result does not cancel the push: the entry stays on the stack and still needs its Pop.
  if (p) return p->Activate() != 0;
  CloseActiveOffport();
  return false;
}

bool ZVOffportManager::Pop() {
  if (sgStackTop >= kStackDepth) debugfail(__LINE__, kSource);
  ZVOffport* previous = sgStack[sgStackTop];
  bool result = false;
  if (previous) {
    result = previous->Activate() != 0;
  } else {
    CloseActiveOffport();
  }
  // The slot is emptied and released whether or not the activation worked, which keeps the depth
  // in step with the number of pushes.
  sgStack[sgStackTop++] = nullptr;
  return result;
}

int32_t ZVOffportManager::GetStackDepth() { return kStackDepth - sgStackTop; }

// Closes the active offport first even if it is p itself, which forces a fresh activation;
// SetActiveOffport returns early in that case.
bool ActivateOffport(ZVOffport* p) {
  CloseActiveOffport();
  return p ? p->Activate() != 0 : false;
}

void CloseActiveOffport() {
  if (gpActiveOffport) gpActiveOffport->Close();
}

bool SetActiveOffport(ZVOffport* p) {
  // The null test keeps a null request out of this shortcut: with nothing active the pointers
  // would match, yet the answer has to be false.
  if (p == gpActiveOffport && p) return true;
  if (!p) {
    CloseActiveOffport();
    return false;
  }
  return p->Activate() != 0;
}

void ResetScreenOffport() {
  if (gpPrimaryOffport) gpPrimaryOffport->Activate();
}
