// The game's mini-map: which units show and in which colour, their markers
// and icons, the casting-range circles, the plain terrain and the frames of
// the linked views corrected for ground height.

#include "gs_overheadgameview.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "dclip.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "ge_classcast.h"
#include "ge_level.h"
#include "geplayercolors.h"
#include "gs_clonesignal.h"
#include "gs_descparts.h"
#include "gs_gameview.h"
#include "gs_interfaceservices.h"
#include "gs_orderprocs.h"
#include "gs_orderstack.h"
#include "gs_unit.h"
#include "isocamera.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "obj_list.h"
#include "unitimg.h"
#include "zvcolor.h"
#include "zvdraweffect.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"

int32_t GSOverheadGameView::_viewOptions = 0;

namespace {

constexpr uint32_t kTypeMask = 0xFFFFFFu;  // the first three characters of an identifier
constexpr uint32_t kResMask = 0xFFFFFFu;
constexpr uint32_t kNoTexture = 0xFFFFFFFFu;
constexpr uint32_t kExplored = 0x803F3F3Fu;
constexpr uint32_t kRangeColor = 0x80FFFFFFu;
constexpr int32_t kNoPlayer = -1;

// Set by UpdateVisibleUnitList, read by GetUnitColor: a selected own
// building whose type starts with ABH or ABL.
bool sBuildingSelected = false;

// The unit's game description part of that kind when its description is of
// that sub-type, as GSUnit answers it.
template <class Part>
Part* GamePart(GSUnit* unit, int32_t subType) {
  GameDescData* desc = unit ? unit->GetDescPtr() : nullptr;
  if (!desc || desc->GetSubType() != subType) return nullptr;
  return GE_ClassCast<Part>(desc->GetGamePart());
}

bool TypeStarts(uint32_t type, uint32_t prefix) { return (type & kTypeMask) == (prefix & kTypeMask); }

// The mini-map shows the client level, whose local player is the game's.
int32_t LocalPlayer(GE_Level* level) { return level ? level->GetLocalPlayerID() : -1; }

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Whether any unit of the container is selected; entries may be held by
// identifier after a load.
bool AnySelected(GenUnit* unit, uint32_t type) {
  UnitContainer* list = unit->UnitContainers().FindListPtr(type);
  if (!list) return false;
  GE_Level* level = unit->GetLevel();
  for (UnitContainerEntry* e = list->Begin(); e != list->End(); ++e) {
    GenUnit* member = e->IsIDForm() ? (level ? level->FindUnitID(e->GetUnitID()) : nullptr) : e->GetUnit();
    if (member && member->IsSelected()) return true;
  }
  return false;
}

// The unit's image when it has the mini-map icon set, else null. Images
// that failed to load in this pass are not asked for again: a failed
// attempt searches every library, and whole unit types share an image.
ZVImage* MiniMapIcon(GenUnit* unit, std::vector<uint32_t>& failed) {
  UnitIMG* image = unit->GetIMG();
  if (!image) return nullptr;
  if (!image->GetBaseIMAG()) {
    const uint32_t id = image->GetID();
    if (std::find(failed.begin(), failed.end(), id) != failed.end()) return nullptr;
    if (!image->LoadIMAG()) failed.push_back(id);
  }
  ZVImage* base = image->GetBaseIMAG();
  return base && base->FindSet(kSetMiniMap) ? base : nullptr;
}

// The clip rectangles of one marker pass (each already cut to the dirty
// list's bounds and the active offport) and a coarse grid over their
// bounds naming the rectangles that meet each grid square, so a marker is
// tried against a few rectangles instead of all of them.
class MarkerClips {
 public:
  void Clear() {
    mRects.clear();
    mBounds = {0, 0, 0, 0};
  }
  void Add(const ZVLRect& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    mBounds = mRects.empty() ? r
                             : ZVLRect{std::min(mBounds.left, r.left), std::min(mBounds.top, r.top),
                                       std::max(mBounds.right, r.right), std::max(mBounds.bottom, r.bottom)};
    mRects.push_back(r);
  }
  void Index() {
    mWords = static_cast<int32_t>((mRects.size() + 63) / 64);
    mTileW = std::max<int64_t>((int64_t{mBounds.right} - mBounds.left + kGrid - 1) / kGrid, 1);
    mTileH = std::max<int64_t>((int64_t{mBounds.bottom} - mBounds.top + kGrid - 1) / kGrid, 1);
    mGrid.assign(static_cast<size_t>(kGrid * kGrid * mWords), 0);
    mHits.assign(static_cast<size_t>(mWords), 0);
    for (size_t i = 0; i < mRects.size(); ++i) {
      const Tiles t = TilesOf(mRects[i]);
      for (int64_t ty = t.top; ty <= t.bottom; ++ty)
        for (int64_t tx = t.left; tx <= t.right; ++tx)
          mGrid[static_cast<size_t>((ty * kGrid + tx) * mWords) + i / 64] |= uint64_t{1} << (i % 64);
    }
  }
  // Calls draw(part) for the part of r inside each rectangle it meets.
  template <typename Draw>
  void Each(const ZVLRect& r, Draw draw) {
    if (mRects.empty() || !Meets(r, mBounds)) return;
    const Tiles t = TilesOf(r);
    std::fill(mHits.begin(), mHits.end(), 0);
    for (int64_t ty = t.top; ty <= t.bottom; ++ty)
      for (int64_t tx = t.left; tx <= t.right; ++tx) {
        const uint64_t* words = &mGrid[static_cast<size_t>((ty * kGrid + tx) * mWords)];
        for (int32_t w = 0; w < mWords; ++w) mHits[static_cast<size_t>(w)] |= words[w];
      }
    for (int32_t w = 0; w < mWords; ++w) {
      for (uint64_t bits = mHits[static_cast<size_t>(w)]; bits != 0; bits &= bits - 1) {
        const ZVLRect& c = mRects[static_cast<size_t>(w) * 64 + static_cast<size_t>(__builtin_ctzll(bits))];
        if (!Meets(r, c)) continue;
        draw(ZVLRect{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                     std::min(r.bottom, c.bottom)});
      }
    }
  }

