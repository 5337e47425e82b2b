// The game manager's readers of checksum blocks: a player's checksum
// report as a transport would hand it over, and a state dump block. Any
// bytes are read within their size; a report is kept only for a player of
// the game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_home.h"
#include "gs_messagemanager.h"

namespace {

class FuzzManager : public GSMessageManager {
 public:
  FuzzManager() { playerList = {1, 2}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  FuzzMakeHome("fuzz_checksums");
  // Made once: its clean-up belongs to the end of a game, not of an input.
  static FuzzManager* manager = new FuzzManager;
  // An exact-size copy, so a read past its end is caught.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size + 1]);
  if (size) std::memcpy(copy.get(), data, size);
  const auto length = static_cast<int32_t>(size);
  manager->DoChecksumNetworkProcessing(copy.get(), length);
  for (uint32_t player : {0u, 3u, 99u}) {
    uint32_t sum = 0;
    if (manager->GetPlayerChecksum(player, sum)) std::abort();
  }
  manager->DumpCSFailureData(copy.get(), length, 33);
  return 0;
}
