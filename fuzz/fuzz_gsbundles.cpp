// The game manager's readers of outside bytes: a serialized bundle, a
// batch of bundles and a recorder file (its header and its bundle records).
// Whatever the bytes, a reader refuses them or yields bundles whose own
// form reads back to as many messages; a refused batch queues nothing; a
// replay executes its first frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "fuzz_home.h"
#include "gamecontroller.h"
#include "gs_messagemanager.h"
#include "gsbundles_fuzz_common.h"
#include "gsnetworkdata.h"
#include "zvendian.h"

namespace {

// The frames an empty batch may fill; beyond, the input is skipped (the
// reader accepts every frame up to the last valid one, which only costs time).
constexpr uint32_t kMaxFilledFrame = 4096;
constexpr int32_t kReplayFrames = 8;

class FuzzManager : public GSMessageManager {
 public:
  void AddPlayer(uint32_t player) {
    playerList.push_back(player);
    playerQueues[player] = new BundleQueue;
  }
  size_t QueueSize(uint32_t player) { return FindQueue(player)->entries(); }
  BundleQueue* BundleQueueOf(uint32_t player) { return FindQueue(player); }
};

void CheckRoundTrip(FuzzManager& m, const UseCountedHandle<MessageBundle>& bundle) {
  void* data = nullptr;
  int length = 0;
  m.SerializeBundle(bundle, data, length);
  if (!data) return;  // a message without a form of its own
  UseCountedHandle<MessageBundle> again = m.RebuildBundle(data, static_cast<uint32_t>(length));
  DeallocMPPtr(data);
  if (again.IsNull() || again->GetMessageCount() != bundle->GetMessageCount()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  if (FuzzMakeHome("fuzz_gsbundles")) SetReplayEndProc([] {});
  const uint8_t form = data[0] % kFuzzFormCount;
  const uint32_t rest = static_cast<uint32_t>(size - 1);
  // An exact-size copy, so a read past its end is caught.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[rest + 1]);
  if (rest) std::memcpy(copy.get(), data + 1, rest);

  GSNetworkData::Instance()->SetPlayMode(form == kFuzzRecording ? 2 : 0);
  FuzzManager m;
  if (form == kFuzzRecording)
    std::ofstream(FuzzHome() + "recorder.rcd", std::ios::binary)
        .write(reinterpret_cast<const char*>(copy.get()), rest);
  m.InitMessageManager();

  if (form == kFuzzSerializedBundle) {
    UseCountedHandle<MessageBundle> bundle = m.RebuildBundle(copy.get(), rest);
    if (!bundle.IsNull()) CheckRoundTrip(m, bundle);
  } else if (form == kFuzzBatch) {
    if (rest >= 8 && ZVGetBE32(copy.get() + 4) == 0 && ZVGetBE32(copy.get()) > kMaxFilledFrame) return 0;
    m.AddPlayer(2);
    if (m.UnSerializeBundleBundle(2, copy.get(), rest) != 0) {
      if (m.QueueSize(2) != 0) std::abort();
    } else {
      BundleQueue got;
      while (m.QueueSize(2) != 0) got.pushBack(m.BundleQueueOf(2)->popFront());
      for (size_t i = 0; i < got.entries(); ++i) CheckRoundTrip(m, got[i]);
    }
  } else {
    const int32_t start = m.GetStartingFrameNum();
    if (start < 0 || start > (1 << 20)) return 0;
    for (int32_t f = start; f < start + kReplayFrames; ++f) {
      m.BeginFrame(f);
      if (f == start) m.ReadRecordings();
      m.ProcessOBBundles();
      m.ProcessBundles();  // the wait is no reader: a gap in the file would stall it
      m.EndFrame(false, 0);
      m.SendBundles();
    }
  }
  return 0;
}
