#pragma once
// The game's unit drawing. Game thread only.

#include <cstdint>

#include "zvrect.h"

class GameView;
class GenUnit;
struct GEDrawEffect;
class GE_Level;
class GSUnit;
class ZVImage;

// Underlay image keys of the level's held data.
enum : uint32_t {
  GS_UNDERLAY_SELECTED = 1,
  GS_UNDERLAY_REWARD_FLAG = 2,
  GS_UNDERLAY_FREE = 3,
  GS_UNDERLAY_BLOCKED = 4,
};
// The image set of an underlay image whose frames grow in width.
constexpr uint32_t kUnderlaySet = 8;

// 4 while the building being placed is blocked, else 3.
uint32_t GetConstructUnitUnderlayType();
// The level's underlay image of a key; null when the level lacks it.
ZVImage* GS_Level_GetUnderlay(GE_Level* level, uint32_t key);
// The first frame of the underlay set at least width wide (the last when
// none is) into *frame; false when the set has no frame.
bool GS_Underlay_FitFrame(ZVImage* image, int32_t width, int32_t* index, ZVLRect* frame);

// Bars are on, the unit has a player and hit points, and its description
// asks for a bar (building flag 8, vehicle flag 4).
bool HasHPBar(GenUnit* unit);

// The underlay's view rectangle for rect (null: the selection rectangle of
// a selected or highlighted unit); false when there is none.
bool GS_Unit_GetUnderlayEnclosingRect(GSUnit* unit, ZVLRect* out, ZVLRect* rect);
// Draws it for passes -1 and -2; effect (may be null) lends its kind,
// parameter and palette.
void GS_Unit_DrawUnderlay(GSUnit* unit, GameView* view, int32_t pass, ZVLRect* rect, GEDrawEffect* effect);

// Chooses and shows a building's display set; force redoes an unchanged
// one. Answers the ambient sounds' answer once a set is shown, 0 when no
// set fits; without force, a building preparing an action (type 11 on
// stack 2) keeps its set and answers 1.
int32_t Bldg_UpdateImage(GenUnit* unit, bool force);

// ---- building display sets, speed-trail clones and the map reveal

// Display sets of a building's image.
enum : uint32_t {
  BLDG_SET_CONSTRUCTION = 80,  // 80 to 89 by progress
  BLDG_SET_DAMAGE = 96,        // 96 to 105 by damage
  BLDG_SET_OCCUPIED = 192,     // + k of the current event
  BLDG_SET_EMPTY = 208,        // + k, when the image has set 208
  BLDG_SET_DESTROYED = 224,
};

// Shows the set through a new animate order, unless an animate order runs
// and a set is shown. True when an order was given.
bool RegiveAnimateOrder(GenUnit* unit, uint32_t set);

// Uncovers the fog of war around a mobile unit or a building for the
// players who share its player's sight. Installed with
// Unit_SetRevealMapCallback.
void GS_RevealMapCallbackProc(GenUnit* unit);
