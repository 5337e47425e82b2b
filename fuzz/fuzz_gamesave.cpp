// The saved game's own blocks over arbitrary bytes: the game data block of
// each version read into a level with players 0 and 7 (with the lair
// registry and the music beside it), or the name generators' block.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

#include "blkheader.h"
#include "bstream.h"
#include "gamesave_fuzz_common.h"
#include "ge_iotranslator.h"
#include "gs_miscgamedata.h"
#include "namegen_fuzz_common.h"
#include "rgslairdata.h"
#include "zvfourcc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  NameGeneratorManager* names = NameFuzzManager();  // also the home folder
  static bool quiet = [] {
    GE_MusicManager::SetInstance(new GameSaveQuietMusic);
    return true;
  }();
  (void)quiet;
  const int selector = data[0] % kGameSaveSelectors;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string bytes;
  {
    std::ostringstream os;
    obstream out(os);
    const int32_t version = selector == kGameSaveNameBlock ? 1 : kGameSaveVersions[selector];
    BLKHeaderEx header(out, ZVMakeID("GSAV"), static_cast<int32_t>(body.size()), version, 0);
    header.Write();
    out.Write(body.data(), static_cast<int32_t>(body.size()));
    bytes = os.str();
  }
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  GEIOTranslatorList list;
  GameUnserializeInfo info(&list, &in);
  if (info.ReadIOHeader() != 0) __builtin_trap();
  if (selector == kGameSaveNameBlock) {
    NameGeneratorManager_Unserialize(&info);
    const uint32_t key = NameFuzzID('N', 'M', 1);
    names->DecodeName(names->GetName(key), key);
    return 0;
  }
  auto level = GameSaveLevel();
  info.target = level.get();
  GSMiscSerializedGameData read;
  read.Unserialize(&info);
  RGSLairData::ClearLairs();
  return 0;
}
