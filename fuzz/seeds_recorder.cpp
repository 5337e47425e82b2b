// Writes seeds for fuzz_recorder: what the recorder wrote after its header
// record for a few short games of the engine's commands and game messages,
// sent in frames, out of band and while paused.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "alterattributemessage.h"
#include "fuzz_home.h"
#include "playerresourcemessage.h"
#include "recorder_fuzz_common.h"
#include "unitmessages.h"

namespace {

// The commands of frame f in game n.
void Send(RecorderWorld& w, int n, int32_t f) {
  GE_Level* level = &w.level;
  GenUnit* unit = w.units[static_cast<size_t>((f + n) % 4)];
  TestMessageManager& m = w.manager;
  switch ((f * 3 + n) % 8) {
    case 0: SendFollowPath(level, unit, 0, {16 * f, 32 + n}, 0, 0); break;
    case 1: SendHalt(level, unit, 0, 0); break;
    case 2: SendAction(level, unit, 0, 2, w.units[0], {40, 40}, 0, 0); break;
    case 3: {
      const LongPoint bounds{0, 100};
      SendAlterAttributeDelta(level, unit, ZVMakeID("HLTH"), 10 - f, &bounds);
      break;
    }
    case 4: SendPlayerResourceMessage(n % 2, ZVMakeID("GOLD"), 5 + f, f % 2); break;
    case 5: SendAlterPlayerDictionaryMessage(level, 1, "key", "value"); break;
    case 6: m.SendOBMessage(new StandInGameMessage({uint8_t(f), uint8_t(n)})); break;
    default: m.SendFramelessMessage(new StandInGameMessage({0xF0, uint8_t(f)})); break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  FuzzMakeHome("seeds_recorder");
  const ZVString name("recorder.rcd");
  for (int n = 0; n < 4; ++n) {
    size_t headerSize = 0;
    {
      RecorderWorld w;
      RecordingOn on(w.manager);
      if (!w.manager.StartRecording(name)) return 1;
      std::ifstream header(FuzzHome() + "recorder.rcd", std::ios::binary);
      headerSize = std::vector<char>(std::istreambuf_iterator<char>(header), {}).size();
      for (int32_t f = 0; f < 4 + n * 3; ++f) {
        // Game 3 pauses twice in frame 4; what it sends then joins the
        // next frame bundle.
        if (n == 3 && f == 4) {
          w.manager.SetGamePaused(1);
          for (int i = 0; i < 2; ++i) w.manager.RunFrame(f, [&] { Send(w, n, f + 1 + i); });
          w.manager.SetGamePaused(0);
        }
        w.manager.RunFrame(f, [&] { Send(w, n, f); });
      }
    }
    std::ifstream in(FuzzHome() + "recorder.rcd", std::ios::binary);
    const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() <= headerSize) return 1;
    std::ofstream(folder + "/recording" + std::to_string(n) + ".bin", std::ios::binary)
        .write(bytes.data() + headerSize, static_cast<std::streamsize>(bytes.size() - headerSize));
  }
  return 0;
}
