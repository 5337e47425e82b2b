// The isometric unit image: the part array, measuring parts in view
// space, 3D parts, offsets of following parts and user parts.

#include "isounitimg.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

#include "gameview.h"
#include "ge_classcast.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "gltextbox.h"
#include "isocamera.h"
#include "isogenunit.h"
#include "map_support.h"
#include "objdrawlist.h"
#include "unitimgparticlesystem.h"
#include "zverror.h"
#include "zvfont.h"
#include "zvimage.h"
#include "zviso3dobj.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

constexpr uint32_t kFontType = ZVMakeID("FONT");
constexpr uint32_t kUserPartColour = 0x80FFFFFFu;
constexpr uint32_t kUserPartLayout = GLTextBox::kCenter | GLTextBox::kShadow;
// Wide enough that a number never wraps while it is measured.
constexpr int32_t kUserPartMaxWidth = 0x7FFF;

// The camera's view point of a map position, (0, 0) without a camera.
void Project(const netVec3& p, int32_t* x, int32_t* y) {
  const ZVPoint v = gpIsoCamera ? IsoProjectToView(gpIsoCamera->projection, p) : ZVPoint{};
  *x = v.x;
  *y = v.y;
}

// The direction a part shows when it follows `other`, scaled to its own
// subset count, and the link offset of its own set there (plus its image
// attachment's offset). The sets are the parts' own (null for none).
int32_t FollowDirection(const UnitIMGPartEntry* part, const ZVImageSet* set, UnitIMGPartEntry* other,
                        const ZVImageSet* otherSet, int32_t* ox, int32_t* oy) {
  int64_t d = other->GetCached3DData() ? 0 : other->GetDisplayDir();
  const int64_t m = otherSet ? otherSet->GetSubSetCount() : 0;
  if (m > 0 && d >= m) d %= m;
  const int64_t n = set ? set->GetSubSetCount() : 0;
  if (m != 0) {
    if (m < n)
      d *= n / m;
    else if (n != 0 && n < m)
      d /= (m + n - 1) / n;
  }
  const int32_t dir = static_cast<int32_t>(d);
  *ox = *oy = 0;
  if (d >= 0 && d < n) {
    if (const ZVImageFrameList* list = set->GetFrameList(dir)) {
      *ox = list->GetHotSpotX();
      *oy = list->GetHotSpotY();
    }
  }
  if (const ZVImageAttachment* a = part->GetZVImageAttachment()) {
    *ox = static_cast<int32_t>(static_cast<uint32_t>(*ox) + static_cast<uint32_t>(a->x));
    *oy = static_cast<int32_t>(static_cast<uint32_t>(*oy) + static_cast<uint32_t>(a->y));
  }
  return dir;
}

zvFixed ViewToMap(int32_t v, zvFixed factor) {
  zvFixed f;
  f = v;
  return f / factor;  // a zero factor saturates, it does not trap
}

// The value a user part shows: the first parameter of the unit's extended
// animate order for the part. A plain animate order carries none, so it
// shows nothing.
bool UserPartValue(GenUnit* unit, int32_t part, int32_t* value) {
  if (!unit) return false;
  OrderEntry* order = unit->FindOrder(1, OrderAnimate::MatchProc_Part, part, 0);
  if (!order || order->GetType() != kOrderAnimateExtended) return false;
  *value = static_cast<OrderAnimateExtended*>(order)->GetParam1();
  return true;
}

// A text box showing the value in the user-part font; its pixel size to
// w and h. The caller gives the font back (ReleaseUserPartFont).
ZVFont* MakeUserPartBox(GLTextBox* box, int32_t value, int32_t* w, int32_t* h) {
  ZVFont* font = nullptr;
  if (ZVLibManager* libs = ZVLibManager::Instance())
    font = static_cast<ZVFont*>(libs->GetDataHandle(nullptr, kFontType, "SM09", ZVLIB_BY_NAME, kZVLibLoadAddRef, nullptr));
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  box->SetText(text);
  box->SetFont(font);
  box->SetDefaultForeColor(kUserPartColour);
  box->SetFlags(kUserPartLayout);
  box->GetPixelDimensions(w, h, kUserPartMaxWidth);
  return font;
}

