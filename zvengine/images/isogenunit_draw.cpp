// Drawing an isometric unit: its image parts as sprites, 3D objects and
// user parts into the active surface, and the selection brackets around a
// selected unit.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "dclip.h"
#include "gameview.h"
#include "gamedesc.h"
#include "ge_classcast.h"
#include "ge_level.h"
#include "geplayercolors.h"
#include "isocamera.h"
#include "isogameview.h"
#include "isogenunit.h"
#include "isounitimg.h"
#include "map_support.h"
#include "zv3dview.h"
#include "zvdraweffect.h"
#include "zverror.h"
#include "zvimage.h"
#include "zvimageset.h"
#include "zviso3dobj.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvraster.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

uint32_t sgStateColors[kStateColorCount] = {};

namespace {

constexpr uint32_t kStateRGB[kStateColorCount] = {0x8000E200u, 0x80FCF43Fu, 0x80FF2121u, 0x80FFFFFFu};

// Converted once, in the format of the surface active at the first use
// (red is never 0 once converted).
void InitStateColors() {
  if (sgStateColors[kStateRed] != 0) return;
  for (int32_t i = 0; i < kStateColorCount; ++i) sgStateColors[i] = RGBToPixel(gpActiveOffport, kStateRGB[i]);
}

// What a draw reads from its view once.
struct DrawContext {
  GameView* view = nullptr;
  IsoUnitIMG* img = nullptr;
  float scale = 1.0f;
  int32_t scaleStep = 0;
  uint32_t playerMask = 0;
  const IsoProjection* projection = nullptr;
  const Obj3dView* view3d = nullptr;
  LongPoint scroll{0, 0};
  int32_t left = 0, top = 0;  // the view rectangle's top-left corner
  int32_t bx0 = 0, by0 = 0;   // the unit's base point on the surface
  int32_t mainDir = 0;        // reduced by the main set's subset count
  int32_t mainCount = 0;
  int32_t mainDisplayDir = 0;
};

int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); }

// r moved by (dx, dy), each side kept within 32 bits.
ZVLRect Moved(const ZVLRect& r, int64_t dx, int64_t dy) {
  auto side = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return ZVLRect{side(r.left + dx), side(r.top + dy), side(r.right + dx), side(r.bottom + dy)};
}

// A map position on the surface, through the view's projection.
void ProjectToSurface(const DrawContext& c, const netVec3& pos, int32_t* x, int32_t* y) {
  const ZVPoint v = c.projection ? IsoProjectToView(*c.projection, pos) : ZVPoint{};
  *x = static_cast<int32_t>(static_cast<uint32_t>(v.x) - static_cast<uint32_t>(c.scroll.x) +
                            static_cast<uint32_t>(c.left));
  *y = static_cast<int32_t>(static_cast<uint32_t>(v.y) - static_cast<uint32_t>(c.scroll.y) +
                            static_cast<uint32_t>(c.top));
}

// The direction a following part shows (the main direction brought to its
// own subset count n) and the link offset of its own set there, plus its
// image attachment's offset: the same placement the unit image measures.
int32_t FollowMain(const DrawContext& c, const UnitIMGPartEntry& part, const ZVImageSet* set, int32_t n, int32_t* ox,
                   int32_t* oy) {
  int64_t d = c.mainDir;
  const int64_t m = c.mainCount;
  if (m != 0) {
    if (m < n)
      d *= n / m;
    else if (n != 0 && n < m)
      d /= (m + n - 1) / n;
  }
  *ox = *oy = 0;
  if (d >= 0 && d < n) {
    if (const ZVImageFrameList* list = set->GetFrameList(static_cast<int32_t>(d))) {
      *ox = list->GetHotSpotX();
      *oy = list->GetHotSpotY();
    }
  }
  if (const ZVImageAttachment* a = part.GetZVImageAttachment()) {
    *ox = static_cast<int32_t>(static_cast<uint32_t>(*ox) + static_cast<uint32_t>(a->x));
    *oy = static_cast<int32_t>(static_cast<uint32_t>(*oy) + static_cast<uint32_t>(a->y));
  }
  return static_cast<int32_t>(d);
}

}  // namespace

// ---- sprites

