// The terrain texture table: the terrain texture image, the numbering of its
// sets, subsets and frames, and the tiles it hands to the views.

#include "maptexturetable.h"

#include <climits>
#include <cstring>

#include "map_support.h"
#include "zvimage.h"
#include "zvlibmanager.h"
#include "zvoffportmanager.h"

namespace {

// The A coverage of each part (corner bits 8 top-left, 4 top-right, 2
// bottom-right, 1 bottom-left). Parts 7 and 8 repeat 2 and 1: only height
// texturing chooses them, never a mask lookup.
constexpr uint8_t kPartMasks[MapTextureTable::kPartCount] = {15, 10, 5, 9, 3, 12, 6, 5, 10,
                                                             8,  4,  2, 1, 7, 11, 13, 14, 0};
static_assert(kPartMasks[17] == 0 && kPartMasks[0] == 15, "full A and full B");

// The lookups below compare against this to spot a missing frame. GetTextureID hands it out as a
// signed number, where it reads as -1.
constexpr uint32_t kNoFrame = 0xFFFFFFFFu;

uint32_t SetNumber(int32_t setByte) { return MapTextureTable::kFirstSet + static_cast<uint32_t>(setByte & 0xFF); }

}  // namespace

// Only the identifier is stored here; the image stays null until Load, and the lookups answer 0,
// false or null meanwhile. A mix entry of -1 means "not looked up yet".
MapTextureTable::MapTextureTable(const ZVExID* id) {
  SetID(id);
  std::memset(mMix, -1, sizeof mMix);
}

MapTextureTable::~MapTextureTable() { Release(); }

// The cached facts and mixes describe the image being dropped, so they go with it. The early
// return leaves nothing stale, since both caches are filled only while an image is present.
void MapTextureTable::Release() {
  if (mImage == nullptr) return;
  mImage->Release(true);
  mImage = nullptr;
  mFacts.clear();
  std::memset(mMix, -1, sizeof mMix);
}

void MapTextureTable::SetID(const ZVExID* id) { mID = id != nullptr ? *id : ZVExID{}; }

// A null id loads again with the identifier already stored. The old image is released first, so a
// failed load leaves the table empty rather than on the previous image.
bool MapTextureTable::Load(const ZVExID* id) {
  Release();
  if (id != nullptr) SetID(id);
  mImage = ZVImage::Load(mID.id);
  return mImage != nullptr;
}

// ---- numbering ---------------------------------------------------------------

bool MapTextureTable::IsTextureSetIDAvailable(uint32_t setNumber) const {
  return mImage != nullptr && mImage->FindSet(setNumber) != nullptr;
}

int32_t MapTextureTable::GetTextureTypeCount() const {
  int32_t n = 0;
  for (int32_t t = 0; t < kTypeCount; ++t) n += IsTextureTypeAvailable(t) ? 1 : 0;
  return n;
}

// A type is available when its plain set exists, the one with the type in both halves of the set
// byte: type 3 gives 17 * 3 = 51, which is 3 * 16 + 3.
bool MapTextureTable::IsTextureTypeAvailable(int32_t type) const {
  return type >= 0 && type < kTypeCount && IsTextureSetIDAvailable(kFirstSet + 17 * static_cast<uint32_t>(type));
}

// Builds the entry for one set and part on first use and keeps it until Release. The vector is
// sized once for every set and part, so returned pointers stay valid until then. Null means no
// image or an index out of range, and callers then take their own fallback.
MapTextureTable::Subset* MapTextureTable::Facts(int32_t setByte, int32_t part) const {
  if (mImage == nullptr || setByte < 0 || setByte > 255 || part < 0 || part >= kPartCount) return nullptr;
  if (mFacts.empty()) mFacts.resize(256 * kPartCount);
  Subset& e = mFacts[static_cast<size_t>(setByte) * kPartCount + static_cast<size_t>(part)];
  if (!e.known) {
    e.known = true;
    const int32_t frames = mImage->GetSubSetFrameCount(SetNumber(setByte), part);
    for (int32_t v = 0; v < frames; ++v) {
      const int32_t t = RawVariationType(setByte, part, v);
      e.types.push_back(t);
      // A size of -1 marks a frame not measured yet; GetVariationDim fills it in on demand.
      e.sizes.push_back({-1, -1});
      // Types outside 0 to 31 stay in the list but get no bit, as a shift that wide would be
      // undefined.
      if (t >= 0 && t < 32) e.available |= 1u << t;
    }
  }
  return &e;
}

