// Game description records and lists, as the engine reads them.

#include "gamedesc.h"

#include <cstring>
#include <utility>

#include "flagbitmap.h"
#include "footprintrectmanager.h"
#include "ge_managers.h"
#include "actiondesc.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "zvclock.h"
#include "zverror.h"

// Computes the footprints and destination polygons of unit-like descriptions from their images,
// copies their engine parts, and creates and releases the description lists. The shapes are worked
// out on demand: a getter tests its bit in mValid and calls the matching Recalc method, which
// stores the result and sets the bit. The rectangle and the bitmap both build on the footprint
// polygon, so asking for either may compute that first. Copies carry the source data and normally
// leave the shapes to be computed again.
GE_UnitDescList* gpUnitTypeList = nullptr;

// ---- unit engine parts

namespace {

constexpr uint32_t kFootprintImageSet = 8;

// World units to path cells (16 units), rounding down and up.
int32_t CellDown(int32_t v) {
  // Division truncates toward zero, so negative values need their own branch: -1 gives -(16 / 16)
  // = -1 and -17 gives -(32 / 16) = -2. The 64-bit copy keeps the negation and the added 15 from
  // overflowing near the int32_t limits.
  const int64_t w = v;
  return static_cast<int32_t>(w >= 0 ? w / 16 : -((-w + 15) / 16));
}
int32_t CellUp(int32_t v) {
  const int64_t w = v;
  // Here truncation already rounds negative values up: -17 gives -(17 / 16) = -1, while 17 gives
  // 32 / 16 = 2.
  return static_cast<int32_t>(w >= 0 ? (w + 15) / 16 : -(-w / 16));
}

}  // namespace

// The part owns both the bitmap and the polygon array, so pointers and references handed out by
// the getters end with it.
CommonUnitDesc_Engine::~CommonUnitDesc_Engine() {
  delete mpFootprintBitmap;
  delete[] mpDestinationPolys;
}

ZVLRect CommonUnitDesc_Engine::GetFootprintRect() {
  if (!FootprintRectValid()) RecalcFootprintRect();
  return mFootprintRect;
}

ZVLRect CommonUnitDesc_Engine::GetFootprintPathGridRect() {
  if (!FootprintRectValid()) RecalcFootprintRect();
  return mFootprintPathGridRect;
}

const ZVImagePointArray& CommonUnitDesc_Engine::GetFootprintPoly() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  return mFootprintPoly;
}

// The result is null if the image yields no polygon points, so callers must test it. The bitmap
// stays owned by this part.
const FlagBitmap* CommonUnitDesc_Engine::GetFootprintPolyBitmap() {
  if (!FootprintPolyBitmapValid()) RecalcFootprintPolyBitmap();
  return mpFootprintBitmap;
}

int32_t CommonUnitDesc_Engine::GetDestinationPolyCount() {
  if (!DestinationPolyValid()) RecalcDestinationPoly();
  return mDestinationPolyCount;
}

const ZVImagePointArray& CommonUnitDesc_Engine::GetDestinationPoly(int32_t index) {
  if (!DestinationPolyValid()) RecalcDestinationPoly();
  // Without the IsDirectionless flag there is a single polygon and `index` is ignored. With the
  // flag, `index` must lie from 0 to one below the count.
  if ((mEngineFlags & IsDirectionless) == 0) return mpDestinationPolys[0];
  if (index < 0 || index >= mDestinationPolyCount) debugfail(215, "commonunit_desc");
  return mpDestinationPolys[index];
}

// The image stays the one source: with no point set the polygon is empty.
void CommonUnitDesc_Engine::RecalcFootprintPoly() {
  mFootprintPoly = ZVImagePointArray();
  FootprintRectManager::Instance()->PointArrayFromIMAGID(mImageID, &mFootprintPoly, kFootprintImageSet, 0,
                                                         ZVImageFrameList::RECT_0);
  // The bit is set even when the polygon came out empty, so an image without points is not looked
  // up again on each call.
  mValid |= kFootprintPolyValid;
}

void CommonUnitDesc_Engine::RecalcFootprintRect() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  // A missing image leaves the rectangle as it was.
  if (mFootprintPoly.GetCount() > 0)
    mFootprintPoly.GetBounds(&mFootprintRect);
  else
    FootprintRectManager::Instance()->RectFromIMAGID(mImageID, &mFootprintRect, kFootprintImageSet, 0);
  // Left and top round down while right and bottom round up, so the cells cover the whole
  // rectangle. World x from -5 to 20 becomes cells -1 to 2, which span -16 to 32.
  mFootprintPathGridRect = ZVLRect{CellDown(mFootprintRect.left), CellDown(mFootprintRect.top),
                                   CellUp(mFootprintRect.right), CellUp(mFootprintRect.bottom)};
  mValid |= kFootprintRectValid;
}

