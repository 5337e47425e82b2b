/*
 * Turns a level into a list of strings, so a test can take one list before a command and one after
 * and compare them with plain equality. A first pass writes the units and a second the player
 * slots 0 to 7. The closing sort then removes the effect of list order, so a unit that only
 * changed its place in the list makes no difference.
 */
#pragma once
// LevelState: what the game commands can change on a level, as sorted text
// lines (every unit's identifier, type, owner, place, orders, attributes
// and name; every player's gold and dictionary), to compare two states.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "ge_player.h"
#include "gs_unit.h"

inline std::vector<std::string> LevelState(GE_Level& level) {
  std::vector<std::string> lines;
  if (GEUnitList* list = level.UnitList(GS_LIST_ALLUNITS)) {
    // The caller owns the returned vector and frees it here; the units it points to stay alive.
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i) {
      GenUnit* u = (*units)[i];
      const netVec3 p = u->GetPos();
      std::string line = std::to_string(u->GetID()) + " " + std::to_string(u->GetDescID()) + " p" +
                         std::to_string(u->GetPlayer()) + " " + std::to_string(p.x.v) + "," + std::to_string(p.y.v) +
                         (u->HasOrders() ? " orders" : "") + (u->IsRemoved() ? " removed" : "");
      for (auto a = u->Attributes().Begin(); a != u->Attributes().End(); ++a)
        line += " " + std::to_string(a->first) + "=" + std::to_string(a->second);
      // A unit that is not a GSUnit, or whose override name is empty, gets no name part at all.
      if (auto* gs = dynamic_cast<GSUnit*>(u); gs && !gs->GetOverrideName().isEmpty()) {
        ZVString bytes;
        gs->GetOverrideName().copyToMBCS(bytes);
        line += " name=" + std::string(bytes.isWide() ? "?" : bytes.data());
      }
      lines.push_back(line);
    }
  }
  for (int32_t n = 0; n < 8; ++n) {
    GE_Player* player = level.GetPlayer(n);
    // An empty slot writes nothing, so two states with different players also differ in their
    // number of lines.
    if (!player) continue;
    std::string line = "player " + std::to_string(n) + " gold " + std::to_string(player->Balance(ATTRIB_TotalGold));
    for (auto e = player->GetDictionary().Begin(); e != player->GetDictionary().End(); ++e)
      line += " " + std::string(e->first.isWide() ? "?" : e->first.data()) + "=" +
              std::string(e->second.isWide() ? "?" : e->second.data());
    lines.push_back(line);
  }
  // The order is that of text, not of numbers: a unit line starting with 10 comes before one
  // starting with 9, and unit lines come before the player lines.
  std::sort(lines.begin(), lines.end());
  return lines;
}