 private:
  static constexpr int64_t kGrid = 16;
  struct Tiles {
    int64_t left, top, right, bottom;
  };
  static bool Meets(const ZVLRect& a, const ZVLRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }
  // The grid squares under the part of r inside the bounds.
  Tiles TilesOf(const ZVLRect& r) const {
    const auto at = [](int64_t v, int64_t lo, int64_t hi, int64_t size) {
      return (std::clamp(v, lo, hi - 1) - lo) / size;
    };
    return {at(r.left, mBounds.left, mBounds.right, mTileW), at(r.top, mBounds.top, mBounds.bottom, mTileH),
            at(int64_t{r.right} - 1, mBounds.left, mBounds.right, mTileW),
            at(int64_t{r.bottom} - 1, mBounds.top, mBounds.bottom, mTileH)};
  }

  std::vector<ZVLRect> mRects;
  ZVLRect mBounds{0, 0, 0, 0};
  int32_t mWords = 0;
  int64_t mTileW = 1, mTileH = 1;
  std::vector<uint64_t> mGrid, mHits;
};

// Pixels [xs, xe) of one port row of the plain map at a whole cell size
// of N (1 or 2): pixel x shows the cell (x + off) / N, grey when lit.
template <int N>
void PlainRow(uint16_t* to, int64_t xs, int64_t xe, int64_t off, const MapVertexData* corners, uint32_t mask,
              bool seeAll, uint16_t grey) {
  if (seeAll) {
    std::fill(to + xs, to + xe, grey);
    return;
  }
  for (int64_t x = xs; x < xe; ++x) {
    const uint32_t lit = (corners[(x + off) / N].visibility & mask) != 0 ? 0xFFFFu : 0u;
    to[x] = static_cast<uint16_t>(grey & lit);
  }
}

// Texture blocks of the cells met during one plain-map call: the look-up
// behind a texture identifier costs far more than the copy, and a map uses
// few distinct texture bytes. Direct-mapped; a clash looks up again.
class TextureBlocks {
 public:
  TextureBlocks(const MapTextureTable& table, int64_t base, int64_t blocks)
      : mTable(table), mBase(base), mBlocks(blocks) {}
  // The cell's block in the strip, or -1 for no texture or one outside it.
  int64_t Block(const MapCellTexture& texture) {
    static_assert(sizeof(MapCellTexture) == sizeof(uint32_t));
    uint32_t key;
    std::memcpy(&key, &texture, sizeof key);
    Entry& e = mEntries[(key * 2654435761u) >> 26];
    if (!e.known || e.key != key) {
      ZVImageFrameID id = kNoTexture;
      mTable.GetTextureID(&id, &texture);
      const int64_t block = id == kNoTexture ? -1 : int64_t{id & kResMask} - mBase;
      e = {key, block >= 0 && block < mBlocks ? block : -1, true};
    }
    return e.block;
  }