void ReleaseUserPartFont(ZVFont* font) {
  if (font && ZVLibManager::IsActive()) ZVLibManager::Instance()->DisposeDataHandle(font, true);
}

ZVLRect CentredBox(int32_t w, int32_t h) { return ZVLRect{-(w / 2), -(h / 2), w - w / 2, h - h / 2}; }

// ZVRect_Add, inline: it runs for every sprite of every moving unit.
inline void AddRect(const ZVLRect& add, ZVLRect* target) {
  if (ZVRect_IsEmpty(*target)) {
    *target = add;
    return;
  }
  target->left = std::min(target->left, add.left);
  target->top = std::min(target->top, add.top);
  target->right = std::max(target->right, add.right);
  target->bottom = std::max(target->bottom, add.bottom);
}

// Offsets come from image files: sums are made wide and kept in range.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// r moved by (dx, dy).
ZVLRect Moved(const ZVLRect& r, int64_t dx, int64_t dy) {
  return ZVLRect{Clamp32(r.left + dx), Clamp32(r.top + dy), Clamp32(r.right + dx), Clamp32(r.bottom + dy)};
}

}  // namespace

// ---------------------------------------------------------------- parts

// A unit deleted without releasing its data (one that never joined the
// level's lists) must not leave entries naming it in the draw list.
IsoUnitIMGPartEntry::~IsoUnitIMGPartEntry() {
  if (mp3DObj) mp3DObj->Release();
  mp3DObj = nullptr;
  LeaveDrawList();
}

ZVImageFrameList* IsoUnitIMGPartEntry::GetIMAGFrameList() {
  return mpIMAG ? mpIMAG->GetFrameList(mSet, Is3D() ? 0 : mDisplayDir) : nullptr;
}

// Walks up the parents without recursion: parts read from a file may name
// each other as parents, and a cycle must not run away. A chain longer
// than the image's parts is such a cycle and stops there.
netVec3 IsoUnitIMGPartEntry::GetPosOffset() const {
  netVec3 total;
  const UnitIMGPartEntry* part = this;
  int32_t hops = mpParentIMG ? mpParentIMG->GetPartCount() : 0;
  for (;;) {
    if (const UnitIMGParticle* particle = part->GetParticleAttachment())
      return total + netVec3(particle->position);
    UnitIMGPartEntry* parent = part->GetParentPart();
    if (!parent || hops-- <= 0) return total;
    int32_t ox = 0, oy = 0;
    FollowDirection(part, part->GetIMAGSet(), parent, parent->GetIMAGSet(), &ox, &oy);
    if (gpIsoCamera) {
      netVec3 step;
      step.x = ViewToMap(ox, gpIsoCamera->projection.fixedX);
      step.y = ViewToMap(oy, gpIsoCamera->projection.fixedY);
      total = total + step;
    }
    part = parent;
  }
}

bool IsoUnitIMGPartEntry::GetDrawEffect(GEDrawEffect* effect) {
  const UnitIMGParticle* particle = GetParticleAttachment();
  if (!particle || !effect) return false;
  if (!gUIMGParticle_CanDrawTransparent) {
    effect->SetKind(0xFF);
    effect->SetLevel(0);
    return true;
  }
  const float opacity = particle->colour[3];
  if (opacity == 1.0f) return false;
  // Opacities outside 0 to 1 (or not a number) stay within the levels.
  const float level = (1.0f - opacity) * 9.0f;
  effect->SetKind(8);
  effect->SetLevel(level >= 0.0f ? static_cast<uint32_t>(std::min(level, 9.0f)) : 0u);
  return true;
}

void IsoUnitIMGPartEntry::Clear() {
  UnitIMGPartEntry::Clear();
  mEnclosingRect = ZVLRect();
  mp3DObj = nullptr;
  mpYSort = nullptr;
}

