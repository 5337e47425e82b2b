// A recorder file whose bytes after a valid header record are anything:
// the replay takes whole bundles from it or ends the reading with a log
// line, and then runs the frames it filled on a small level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "fuzz_home.h"
#include "recorder_fuzz_common.h"

namespace {

// Frames run at most, whatever frame numbers the file holds.
constexpr int32_t kMaxFrames = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FuzzMakeHome("fuzz_recorder")) SetReplayEndProc([] {});
  if (size > (1u << 16)) return 0;
  const ZVString name("recorder.rcd");
  if (!WriteRecorderHeader(name, 0)) std::abort();
  std::ofstream(FuzzHome() + "recorder.rcd", std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  RecorderWorld world;
  TestMessageManager& m = world.manager;
  if (!m.StartReplay(name)) std::abort();
  m.RunFrame(0);
  const int32_t last = m.LastReplayFrame();
  for (int32_t f = 1; f <= last && f <= kMaxFrames; ++f) {
    m.RunFrame(f);
    world.level.Process();
  }
  m.CloseReplay();
  return 0;
}
