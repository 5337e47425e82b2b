// Making a sound's chunk: FillBuffer over 10 MiB of 11025 Hz mono 16-bit
// samples (read, converted to the device's 22050 Hz stereo) beside SDL's own
// conversion of the same bytes (SDL_BuildAudioCVT / SDL_ConvertAudio into a
// fresh buffer). Both run against SDL_mixer opened on SDL's dummy driver, so
// the device format (and byte order) is the one the game gets.
//
// Both sides allocate their output each time. The heap is told to keep big
// blocks instead of mapping fresh pages for each one: the kernel's page
// faults on 40 MiB would otherwise dominate both sides (run with
// WKP_BENCH_FRESH_PAGES=1 to see that cost).

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "breadstream.h"
#include "zvlibmanager.h"
#include "zvlinuxsnd.h"
#include "zvmempool.h"
#include "zvwave.h"

namespace {

constexpr int32_t kBytes = 10 << 20;

const bool gReuseHeap = [] {
  const char* fresh = std::getenv("WKP_BENCH_FRESH_PAGES");
  if (fresh && *fresh == '1') return false;
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

struct Device {
  Device() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    manager = new ZVLinuxSndManager;
    Mix_QuerySpec(&rate, &format, &channels);
    uint32_t seed = 99;
    for (char& c : samples) {
      seed = seed * 1103515245u + 12345u;
      c = static_cast<char>(seed >> 16);
    }
  }
  ~Device() {
    delete manager;
    ZVLibManager::SetInstance(nullptr);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  ZVLinuxSndManager* manager = nullptr;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  std::string samples = std::string(kBytes, '\0');
};

Device& TheDevice() {
  static Device device;
  return device;
}

void BM_FillBuffer(benchmark::State& state) {
  Device& d = TheDevice();
  if (!d.manager->IsInited()) {
    state.SkipWithError("no audio device");
    return;
  }
  tWAVEFORMATEX f;
  f.wFormatTag = kWAVEFormatPCM;
  f.nChannels = 1;
  f.nSamplesPerSec = 11025;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = 22050;
  ZVLinuxSndBuffer* b = static_cast<ZVLinuxSndBuffer*>(d.manager->AllocBuffer(kBytes, 0, &f, nullptr));
  BReadStreamSource source{kBRSMemory, d.samples.data(), kBytes};
  for (auto _ : state) {
    ZVSndBRStreamInfo info(BReadStream::Open(&source, kBRSDescriptor), 0, kBytes);
    if (b->FillBuffer(0, kBytes, &info, &f) != kBytes) state.SkipWithError("short fill");
    benchmark::DoNotOptimize(b->GetChunk()->abuf);
    b->DeallocBufferLow();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBytes});
  state.SetLabel(gReuseHeap ? "heap reused" : "fresh pages");
  b->Free();
  b->DeallocBuffer();
}
BENCHMARK(BM_FillBuffer)->Unit(benchmark::kMillisecond);

void BM_SDLConvertAudio(benchmark::State& state) {
  Device& d = TheDevice();
  if (!d.manager->IsInited()) {
    state.SkipWithError("no audio device");
    return;
  }
  for (auto _ : state) {
    SDL_AudioCVT cvt;
    SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, 1, 11025, d.format, static_cast<Uint8>(d.channels), d.rate);
    Uint8* buf = static_cast<Uint8*>(std::malloc(static_cast<size_t>(kBytes) * cvt.len_mult));
    std::memcpy(buf, d.samples.data(), kBytes);
    cvt.buf = buf;
    cvt.len = kBytes;
    SDL_ConvertAudio(&cvt);
    benchmark::DoNotOptimize(buf);
    std::free(buf);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kBytes});
  state.SetLabel(gReuseHeap ? "heap reused" : "fresh pages");
}
BENCHMARK(BM_SDLConvertAudio)->Unit(benchmark::kMillisecond);

}  // namespace