namespace {

// The effect a unit sprite is drawn with; the remap palette to *remap.
ZVDrawEffect SpriteEffect(const DrawContext& c, GenUnit* unit, UnitIMGPartEntry& part, ZVPalette** remap) {
  GEDrawEffect ge;
  unit->GetDrawEffectOverride(&ge);
  part.GetDrawEffect(&ge);
  ZVDrawEffect fx;
  fx.kind = static_cast<int32_t>(ge.GetKind());
  fx.parameter = static_cast<int32_t>(ge.GetLevel());
  *remap = ge.FindPalettePtr();
  fx.palette = *remap;
  fx.scale = c.scaleStep;
  // Units half hidden in the fog are drawn through the sprite's darkened
  // palettes (made at 25 % steps), one step per quarter not seen.
  const int32_t seen = unit->GetMaxVisibilityPercentage(c.playerMask);
  if (seen >= 1 && seen <= 100) fx.paletteIndex = (100 - seen) / 25;
  fx.darken = 1;
  fx.darkenLevel = 25;
  return fx;
}

// The player slot whose colours go into the palette the sprite draws
// with, or -1 for none.
int32_t PlayerColourSlot(GenUnit* unit) {
  const CommonUnitDesc_Engine* desc = unit->GetEngineDescPtr();
  const uint32_t flags = desc ? desc->mEngineFlags : 0;
  const int32_t player = unit->GetPlayer();
  if (player > 7 && !(flags & CommonUnitDesc_Engine::kStatic)) {
    // Only static units (trees, rocks) belong to the players above 7, who
    // have no colours; a level file may still give one to a unit that
    // moves.
    static bool logged = false;
    if (!logged) {
      logged = true;
      WriteErrLog("DrawIMAG: unit %u of player %d is not static; drawn without player colours\r\n",
                  static_cast<unsigned>(unit->GetID()), static_cast<int>(player));
    }
    return -1;
  }
  if (!GEPlayerColors::_usePlayerColors) return -1;
  if (flags & (CommonUnitDesc_Engine::kStatic | CommonUnitDesc_Engine::kIgnorePlayerColors)) return -1;
  return player < 0 ? -1 : player;
}

// The remapped palettes units draw with. A sprite's palette remapped onto
// a remap palette, collapsed for the surface and given the player's
// colours is the same palette at every draw until one of those changes, so
// it is made once and kept while the source colours are those it was made
// from (compared as they are: another player's colours written into the
// range this draw overwrites anyway do not count), the remap palette's
// change stamp, the surface layout and the overwritten range are the same,
// and nothing changed the kept palette itself. Player colours are copied
// at every draw (a few entries). A small two-way set-associative table
// bounds what is kept; an entry holds one use of its palette, a sprite
// drawing with it another. Sprites of one art set share their colours and
// so an entry: it remembers the stamps of the last few sources found equal,
// so that their draws find it without comparing colours.
class RemapCache {
 public:
  RemapCache() = default;
  RemapCache(const RemapCache&) = delete;
  RemapCache& operator=(const RemapCache&) = delete;
  ~RemapCache() {
    for (Entry& e : mEntries) ZVPalette_Release(e.palette);
  }

  // The palette to draw with; one use for the caller.
  ZVPalette* Get(const ZVPixSprite* sprite, const ZVPalette* source, const ZVPalette* remap, int32_t layout,
                 int32_t slot) {
    int32_t first = 0, last = -1;  // the entries the player colours overwrite
    const GEPlayerColors* colours = slot >= 0 ? GEPlayerColors::Instance() : nullptr;
    if (const ZVPalette* work = colours ? colours->GetWorkPalette(slot) : nullptr) {
      first = std::max(colours->GetUnitRangeStart(), 0);
      last = std::min(colours->GetUnitRangeEnd(), work->GetCount() - 1);
    }
    const uint64_t key = reinterpret_cast<uintptr_t>(sprite) ^ (reinterpret_cast<uintptr_t>(remap) << 7) ^
                         static_cast<uint64_t>(last >= first);
    Entry* set = &mEntries[((key * 0x9E3779B97F4A7C15ull) >> (64 - kSetBits)) * kWays];
    Entry* e = nullptr;
    for (int32_t w = 0; w < kWays && !e; ++w)
      if (set[w].Current(remap, layout, first, last) && set[w].Knows(source)) e = &set[w];
    for (int32_t w = 0; w < kWays && !e; ++w)
      if (set[w].Current(remap, layout, first, last) && set[w].SameColours(source)) {
        e = &set[w];
        e->Learn(source);
      }
    if (!e) {
      e = set[0].lastUse <= set[1].lastUse ? &set[0] : &set[1];
      e->Make(source, remap, layout, first, last);
    }
    e->lastUse = ++mUses;
    if (last >= first) colours->CopyUnitRange(slot, e->palette);
    e->stamp = e->palette->GetChangeStamp();
    e->palette->AddRef(1);
    return e->palette;
  }

