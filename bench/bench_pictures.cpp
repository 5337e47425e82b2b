// Picture decoding beside its peers.
//
// BMP: a 640 × 480 24-bit file (written by our BMP writer) decoded from
// memory into a picture, beside SDL_LoadBMP_RW on the same bytes. Goal:
// parity, at least 0.9 × SDL's speed.
//
// FLIC: one pass of 1,000 frames of 640 × 480: a byte-run first frame,
// then 999 word-delta frames that each change 120 rows of 160 pixels (a
// moving window, about 6 % of the frame). The peer copies 1,000 frames
// with memcpy. Goal: under 1 ms per frame (the "s_per_frame" counter), 1 %
// of the 100 ms frame period.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "breadstream.h"
#include "picture_writer.h"
#include "ratio.h"
#include "zvapp.h"
#include "zvflic.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpict.h"
#include "zvpictbmp.h"

namespace {

constexpr int kW = 640, kH = 480, kFrames = 1000;

void SetUpOffports() {
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  glUsePixFormat = 3;
  glUsePixDepth = 16;
}

const std::string& Bmp24() {
  static const std::string bytes = [] {
    ZVOffport o(kW, kH, 4);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW * 3; ++x) o.GetSurfacePtr(0, y)[x] = static_cast<uint8_t>(x * 7 + y * 3);
    std::ostringstream os;
    {
      obstream out(os);
      ZVPict_BMP_Write(out, &o);
    }
    return os.str();
  }();
  return bytes;
}

void BM_Pict_BMP_Decode_640x480x24(benchmark::State& state) {
  SetUpOffports();
  const std::string& b = Bmp24();
  BReadStreamSource src{kBRSMemory, b.data(), static_cast<int32_t>(b.size())};
  for (auto _ : state) {
    ZVPictStdReader reader;
    ZVPict_BMP_Read(&src, kBRSDescriptor, &reader);
    ZVPict* p = reader.ClaimPicture();
    benchmark::DoNotOptimize(p);
    delete p;
  }
}

void BM_Peer_SDL_LoadBMP_640x480x24(benchmark::State& state) {
  const std::string& b = Bmp24();
  for (auto _ : state) {
    SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1);
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
  }
}

// Frame 0 in full, then word-delta frames over a window moving right.
const std::string& Flic() {
  static const std::string bytes = [] {
    std::string body;
    std::vector<uint8_t> row(kW);
    std::string first;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) row[static_cast<size_t>(x)] = static_cast<uint8_t>(x / 16 + y);
      first += '\0';
      for (int x = 0; x < kW; x += 64) {
        first += static_cast<char>(-64);
        first.append(reinterpret_cast<const char*>(&row[static_cast<size_t>(x)]), 64);
      }
    }
    body += pictw::FlicFrame({pictw::FlicChunk(kFlicByteRun, first)});
    for (int f = 1; f < kFrames; ++f) {
      std::string wd;
      pictw::LE16(wd, 120);
      const int top = 40 + f % 200, left = (f * 3) % 240;
      for (int r = 0; r < 120; ++r) {
        if (r == 0) pictw::LE16(wd, static_cast<uint32_t>(-top) & 0xFFFF);  // rows to skip
        pictw::LE16(wd, 4);                                                 // packets
        for (int p = 0; p < 4; ++p) {
          pictw::U8(wd, p == 0 ? static_cast<uint32_t>(left) & 0xFF : 0);
          pictw::U8(wd, 20);  // 20 words copied
          for (int i = 0; i < 40; ++i) pictw::U8(wd, static_cast<uint32_t>(f + r + i));
        }
      }
      body += pictw::FlicFrame({pictw::FlicChunk(kFlicWordDelta, wd)});
    }
    return pictw::FlicHeaderBytes(kFrames, kW, kH, static_cast<uint32_t>(128 + body.size())) + body;
  }();
  return bytes;
}

void BM_Flic_1000Frames_640x480(benchmark::State& state) {
  SetUpOffports();
  const std::string& b = Flic();
  BReadStreamSource src{kBRSMemory, b.data(), static_cast<int32_t>(b.size())};
  ZVPict* p = ReadFLIC(&src, kBRSDescriptor);
  if (!p) {
    state.SkipWithError("the FLIC did not load");
    return;
  }
  for (auto _ : state) {
    for (int f = 1; f < kFrames; ++f) ExpandFLICFrame(p);
    SetFLICFramePos(p, 0);
    ExpandFLICFrame(p);
    benchmark::ClobberMemory();
  }
  state.counters["s_per_frame"] =
      benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  delete p;
}

void BM_Peer_Memcpy_1000Frames_640x480(benchmark::State& state) {
  std::vector<uint8_t> a(kW * kH, 1), c(kW * kH);
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      a[0] = static_cast<uint8_t>(f);
      std::memcpy(c.data(), a.data(), a.size());
      benchmark::ClobberMemory();
    }
  }
  state.counters["s_per_frame"] =
      benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Pict_BMP_Decode_640x480x24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SDL_LoadBMP_640x480x24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flic_1000Frames_640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Memcpy_1000Frames_640x480)->Unit(benchmark::kMillisecond);

namespace {
// BMP: at least 0.9 × SDL's speed. FLIC: no ratio goal (the goal is the
// per-frame time); the row shows how far it is from copying whole frames.
const BenchRatio kRows[] = {
    {"BMP 640x480x24 decode vs SDL_LoadBMP_RW", "BM_Pict_BMP_Decode_640x480x24", "BM_Peer_SDL_LoadBMP_640x480x24", 0.9},
    {"FLIC 1000 frames vs memcpy of 1000 frames", "BM_Flic_1000Frames_640x480", "BM_Peer_Memcpy_1000Frames_640x480", 0},
};
}  // namespace
