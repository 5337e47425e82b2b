/*
 * Supplies the unit classes for buildings, terrain features, reward and message flags and the
 * construction ghost as thin layers over GSUnit. Copies go through one template, and underlays are
 * handed on to the shared underlay functions. The reward flag lays out its own label, while the
 * ghost passes a placement rectangle taken from the construction data, a single shared object.
 * CreateMessageFlag allocates a flag in a level, attaches it to a parent if there is one, starts
 * its animations and may turn the mini view to it.
 */
#include "gs_unitkinds.h"

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gameviewcontroller.h"
#include "ge_soundmanager.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unitimg.h"
#include "order_animate.h"

namespace {
constexpr uint32_t kLabelFont = ZVMakeID("fnt7");
constexpr uint32_t kLabelColour = 0x80FFFFFFu;  // direct white
constexpr uint32_t kLabelLayout = 5;

// A level-less unit of the same class and kind with this unit's data.
template <class Kind>
GenUnit* CopyAs(Kind* unit) {
  // Made with plain new, so whoever asked for the copy has to dispose of it.
  auto* copy = new Kind(nullptr, unit->GetType());
  unit->CopyDataTo(copy);
  return copy;
}
}  // namespace

BuildingRec::BuildingRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
BuildingRec::~BuildingRec() = default;

TerrainFeatureRec::TerrainFeatureRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
TerrainFeatureRec::~TerrainFeatureRec() = default;
GenUnit* TerrainFeatureRec::Copy() { return CopyAs(this); }

RewardFlagRec::RewardFlagRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
RewardFlagRec::~RewardFlagRec() = default;
GenUnit* RewardFlagRec::Copy() { return CopyAs(this); }
void RewardFlagRec::DrawUnderlay(GameView* view, int32_t pass) {
  GS_Unit_DrawUnderlay(this, view, pass, nullptr, nullptr);
}
bool RewardFlagRec::GetUnderlayEnclosingRect(ZVLRect* rect) {
  return GS_Unit_GetUnderlayEnclosingRect(this, rect, nullptr);
}

void RewardFlagRec::UpdateNameTextBox() {
  // The label is built once and reused; a new reward amount shows after GSUNIT_NAME_VALID has been
  // cleared.
  if ((gsFlags & GSUNIT_NAME_VALID) != 0) return;
  gsFlags |= GSUNIT_NAME_VALID;
  nameTextBox.SetFont(kLabelFont);
  const ZVString text = RewardFlag_LabelText(this);
  nameTextBox.SetText(&text);
  nameTextBox.TextChanged();
  nameTextBox.SetForeColor(kLabelColour);
  nameTextBox.SetFlags(kLabelLayout);
  int32_t w = 0, h = 0;
  // Without a width limit: the box keeps the last amount's rectangle, and a
  // raised reward would wrap to it a digit a line.
  nameTextBox.GetPixelDimensions(&w, &h, 0);
  ZVLRect footprint;
  GameDescData* desc = GetDescPtr();
  CommonUnitDesc_Engine* part =
      desc != nullptr && desc->GetEnginePart() != nullptr ? desc->GetEnginePart()->AsUnitPart() : nullptr;
  if (part != nullptr) footprint = part->GetFootprintRect();
  // Needs the size measured above, so the font and text have to be set before this.
  nameTextBox.SetRect(RewardFlag_LabelRect(footprint, w, h));
}

MessageFlagRec::MessageFlagRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
MessageFlagRec::~MessageFlagRec() = default;
GenUnit* MessageFlagRec::Copy() { return CopyAs(this); }

ZVString RewardFlag_LabelText(GenUnit* flag) {
  return GS_FormatString(ZVString("%d"), {flag->GetAttribDef(ATTRIB_RewardCost, 0)});
}

ZVLRect RewardFlag_LabelRect(const ZVLRect& footprint, int32_t w, int32_t h) {
  ZVLRect r;
  // A label of 31 by 10 over a footprint top of -40 runs from -15 to 16 and from -50 to -40.
  // Taking right from left keeps the full width when it is odd.
  r.left = -(w / 2);
  r.right = r.left + w;
  r.top = footprint.top - h;
  r.bottom = footprint.top;
  return r;
}