void IsoUnitIMGPartEntry::DeallocData() {
  if (mp3DObj) mp3DObj->Release();
  mp3DObj = nullptr;
  LeaveDrawList();
  mFlags |= kFlagInvalid;
}

void IsoUnitIMGPartEntry::LeaveDrawList() {
  if (!mpYSort) return;
  GenUnit* unit = mpParentIMG ? mpParentIMG->GetParentUnit() : nullptr;
  GE_Level* level = unit ? unit->GetLevel() : nullptr;
  if (level && level->GetDrawList()) level->GetDrawList()->Remove(this);
}

void IsoUnitIMGPartEntry::SetIMAG(ZVImage* image, uint32_t set) {
  // The new reference first: pointing a part at its own image again must
  // not drop the last reference in between.
  if (image) {
    ZVLibDataEntry* entry = image->GetLibEntry();
    ZV_CHECK(entry && entry->GetData());
    entry->AddRef(1);
  }
  if (mpIMAG) mpIMAG->Release(true);
  mpIMAG = image;
  mSet = set;
  const ZVImageSetInfo* info = image ? image->GetSetExtraInfo(set) : nullptr;
  if (!info || !(info->flags & ZVImageSetInfo::kHas3D)) {
    mFlags |= kFlagFollowMain;
  } else if (!mp3DObj) {
    mp3DObj = new ZvIso3DObj(info->maxVertices, info->maxPolygons);
  }
}

bool IsoUnitIMGPartEntry::Refresh() {
  if (!mp3DObj || !mpIMAG) return false;
  const ZVImageFrameID id = mpIMAG->GetFrameID(mSet, 0, mFrame, 0);
  if (id == 0xFFFFFFFFu) return false;
  const uint32_t resID = ZVImageFrameResID(id);
  // LoadFrame answers false for the frame already shown: that is no failure.
  if (!(mp3DObj->GetFrameID() == resID && mp3DObj->Get3DDesc()) &&
      !mp3DObj->LoadFrame(mpIMAG->GetLibrary(), resID, 1.0f))
    return false;
  mp3DObj->SetTextureIMAG(mpIMAG, Zv3DObj::kFlagTextureNotOwned);
  Zv3DObj* parent = mpParentPart ? mpParentPart->GetCached3DData() : nullptr;
  const ZVImageSet* set = mpIMAG->FindSet(mSet);
  if (mPartID != 0 && parent && set) {
    if (const ZVImage3DLink* link = set->Get3DLink()) {
      mp3DObj->SetAttachVertexID(parent->GetAttachmentVertexIndex(link->vertex));
      mp3DObj->SetAttachXRot(link->rotX);
      mp3DObj->SetAttachYRot(link->rotY);
      mp3DObj->SetAttachZRot(link->rotZ);
    }
    mp3DObj->SetParent(parent);
  }
  return true;
}

Zv3DObj* IsoUnitIMGPartEntry::GetCached3DData() { return mp3DObj; }

void IsoUnitIMGPartEntry::TransformRelativeVectorToWorld(const gmVector3& v, gmVector3* out) {
  *out = mp3DObj ? mp3DObj->GetRotationMatrix() * v : v;
}

void IsoUnitIMGPartEntry::_TakeOver(IsoUnitIMGPartEntry& from) {
  mpIMAG = from.mpIMAG;
  mSet = from.mSet;
  mFlags = from.mFlags;
  mpAttachment = from.mpAttachment;
  mPartID = from.mPartID;
  mpParentPart = from.mpParentPart;
  mFacingDir = from.mFacingDir;
  mDisplayDir = from.mDisplayDir;
  mFrame = from.mFrame;
  mStoredParent = from.mStoredParent;
  mEnclosingRect = from.mEnclosingRect;
  mp3DObj = from.mp3DObj;
  mpYSort = from.mpYSort;
  // What the old part held now belongs here: destroying it releases nothing.
  from.mpIMAG = nullptr;
  from.mp3DObj = nullptr;
  from.mpYSort = nullptr;
}

