// A frame's bundle of 100 game messages of mixed sizes, serialized and read
// back into messages, beside the same payloads written into one
// std::vector<uint8_t> in the same form and read back into 100 messages
// held by std::shared_ptr. Both sides must write the same bytes and read
// the same payloads before anything is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "globalmessagecreate.h"
#include "messagebundle.h"
#include "ratio.h"
#include "zvendian.h"

namespace {

// Takes 100 messages through MessageBundle and through a plain-container peer, and times both
// trips. OurBundle and PeerSource are each built once from the same Payloads data, then shared by
// the checks and the timed loops. Each benchmark calls Agree first and stops with an error if the
// two sides differ.
constexpr int kMessages = 100;

// Every seventh payload is 48 to 64 bytes, the others 8, 13, 18 or 23: message 0 has 48, message 1
// has 13, message 7 has 55. Contents depend only on the indexes, so each call returns the same
// data.
std::vector<std::vector<uint8_t>> Payloads() {
  std::vector<std::vector<uint8_t>> out;
  for (int i = 0; i < kMessages; ++i) {
    // Mostly small commands, some larger ones.
    std::vector<uint8_t> p(static_cast<size_t>(i % 7 == 0 ? 48 + i % 17 : 8 + (i * 5) % 20));
    for (size_t b = 0; b < p.size(); ++b) p[b] = static_cast<uint8_t>(b * 13 + static_cast<size_t>(i));
    out.push_back(p);
  }
  return out;
}

MessageBundle& OurBundle() {
  static MessageBundle bundle = [] {
    // These three values must match the first three words PeerWrite stores, or Agree sees
    // different bytes.
    MessageBundle b(3, 1234, 0);
    for (auto& p : Payloads()) b.PushMessage(UseCountedHandle<Message>(new StandInGameMessage(p)));
    return b;
  }();
  return bundle;
}

// ---- the peer: the same wire form, plain standard containers
struct PeerMessage {
  uint32_t type;
  std::vector<uint8_t> payload;
};

const std::vector<std::shared_ptr<PeerMessage>>& PeerSource() {
  static const std::vector<std::shared_ptr<PeerMessage>> source = [] {
    std::vector<std::shared_ptr<PeerMessage>> s;
    for (auto& p : Payloads()) s.push_back(std::make_shared<PeerMessage>(PeerMessage{1001, p}));
    return s;
  }();
  return source;
}

std::vector<uint8_t> PeerWrite(const std::vector<std::shared_ptr<PeerMessage>>& messages) {
  // Sized up front, so the output needs one allocation: a 16-byte header, then 8 bytes of length
  // and type before each payload. After a first payload of 48, message 1 starts at 16 + 8 + 48 =
  // 72.
  size_t size = 16;
  for (auto& m : messages) size += 8 + m->payload.size();
  std::vector<uint8_t> out(size);
  uint8_t* p = out.data();
  ZVPutBE32(p, 3);
  ZVPutBE32(p + 4, 1234);
  ZVPutBE32(p + 8, 0);
  ZVPutBE32(p + 12, static_cast<uint32_t>(messages.size()));
  p += 16;
  for (auto& m : messages) {
    ZVPutBE32(p, static_cast<uint32_t>(m->payload.size()));
    ZVPutBE32(p + 4, m->type);
    std::memcpy(p + 8, m->payload.data(), m->payload.size());
    p += 8 + m->payload.size();
  }
  return out;
}

std::vector<std::shared_ptr<PeerMessage>> PeerRead(const std::vector<uint8_t>& bytes) {
  std::vector<std::shared_ptr<PeerMessage>> out;
  const uint8_t* p = bytes.data();
  const uint32_t count = ZVGetBE32(p + 12);
  out.reserve(count);
  // Starts past the header; each step adds 8 plus the length just read, so the bytes must be laid
  // out as PeerWrite does.
  size_t cursor = 16;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = ZVGetBE32(p + cursor);
    auto m = std::make_shared<PeerMessage>();
    m->type = ZVGetBE32(p + cursor + 4);
    m->payload.assign(p + cursor + 8, p + cursor + 8 + length);
    out.push_back(std::move(m));
    cursor += 8 + length;
  }
  return out;
}

bool Agree() {
  MessageSerialBlock* block = OurBundle().Serialize();
  // Copied out because the block is released before the comparison.
  const std::vector<uint8_t> ours(block->data, block->data + block->length);
  MessageBundle back;
  const bool read = back.Unserialize(block) == 0;
  OurBundle().DeleteSerialBlock(block);
  const std::vector<uint8_t> peers = PeerWrite(PeerSource());
  const auto peerBack = PeerRead(peers);
  if (!read || ours != peers || back.GetMessageCount() != kMessages || peerBack.size() != kMessages) return false;
  for (int i = 0; i < kMessages; ++i) {
    // Null if reading back made another message class, which counts as a difference.
    auto* m = dynamic_cast<StandInGameMessage*>(back.GetIndexed(i).get());
    if (!m || m->Payload() != peerBack[static_cast<size_t>(i)]->payload) return false;
  }
  return true;
}

void BM_BundleRoundTrip(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("the two sides differ");
    return;
  }
  MessageBundle& bundle = OurBundle();
  for (auto _ : state) {
    MessageSerialBlock* block = bundle.Serialize();
    // Declared inside the loop, so freeing the messages read back is timed too, as on the peer's
    // side.
    MessageBundle back;
    back.Unserialize(block);
    bundle.DeleteSerialBlock(block);
    benchmark::DoNotOptimize(back.GetMessageCount());
  }
}

void BM_PeerVectorSharedPtr(benchmark::State& state) {
  if (!Agree()) {
    state.SkipWithError("the two sides differ");
    return;
  }
  const auto& source = PeerSource();
  for (auto _ : state) {
    std::vector<uint8_t> bytes = PeerWrite(source);
    auto back = PeerRead(bytes);
    benchmark::DoNotOptimize(back.data());
  }
}

BENCHMARK(BM_BundleRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerVectorSharedPtr)->Unit(benchmark::kMicrosecond);

// The 0.5 allows our round trip up to twice the peer's time.
const BenchRatio kRows[] = {
    {"bundle of 100 messages, serialize and read back, vs vector + shared_ptr", "BM_BundleRoundTrip",
     "BM_PeerVectorSharedPtr", 0.5},
};

}  // namespace