 private:
  struct Entry {
    uint32_t key;
    int64_t block;
    bool known;
  };
  const MapTextureTable& mTable;
  int64_t mBase, mBlocks;
  Entry mEntries[64]{};
};

// Reused by every marker pass (game thread only), so a pass allocates
// nothing once the sizes have been seen.
MarkerClips sMarkerClips;
std::vector<uint32_t> sFailedImages;

int32_t MiniMapFrame(GenUnit* unit) {
  auto* gs = GE_ClassCast<GSUnit>(unit);
  return gs ? gs->MiniMap_GetImageFrame() : 0;
}

// A unit whose combat signal's counter is odd is left out, so it blinks.
bool BlinkedOff(GenUnit* unit) {
  auto* signal = dynamic_cast<GSOrderCombatSignal*>(unit->FindOrderType(1, kOrderCombatSignal));
  return signal && (signal->GetCounter() & 1) != 0;
}

// The filled square around a point: 5 by 5 for buildings ("B" second),
// 3 by 3 for "BBi2", mobile units ("V" second) and every other type.
ZVLRect MarkerSquare(GenUnit* unit, int32_t x, int32_t y) {
  const uint32_t type = unit->GetDescID();
  const bool large = type != ZVMakeID("BBi2") && ((type >> 8) & 0xFFu) == 'B';
  const int32_t before = large ? 2 : 1, after = large ? 3 : 2;
  return {Clamp32(int64_t{x} - before), Clamp32(int64_t{y} - before), Clamp32(int64_t{x} + after),
          Clamp32(int64_t{y} + after)};
}

// A wizard building of the local player whose range circle is drawn: 1 for
// the base level, 2 and 3 for "ABY2" and "ABY3" (bonus multiples 0, 1, 2);
// 0 for any other unit.
int32_t CastingLevel(GenUnit* unit, int32_t local) {
  if (!unit || unit->GetType() != GEUNIT_KIND_BUILDING || unit->GetPlayer() != local) return 0;
  const uint32_t type = unit->GetDescID();
  if (!TypeStarts(type, ZVMakeID("ABM ")) && !TypeStarts(type, ZVMakeID("ABY "))) return 0;
  if (unit->GetAttribDef(ATTRIB_HP, 0) <= 0 || unit->GetAttribDef(ATTRIB_FirstStageBuilt, 0) == 0) return 0;
  if (type == ZVMakeID("ABY2")) return 2;
  if (type == ZVMakeID("ABY3")) return 3;
  return 1;
}

}  // namespace

// ---- construction

GSOverheadGameView::GSOverheadGameView(uint32_t id, const ZVLRect* rect, int32_t options, GE_Level* level,
                                       bool debug)
    : OverheadGameView(id, rect, options, level, debug) {}

GSOverheadGameView::~GSOverheadGameView() { GSGameView::DeleteParentGSGameView(this); }

