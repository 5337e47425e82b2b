// Writes seeds for fuzz_gsbundles with the game manager's own writers:
// serialized bundles (SerializeBundle), batches in the full and the empty
// form (SerializeBundleBundle) and a recorder file started by
// ClearRecorder with the bundles of a few frames appended.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamecontroller.h"
#include "gs_delaymessage.h"
#include "gs_messagemanager.h"
#include "gsbundles_fuzz_common.h"
#include "gsnetworkdata.h"
#include "pausegamemessage.h"
#include "playerresourcemessage.h"
#include "zvfilesystem.h"
#include "zvlinuxglobals.h"
#include "zvmempool.h"

namespace {

using Handle = UseCountedHandle<Message>;

void Write(const std::string& path, uint8_t form, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.put(static_cast<char>(form));
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

UseCountedHandle<MessageBundle> Bundle(uint32_t player, int32_t frame, int messages) {
  UseCountedHandle<MessageBundle> bundle(new MessageBundle(player, frame, 0));
  for (int i = 0; i < messages; ++i) {
    if (i % 2 == 0)
      bundle->PushMessage(Handle(new PlayerResourceMessage(0, 1, 10 + i, 0)));
    else
      bundle->PushMessage(Handle(new ExecutionAdjustmentMessage(1, 1 + i, 2, 2)));
  }
  return bundle;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  // The recorder file is written in a scratch home of its own.
  std::string home = (std::filesystem::temp_directory_path() / "seeds_gsbundlesXXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  home += "/";
  pLinuxHomeDirectory = home.c_str();
  pLinuxSavePath = home.c_str();
  pLinuxDataDirectory = nullptr;
  ZVFileSystem::SetInstance(new ZVLinuxFileSystem);

  GSMessageManager m;
  m.InitMessageManager();
  for (int n = 0; n < 3; ++n) {
    void* data = nullptr;
    int length = 0;
    m.SerializeBundle(Bundle(1, 5 + n, n * 2), data, length);
    if (!data) return 1;
    Write(folder + "/bundle" + std::to_string(n) + ".bin", kFuzzSerializedBundle, data, static_cast<size_t>(length));
    DeallocMPPtr(data);
  }
  for (int n = 0; n < 3; ++n) {
    BundleQueue batch;
    for (int b = 0; b < n + 1; ++b) batch.pushBack(Bundle(2, 3 + b, n == 1 ? 0 : b + 1));
    void* data = nullptr;
    int length = 0;
    m.SetMinimumFrameTime(40 + static_cast<uint32_t>(n));
    m.SerializeBundleBundle(batch, data, length);
    Write(folder + "/batch" + std::to_string(n) + ".bin", kFuzzBatch, data, static_cast<size_t>(length));
    DeallocMPPtr(data);
  }

  // A recording of frames 1 to 4: the header at frame 1, then each frame's
  // bundle as the engine appends it.
  gNoRecorder = 0;
  m.InitMessageManager();
  for (int32_t f = 0; f <= 4; ++f) {
    m.BeginFrame(f);
    m.CollectBundles();
    if (f == 1) m.ClearRecorder();
    if (f >= 1) {
      m.SendMessage(new PlayerResourceMessage(0, 1, f, 0));
      m.SendMessage(new ExecutionAdjustmentMessage(1, 1, 2, 2));
    }
    m.SendBundles();
  }
  m.CleanUpMessageManager();
  std::ifstream in(home + "recorder.rcd", std::ios::binary);
  const std::vector<char> recording(std::istreambuf_iterator<char>(in), {});
  if (recording.empty()) return 1;
  Write(folder + "/recording.bin", kFuzzRecording, recording.data(), recording.size());
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