// ---------------------------------------------------------------- image

IsoUnitIMG::~IsoUnitIMG() {
  _DeallocPartList();
  mPartCount = 0;
}

bool IsoUnitIMG::HasParts() { return mPartCount != 0 && mpParts; }

UnitIMGPartEntry* IsoUnitIMG::PartEntry(uint32_t partID, int32_t n) {
  if (!mpParts) return nullptr;
  for (int32_t i = 0; i < mPartCount; ++i)
    if (mpParts[i].mPartID == partID && n-- == 0) return &mpParts[i];
  return nullptr;
}

UnitIMGPartEntry* IsoUnitIMG::PartEntryIndexed(int32_t index) {
  ZV_CHECK(index >= 0 && index < mPartCount && index < mPartCapacity);
  return &mpParts[index];
}

// The old parts move into the new array; parent pointers into the old
// array follow to the same index (none beyond the new count), or they
// would point into freed memory.
bool IsoUnitIMG::AllocPartList(int32_t count) {
  if (count < 0) return false;
  std::unique_ptr<IsoUnitIMGPartEntry[]> parts;
  if (count > 0) {
    parts.reset(new (std::nothrow) IsoUnitIMGPartEntry[count]);
    if (!parts) return false;
  }
  IsoUnitIMGPartEntry* old = mpParts.get();
  const int32_t oldCount = old ? mPartCapacity : 0;
  const int32_t kept = std::min(oldCount, count);
  for (int32_t i = 0; i < count; ++i) {
    if (i < kept) parts[i]._TakeOver(old[i]);
    parts[i].mpParentIMG = this;
  }
  for (int32_t i = 0; i < kept; ++i) {
    UnitIMGPartEntry*& parent = parts[i].mpParentPart;
    for (int32_t j = 0; parent && j < oldCount; ++j)
      if (parent == &old[j]) parent = j < count ? &parts[j] : nullptr;
  }
  _DeallocPartList();
  mpParts = std::move(parts);
  mPartCapacity = count;
  return true;
}

void IsoUnitIMG::Update() {
  if (!mpUnit) return;
  if (mpParticleSystem) mpUnit->Invalidate();
  mpUnit->RecalcRects(true);
  GE_Level* level = mpUnit->GetLevel();
  if (level && level->GetDrawList()) level->GetDrawList()->Update(mpUnit);
}

void IsoUnitIMG::RecalcPartData(UnitIMGPartEntry* part) {
  if (!part || !part->IsVisible() || !part->IsValid() || mPartCount <= 0) return;
  int32_t index = 0;
  if (!GetPartIndex(part, &index)) index = 0;
  int32_t x = 0, y = 0;
  if (!part->IsPosAbsolute() && mpUnit) Project(mpUnit->GetPos(), &x, &y);
  CalculatePartEnclosingRect(index, nullptr, x, y);
}

// Without a loaded image the part has nothing on screen to redraw.
void IsoUnitIMG::InvalidatePart(UnitIMGPartEntry* part) {
  if (!LoadIMAG()) return;
  if (GameViewMasterList* views = GE_RuntimeGameViews()) views->InvalidateUnitPart(part);
}

void IsoUnitIMG::_DeallocPartList() {
  mpParts.reset();  // destroys the parts from the last to the first
  mPartCapacity = 0;
}

bool IsoUnitIMG::IMGPart_GetUserBoundingRect(int32_t part, ZVImageSet*, ZVImageFrame*, ZVLRect* rect) {
  int32_t value = 0;
  if (!UserPartValue(mpUnit, part, &value)) return false;
  GLTextBox box;
  int32_t w = 0, h = 0;
  ZVFont* font = MakeUserPartBox(&box, value, &w, &h);
  if (rect) *rect = CentredBox(w, h);
  box.SetFont(static_cast<ZVFont*>(nullptr));
  ReleaseUserPartFont(font);
  return true;
}