// The type is read from the x offset of the frame's first layer. A missing frame counts as
// ordinary, type 0.
int32_t MapTextureTable::RawVariationType(int32_t setByte, int32_t part, int32_t variation) const {
  int32_t x = 0;
  if (mImage->GetFrameID(SetNumber(setByte), part, variation, 0, &x) == kNoFrame) return 0;
  return x;
}

int32_t MapTextureTable::GetVariationCount(int32_t setByte, int32_t part) const {
  if (const Subset* e = Facts(setByte, part)) return static_cast<int32_t>(e->types.size());
  return mImage != nullptr ? mImage->GetSubSetFrameCount(SetNumber(setByte), part) : 0;
}

int32_t MapTextureTable::GetVariationType(int32_t setByte, int32_t part, int32_t variation) const {
  if (const Subset* e = Facts(setByte, part))
    return variation >= 0 && static_cast<size_t>(variation) < e->types.size() ? e->types[static_cast<size_t>(variation)] : 0;
  return mImage != nullptr ? RawVariationType(setByte, part, variation) : 0;
}

int32_t MapTextureTable::GetVariationTypeCount(int32_t setByte, int32_t part, int32_t type) const {
  const int32_t frames = GetVariationCount(setByte, part);
  int32_t n = 0;
  for (int32_t v = 0; v < frames; ++v) n += GetVariationType(setByte, part, v) == type ? 1 : 0;
  return n;
}

// The counter n drops only on frames of the wanted type. With types 0, 1, 0, asking for type 0 and
// n = 1 passes frame 0 and returns frame 2. When too few match the result is 0, which looks the
// same as a real frame 0.
int32_t MapTextureTable::GetVariationTypeIndexed(int32_t setByte, int32_t part, int32_t type, int32_t n) const {
  const int32_t frames = GetVariationCount(setByte, part);
  for (int32_t v = 0; v < frames; ++v)
    if (GetVariationType(setByte, part, v) == type && n-- == 0) return v;
  return 0;
}

uint32_t MapTextureTable::GetVariationTypeAvailableBitMask(int32_t setByte, int32_t part) const {
  if (const Subset* e = Facts(setByte, part)) return e->available;
  const int32_t frames = GetVariationCount(setByte, part);
  uint32_t mask = 0;
  for (int32_t v = 0; v < frames; ++v) {
    const int32_t t = GetVariationType(setByte, part, v);
    if (t >= 0 && t < 32) mask |= 1u << t;
  }
  return mask;
}

// The layers of a frame are the cells of one texture: each time a layer's
// offset passes the largest seen before, the texture is a cell wider (or
// taller). The first counted layer always counts, so a one-layer frame is
// one cell whatever its offset (which holds the variation type).
void MapTextureTable::GetVariationDim(int32_t setByte, int32_t part, int32_t variation, int32_t* width,
                                      int32_t* height) const {
  *width = 0;
  *height = 0;
  if (mImage == nullptr) return;
  Subset* e = Facts(setByte, part);
  Size* known = e != nullptr && variation >= 0 && static_cast<size_t>(variation) < e->sizes.size()
                    ? &e->sizes[static_cast<size_t>(variation)]
                    : nullptr;
  if (known != nullptr && known->width >= 0) {
    *width = known->width;
    *height = known->height;
    return;
  }
  const uint32_t set = SetNumber(setByte);
  const ZVImageFrameList* list = mImage->GetFrameList(set, part);
  // The size stays 0 by 0 here and is not cached; painting code raises it to at least 1.
  if (list == nullptr || variation < 0 || variation >= list->GetFrameCount()) return;
  int32_t maxX = INT_MIN, maxY = INT_MIN;
  for (int32_t k = 0; k < list->GetSubFrameCount(); ++k) {
    int32_t x = 0, y = 0;
    const ZVImageFrameID id = mImage->GetFrameID(set, part, variation, k, &x, &y);
    if (id == kNoFrame || ZVImageFrameIsEmpty(id)) continue;
    // Layers at x 0, 64, 0, 64 and y 0, 0, 64, 64 give 2 by 2. The count depends on layer order: x
    // 64 followed by 0 would count one column.
    if (x > maxX) maxX = x, ++*width;
    if (y > maxY) maxY = y, ++*height;
  }
  if (known != nullptr) *known = {*width, *height};
}

