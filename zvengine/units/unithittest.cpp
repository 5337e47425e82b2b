// The pixel-exact hit test of a unit: does a view point lie on an opaque
// pixel of one of the image parts the unit draws?

#include <cstdint>

#include "isogenunit.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvimage.h"
#include "zvimageset.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

// Parts that are not drawn (hidden, not in use) and parts of the draw
// layers above 0 (shadows and the like: the player picks the unit, not
// its shadow).
constexpr uint32_t kPartNotPicked =
    UnitIMGPartEntry::kFlagHidden | UnitIMGPartEntry::kFlagInvalid | UnitIMGPartEntry::kLayerMask;
// Frame words of empty slots and of the ground layer.
constexpr uint32_t kWordNotPicked = kZVImageFrameEmpty | kZVImageFrameLayer;
// 8-bit palette values from here up are the see-through and effect
// entries, not pixels of the unit itself.
constexpr int32_t kFirstClearPaletteValue = 247;

// Whether (x, y) lies on a pixel of the frame's layers placed at (ox, oy).
// A layer that is no sprite (a 3D object, a user part) has no pixels to
// test and counts as a hit.
bool FrameHit(const ZVImage& image, const ZVImageFrameList& list, int32_t frame, int64_t ox, int64_t oy,
              int32_t x, int32_t y) {
  const int32_t layers = list.GetSubFrameCount();
  for (int32_t layer = 0; layer < layers; ++layer) {
    const ZVImageFrame* entry = list.GetFrame(frame, layer);
    if (!entry) continue;  // the grid holds fewer cells than its counts say
    const uint32_t word = entry->frameID;
    if (word & kWordNotPicked) continue;
    if (word & kZVImageFrameKindMask) return true;
    ZVPixSprite* sprite =
        ZVSpriteManager::LoadPix(image.GetLibrary(), ZVImageFrameResID(word), gbUseDeferredUnitSpriteLoading);
    if (!sprite) continue;
    const int64_t left = ox + entry->x - sprite->GetHotSpotX();
    const int64_t top = oy + entry->y - sprite->GetHotSpotY();
    if (x < left || y < top || x >= left + sprite->GetWidth() || y >= top + sprite->GetHeight()) continue;
    int32_t value = 0;
    if (!GetTilePixelValue(sprite, static_cast<int32_t>(x - left), static_cast<int32_t>(y - top), &value)) continue;
    if ((sprite->GetFlags() & ZVPixSprite::kFlagBytesMask) == 0 && value >= kFirstClearPaletteValue) continue;
    return true;
  }
  return false;
}

// The base part's direction brought to a set of n directions (the base
// set has baseCount): scaled up by the whole ratio, down by the ratio
// rounded up, so the result always stays below n.
int64_t ScaleBaseDirection(int64_t baseDir, int64_t baseCount, int64_t n) {
  // Without a base (its part is hidden or not in use) there is nothing to
  // follow: direction 0, as the base would have had.
  if (baseCount <= 0) return baseDir;
  if (baseCount < n) return baseDir * (n / baseCount);
  if (n != 0 && baseCount > n) return baseDir / ((baseCount - 1 + n) / n);
  return baseDir;
}

}  // namespace

bool Unit_PtInVisiblePixel(GenUnit* unit, int32_t x, int32_t y) {
  auto* iso = dynamic_cast<IsoGenUnit*>(unit);
  UnitIMG* img = iso ? iso->GetIMG() : nullptr;
  if (!img || !img->LoadIMAG() || !img->HasParts()) return false;
  int32_t vx = 0, vy = 0;
  iso->GetViewPos(&vx, &vy);

  int64_t baseCount = 0, baseDir = 0;
  const int32_t count = img->GetPartCount();
  for (int32_t i = 0; i < count; ++i) {
    UnitIMGPartEntry* part = img->PartEntryIndexed(i);
    if (part->GetFlags() & kPartNotPicked) continue;
    const ZVImage* image = part->GetIMAG();
    const ZVImageSet* set = part->GetIMAGSet();
    const int64_t n = set ? set->GetSubSetCount() : 0;
    int64_t d = part->GetDisplayDir();
    int64_t ox = vx, oy = vy;
    if (i == 0) {
      // The set comes from image data: a base without directions is a
      // broken image, not a broken engine.
      if (n == 0) {
        WriteErrLog("Unit_PtInVisiblePixel: unit %u, set %08X of its base part has no directions\r\n",
                    static_cast<unsigned>(unit->GetID()), static_cast<unsigned>(part->GetSet()));
        return false;
      }
      if (d >= n) d %= n;
      baseCount = n;
      baseDir = d;
    } else {
      const int64_t scaled = ScaleBaseDirection(baseDir, baseCount, n);
      if (scaled >= 0 && scaled < n) {
        if (const ZVImageFrameList* list = set->GetFrameList(static_cast<int32_t>(scaled))) {
          ox += list->GetHotSpotX();
          oy += list->GetHotSpotY();
        }
      }
      if (const ZVImageAttachment* a = part->GetZVImageAttachment()) {
        ox += a->x;
        oy += a->y;
      }
    }
    if (d < 0 || d >= n || !image) continue;
    const ZVImageFrameList* list = set->GetFrameList(static_cast<int32_t>(d));
    const int32_t frame = part->GetFrame();
    if (!list || frame < 0 || frame >= list->GetFrameCount()) continue;
    if (FrameHit(*image, *list, frame, ox, oy, x, y)) return true;
  }
  return false;
}
