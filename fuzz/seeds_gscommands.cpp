// Writes seeds for fuzz_gscommands with the commands' own writers: one
// record per command kind aimed at the small level's units, player 0's
// and player 1's, and one input holding all of player 0's.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "gs_commandmessages.h"
#include "gs_delaymessage.h"
#include "gscommands_fuzz_common.h"

namespace {

// A message that returns no block gives an empty record, which adds nothing to the combined input.
// The block goes back through the message that made it, and only after its data has been put into
// the record.
std::string Record(Message& message) {
  MessageSerialBlock* block = message.Serialize();
  if (!block) return {};
  std::string record = GSFuzzRecord(message.GetMessageTypeID(), block->data, block->length);
  message.DeleteSerialBlock(block);
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  // The messages below refer to this world's heroes, buildings and flag, so it is dropped only
  // after both rounds.
  GSFuzzWorld w = GSFuzzMakeWorld();
  ZVAttribList hp;
  hp.Insert(ATTRIB_HP, 1);
  // p is the player giving the commands and 1 - p the other one: in round 0 the reward flag and
  // the spell aim at hero[1], in round 1 at hero[0]. The flag commands use the same w.flag in both
  // rounds.
  for (int32_t p = 0; p < 2; ++p) {
    const ZVPoint site{320, 480};
    // Kept out of the array because its name is set by a separate call after construction.
    SetUnitNameMessage rename(w.hero[p]);
    rename.SetName(ZVString("Abcde"));
    std::unique_ptr<Message> messages[] = {
        std::make_unique<CreateBuildingMessage>(kGSFuzzBuilding, 80, site, p, 1, 8, hp, 0),
        std::make_unique<DestroyBuildingMessage>(w.building[p], 0),
        std::make_unique<CreateVehicleMessage>(kGSFuzzHero, 0, site, p, 3, 0, ZVAttribList(), w.building[p]),
        std::make_unique<DestroyVehicleMessage>(w.hero[p], 0),
        std::make_unique<UpgradeBuildingMessage>(w.building[p], 0),
        std::make_unique<CreateRewardFlagMessage>(kGSFuzzFlag, 0, site, p, 1, w.hero[1 - p], 100),
        std::make_unique<DestroyRewardFlagMessage>(w.flag, 0),
        std::make_unique<CheatCodeMessage>(0, p),
        std::make_unique<PlayerSpellMessage>(ZVMakeID("Sp12"), 0, p, 200, 200, w.hero[1 - p], 0),
        std::make_unique<GuildActionMessage>(6, w.building[p], site),
        std::make_unique<ExecutionAdjustmentMessage>(1, 2, 1, 2),
        std::make_unique<DestroyEventFlagMessage>(w.flag, 0),
    };
    std::string all;
    for (auto& m : messages) {
      const std::string record = Record(*m);
      // The file name is the type number and the player, for instance the number followed by
      // _p0.cmd. Two entries of the same type would overwrite each other's file, though both would
      // still be in the combined input.
      std::ofstream(folder + "/" + std::to_string(m->GetMessageTypeID()) + "_p" + std::to_string(p) + ".cmd",
                    std::ios::binary)
          << record;
      all += record;
    }
    all += Record(rename);
    // The number in this name is written by hand and does not follow the message's type.
    std::ofstream(folder + "/1012_p" + std::to_string(p) + ".cmd", std::ios::binary) << Record(rename);
    std::ofstream(folder + "/all_p" + std::to_string(p) + ".cmd", std::ios::binary) << all;
  }
  GSFuzzDropWorld(w);
  return 0;
}
