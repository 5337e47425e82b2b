// 3D object instances: frames, textures, attachment and rotation, and the
// 3D object manager with its animated polygon textures.
#include "zv3dobj.h"

#include <algorithm>
#include <cmath>

#include "math3d.h"
#include "zv3dview.h"
#include "zvclock.h"
#include "zvimage.h"
#include "zvimageset.h"
#include "zvlibmanager.h"
#include "zvoffport.h"

// Holds what one placed 3D object needs, and a global map from objects to the polygon textures
// that must be animated. LoadFrame fetches a description from the library and passes it to
// SetFrame, which borrows its vertices, settles the texture image and rebuilds the object's entry
// in the map. AnimateTextures then walks that map by the clock. Cached polygon textures live in
// the description, not in the object, so they have to be released while the old description and
// its polygon count are still set.
Zv3DObjManager* gpZv3DManager = nullptr;
uint32_t gZV3DObjTimerNow = 0;

namespace {

int32_t sNextUniqueID = 0;

// Angles are summed as words that wrap: only their value modulo 256 counts.
int32_t AddAngles(int32_t a, int32_t b) {
  // Signed overflow is undefined, so the sum is made unsigned. Wrapping at 2^32 leaves the low
  // byte right, because 2^32 is a multiple of 256.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The animation record of a texture subset: the subset's own, else its
// set's.
const ZVImageAnimation* AnimationOf(const ZVImage* image, uint32_t setID, int32_t subset) {
  const ZVImageSet* set = image->FindSet(setID);
  if (!set) return nullptr;
  const ZVImageAnimation* a = set->GetSubSetAnimData(subset);
  return a ? a : set->GetAnimation();
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------

int32_t Zv3DObj::GetUniqueId() { return sNextUniqueID++; }

Zv3DObj::Zv3DObj() : mUniqueID(GetUniqueId()) {}

Zv3DObj::~Zv3DObj() {
  // The map is keyed by raw pointer and AnimateTextures follows it, so the entry goes before the
  // object does.
  if (gpZv3DManager) gpZv3DManager->Remove(this);
  // Needs mDesc still set: the polygon textures are reached through it.
  DisposeTextureIMAG();
  if (mDesc) {
    // A reference counted by LoadFrame goes back to the library manager. Otherwise the
    // description's own Release decides between the manager and delete.
    if (mHoldsDescRef)
      DropDescriptionReference();
    else
      mDesc->Release();
    mDesc = nullptr;
  }
}

void Zv3DObj::Release() { delete this; }

void Zv3DObj::DropDescriptionReference() {
  // The flag is cleared even when the manager is gone, so one reference cannot be given back
  // twice. mDesc itself stays set for the caller to replace or clear.
  if (mHoldsDescRef && mDesc && ZVLibManager::IsActive()) ZVLibManager::Instance()->DisposeDataHandle(mDesc, true);
  mHoldsDescRef = false;
}

// ---- frames -------------------------------------------------------------------------------

bool Zv3DObj::SetFrame(Zv3DObjDesc* desc, ZVImage* image, float) {
  if (!desc) return false;
  if (desc != mDesc) {
    // The old frame's texture cache goes with it.
    ReleasePolygonTextures();
    DropDescriptionReference();
  }
  // Overwritten only now, since ReleasePolygonTextures walks the old description with the old
  // count.
  mVertexCount = desc->GetVertexCount();
  mPolygonCount = desc->GetPolygonCount();
  mVertexList = desc->GetVertexList();
  mDesc = desc;
  if (image)
    SetTextureIMAG(image, 0);
  else
    LoadTextureIMAG(nullptr, desc->GetTextureID(), 0);
  mRenderType = desc->GetShaderType();
  // Comes last because it needs both the new polygons and the new image.
  UpdateAnimatedTextureList();
  return true;
}

bool Zv3DObj::LoadFrame(ZVLibHeader* library, uint32_t frameID, float scale) {
  // False also means that the frame was already in place, not only that loading failed.
  if (frameID == mFrameID && mDesc) return false;
  Zv3DObjDesc* desc = Zv3DObjDesc::GetFromLibrary(library, frameID, true);
  if (!desc) return false;
  // One reference per object is enough.
  if (desc == mDesc && mHoldsDescRef) ZVLibManager::Instance()->DisposeDataHandle(desc, true);
  mFrameID = frameID;
  const bool done = SetFrame(desc, nullptr, scale);
  // The reference taken by GetFromLibrary now belongs to the object. The flag is set after
  // SetFrame, which clears it when it drops the old frame.
  if (mDesc == desc)
    mHoldsDescRef = true;
  else
    ZVLibManager::Instance()->DisposeDataHandle(desc, true);
  return done;
}

// Hands the description to the caller together with any library reference: the flag is cleared
// without giving the reference back.
Zv3DObjDesc* Zv3DObj::DetachDescription() {
  Zv3DObjDesc* desc = mDesc;
  if (gpZv3DManager) gpZv3DManager->Remove(this);
  mDesc = nullptr;
  mHoldsDescRef = false;
  mVertexList = nullptr;
  mVertexCount = mPolygonCount = 0;
  return desc;
}

// ---- textures -----------------------------------------------------------------------------

void Zv3DObj::DisposeTextureIMAG() {
  ReleasePolygonTextures();
  if (mTextureImage && !TestFlags(kFlagTextureNotOwned)) mTextureImage->Release(true);
  InvalidateDeviceModelInstance();
  if (mDesc) mDesc->InvalidateDeviceModel();
  mTextureImage = nullptr;
}

bool Zv3DObj::SetTextureIMAG(ZVImage* image, uint32_t flags) {
  // Must precede the flag change, as DisposeTextureIMAG reads the flag to learn whether the old
  // image is owned.
  if (image != mTextureImage) DisposeTextureIMAG();
  mFlags = (mFlags & ~kFlagTextureNotOwned) | (flags & kFlagTextureNotOwned);
  mTextureImage = image;
  return image != nullptr;
}

bool Zv3DObj::LoadTextureIMAG(ZVLibHeader* library, uint32_t imageID, uint32_t) {
  // This ID means no image is named; the present one stays.
  if (imageID == 0xFFFFFFFFu) return false;
  ZVImage* image = ZVImage::Load(library, imageID);
  // Every frame of a unit names the same image: the object keeps the one
  // reference it already holds instead of piling them up.
  if (image && image == mTextureImage && !TestFlags(kFlagTextureNotOwned)) {
    image->Release(false);
    return true;
  }
  return SetTextureIMAG(image, 0);
}

void Zv3DObj::ReleasePolygonTextures() {
  if (!mDesc) return;
  // mPolygonCount was copied in SetFrame and the description can be edited afterwards; the smaller
  // count fits both.
  const int32_t n = std::min(mPolygonCount, mDesc->GetPolygonCount());
  for (int32_t i = 0; i < n; ++i) mDesc->GetPolygon(i)->ReleaseTexture();
}

// Enters the object in the map only if some polygon has more than one frame. With frame counts 1,
// 3, 1, 0 the scan starts at polygon 1, also considers polygon 2 and skips polygon 3.
void Zv3DObj::UpdateAnimatedTextureList() {
  ZvPolygonDesc* polygons = GetPolygonList();
  const int32_t n = mDesc ? std::min(mPolygonCount, mDesc->GetPolygonCount()) : 0;
  int32_t first = -1;
  for (int32_t i = 0; mTextureImage && i < n && first < 0; ++i)
    if (mTextureImage->GetSubSetFrameCount(polygons[i].textureSetID, polygons[i].textureSubset) > 1) first = i;
  if (first < 0) {
    if (gpZv3DManager) gpZv3DManager->Remove(this);
    return;
  }
  Zv3DAnimPolyTextureList& list = Zv3DObjManager::Instance()->FindOrCreate(this);
  // The old entries are kept aside so that Append can carry their times over.
  const Zv3DAnimPolyTextureList old = std::move(list);
  list.clear();
  for (int32_t i = first; i < n; ++i) {
    const ZvPolygonDesc& p = polygons[i];
    if (i != first && mTextureImage->GetSubSetFrameCount(p.textureSetID, p.textureSubset) < 1) continue;
    if (const ZVImageAnimation* a = AnimationOf(mTextureImage, p.textureSetID, p.textureSubset))
      Zv3DAnimPolyTextureList_Append(old, list, i, 2, static_cast<uint32_t>(a->delay));
  }
}

// ---- geometry -----------------------------------------------------------------------------

void Zv3DObj::ComputeRadius() {
  // Squares are compared and one root is taken at the end: a farthest vertex at (3, 4, 0) gives
  // 25, then 5. No vertices give 0.
  float r2 = 0.0f;
  for (int32_t i = 0; mVertexList && i < mVertexCount; ++i) r2 = std::max(r2, mVertexList[i].position.lengthSquared());
  mRadius = std::sqrt(r2);
}

int32_t Zv3DObj::GetAttachmentVertexIndex(int32_t attachmentID) {
  for (int32_t i = 0; mVertexList && i < mVertexCount; ++i) {
    const uint32_t tag = static_cast<uint32_t>(mVertexList[i].attachTag);
    // The ID is the low byte of the tag, so only 0 to 255 can match; the first match wins.
    if ((tag & Zv3DVertex::kAttachPoint) && static_cast<int32_t>(tag & 0xFF) == attachmentID) return i;
  }
  return -1;
}

bool Zv3DObj::AttachVertexInParent() const {
  // The parent may have changed to a frame with fewer vertices, so the index is checked at each
  // use.
  return mParent && mAttachVertexID >= 0 && mAttachVertexID < mParent->GetVertexCount() &&
         mParent->GetVertexList();
}

Zv3DVertex* Zv3DObj::GetAttachmentVertex() {
  return AttachVertexInParent() ? mParent->GetVertex(mAttachVertexID) : nullptr;
}

// Adds the parent's own angles, not its total, so a grandparent does not count. Own 10, attachment
// 20 and parent 250 give 280, which GetTotalXRot returns as 24.
void Zv3DObj::GetAngles(int32_t* x, int32_t* y, int32_t* z) const {
  *x = mXRot, *y = mYRot, *z = mZRot;
  if (!mParent) return;
  *x = AddAngles(*x, mAttachXRot);
  *y = AddAngles(*y, mAttachYRot);
  *z = AddAngles(*z, mAttachZRot);
  if (!TestFlags(kFlagNoParentX)) *x = AddAngles(*x, mParent->mXRot);
  if (!TestFlags(kFlagNoParentY)) *y = AddAngles(*y, mParent->mYRot);
  if (!TestFlags(kFlagNoParentZ)) *z = AddAngles(*z, mParent->mZRot);
}

int32_t Zv3DObj::GetTotalXRot() const {
  int32_t x, y, z;
  GetAngles(&x, &y, &z);
  return mParent ? (x & 255) : x;
}

int32_t Zv3DObj::GetTotalYRot() const {
  int32_t x, y, z;
  GetAngles(&x, &y, &z);
  return mParent ? (y & 255) : y;
}

int32_t Zv3DObj::GetTotalZRot() const {
  int32_t x, y, z;
  GetAngles(&x, &y, &z);
  return mParent ? (z & 255) : z;
}

void Zv3DObj::SetRotationMatrixFromAngles() {
  int32_t x, y, z;
  GetAngles(&x, &y, &z);
  // The up vector is used only when x and y are zero and no valid attachment vertex exists.
  if ((mParent && AttachVertexInParent()) || x != 0 || y != 0) {
    MakeFullRotationMatrix(&mRotation, x, y, z);
    return;
  }
  // Turned about its own z axis, then that axis tilted onto the up vector.
  gmMatrix3 tilt;
  GetXYRotationFromNormal(&tilt, &mUpVector);
  const int32_t a = z & 255;
  const float c = cosLook[a], s = sinLook[a];
  mRotation = tilt * gmMatrix3(c, -s, 0, s, c, 0, 0, 0, 1);
}

// ---- animated textures --------------------------------------------------------------------

void Zv3DAnimPolyTextureList_Append(const Zv3DAnimPolyTextureList& old, Zv3DAnimPolyTextureList& list,
                                    int32_t polygon, int32_t kind, uint32_t delay) {
  for (const Zv3DAnimPolyTextureEntry& e : old)
    if (e.polygon == polygon && e.kind == kind && e.delay == delay) {
      list.push_back(e);
      return;
    }
  list.emplace_back(polygon, kind, delay);
}

Zv3DObjManager* Zv3DObjManager::Instance() {
  if (!gpZv3DManager) gpZv3DManager = new Zv3DObjManager;
  return gpZv3DManager;
}

void Zv3DObjManager::SetInstance(Zv3DObjManager* manager) {
  if (gpZv3DManager != manager) delete gpZv3DManager;
  gpZv3DManager = manager;
}

void Zv3DObjManager::AnimateTextures() {
  gZV3DObjTimerNow = ZVMilliTick();
  for (auto& [object, list] : mMap)
    for (Zv3DAnimPolyTextureEntry& e : list) {
      // The unsigned difference survives a wrap of the tick: now 5 and last 0xFFFFFFFB give 10.
      if (gZV3DObjTimerNow - e.lastTime < e.delay) continue;
      const ZvPolygonDesc* p = object->GetPolygon(e.polygon);
      if (p && p->textureSurface) p->textureSurface->RotateActiveSurfaceIndex(true);
      // Restarts from now, so a late call turns the texture once and does not catch up.
      e.lastTime = gZV3DObjTimerNow;
    }
}

Zv3DAnimPolyTextureList* Zv3DObjManager::Find(const Zv3DObj* object) {
  auto it = mMap.find(const_cast<Zv3DObj*>(object));
  return it == mMap.end() ? nullptr : &it->second;
}

Zv3DAnimPolyTextureList& Zv3DObjManager::FindOrCreate(Zv3DObj* object) { return mMap[object]; }

void Zv3DObjManager::Remove(const Zv3DObj* object) { mMap.erase(const_cast<Zv3DObj*>(object)); }