// ---- options

void GSOverheadGameView::ShowWizardSpellRanges(bool on) {
  const int32_t value = on ? 1 : 0;
  if (value == mShowRanges) return;
  mShowRanges = value;
  Invalidate();
}

void GSOverheadGameView::SetViewOptions(int32_t bits, bool on) {
  if (on) _viewOptions |= bits;
  else _viewOptions &= ~bits;
  Invalidate();
  InvalidateLandscapeBuffer();
}

void GSOverheadGameView::ClearViewOptions(int32_t bits) { SetViewOptions(bits, false); }

int32_t GSOverheadGameView::World2DToViewScale(int32_t distance) {
  if (mK.v == 0) return 0;
  return Clamp32(int64_t{distance} * 0x10000 / mK.v);
}

// ---- which units, in which colour

bool GSOverheadGameView::ShowUnitInMiniMap(GenUnit* unit) {
  if (!unit || unit->GetMaxVisibilityPercentage(mPlayerLandscapeShow) <= 0) return false;
  if ((unit->GetFlags() & (GEUNIT_HIDDEN_OVERHEAD | GEUNIT_HIDDEN)) != 0) return false;
  switch (unit->GetType()) {
    case GEUNIT_KIND_VEHICLE: {
      if (!HasViewOption(kShowMobiles)) return false;
      auto* desc = GamePart<VehicleDesc>(GE_ClassCast<GSUnit>(unit), GEDESC_UNIT_ALT);
      if (!desc || (desc->flags & VehicleDesc::kNotOnMiniMap) != 0) return false;
      return unit->GetAttribDef(ATTRIB_HasEffectCamouflage, 0) == 0 &&
             unit->GetAttribDef(ATTRIB_HasEffectInvisibility, 0) == 0 &&
             unit->GetAttribDef(ATTRIB_CloneParentID, 0) == 0;
    }
    case GEUNIT_KIND_BUILDING: {
      if (!HasViewOption(kShowBuildings)) return false;
      auto* desc = GamePart<BuildingDesc>(GE_ClassCast<GSUnit>(unit), GEDESC_UNIT);
      return desc && (desc->flags & BuildingDesc::kNotOnMiniMap) == 0 && unit->GetHealthState() < 3;
    }
    default:
      return true;
  }
}

int32_t GSOverheadGameView::GetUnitColor(GenUnit* unit) { return UnitColor(unit, LocalPlayer(mpLevel)); }

int32_t GSOverheadGameView::UnitColor(GenUnit* unit, int32_t local) {
  if (!unit) return kColorDead;
  if (unit->GetPlayer() == local) {
    if (unit->IsSelected()) return kColorHighlight;
    const uint32_t type = unit->GetDescID();
    if (!TypeStarts(type, ZVMakeID("ABJ ")) && (AnySelected(unit, 101) || AnySelected(unit, 100)))
      return kColorHighlight;
    if (type == ZVMakeID("AVa1") && sBuildingSelected) return kColorHighlight;
  }
  return unit->GetHealthState() >= 3 ? kColorDead : unit->GetPlayer();
}

void GSOverheadGameView::UpdateVisibleUnitList() {
  ObjListList* lists = mpLevel ? mpLevel->ObjLists() : nullptr;
  sBuildingSelected = false;
  if (ObjList* buildings = lists ? lists->FindID_Deref(GS_LIST_BUILDINGS) : nullptr) {
    const int32_t local = LocalPlayer(mpLevel);
    for (ObjList::iterator it = buildings->Begin(); it != buildings->End() && !sBuildingSelected; ++it) {
      auto* unit = static_cast<GenUnit*>((*it).object);
      sBuildingSelected = unit && unit->IsSelected() && unit->GetPlayer() == local &&
                          (TypeStarts(unit->GetDescID(), ZVMakeID("ABH ")) ||
                           TypeStarts(unit->GetDescID(), ZVMakeID("ABL ")));
    }
  }
  mUnitRects.Clear(gDrawPage);
  for (uint32_t id : {GS_LIST_BUILDINGS, GS_LIST_VEHICLES, GS_LIST_REWARDFLAGS, GS_LIST_MESSAGEFLAGS})
    OverheadGameView::UpdateVisibleUnitList(lists ? lists->FindID_Deref(id) : nullptr);
}