// There is no game view yet: the camera's scale is the view's.
bool IsoUnitIMG::IMGPart_DrawUserPart(GameView*, int32_t part, ZVImageSet*, ZVImageFrame* frame, int32_t x,
                                      int32_t y, int32_t dx, int32_t dy) {
  if (!gpIsoCamera || gpIsoCamera->viewScale != 1.0f) return false;
  int32_t value = 0;
  if (!UserPartValue(mpUnit, part, &value)) return false;
  GLTextBox box;
  int32_t w = 0, h = 0;
  ZVFont* font = MakeUserPartBox(&box, value, &w, &h);
  const int64_t cx = static_cast<int64_t>(x) + dx + (frame ? frame->x : 0);
  const int64_t cy = static_cast<int64_t>(y) + dy + (frame ? frame->y : 0);
  box.SetRect(Moved(CentredBox(w, h), cx, cy));
  box.Draw(0, 0, nullptr);
  box.SetFont(static_cast<ZVFont*>(nullptr));
  ReleaseUserPartFont(font);
  return true;
}

namespace {

// Measures part `index` (checked by the caller) from origin (x, y);
// `loaded` is the image's LoadIMAG answer and mainSet part 0's set, both
// taken once per unit.
bool MeasurePart(IsoUnitIMG& img, int32_t index, ZVLRect* rect, int32_t x, int32_t y, bool loaded,
                 const ZVImageSet* mainSet) {
  GenUnit* const unit = img.GetParentUnit();
  IsoUnitIMGPartEntry& part = img.GetParts()[index];
  if (part.mFlags & (UnitIMGPartEntry::kFlagHidden | UnitIMGPartEntry::kFlagInvalid)) return false;
  GE_Level* const level = unit ? unit->GetLevel() : nullptr;
  Map* const map = level ? level->GetMap() : nullptr;
  if (part.IsPosAbsolute()) {
    Project(part.GetPosOffset(), &x, &y);
  } else if (part.GetDrawLayer() == 1 && unit) {
    // Shadows lie on the ground whatever the unit's own height.
    netVec3 pos = unit->GetPos();
    pos.z = map ? map->GetWorldHeightInterpolated(pos.x, pos.y) : zvFixed::FromRaw(0);
    Project(pos, &x, &y);
  }
  ZVLRect r{x, y, x, y};
  if (loaded && part.mpIMAG) {
    IsoUnitIMGPartEntry& main = img.GetParts()[0];
    ZVImageSet* set = index == 0 ? const_cast<ZVImageSet*>(mainSet) : part.mpIMAG->FindSet(part.mSet);
    const int32_t n = set ? set->GetSubSetCount() : 0;
    int32_t ox = 0, oy = 0, dir = 0;
    if (index != 0) {
      const int32_t scaled = FollowDirection(&part, set, &main, mainSet, &ox, &oy);
      dir = part.Is3D() ? 0 : (part.mFlags & UnitIMGPartEntry::kFlagFollowMain) ? scaled : part.mDisplayDir;
    } else if (set) {
      ZV_CHECK(n != 0);
      dir = part.Is3D() ? 0 : part.mDisplayDir % n;
    }
    const ZVImageFrameList* list = set && dir < n ? set->GetFrameList(dir) : nullptr;
    const int32_t frame = part.mFrame;
    if (list && frame >= 0 && frame < list->GetFrameCount()) {
      const int32_t layers = list->GetSubFrameCount();
      const int64_t bx = static_cast<int64_t>(x) + ox, by = static_cast<int64_t>(y) + oy;
      for (int32_t layer = 0; layer < layers; ++layer) {
        ZVImageFrame* entry = list->GetFrame(frame, layer);
        if (!entry || entry->IsEmpty() || ZVImageFrameLayerOf(entry->frameID) != part.GetDrawLayer()) continue;
        const int64_t ex = bx + entry->x, ey = by + entry->y;
        switch (ZVImageFrameKind(entry->frameID)) {
          case kZVImageFrameSprite: {
            ZVPixSprite* sprite = ZVSpriteManager::LoadPix(part.mpIMAG->GetLibrary(), ZVImageFrameResID(entry->frameID),
                                                           gbUseDeferredUnitSpriteLoading);
            if (!sprite) break;
            const bool flip = (entry->frameID & kZVImageFrameFlip) != 0;
            if (sprite->IsMirrored() != flip) sprite->HFlip(flip);
            const ZVLRect s = Moved(ZVLRect{0, 0, sprite->GetWidth(), sprite->GetHeight()},
                                    ex - sprite->GetHotSpotX(), ey - sprite->GetHotSpotY());
            AddRect(s, &r);
            break;
          }
          case kZVImageFrame3D: {
            ZvIso3DObj* object = part.mp3DObj;
            if (!object || !unit) break;
            object->Dirty();
            const int32_t d = part.mDisplayDir + ((part.mFlags & UnitIMGPartEntry::kFlagFollowMain) ? main.mDisplayDir : 0);
            object->SetZRot(8 * d);
            const gmVector3 pos = unit->GetPos();
            object->SetLocation(pos);
            if (index == 0 && map) map->GetNormalInterpolated(&object->GetUpVector(), pos[0], pos[1]);
            object->ProcessForDrawing(level ? &level->GetLight() : nullptr, gpIsoCamera ? &gpIsoCamera->view3d : nullptr);
            ZVLRect b;
            object->GetBoundingRect(&b);
            AddRect(b, &r);
            break;
          }
          case kZVImageFrameUser: {
            ZVLRect u;
            if (!img.IMGPart_GetUserBoundingRect(index, set, entry, &u)) break;
            u = Moved(u, ex, ey);
            AddRect(u, &r);
            break;
          }
          default:
            break;
        }
      }
    }
  }
  part.mEnclosingRect = r;
  if (rect) *rect = r;
  return !ZVRect_IsEmpty(r);
}

}  // namespace

