// Motion tracker records come with saved games. Any bytes must be refused
// without changing the tracker, or taken whole: the tracker then updates
// without a fault and writes a record that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gamesynctick.h"
#include "zv3dmotiontracker.h"
#include "zv3dspline.h"

namespace {

std::string Bytes(const ZV3D_MotionTracker& t) {
  std::ostringstream os;
  obstream out(os);
  if (t.Serialize(out) != 0) __builtin_trap();
  return os.str();
}

int32_t Read(ZV3D_MotionTracker& t, const void* data, size_t size) {
  ZVMemReadBuf buffer(data, size);
  std::istream stream(&buffer);
  ibstream in(stream);
  return t.Unserialize(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  gGameSyncTick = 5000;
  ZV3D_MotionTracker t;
  t.SetTargetLocation(ZV3D_MotionTracker::kFollow, gmVector3(1, 2, 3));
  t.Start();
  const std::string before = Bytes(t);
  const int32_t result = Read(t, data, size);
  const std::string after = Bytes(t);
  if (result != 0) {
    if (after != before) __builtin_trap();
    return 0;
  }
  for (uint32_t step = 0; step < 4; ++step) {
    t.Update(nullptr);
    gGameSyncTick += 700;
    t.IsActive();
  }
  const std::string once = Bytes(t);
  ZV3D_MotionTracker again;
  if (Read(again, once.data(), once.size()) != 0) __builtin_trap();
  if (Bytes(again) != once) __builtin_trap();
  t.Stop();
  return 0;
}
