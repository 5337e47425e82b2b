// Recording: 10,000 frames of three bundles each (an out-of-band bundle
// of one game message, the frame bundle of a move, an action and a game
// message, a frameless bundle of one game message), each bundle appended
// by RecordBundle as the recorder does it: open, seek to the end, two
// writes, close. One iteration is one frame, so the time is per frame.
//
// The peer writes the same records to one open file with buffered fwrite
// (ratio printed, no goal: ours buys a complete file after every bundle).
// The goal row sets the 50 ms frame beside ours: at least 100, that is
// 0.5 ms of recording per frame or less. Before timing, both sides must
// write the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "benchhome.h"
#include "globalmessagecreate.h"
#include "messagemanager.h"
#include "ratio.h"
#include "recorder_writer.h"
#include "unitmessages.h"
#include "zvendian.h"

namespace {

constexpr int kFrames = 10000;

using Bundle = UseCountedHandle<MessageBundle>;

Bundle Make(int32_t frame, int32_t ob, int32_t messages) {
  Bundle b(new MessageBundle(1, frame, ob));
  if (messages > 1) {
    b->PushMessage(UseCountedHandle<Message>(new MoveMessage(3, 0, 0, {320, 480}, 0, 0, 0, 0, 0)));
    b->PushMessage(UseCountedHandle<Message>(new ActionMessage(4, 0, 3, {0, 0}, 2, 0, 0)));
  }
  b->PushMessage(UseCountedHandle<Message>(new StandInGameMessage({1, 2, 3, 4, 5, 6, 7, 8})));
  return b;
}

// The three bundles of a frame, in the order they are queued.
std::vector<Bundle> Frame(int32_t f) { return {Make(f, 1, 1), Make(f + 1, 0, 3), Make(0, 0, 1)}; }

BenchHome& Home() {
  static BenchHome home("bench_recorder");
  return home;
}

std::vector<char> FileBytes(const std::string& name) {
  std::ifstream in(Home().Path() + name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void OursFrame(int32_t f) {
  static const ZVString name("recorder.rcd");
  for (Bundle& b : Frame(f)) b->RecordBundle(name);
}

// The peer: one open file, each record's length and bytes through stdio's
// buffer.
void PeerFrame(FILE* file, int32_t f) {
  for (Bundle& b : Frame(f)) {
    MessageSerialBlock* block = b->Serialize();
    uint8_t length[4];
    ZVPutBE32(length, static_cast<uint32_t>(block->length));
    std::fwrite(length, 1, 4, file);
    std::fwrite(block->data, 1, static_cast<size_t>(block->length), file);
    b->DeleteSerialBlock(block);
  }
}

bool Agree() {
  Home();
  gNoRecorder = 0;
  if (!WriteRecorderHeader("recorder.rcd", 0)) return false;
  for (int32_t f = 0; f < 10; ++f) OursFrame(f);
  const std::vector<char> ours = FileBytes("recorder.rcd");
  if (!WriteRecorderHeader("peer.rcd", 0)) return false;
  FILE* file = std::fopen((Home().Path() + "peer.rcd").c_str(), "ab");
  if (!file) return false;
  for (int32_t f = 0; f < 10; ++f) PeerFrame(file, f);
  std::fclose(file);
  return gNoRecorder == 0 && ours == FileBytes("peer.rcd") && ours.size() > 10 * 3 * 20;
}

void BM_RecordBundles(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("the two sides differ");
    return;
  }
  WriteRecorderHeader("recorder.rcd", 0);
  int32_t f = 0;
  for (auto _ : state) OursFrame(f++);
  state.counters["bytes"] = static_cast<double>(FileBytes("recorder.rcd").size());
}

void BM_PeerBufferedFwrite(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("the two sides differ");
    return;
  }
  FILE* file = std::fopen((Home().Path() + "peer.rcd").c_str(), "wb");
  int32_t f = 0;
  for (auto _ : state) PeerFrame(file, f++);
  std::fclose(file);
}

// The frame of the game: 50 ms.
void BM_Frame50ms(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.050);
}

BENCHMARK(BM_RecordBundles)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerBufferedFwrite)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame50ms)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"record 3 bundles a frame: open/seek/write/close vs one buffered file", "BM_RecordBundles",
     "BM_PeerBufferedFwrite", 0, BenchClock::kWall},
    {"record 3 bundles a frame: the 50 ms frame vs ours", "BM_RecordBundles", "BM_Frame50ms", 100,
     BenchClock::kWall},
};

}  // namespace
