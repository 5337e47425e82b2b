#pragma once
// The small level the game commands run on: two players with gold, a
// building and a hero of each, a reward flag of player 0 on player 1's
// hero; the run-time data, the controller (player 0 local, and so acting)
// and the game's manager and order processor set to it. Input: records of
// a type byte (type 1001 + byte % 13), a length byte and that many payload
// bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_globaldata.h"
#include "ge_managers.h"
#include "gs_descparts.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_unit.h"
#include "unitdesc_builder.h"
#include "vehicles.h"
#include "zvfourcc.h"

inline constexpr int32_t kGSCommandTypes = 13;
inline constexpr uint32_t kGSFuzzBuilding = ZVMakeID("ABB1");
inline constexpr uint32_t kGSFuzzHero = ZVMakeID("AVh1");
inline constexpr uint32_t kGSFuzzFlag = ZVMakeID("ARf1");

// The units of one world, by player.
struct GSFuzzWorld {
  std::unique_ptr<GE_Level> level;
  uint32_t building[2] = {};
  uint32_t hero[2] = {};
  uint32_t flag = 0;
};

inline void GSFuzzDescriptions() {
  static const bool made = [] {
    AddTestUnitDesc(kGSFuzzBuilding, "Building", GEDESC_UNIT);
    auto* building = new BuildingDesc;
    building->cost = 100;
    gpUnitTypeList->Find(kGSFuzzBuilding)->SetGamePart(building);
    AddTestUnitDesc(kGSFuzzHero, "Hero", GEDESC_UNIT_ALT);
    auto* hero = new VehicleDesc;
    hero->hitPoints = 30;
    gpUnitTypeList->Find(kGSFuzzHero)->SetGamePart(hero);
    AddTestUnitDesc(kGSFuzzFlag, "Flag", GEDESC_UNIT);
    GS_OrderProcessor::InstallInstance();
    if (!gpRuntimeData) GE_RuntimeData::SetInstance(new GE_RuntimeData());
    return true;
  }();
  (void)made;
}

// A new world each time; the previous one must be gone.
inline GSFuzzWorld GSFuzzMakeWorld() {
  GSFuzzDescriptions();
  GSFuzzWorld w;
  Level_SetFactory(GS_Level_Create);
  w.level.reset(Level_Create(640, 640, 0, nullptr));
  GE_Level* level = w.level.get();
  for (int32_t n = 0; n < 2; ++n) {
    static_cast<GS_Player*>(level->CreatePlayer(n))->Earn(ATTRIB_TotalGold, 5000);
    const ZVPoint at{160 + 320 * n, 160};
    if (GenUnit* b = level->AllocUnit(GS_LIST_BUILDINGS, kGSFuzzBuilding, 0, 64, at, n, 0)) w.building[n] = b->GetID();
    if (GenUnit* h = level->AllocUnit(GS_LIST_VEHICLES, kGSFuzzHero, 0, 64, ZVPoint{at.x, at.y + 160}, n, 0))
      w.hero[n] = h->GetID();
  }
  if (GenUnit* f = level->AllocUnit(GS_LIST_REWARDFLAGS, kGSFuzzFlag, 0, 64, ZVPoint{480, 320}, 0, 0))
    w.flag = f->GetID();
  gpRuntimeData->SetClientLevel(level);
  gpRuntimeData->SetServerLevel(level);
  GameController::Instance()->SetLocalPlayer(0);
  GSMessageManager::Instance()->SetLevel(level);
  return w;
}

// Unhooks the world from the services before it goes.
inline void GSFuzzDropWorld(GSFuzzWorld& w) {
  GSMessageManager::Instance()->SetLevel(nullptr);
  GameController::Instance()->UnitDeselected();
  gpRuntimeData->SetClientLevel(nullptr);
  gpRuntimeData->SetServerLevel(nullptr);
  w.level.reset();
}

// One input record for a message: its type byte, length and payload.
inline std::string GSFuzzRecord(int32_t type, const uint8_t* payload, int32_t length) {
  std::string record;
  record += static_cast<char>(type - 1001);
  record += static_cast<char>(length);
  record.append(reinterpret_cast<const char*>(payload), static_cast<size_t>(length));
  return record;
}
