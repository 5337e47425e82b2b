#pragma once
// The game's unit drawing. Game thread only.

#include <cstdint>

class GenUnit;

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