// ---- units

void GSOverheadGameView::GetViewRect(GenUnit* unit, ZVLRect* rect) {
  if (!rect) return;
  if (!unit) {
    *rect = {0, 0, 0, 0};
    return;
  }
  const ZVPoint at = GetUnitViewPos(unit);
  ZVLRect r{};
  UnitIMG* image = unit->GetIMG();
  if (image && !image->GetBaseIMAG()) image->LoadIMAG();
  ZVImage* base = image ? image->GetBaseIMAG() : nullptr;
  // An image that cannot be loaded still leaves the marker square, so the
  // caller never keeps a rectangle of another unit.
  if (base && base->Get2DEnclosingRect(kSetMiniMap, 0, MiniMapFrame(unit), &r) && !ZVRect_IsEmpty(r)) {
    r = {Clamp32(int64_t{r.left} + at.x), Clamp32(int64_t{r.top} + at.y), Clamp32(int64_t{r.right} + at.x),
         Clamp32(int64_t{r.bottom} + at.y)};
  } else {
    r = MarkerSquare(unit, at.x, at.y);
  }
  if (mShowRanges != 0) {
    if (const int32_t level = CastingLevel(unit, LocalPlayer(mpLevel))) {
      int32_t range = 0, bonus = 0;
      if (GetWizardSpellCastingRange(LocalPlayer(mpLevel), range, bonus) == 0) {
        const int64_t grow = int64_t{World2DToViewScale(range)} + int64_t{level - 1} * World2DToViewScale(bonus);
        r = {Clamp32(r.left - grow), Clamp32(r.top - grow), Clamp32(r.right + grow), Clamp32(r.bottom + grow)};
      }
    }
  }
  *rect = r;
}

void GSOverheadGameView::DrawUnitsInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  ObjListList* lists = mpLevel ? mpLevel->ObjLists() : nullptr;
  if (!lists) return;
  ZVOffportManager::Push(port);
  if (mShowRanges != 0) DrawWizardCastingRanges(port, rect, list);
  for (uint32_t id : {GS_LIST_BUILDINGS, GS_LIST_VEHICLES, GS_LIST_REWARDFLAGS, GS_LIST_MESSAGEFLAGS})
    DrawUnitListInRect(lists->FindID_Deref(id), rect, list);
  ZVOffportManager::Pop();
}

