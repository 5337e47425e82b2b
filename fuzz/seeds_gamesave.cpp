// Writes binary seeds for fuzz_gamesave: a selector byte (0 to 3 the game
// data block of version 1, 2, 3 or 5; 4 the name generators' block), then
// the block's body as the writers store it. The older versions are the
// newest body cut and stripped to their layout.
#include <cstdio>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gamesave_fuzz_common.h"
#include "ge_iotranslator.h"
#include "gs_interfaceservices.h"
#include "gs_miscgamedata.h"
#include "namegen_fuzz_common.h"
#include "questdata.h"
#include "rgslairdata.h"
#include "seed_selected.h"
#include "zvfourcc.h"

namespace {

// The block the writer makes, without its 16-byte header.
std::string Body(GS_Level* level) {
  GEIOTranslatorList list;
  GameSerializeTypeEntry entry{ZVMakeID("GSAV"), nullptr, nullptr, nullptr};
  std::ostringstream os;
  {
    obstream out(os);
    GameSerializeInfo info(&list, &out);
    info.entry = &entry;
    GSMiscSerializedGameData data;
    data.Serialize(&info, level);
  }
  return os.str().substr(16);
}

std::string Record(GS_Level* level, int32_t index) {
  std::ostringstream os;
  {
    obstream out(os);
    static_cast<GS_Player*>(level->GetPlayer(index))->Serialize(level, out);
  }
  return os.str();
}

void WriteSeed(const std::string& path, char selector, const std::string& body) {
  WriteSelectedSeed(path, selector, [&](obstream& out) { out.Write(body.data(), static_cast<int32_t>(body.size())); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  NameGeneratorManager* names = NameFuzzManager();
  GE_MusicManager::SetInstance(new GameSaveQuietMusic);
  auto level = GameSaveLevel();
  level->SetGoal(2);
  level->DisableUnitType(ZVMakeID("ABd2"));
  DeadHeroList heroes;
  heroes.append(DeadHero(ZVString("Olaf"), ZVMakeID("AVh1"), 4));
  level->GetGraves()->TransferList(heroes);
  static_cast<GS_Player*>(level->GetPlayer(0))->AddToDead(ZVString("Alda"), ZVMakeID("HVW1"), 3);
  level->GetTeamAssignments()->SetPlayerTeamNumber(7, 3);
  RGSLairData lair;
  lair.SetHitPoints(40);
  RGSLairData::SetLair(1001, lair);
  gAttackReward = 10;
  GE_MusicManager::Instance()->SetGPLLastPlayTrack(6);

  const std::string v5 = Body(level.get());
  WriteSeed(folder + "/v5.bin", '\3', v5);
  // The older layouts: player records without version word and team, and
  // the tail each version lacks (10 words after version 3's flags: 2 + 5
  // for version 2, all of them for version 1).
  const std::string p0 = Record(level.get(), 0);
  const std::string p7 = Record(level.get(), 7);
  const size_t players = v5.find(p0 + p7);
  if (players == std::string::npos) return 1;
  const std::string head = v5.substr(0, players);
  const std::string rest = v5.substr(players + p0.size() + p7.size());
  const std::string old = head + p0.substr(4, p0.size() - 8) + p7.substr(4, p7.size() - 8) + rest;
  WriteSeed(folder + "/v3.bin", '\2', old);
  WriteSeed(folder + "/v2.bin", '\1', old.substr(0, old.size() - 12));
  WriteSeed(folder + "/v1.bin", '\0', old.substr(0, old.size() - 40));

  names->GetName(NameFuzzID('N', 'M', 3));
  WriteSelectedSeed(folder + "/names.bin", '\4', [&](obstream& out) {
    BLKHeaderEx header(out, ZVMakeID("NAMS"), 0, 1, 0);
    names->Serialize(&header);
  });
  GE_MusicManager::SetInstance(nullptr);
  DeleteQuestData();
  return 0;
}