bool IsoUnitIMG::CalculateEnclosingRect(ZVLRect* rect, bool recalc) {
  ZVLRect r;
  if (recalc) {
    int32_t vx = 0, vy = 0;
    if (mpUnit) Project(mpUnit->GetPos(), &vx, &vy);
    if (auto* unit = GE_ClassCast<IsoGenUnit>(mpUnit)) unit->SetViewPos(vx, vy);
    r = ZVLRect{vx, vy, vx, vy};
    if (mPartCount > 0 && mpParts) {
      // One load (and time stamp) serves every part; the main part's set
      // is looked up once.
      const bool loaded = LoadIMAG();
      const ZVImageSet* mainSet = mpParts[0].GetIMAGSet();
      for (int32_t i = 0; i < mPartCount; ++i) {
        ZVLRect part;
        if (MeasurePart(*this, i, &part, vx, vy, loaded, mainSet)) AddRect(part, &r);
      }
    }
  } else {
    int32_t vx = 0, vy = 0;
    if (auto* unit = GE_ClassCast<IsoGenUnit>(mpUnit)) unit->GetViewPos(&vx, &vy);
    r = ZVLRect{vx, vy, vx, vy};
    // A released part (invalid) keeps no rectangle worth adding: a cleared
    // one is all zero and would stretch the union to the view's origin.
    for (int32_t i = 0; i < mPartCount && mpParts; ++i)
      if (mpParts[i].IsVisible() && mpParts[i].IsValid()) AddRect(mpParts[i].mEnclosingRect, &r);
  }
  if (rect) *rect = r;
  return !ZVRect_IsEmpty(r);
}

bool IsoUnitIMG::CalculatePartEnclosingRect(int32_t index, ZVLRect* rect, int32_t x, int32_t y) {
  const UnitIMGPartEntry* part = PartEntryIndexed(index);  // fatal outside the parts
  if (part->mFlags & (UnitIMGPartEntry::kFlagHidden | UnitIMGPartEntry::kFlagInvalid)) return false;
  const bool loaded = LoadIMAG();
  return MeasurePart(*this, index, rect, x, y, loaded, mpParts[0].GetIMAGSet());
}