void GSOverheadGameView::DrawUnitListInRect(ObjList* list, const ZVLRect* rect, URectList* updates) {
  if (!list) return;
  const int32_t page = gDrawPage;
  const int32_t clips = updates ? updates->GetCount(page) : 1;
  GEPlayerColors* colours = GEPlayerColors::Instance();
  const int32_t local = LocalPlayer(mpLevel);
  PushDClip();
  // Without a dirty list everything is clipped to the rectangle, the view's
  // when none is given.
  const ZVLRect whole = rect ? *rect : mViewRect;
  if (!updates) SetDClip(&whole);
  // The squares' clips, each as the draw clip would make it and cut to the
  // active offport as the fill would.
  MarkerClips& squareClips = sMarkerClips;
  squareClips.Clear();
  const bool direct = gpActiveOffport && _dbase && _dbytesper == 2;
  const ZVLRect port{0, 0, gOffportWidth, gOffportHeight};
  for (int32_t i = 0; i < clips; ++i) {
    if (updates) updates->SetDClipRect(i, page);
    ZVLRect c = GLDClipRect;
    if (ZVRect_Clip(&c, &port)) squareClips.Add(c);
  }
  squareClips.Index();
  sFailedImages.clear();
  for (ObjList::iterator it = list->Begin(); it != list->End(); ++it) {
    auto* unit = static_cast<GenUnit*>((*it).object);
    if (!ShowUnitInMiniMap(unit) || BlinkedOff(unit)) continue;
    const ZVPoint at = GetUnitViewPos(unit);
    const LongPoint d = ViewToDisplay(at.x, at.y);
    const int32_t colour = UnitColor(unit, local);
    if (ZVImage* icon = MiniMapIcon(unit, sFailedImages)) {
      ZVDrawEffect effect;
      const bool owned = unit->GetPlayer() != kNoPlayer;
      if (owned) {
        // The colour slot's unit range takes the place of the icon's own.
        effect.rangePalette = colours->GetWorkPalette(colour);
        effect.rangeFirst = colours->GetUnitRangeStart();
        effect.rangeLast = colours->GetUnitRangeEnd();
      }
      const int32_t frame = MiniMapFrame(unit);
      if (!updates) SetDClip(&whole);
      for (int32_t i = 0; i < clips; ++i) {
        if (updates) updates->SetDClipRect(i, page);
        icon->Draw(kSetMiniMap, 0, frame, d.x, d.y, &effect, effect.rangePalette != nullptr);
      }
      continue;
    }
    const ZVLRect square = MarkerSquare(unit, d.x, d.y);
    uint32_t pixel = colours->GetWorkColor(colour);
    if (!direct) {
      squareClips.Each(square, [&](const ZVLRect& part) {
        SetDClip(&part);
        DRect(part.left, part.top, part.right, part.bottom, pixel);
      });
      continue;
    }
    // 16-bit pixels: the few rows of the square written straight.
    if (pixel & 0x80000000u) pixel = RGBToPixel(gpActiveOffport, pixel);
    const auto value = static_cast<uint16_t>(pixel);
    squareClips.Each(square, [&](const ZVLRect& part) {
      uint8_t* row = _dbase + int64_t{part.top} * _dincr;
      for (int32_t y = part.top; y < part.bottom; ++y, row += _dincr)
        std::fill_n(reinterpret_cast<uint16_t*>(row) + part.left, part.right - part.left, value);
    });
  }
  PopDClip();
}

void GSOverheadGameView::DrawWizardCastingRanges(ZVOffport*, const ZVLRect* rect, URectList* list) {
  int32_t range = 0, bonus = 0;
  if (GetWizardSpellCastingRange(LocalPlayer(mpLevel), range, bonus) != 0) return;
  const ZVPoint scaled = World2DToView(bonus, range);
  ObjListList* lists = mpLevel ? mpLevel->ObjLists() : nullptr;
  ObjList* buildings = lists ? lists->FindID_Deref(GS_LIST_BUILDINGS) : nullptr;
  if (!buildings) return;
  const int32_t page = gDrawPage;
  const int32_t clips = list ? list->GetCount(page) : 1;
  PushDClip();
  const ZVLRect whole = rect ? *rect : mViewRect;
  if (!list) SetDClip(&whole);
  for (ObjList::iterator it = buildings->Begin(); it != buildings->End(); ++it) {
    auto* unit = static_cast<GenUnit*>((*it).object);
    const int32_t level = CastingLevel(unit, LocalPlayer(mpLevel));
    if (level == 0) continue;
    const int32_t radius = Clamp32(int64_t{scaled.y} + int64_t{level - 1} * scaled.x);
    const ZVPoint at = GetUnitViewPos(unit);
    const LongPoint d = ViewToDisplay(at.x, at.y);
    for (int32_t i = 0; i < clips; ++i) {
      if (list) list->SetDClipRect(i, page);
      DCircle(d.y, d.x, radius, kRangeColor);
    }
  }
  PopDClip();
}

// ---- terrain

void GSOverheadGameView::DrawLandscapeInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  if (!list && !mpLandscapeBuffer && !HasViewOption(kTexturedTerrain)) {
    DrawUntexturedMap(port, &mViewRect, rect ? rect : &mViewRect);
    return;
  }
  OverheadGameView::DrawLandscapeInRect(port, rect, list);
}