// The order of the types does not matter: the smaller goes in the high half, so 5 and 2 both ways
// ask for set byte 2 * 16 + 5 = 37. Equal types ask for the plain set.
bool MapTextureTable::HaveMix(int32_t a, int32_t b) const {
  if (a < 0 || b < 0 || a >= kTypeCount || b >= kTypeCount) return false;
  const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
  // This comes before the cache is touched, so an answer given without an image is not remembered.
  if (mImage == nullptr) return false;
  int8_t& known = mMix[lo][hi];
  if (known < 0) known = IsTextureSetIDAvailable(kFirstSet + static_cast<uint32_t>(lo * 16 + hi)) ? 1 : 0;
  return known != 0;
}

// ---- tiles -------------------------------------------------------------------

int32_t MapTextureTable::GetTextureID(ZVImageFrameID* out, const MapCellTexture* cell) const {
  ZVImageFrameID id = kNoFrame;
  if (mImage != nullptr) id = mImage->GetFrameID(SetNumber(cell->textureSet), cell->part, cell->variation, cell->subIndex);
  if (out != nullptr) *out = id;
  return static_cast<int32_t>(id);
}

ZVOffport* MapTextureTable::GetTexture(const MapCellTexture* cell) const {
  if (mImage == nullptr) return nullptr;
  ZVImageFrameID id = kNoFrame;
  GetTextureID(&id, cell);
  // An empty slot names no tile (its identifier would ask for resource 0).
  if (id == kNoFrame || ZVImageFrameIsEmpty(id) || (id & kZVImageFrameKindMask) != 0) return nullptr;
  return GetTexture(id);
}

// Takes the identifier as it is; the checks for missing and empty frames are in the overload
// above.
ZVOffport* MapTextureTable::GetTexture(ZVImageFrameID id) const {
  if (mImage == nullptr) return nullptr;
  return ZVOffportManager::Instance()->AllocateTexture(mImage->GetLibrary(), ZVImageFrameResID(id));
}

void MapTextureTable::GetTextureLowHighID(ZVImageFrameID* low, ZVImageFrameID* high) const {
  if (mImage == nullptr) {
    *low = kNoFrame;
    *high = kNoFrame;
    return;
  }
  mImage->LowHighSpriteTILEID(low, high);
}

void MapTextureTable::DisposeTexture(ZVOffport* texture) {
  // Once the library manager is no longer active the texture is left alone.
  if (texture != nullptr && ZVLibManager::IsActive()) ZVLibManager::Instance()->DisposeDataHandle(texture, false);
}

// ---- parts -------------------------------------------------------------------

uint32_t MapTextureTable::PartMask(int32_t part) {
  return part >= 0 && part < kPartCount ? kPartMasks[part] : 0;
}

// Side 0 matches the mask against the A coverage, side 1 against the B coverage. Mask 8 on side 1
// needs an A mask of 7, which is part 13. The lowest part wins, so mask 5 on side 0 gives 2 and
// not 7. Every mask from 0 to 15 has a part; larger ones give -1.
int32_t MapTextureTable::PartForMask(uint32_t mask, int32_t side) {
  for (int32_t p = 0; p < kPartCount; ++p) {
    const uint32_t covered = side == 0 ? kPartMasks[p] : 15u - kPartMasks[p];
    if (covered == mask) return p;
  }
  return -1;
}

// A cell covered by one type is stored as part 0 of that type's plain set. Set byte 37 (types 2
// and 5) becomes 34 with part 0, and 85 with part 17, whose part then turns to 0. Other parts pass
// unchanged.
void MapTextureTable::Normalize(int32_t* setByte, int32_t* part) {
  if (*part == 0) {
    *setByte = ((*setByte >> 4) & 15) * 17;
  } else if (*part == 17) {
    *part = 0;
    *setByte = (*setByte & 15) * 17;
  }
}
