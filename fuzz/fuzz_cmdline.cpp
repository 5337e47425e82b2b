// The command line is the user's: one pass over any words must end in a
// result or in the exit of "-h" or "-v" (caught here), never in a fault.
// The input's zero bytes separate the words. Every setting goes back to its
// start value after each input, so runs stay independent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_home.h"
#include "ge_datapaths.h"
#include "ge_gplpath.h"
#include "ge_playdata.h"
#include "ge_vrkloadlist.h"
#include "gs_cursor.h"
#include "gs_messagemanager.h"
#include "gs_startup.h"
#include "messagemanager.h"
#include "zvcdaudio.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvlinuxglobals.h"
#include "zvlinuxsnd.h"

namespace {

struct CmdLineExit {
  int status;
};

struct Settings {
  int32_t ints[15];
  ZVString local, cd, ini;

  void Save() {
    const int32_t now[] = {gNoRecorder, gLinuxNumChannels, gLinuxNeverYield, gLinuxAlwaysYield,
                           gLinuxDelayYield, gDoChecksums, gbLinuxFullscreen, gPlayExclusive,
                           gPlayDisplayIntro, gSpecialWindowScrolling, gUseThreadedCursor, gCheckVrks,
                           gExtraCheats, static_cast<int32_t>(GLErrLogLevel), ZVCDAudio::IsEnabled()};
    std::copy(std::begin(now), std::end(now), ints);
    local = GetLocalDataPath(), cd = GetCDDataPath(), ini = gINIFileName;
  }
  void Restore() const {
    gNoRecorder = ints[0], gLinuxNumChannels = ints[1], gLinuxNeverYield = ints[2], gLinuxAlwaysYield = ints[3];
    gLinuxDelayYield = ints[4], gDoChecksums = ints[5], gbLinuxFullscreen = ints[6], gPlayExclusive = ints[7];
    gPlayDisplayIntro = ints[8], gSpecialWindowScrolling = ints[9], gUseThreadedCursor = ints[10];
    gCheckVrks = ints[11], gExtraCheats = ints[12], GLErrLogLevel = static_cast<uint32_t>(ints[13]);
    ZVCDAudio::Enable(ints[14] != 0);
    SetLocalDataPath(local), SetCDDataPath(cd), gINIFileName = ini;
    ClearGplPathList();
    GS_ResetStartupFlags();
  }
};

Settings& StartSettings() {
  static Settings settings;
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  if (FuzzMakeHome("cmdline")) {
    StartSettings().Save();
    GS_SetExitHook([](int status) { throw CmdLineExit{status}; });
  }
  std::vector<std::string> words{"tlv_demo"};
  words.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  try {
    const int32_t result = ProcessCmdLine(static_cast<int>(words.size()), argv.data());
    if (result != 0 && result != 1) std::abort();
    if (gLinuxNumChannels < 4 || gLinuxNumChannels > 64) std::abort();
  } catch (const CmdLineExit& e) {
    // Only the help and version options leave, and with success.
    if (e.status != 0) std::abort();
  }
  StartSettings().Restore();
  return 0;
}