void GSOverheadGameView::FillLandscapeBuffer(const ZVLRect* r) {
  if (!mpLandscapeBuffer || !r) return;
  if (HasViewOption(kTexturedTerrain)) {
    OverheadGameView::FillLandscapeBuffer(r);
    return;
  }
  const ZVLRect origin{0, 0, ViewWidth(), ViewHeight()};
  DrawUntexturedMap(mpLandscapeBuffer, &origin, r);
}

void GSOverheadGameView::DrawUntexturedMap(ZVOffport* port, const ZVLRect* origin, const ZVLRect* fill) {
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map || !port || !origin || !fill || !port->GetBasePtr() || port->BytesPerPixel() != 2 || mCellSize.v <= 0 ||
      mBlockSize < 1)
    return;
  BuildMIPTexture();
  // Pixels go straight into memory: never outside the fill rectangle or
  // the port, whatever the origin and the view position.
  ZVLRect clip = *fill;
  const ZVLRect bounds{0, 0, port->GetWidth(), port->GetHeight()};
  if (!ZVRect_Clip(&clip, &bounds)) return;

  const int64_t q = mCellSize.v, n = mBlockSize;
  const int64_t ox = origin->left, oy = origin->top;
  const int64_t vx = mViewX, vy = mViewY;
  // Cells whose first pixel lies left of or above the origin would give
  // negative indices: the first column and row are limited to 0.
  const int64_t firstCol = std::max<int64_t>(((clip.left - ox + vx) << 16) / q, 0);
  const int64_t firstRow = std::max<int64_t>(((clip.top - oy + vy) << 16) / q, 0);
  const int64_t lastCol = std::min<int64_t>((((clip.right - ox + vx) << 16) + q - 1) / q, map->CellXCount() - 1);
  const int64_t lastRow = std::min<int64_t>((((clip.bottom - oy + vy) << 16) + q - 1) / q, map->CellYCount() - 1);
  if (firstCol > lastCol || firstRow > lastRow) return;

  const uint32_t mask = mPlayerLandscapeShow;
  const bool seeAll = (mask & 0x80000000u) != 0;
  const uint16_t grey = static_cast<uint16_t>(RGBToPixel(port->GetPixFormat(), kExplored));
  ZVOffport* mip = mpMIPTexture;
  // Blocks are copied only from a strip of this pixel size and block size.
  const bool strip = n > 2 && mip && mip->GetBasePtr() && mip->BytesPerPixel() == 2 && mip->GetWidth() == n;
  const int64_t blocks = strip ? mip->GetHeight() / n : 0;
  TextureBlocks textures(map->TextureTable(), mTextureBase & kResMask, blocks);
  // A whole cell size of 1 or 2: each cell has its own pixels, none shared.
  const bool whole = n <= 2 && q == n << 16;

  if (strip) mip->Lock();
  port->Lock();
  uint8_t* const pixels = port->GetBasePtr();
  const int64_t rowBytes = port->GetRowbytes();
  const int64_t mipRow = strip ? mip->GetRowbytes() : 0;
  int64_t prevY = std::numeric_limits<int64_t>::min();
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    const int64_t py = oy + ((q * row - (vy << 16)) >> 16);
    // Up to two pixels a cell, cells sharing a pixel row or column draw
    // once, the first winning.
    if (n <= 2 && py == prevY) continue;
    prevY = py;
    const int64_t y0 = std::max<int64_t>(py, clip.top), y1 = std::min<int64_t>(py + n, clip.bottom);
    if (y0 >= y1) continue;
    const MapVertexData* corners = map->Vertex(0, static_cast<int32_t>(row));
    if (whole) {
      // One run of pixels for the row's cells, then copied to its second
      // pixel row.
      const int64_t off = vx - ox;
      const int64_t xs = std::max<int64_t>(firstCol * n - off, clip.left);
      const int64_t xe = std::min<int64_t>((lastCol + 1) * n - off, clip.right);
      if (xs >= xe) continue;
      auto* first = reinterpret_cast<uint16_t*>(pixels + y0 * rowBytes);
      if (n == 1) PlainRow<1>(first, xs, xe, off, corners, mask, seeAll, grey);
      else PlainRow<2>(first, xs, xe, off, corners, mask, seeAll, grey);
      for (int64_t y = y0 + 1; y < y1; ++y)
        std::memcpy(reinterpret_cast<uint16_t*>(pixels + y * rowBytes) + xs, first + xs,
                    static_cast<size_t>(xe - xs) * 2);
      continue;
    }
    const MapCellData* cells = map->Cell(0, static_cast<int32_t>(row));
    int64_t prevX = std::numeric_limits<int64_t>::min();
    for (int64_t col = firstCol; col <= lastCol; ++col) {
      const int64_t px = ox + ((q * col - (vx << 16)) >> 16);
      if (n <= 2 && px == prevX) continue;
      prevX = px;
      const int64_t x0 = std::max<int64_t>(px, clip.left), x1 = std::min<int64_t>(px + n, clip.right);
      if (x0 >= x1) continue;
      const bool lit = seeAll || (corners[col].visibility & mask) != 0;
      const uint8_t* from = nullptr;  // a texture block's row; null fills with colour
      uint16_t colour = lit ? grey : 0;
      if (n > 2 && lit) {
        // No texture, or one outside the strip: the pixels stay.
        const int64_t block = textures.Block(cells[col].texture);
        if (block < 0) continue;
        from = mip->GetBasePtr() + (block * n + (y0 - py)) * mipRow + (x0 - px) * 2;
      }
      uint8_t* to = pixels + y0 * rowBytes + x0 * 2;
      if (from && x1 - x0 == 4) {
        // A whole block row of the common cell size 4: one fixed move.
        for (int64_t y = y0; y < y1; ++y, to += rowBytes, from += mipRow) std::memcpy(to, from, 8);
        continue;
      }
      for (int64_t y = y0; y < y1; ++y, to += rowBytes) {
        if (from) {
          std::memcpy(to, from, static_cast<size_t>(x1 - x0) * 2);
          from += mipRow;
        } else {
          std::fill_n(reinterpret_cast<uint16_t*>(to), x1 - x0, colour);
        }
      }
    }
  }
  port->Unlock();
  if (strip) mip->Unlock();
}