namespace {
constexpr uint32_t kMessageFlagSet = 64;
constexpr uint32_t kChildren = 1;  // the parent's overlays and clones

// True when the main view follows a message flag that still exists.
bool TracksMessageFlag(GE_Level* level, const GSGameView& view) {
  const uint32_t id = view.GetTrackedUnit();
  if (id == 0 || id == kGSTrackNone) return false;
  // The tracked unit may be gone by now; then the lookup gives null and the view counts as free.
  GenUnit* tracked = level->FindUnitID(id);
  return tracked != nullptr && tracked->GetType() == static_cast<int32_t>(ZVMakeID("MSGF"));
}
}  // namespace

// Returns null without a level or when the allocation fails; a null parent leaves the flag
// standing by itself.
GenUnit* CreateMessageFlag(GE_Level* level, int32_t text, GenUnit* parent, ZVPoint position) {
  if (level == nullptr) return nullptr;
  GenUnit* flag = level->AllocUnit(static_cast<int32_t>(ZVMakeID("MSGF")), kMessageFlagType, 0, 0, position, -1, 0);
  if (flag == nullptr) return nullptr;
  if (parent != nullptr) {
    parent->UnitContainers().Add(flag, parent, kChildren);
    flag->SetOverlayPos(0, nullptr);
  }
  GiveAnimateOrder(flag, kMessageFlagSet, 0, 0, 0, 0);
  GiveMinimapAnimateOrder(flag, true);
  // Text 0 means no message, and the attribute is not touched.
  if (text != 0) flag->AlterAttribute(ATTRIB_Message_Text, text);
  if (gfZoomMessageFlags && gGameviewControllerInstance != nullptr) {
    GSGameView* view = gGameviewControllerInstance->FindID(GameviewController::GAMEVIEW_MINI);
    // A view already following a living message flag stays with it, so a new flag does not pull it
    // away.
    if (view != nullptr && !TracksMessageFlag(level, *view))
      gGameviewControllerInstance->SetTrack(flag, GameviewController::GAMEVIEW_MINI);
  }
  GE_SoundManager::Instance()->PlayLocal(ZVMakeID("ME02"), ZVMakeID("EBE0"), false, nullptr);
  return flag;
}

ConstructionDummyRec::ConstructionDummyRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {
  // The ghost has a fixed identifier in place of one of its own.
  Object().mUniqueID = kConstructionDummyID;
  // Without a local player the ghost keeps the owner the base constructor gave it.
  if (GS_Player* local = GameController::Instance()->GetLocalPlayer()) SetPlayer(local->GetIndex());
}
ConstructionDummyRec::~ConstructionDummyRec() = default;
// Empty on purpose of the override: the ghost shows no hit-point bar and no name.
void ConstructionDummyRec::DrawOverlay(GameView*, int32_t) {}
ZVLRect ConstructionDummyRec::PlacementRect() {
  ZVLRect r;
  // Worked out on each call, so a changed construction margin takes effect at the next draw.
  GetUnderlayGridRect(&r, GSConstructData::Instance()->constructMargin);
  return r;
}
void ConstructionDummyRec::DrawUnderlay(GameView* view, int32_t pass) {
  ZVLRect r = PlacementRect();
  // Passing the rectangle gives the ghost an underlay although it is not selected.
  GS_Unit_DrawUnderlay(this, view, pass, &r, nullptr);
}
bool ConstructionDummyRec::GetUnderlayEnclosingRect(ZVLRect* rect) {
  ZVLRect r = PlacementRect();
  return GS_Unit_GetUnderlayEnclosingRect(this, rect, &r);
}
// Agrees with the empty DrawOverlay: there is nothing to enclose.
bool ConstructionDummyRec::GetOverlayEnclosingRect(ZVLRect* rect) {
  if (rect != nullptr) *rect = ZVLRect{};
  return false;
}

GSConstructData::GSConstructData() { constructValue2 = ZVString("4.0"); }

GSConstructData* GSConstructData::Instance() {
  // Built on the first call and shared from then on; callers must not delete it.
  static GSConstructData data;
  return &data;
}
