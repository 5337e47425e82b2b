#pragma once
// The world of the game command tests:
// - LevelState: what the commands can change on a level, as sorted text
//   lines (every unit's identifier, type, owner, place, orders, attributes
//   and name; every player's gold and dictionary), to compare two states.
// - CommandLevelTest: the game level of two players with gold, the level
//   of the run-time data and of the game's message manager, player 0 the
//   local (and so the acting) player, the game's order processor.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "ge_globaldata.h"
#include "ge_player.h"
#include "gs_commandprobe.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_unit.h"
#include "gslevel_fixture.h"

inline std::vector<std::string> LevelState(GE_Level& level) {
  std::vector<std::string> lines;
  if (GEUnitList* list = level.UnitList(GS_LIST_ALLUNITS)) {
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i) {
      GenUnit* u = (*units)[i];
      const netVec3 p = u->GetPos();
      std::string line = std::to_string(u->GetID()) + " " + std::to_string(u->GetDescID()) + " p" +
                         std::to_string(u->GetPlayer()) + " " + std::to_string(p.x.v) + "," + std::to_string(p.y.v) +
                         (u->HasOrders() ? " orders" : "") + (u->IsRemoved() ? " removed" : "");
      for (auto a = u->Attributes().Begin(); a != u->Attributes().End(); ++a)
        line += " " + std::to_string(a->first) + "=" + std::to_string(a->second);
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
    if (!player) continue;
    std::string line = "player " + std::to_string(n) + " gold " + std::to_string(player->Balance(ATTRIB_TotalGold));
    for (auto e = player->GetDictionary().Begin(); e != player->GetDictionary().End(); ++e)
      line += " " + std::string(e->first.isWide() ? "?" : e->first.data()) + "=" +
              std::string(e->second.isWide() ? "?" : e->second.data());
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class CommandLevelTest : public GSLevelTest {
 public:
  static constexpr int32_t kA = 0;
  static constexpr int32_t kB = 1;
  static constexpr int32_t kStartGold = 1000;

 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    GS_OrderProcessor::InstallInstance();
    for (int32_t n : {kA, kB}) static_cast<GS_Player*>(level->CreatePlayer(n))->Earn(ATTRIB_TotalGold, kStartGold);
    PlayingController()->ResetStandIn();
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    gpRuntimeData->SetServerLevel(level.get());
    GameController::Instance()->SetLocalPlayer(kA);
    manager = GSMessageManager::Instance();
    manager->InitMessageManager();
    manager->SetLevel(level.get());
  }
  void TearDown() override {
    manager->SetLevel(nullptr);
    manager->CleanUpMessageManager();
    GSMessageManager::DeleteInstance();
    gpRuntimeData->SetClientLevel(nullptr);
    gpRuntimeData->SetServerLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
    GS_OrderProcessor::DeleteInstance();
  }

  // The message through the manager's dispatch, as a bundle runs it.
  void Run(Message* message) {
    UseCountedHandle<Message> handle(message);
    if (message->GetMessageTypeID() >= 1000)
      manager->DecodeGSMessage(handle);
    else
      manager->DecodeEngineMessage(handle);
  }

  GSMessageManager* manager = nullptr;
};