// ---- frames of linked views

void GSOverheadGameView::ReceiveViewMoved(GameView* moved) {
  if (!moved) return;
  ZVLRect old{};
  if (mSibFrames.GetRectByID(moved->GetID(), &old)) InvalidateViewRect(&old, gDrawPage);
  ZVLRect r = moved->Get2DWorldRect();
  // The view shows the ground at its bottom edge raised by its height:
  // the frame moves down by that height seen through the camera.
  int64_t shift = 0;
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (map && gpIsoCamera) {
    const ZVPoint middle{Clamp32(int64_t{r.left} + (int64_t{r.right} - r.left) / 2), r.bottom};
    zvFixed height = zvFixed::FromRaw(0);
    if (map->PointInMap(middle))
      height = map->GetWorldHeightInterpolated(Map::World2DToWorld_Static(middle.x),
                                               Map::World2DToWorld_Static(middle.y));
    const int64_t back = int64_t{Map::WorldToWorld2D(height)} << 11;
    shift = back * gpIsoCamera->projection.fixedZ.v >> 32;
    const int64_t worldHeight = map->GetWorld2DSize().y;
    if (r.bottom + shift > worldHeight) shift = worldHeight - r.bottom;
  }
  r.top = Clamp32(r.top + shift);
  r.bottom = Clamp32(r.bottom + shift);
  World2DToView(&r);
  InvalidateViewRect(&r, gDrawPage);
  mSibFrames.SetRectByID(moved->GetID(), &r);
}