 private:
  static constexpr int32_t kSetBits = 7, kWays = 2, kKnown = 4;

  // This entry's palette is what the draw would make when it is Current
  // and the source Knows or has the SameColours.
  struct Entry {
    // Stamps are never shared: an equal one is the same palette, unchanged.
    bool Current(const ZVPalette* r, int32_t l, int32_t f, int32_t la) const {
      if (!palette || palette->GetChangeStamp() != stamp) return false;
      return r->GetChangeStamp() == remapStamp && l == layout && f == first && la == last;
    }
    bool Knows(const ZVPalette* s) const {
      const uint64_t now = s->GetChangeStamp();
      for (uint64_t known : sourceStamps)
        if (known == now) return true;
      return false;
    }
    void Learn(const ZVPalette* s) { sourceStamps[nextKnown++ % kKnown] = s->GetChangeStamp(); }
    bool SameColours(const ZVPalette* s) const {
      if (s->GetFormat() != sourceFormat || s->GetCount() != sourceCount) return false;
      const size_t stride = Stride(s), size = static_cast<size_t>(sourceCount) * stride;
      const auto* now = reinterpret_cast<const uint8_t*>(s->GetColorArray());
      if (last < first) return std::memcmp(now, colours, size) == 0;
      const size_t a = std::min(size, static_cast<size_t>(first) * stride);
      const size_t b = std::min(size, static_cast<size_t>(last + 1) * stride);
      return std::memcmp(now, colours, a) == 0 && std::memcmp(now + b, colours + b, size - b) == 0;
    }
    void Make(const ZVPalette* s, const ZVPalette* r, int32_t l, int32_t f, int32_t la) {
      ZVPalette_Release(palette);
      palette = s->CreateRemapped(r);  // the entry's use
      palette->Collapse(l);
      std::fill(std::begin(sourceStamps), std::end(sourceStamps), 0);
      Learn(s);
      sourceFormat = s->GetFormat(), sourceCount = s->GetCount();
      std::memcpy(colours, s->GetColorArray(), static_cast<size_t>(sourceCount) * Stride(s));
      remapStamp = r->GetChangeStamp();
      layout = l, first = f, last = la;
    }
    // RGB entries are four bytes, collapsed ones two.
    static size_t Stride(const ZVPalette* s) { return s->GetFormat() == ZVPalette::kFormatRGB ? 4 : 2; }

    ZVPalette* palette = nullptr;
    uint64_t stamp = 0;  // the palette's, after this entry last prepared it
    uint64_t remapStamp = 0;
    int32_t layout = 0, first = 0, last = -1;
    uint32_t nextKnown = 0;
    uint64_t sourceStamps[kKnown] = {};  // sources with the colours below (0: none; no stamp is 0)
    uint32_t sourceFormat = 0;
    int32_t sourceCount = 0;
    uint64_t lastUse = 0;
    uint8_t colours[ZVPalette::kMaxColors * 4] = {};  // the source's as made
  };

  Entry mEntries[(1 << kSetBits) * kWays];
  uint64_t mUses = 0;
};

RemapCache& Remapped() {
  static RemapCache cache;
  return cache;
}

void DrawSprite(const DrawContext& c, GenUnit* unit, UnitIMGPartEntry& part, const ZVImageFrame& entry,
                int32_t originX, int32_t originY, int32_t ox, int32_t oy) {
  ZVOffport* surface = gpActiveOffport;
  if (!surface) return;
  ZVPixSprite* sprite = ZVSpriteManager::LoadPix(part.GetIMAG()->GetLibrary(), ZVImageFrameResID(entry.frameID),
                                                 gbUseDeferredUnitSpriteLoading);
  if (!sprite) return;
  sprite->DeallocUsePalette();
  ZVPalette* remap = nullptr;
  const ZVDrawEffect fx = SpriteEffect(c, unit, part, &remap);
  ZVPalette* palette = sprite->GetPalette(0);
  const int32_t layout = surface->GetPixFormat() == 2 ? 1 : 2;
  const int32_t slot = PlayerColourSlot(unit);
  if (remap && palette) {
    sprite->SetUsePalette(Remapped().Get(sprite, palette, remap, layout, slot));
  } else if (palette) {
    palette->Collapse(layout);
    if (slot >= 0) GEPlayerColors::Instance()->CopyUnitRange(slot, palette);
  }
  const bool flip = (entry.frameID & kZVImageFrameFlip) != 0;
  if (sprite->IsMirrored() != flip) sprite->HFlip(flip);
  const float x = static_cast<float>(static_cast<int64_t>(entry.x) + ox) * c.scale + static_cast<float>(originX);
  const float y = static_cast<float>(static_cast<int64_t>(entry.y) + oy) * c.scale + static_cast<float>(originY);
  sprite->Draw(surface, IsoTruncate(x), IsoTruncate(y), &GLDClipRect, &fx, 0);
}

}  // namespace