void CommonUnitDesc_Engine::RecalcFootprintPolyBitmap() {
  if (!FootprintPolyValid()) RecalcFootprintPoly();
  if (mFootprintPoly.GetCount() > 0) {
    FootprintRectManager::Instance()->BitmapFromPointArray(mFootprintPoly, mpFootprintBitmap);
  } else {
    delete mpFootprintBitmap;
    // The pointer is cleared because the destructor deletes it again and the getter would
    // otherwise return freed memory.
    mpFootprintBitmap = nullptr;
  }
  mValid |= kFootprintPolyBitmapValid;
}

void CommonUnitDesc_Engine::RecalcDestinationPoly() {
  FootprintRectManager* manager = FootprintRectManager::Instance();
  // The old array goes first, and the pointer is cleared before the manager is handed its address
  // below.
  delete[] mpDestinationPolys;
  mpDestinationPolys = nullptr;
  if ((mEngineFlags & IsDirectionless) == 0) {
    // Even a single polygon is allocated as an array, because it is freed with delete[] like the
    // arrays of the other branch.
    mpDestinationPolys = new ZVImagePointArray[1];
    mDestinationPolyCount = 1;
    manager->PointArrayFromIMAGID(mImageID, mpDestinationPolys, kFootprintImageSet, 0, ZVImageFrameList::RECT_1);
  } else {
    mDestinationPolyCount =
        manager->PointArrayFromIMAGID(mImageID, &mpDestinationPolys, kFootprintImageSet, ZVImageFrameList::RECT_1);
  }
  mValid |= kDestinationPolyValid;
}

// Marks the rectangles valid without consulting the image, so the getters return the given values
// and do not compute their own. The two must agree, as the path cells are not derived from `world`
// here.
void CommonUnitDesc_Engine::SetFootprint(const ZVLRect& world, const ZVLRect& pathCells) {
  mFootprintRect = world;
  mFootprintPathGridRect = pathCells;
  mValid |= kFootprintRectValid;
}

ParticleSystemDesc_Engine::ParticleSystemDesc_Engine() : mProperties(ZV3D_PS_Properties_t::Defaults()) {}

// ---- copies: the stored fields; footprints are worked out again when asked
// for, except rectangles set without an image.

namespace {

void CopyCommon(const CommonUnitDesc_Engine& from, CommonUnitDesc_Engine* to) {
  to->mImageID = from.mImageID;
  to->mEngineFlags = from.mEngineFlags;
  to->mDefaultSoundID = from.mDefaultSoundID;
  to->mSoundOverrides = from.mSoundOverrides;
  to->mCleanup = from.mCleanup;
  // With an image ID of 0 there is nothing to compute the rectangles from, so ones already set
  // must be carried over. With an image the copy starts without them and derives them when first
  // asked.
  if (from.FootprintRectValid() && from.mImageID == 0) to->SetFootprint(from.mFootprintRect, from.mFootprintPathGridRect);
}

}  // namespace

// Returns a new part that the caller takes over. Each derived class overrides this to create its
// own type, since this version would produce a plain common part and lose the derived fields.
GameDescSubPart* CommonUnitDesc_Engine::Copy() const {
  auto* copy = new CommonUnitDesc_Engine;
  CopyCommon(*this, copy);
  return copy;
}

GameDescSubPart* UnitDesc_Engine::Copy() const {
  auto* copy = new UnitDesc_Engine;
  CopyCommon(*this, copy);
  for (int i = 0; i < 8; ++i) copy->mMovement[i] = mMovement[i];
  for (int i = 0; i < 2; ++i) copy->mWeapons[i] = mWeapons[i];
  return copy;
}

GameDescSubPart* OverlayDesc_Engine::Copy() const {
  auto* copy = new OverlayDesc_Engine;
  CopyCommon(*this, copy);
  copy->mDefaultHotSpot = mDefaultHotSpot;
  return copy;
}

GameDescSubPart* ParticleSystemDesc_Engine::Copy() const {
  auto* copy = new ParticleSystemDesc_Engine;
  CopyCommon(*this, copy);
  copy->mDefaultHotSpot = mDefaultHotSpot;
  copy->mInitialParticleCount = mInitialParticleCount;
  copy->mMaxParticleCount = mMaxParticleCount;
  // Replaces the defaults that the constructor has just put into the new part.
  copy->mProperties = mProperties;
  return copy;
}

// ---- lists

int32_t GE_UnitDescManager_Init() {
  GE_LogManagerCall("GE_UnitDescManager_Init");
  return GameDesc_MakeList(gpUnitTypeList);
}

// Releases the lists one after another without looking at results, so a failure reported by one
// does not keep the rest from being released.
void GE_DescManagers_Release() {
  GE_FactionDescManager_Release();
  GE_ActionDescManager_Release();
  GE_SoundDescManager_Release();
  GE_SoundGroupDescManager_Release();
  GE_SoundPhaseIDDescManager_Release();
  GameDesc_DropList(gpUnitTypeList);
  GE_WeaponDescManager_Release();
  GE_ExplosionDescManager_Release();
  GE_MoveDescManager_Release();
  GE_TerrainDescManager_Release();
}
