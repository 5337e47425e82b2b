// Writes seeds for fuzz_bundle: bundles as Serialize writes them, empty,
// out-of-band, with game messages of several sizes, and one bundle per
// engine kind that has a serialized form (naming units 1 to 4 and players
// 0 to 2 of the target's level, and some that are not there).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "alterattributemessage.h"
#include "globalmessagecreate.h"
#include "messagebundle.h"
#include "pausegamemessage.h"
#include "playerresourcemessage.h"
#include "unitmessages.h"
#include "zvfourcc.h"

namespace {

// Turns message bundles into files: Write asks a bundle for its serial block, copies length bytes
// out and gives the block back to the same bundle to be freed. A null block makes main stop with
// exit status 1. main first writes five bundles of generated payloads, then one bundle per engine
// message, and last a bundle that holds all of those messages together.
bool Write(MessageBundle& bundle, const std::string& path) {
  MessageSerialBlock* block = bundle.Serialize();
  if (!block) return false;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(block->data), block->length);
  bundle.DeleteSerialBlock(block);
  return true;
}

using Handle = UseCountedHandle<Message>;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  for (int n = 0; n < 5; ++n) {
    // Bundle n holds n * 2 messages, so bundle0 is empty, and only bundle1 passes 1 as the last
    // argument.
    MessageBundle bundle(static_cast<uint32_t>(n + 1), n * 10, n == 1 ? 1 : 0);
    for (int i = 0; i < n * 2; ++i) {
      // The lengths vary from 0 to 12: for n = 4 they run 4, 9, 1, 6, 11, 3, 8, 0, so the last
      // payload is empty.
      std::vector<uint8_t> payload(static_cast<size_t>((i * 5 + n) % 13));
      for (size_t b = 0; b < payload.size(); ++b) payload[b] = static_cast<uint8_t>(b * 31 + i);
      bundle.PushMessage(Handle(new StandInGameMessage(payload)));
    }
    if (!Write(bundle, folder + "/bundle" + std::to_string(n) + ".bin")) return 1;
  }

  const uint32_t gold = ZVMakeID("GOLD");
  ZVAttribList attributes;
  attributes.Insert(gold, 5);
  attributes.Insert(ZVMakeID("HLTH"), -1);
  const unsigned short wide[] = {0x00E9, 0x4E2D, 0};
  // These raw pointers are each wrapped in a handle exactly once, in the loop below.
  const std::vector<Message*> kinds = {
      new HaltMessage(1, 0, 0),
      new MoveMessage(1, 0, 0, ZVPoint{40, 72}, 0, 0, 0, 0, 0),
      new MoveMessage(1, 0, 2, ZVPoint{}, 16, 64, 0, 0, 0),
      new MoveMessage(1, 0, 9, ZVPoint{}, 0, 0, 5, 0, 2),
      new ActionMessage(2, 0, 3, ZVPoint{8, 8}, 5, 0, 1),
      new EnterBuildingMessage(3, 0, 4, 0),
      new ExitBuildingMessage(3, 0, 0),
      new AlterAttributeMessage(4, attributes),
      new AlterAttributeDeltaMessage(4, gold, -25, 0, 100),
      new PauseGameMessage(PAUSEGAME_BEGIN, 1, ZVString(wide), 2, 20, 600),
      new PlayerResourceMessage(1, gold, 30, 0),
      new PlayerResourceMessage(2, gold, 30, 1),
      new PlayerResourceMessage(8, gold, 0, 2),
      new AlterPlayerDictionaryMessage(0, ZVString("Key"), ZVString("Value")),
  };
  MessageBundle all(1, 7, 0);
  for (size_t i = 0; i < kinds.size(); ++i) {
    all.PushMessage(Handle(kinds[i]));
    MessageBundle one(1, 7, 0);
    // Index i is the message just pushed. Taking it back from all, instead of wrapping the raw
    // pointer again, lets both bundles share it.
    one.PushMessage(all.GetIndexed(static_cast<int32_t>(i)));
    if (!Write(one, folder + "/engine" + std::to_string(i) + ".bin")) return 1;
  }
  if (!Write(all, folder + "/engineall.bin")) return 1;
  return 0;
}