// ---- parts

namespace {

void DrawPart(const DrawContext& c, IsoGenUnit* unit, int32_t index) {
  IsoUnitIMGPartEntry& part = c.img->GetParts()[index];
  ZVImage* image = part.GetIMAG();
  ZVImageSet* set = part.GetIMAGSet();
  if (!image || !set) return;

  int32_t originX = c.bx0, originY = c.by0;
  if (part.IsPosAbsolute()) {
    ProjectToSurface(c, part.GetPosOffset(), &originX, &originY);
  } else if (part.GetDrawLayer() == 1) {
    // Shadows lie on the ground whatever the unit's own height.
    netVec3 pos = unit->GetPos();
    GE_Level* level = unit->GetLevel();
    Map* map = level ? level->GetMap() : nullptr;
    pos.z = map ? map->GetWorldHeightInterpolated(pos.x, pos.y) : zvFixed::FromRaw(0);
    ProjectToSurface(c, pos, &originX, &originY);
  }

  const int32_t n = set->GetSubSetCount();
  int32_t ox = 0, oy = 0, dir = 0;
  if (index == 0) {
    dir = part.Is3D() ? 0 : (n > 0 ? part.GetDisplayDir() % n : part.GetDisplayDir());
  } else {
    const int32_t follow = FollowMain(c, part, set, n, &ox, &oy);
    dir = part.Is3D() ? 0 : (part.GetFlags() & UnitIMGPartEntry::kFlagFollowMain) ? follow : part.GetDisplayDir();
  }
  if (dir < 0 || dir >= n) return;
  const ZVImageFrameList* list = set->GetFrameList(dir);
  const int32_t frame = part.GetFrame();
  if (!list || frame < 0 || frame >= list->GetFrameCount()) return;

  const int32_t layers = list->GetSubFrameCount();
  for (int32_t layer = 0; layer < layers; ++layer) {
    ZVImageFrame* entry = list->GetFrame(frame, layer);
    if (!entry || entry->IsEmpty() || ZVImageFrameLayerOf(entry->frameID) != part.GetDrawLayer()) continue;
    switch (ZVImageFrameKind(entry->frameID)) {
      case kZVImageFrameSprite:
        DrawSprite(c, unit, part, *entry, originX, originY, ox, oy);
        break;
      case kZVImageFrame3D: {
        ZvIso3DObj* object = part.Get3DObj();
        if (!object || !c.view3d) break;
        const int32_t d = part.GetDisplayDir() +
                          ((part.GetFlags() & UnitIMGPartEntry::kFlagFollowMain) ? c.mainDisplayDir : 0);
        object->SetZRot(8 * d);
        object->SetLocation(unit->GetPos());
        object->Dirty();
        GE_Level* level = unit->GetLevel();
        const GLLight* light = level ? &level->GetLight() : nullptr;
        object->ProcessForDrawing(light, c.view3d);
        object->Draw(light, c.view3d);
        break;
      }
      case kZVImageFrameUser:
        c.img->IMGPart_DrawUserPart(c.view, index, set, entry, c.bx0, c.by0, ox, oy);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void IsoGenUnit::DrawIMAG(GameView* view, int32_t partIndex) {
  if (!view || (mObject.mFlags & GEUNIT_HIDDEN)) return;
  IsoUnitIMG* img = GetIsoIMG();
  if (!img || !img->LoadIMAG() || !img->HasParts()) return;

  DrawContext c;
  c.view = view;
  c.img = img;
  auto* iso = view->GetType() == GameView::TYPE_ISO ? GE_ClassCast<IsoGameView>(view) : nullptr;
  if (iso) {
    c.scale = iso->GetViewScale();
    c.playerMask = iso->GetPlayerLandscapeShow();
    c.projection = &iso->Projection();
    c.view3d = iso->View3D();
  } else if (gpIsoCamera) {
    c.projection = &gpIsoCamera->projection;
    c.view3d = &gpIsoCamera->view3d;
  }
  c.scaleStep = c.scale == 0.5f ? 1 : 0;
  c.scroll = view->ViewPos();
  c.left = view->ViewArea().left;
  c.top = view->ViewArea().top;
  c.bx0 = IsoTruncate(static_cast<float>(mViewX) * c.scale - static_cast<float>(c.scroll.x) +
                      static_cast<float>(c.left));
  c.by0 = IsoTruncate(static_cast<float>(mViewY) * c.scale - static_cast<float>(c.scroll.y) +
                      static_cast<float>(c.top));

  bool single = true;
  if (UnitIMGPartEntry* main = img->PartEntry(0, 0); main && main->IsValid()) {
    const ZVImageSet* set = main->GetIMAGSet();
    const int32_t n = set ? set->GetSubSetCount() : 0;
    if (n <= 0) {
      // The set comes from image data: a broken image, not a broken engine.
      static bool logged = false;
      if (!logged) {
        logged = true;
        WriteErrLog("DrawIMAG: unit %u, set %08X of its main part has no directions\r\n",
                    static_cast<unsigned>(GetID()), static_cast<unsigned>(main->GetSet()));
      }
      return;
    }
    const int32_t d = main->GetCached3DData() ? 0 : main->GetDisplayDir();
    c.mainDir = d % n;
    c.mainCount = n;
    c.mainDisplayDir = main->GetDisplayDir();
    single = main->IsSeparateLayer();
  }

  const int32_t count = img->GetPartCount();
  const int32_t start = partIndex == -1 ? 0 : partIndex;
  if (partIndex != -1) single = true;
  if (start < 0) return;
  for (int32_t i = start; i < count; ++i) {
    const UnitIMGPartEntry* part = img->PartEntryIndexed(i);
    const bool visible = (part->GetFlags() & (UnitIMGPartEntry::kFlagHidden | UnitIMGPartEntry::kFlagInvalid)) == 0;
    if (visible && (single || !part->IsSeparateLayer())) DrawPart(c, this, i);
    if (single) break;
  }
}

// ---- the selection brackets

bool IsoGenUnit::GetOverlayEnclosingRect(ZVLRect* rect) {
  if (!(mObject.mFlags & GEUNIT_SELECTED)) {
    *rect = ZVLRect{};
    return false;
  }
  *rect = Moved(mSelectionRect, mViewX, mViewY);
  return !ZVRect_IsEmpty(*rect);
}

void IsoGenUnit::DrawOverlay(GameView* view, int32_t) {
  if (!view || (mObject.mFlags & (GEUNIT_SELECTED | GEUNIT_HIDDEN)) != GEUNIT_SELECTED) return;
  if (ZVRect_IsEmpty(mSelectionRect)) return;
  InitStateColors();
  const LongPoint scroll = view->ViewPos();
  const ZVLRect& area = view->ViewArea();
  const ZVLRect r = Moved(mSelectionRect, static_cast<int64_t>(area.left) + mViewX - scroll.x,
                          static_cast<int64_t>(area.top) + mViewY - scroll.y);
  // Kept clear of the integer limits so the arms below cannot overflow
  // (the surface clips them anyway).
  const int32_t L = Clamp(r.left), T = Clamp(r.top), R = Clamp(r.right), B = Clamp(r.bottom);
  const uint32_t green = sgStateColors[kStateGreen];
  // Four corner brackets, arms 6 pixels long and 1 thick.
  const ZVLRect arms[8] = {
      {L, T, L + 6, T + 1},         {L, T, L + 1, T + 6},          // top left
      {R - 7, T, R - 1, T + 1},     {R - 1, T, R, T + 6},          // top right
      {L, B - 1, L + 6, B},         {L, B - 7, L + 1, B - 1},      // bottom left
      {R - 7, B - 1, R - 1, B},     {R - 1, B - 7, R, B},          // bottom right
  };
  for (const ZVLRect& a : arms) DRect(a.left, a.top, a.right, a.bottom, green);
}
