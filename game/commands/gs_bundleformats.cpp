// The wait for every player's bundle of a frame, and the serialized forms
// of a bundle (a length word and the engine's bundle bytes) and of a batch
// of bundles (frame, count, minimum frame time, then the bundles). Words
// are big-endian, as the bundle's own.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dialogview.h"
#include "gamecontroller.h"
#include "gs_messagemanager.h"
#include "zvclock.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvmempool.h"

namespace {

// Three words of 4 bytes; in a batch with messages the first bundle record starts right after
// them.
constexpr uint32_t kBatchHeaderSize = 12;
// Frames a received bundle may name; anything else is corrupt data.
constexpr int32_t kHighestBundleFrame = 2000000;
// Passes of the bundle wait between two give-up checks.
constexpr int32_t kPassesPerTossCheck = 100;

}  // namespace

// Returns 1 when the frame can go on, because the bundles are there, no wait was due or the queues
// are gone, and 0 when a player has been silent for too long.
int32_t GSMessageManager::WaitForIncomingBundles() {
  const uint32_t start = ZVMilliTick();
  GameController* controller = GameController::Instance();
  if (frameNum <= bundleFactor + executionDelay + 2 && gMainFrameDialogView) {
    if (auto* frame = dynamic_cast<MainFrameController*>(controller->GetDialogController(gMainFrameDialogView)))
      frame->RefreshTitleBar();
  }
  // While a stall is pending, and in the first executionDelay frames after the start, no bundle is
  // waited for. With a start at 0 and a delay of 3, frames 0 to 2 pass straight through.
  if (processStall <= 0 && frameNum >= startingFrameNum + executionDelay) {
    int32_t passes = 0;
    for (;;) {
      ++passes;
      if (networkGame) GetAndProcessAllPackets();
      bool failed = false;
      for (uint32_t player : playerList) {
        if (BundleReceived(player, frameNum)) {
          lastHeardList[player] = static_cast<int32_t>(ZVMilliTick());
          waitingForPlayer[player] = false;
        } else if (IsPlayerDropped(player)) {
          BundleQueue* queue = FindQueue(player);
          ZV_CHECK(queue);
          // A dropped player sends nothing more, so an empty bundle takes the place of the missing
          // one. It does not set failed, so such a player cannot hold up the others.
          queue->pushBack(UseCountedHandle<MessageBundle>(new MessageBundle(player, frameNum, 0)));
          lastHeardList[player] = static_cast<int32_t>(ZVMilliTick());
          playerFrameTimes[player] = 0;
        } else {
          failed = true;
          // Marked on the first pass of a round; passes goes back to 0 after each give-up check,
          // so a player still missing is marked again in the next round.
          if (passes == 1) waitingForPlayer[player] = true;
        }
      }
      // Without a transport nothing is ever pending to send.
      if (!failed) break;
      ProcessSystemEvents();
      // Keeps windows and interface alive during the wait. Either this call or the events before
      // it can end the game, hence the test that follows.
      controller->ProcessInterface();
      // The pass may have ended the game: nothing is left to wait for.
      if (!QueuesLive()) return 1;
      if (passes > kPassesPerTossCheck) {
        ProcessSystemEvents();
        passes = 0;
        const int32_t now = static_cast<int32_t>(ZVMilliTick());
        for (uint32_t player : playerList) {
          // The time of each player whose bundle is in was renewed in the pass above, so the limit
          // can be passed only by one who is still missing.
          if (now - lastHeardList[player] > gTossPlayerAfter) {
            ErrorMsg("MessageManager: Problem with single player game getting bundles.?");
            return 0;
          }
        }
      }
    }
  }
  // Reports the whole time spent here, which is close to 0 when there was nothing to wait for.
  AdjustExtraWait(static_cast<int32_t>(ZVMilliTick() - start));
  return 1;
}

// Once the queues are gone a late bundle is dropped here without an error.
void GSMessageManager::SendBundle(UseCountedHandle<MessageBundle> bundle) {
  if (QueuesLive()) MessageManager::SendBundle(bundle);
}

void GSMessageManager::ProcessBundles() {
  if (QueuesLive()) MessageManager::ProcessBundles();
}

// Deliberately empty: the bundle is neither sent nor stored.
void GSMessageManager::PackageAndBroadcastBundle(UseCountedHandle<MessageBundle>) {}

// The caller owns data and gives it back with DeallocMPPtr. A block of 10 bytes yields 14, the
// length word included. If the bundle has no form or memory runs out, data stays null and length
// 0.
void GSMessageManager::SerializeBundle(UseCountedHandle<MessageBundle> bundle, void*& data, int& length) {
  data = nullptr;
  length = 0;
  MessageSerialBlock* block = bundle->Serialize();
  if (!block) return;
  auto* out = static_cast<uint8_t*>(AllocMPPtr(static_cast<size_t>(block->length) + 4));
  if (out) {
    ZVPutBE32(out, static_cast<uint32_t>(block->length));
    if (block->length > 0) std::memcpy(out + 4, block->data, static_cast<size_t>(block->length));
    data = out;
    length = block->length + 4;
  }
  // Reached after a failed allocation too, so the block is released either way.
  bundle->DeleteSerialBlock(block);
}

UseCountedHandle<MessageBundle> GSMessageManager::RebuildBundle(const void* data, uint32_t size) {
  UseCountedHandle<MessageBundle> none;
  if (!data || size < 4) return none;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const uint32_t length = ZVGetBE32(bytes);
  // size is at least 4 here, so the subtraction cannot wrap. A length below the room available is
  // accepted and the bytes after it are ignored; a longer one would read past the caller's buffer.
  if (length > size - 4 || length > static_cast<uint32_t>(INT32_MAX)) return none;
  UseCountedHandle<MessageBundle> bundle(new MessageBundle);
  // The block only reads the bytes, which stay the caller's.
  MessageSerialBlock view(const_cast<uint8_t*>(bytes + 4), static_cast<int32_t>(length), MessageBundle::kTypeID, 0);
  if (bundle->Unserialize(&view) != 0) return none;
  return bundle;
}

void GSMessageManager::UnSerializeBundle(void* data) {
  if (!data) return;
  // The engine's slot carries no size: the length word is the caller's word.
  RebuildBundle(data, ZVGetBE32(static_cast<const uint8_t*>(data)) + 4u);
}

void GSMessageManager::SerializeBundleBundle(BundleQueue& bundles, void*& data, int& length) {
  // Read before the next line resets it; the value goes into the third header word at the end.
  const uint32_t minTime = GetMinimumFrameTime();
  minimumFrameTime = 0;
  const size_t count = bundles.entries();
  bool anyMessage = false;
  int32_t highestFrame = 0;
  for (size_t i = 0; i < count; ++i) {
    anyMessage = anyMessage || bundles[i]->GetMessageCount() > 0;
    highestFrame = std::max(highestFrame, bundles[i]->GetFrameNum());
  }
  std::vector<uint8_t> out(kBatchHeaderSize);
  // Bundles without messages are not sent one by one: for frames 40 to 42 the batch is just the
  // header with 42 and count 0, and the receiver makes the empty bundles itself.
  if (!anyMessage) {
    ZVPutBE32(out.data(), static_cast<uint32_t>(highestFrame));
    ZVPutBE32(out.data() + 4, 0);
  } else {
    // The first word must be 0 when bundles follow, as the reader refuses a batch with both a
    // frame and a count.
    ZVPutBE32(out.data(), 0);
    ZVPutBE32(out.data() + 4, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
      void* one = nullptr;
      int oneLength = 0;
      SerializeBundle(bundles[i], one, oneLength);
      const auto* bytes = static_cast<const uint8_t*>(one);
      if (bytes) out.insert(out.end(), bytes, bytes + oneLength);
      else out.insert(out.end(), 4, 0);  // a bundle without a form goes as an empty record
      if (one) DeallocMPPtr(one);
    }
  }
  ZVPutBE32(out.data() + 8, minTime);
  // The queue is emptied even when the allocation below fails, in which case the caller gets null
  // and length 0.
  bundles.clear();
  data = AllocMPPtr(out.size());
  length = data ? static_cast<int>(out.size()) : 0;
  if (data) std::memcpy(data, out.data(), out.size());
}

int32_t GSMessageManager::UnSerializeBundleBundle(uint32_t player, const void* data, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < kBatchHeaderSize) {
    WriteErrLog("MessageManager: batch from %u cut short\r\n", static_cast<unsigned>(player));
    return -1;
  }
  const uint32_t first = ZVGetBE32(bytes);
  const uint32_t count = ZVGetBE32(bytes + 4);
  const uint32_t minTime = ZVGetBE32(bytes + 8);
  const bool full = count > 0;
  // Every bundle is read before any is queued, so a bad batch changes nothing.
  std::vector<UseCountedHandle<MessageBundle>> rebuilt;
  const char* fault = nullptr;
  if (full) {
    uint32_t at = kBatchHeaderSize;
    // Each record takes at least its length word, so a batch of 20 bytes has room for (20 - 12) /
    // 4 = 2 at most. This stops an absurd count before the loop starts.
    if (first != 0 || count > (size - at) / 4) fault = "Bad bundle count";
    for (uint32_t i = 0; !fault && i < count; ++i) {
      // The order matters: the first test makes sure that a length word is there to read and that
      // size - at - 4 does not wrap.
      if (size - at < 4 || ZVGetBE32(bytes + at) > size - at - 4) {
        fault = "Bad bundle length";
        break;
      }
      const uint32_t length = ZVGetBE32(bytes + at);
      UseCountedHandle<MessageBundle> bundle = RebuildBundle(bytes + at, length + 4);
      if (bundle.IsNull()) fault = "Bad bundle";
      else if (bundle->GetFrameNum() < 0 || bundle->GetFrameNum() > kHighestBundleFrame) fault = "Bad bundle received";
      else rebuilt.push_back(bundle);
      // The length was checked against the bytes left, so at can reach size but not pass it.
      at += 4 + length;
    }
  } else if (first > static_cast<uint32_t>(kHighestBundleFrame)) {
    fault = "Bad bundle received";
  }
  if (fault) {
    WriteErrLog("MessageManager: batch from %u refused: %s\r\n", static_cast<unsigned>(player), fault);
    return -1;
  }

  // From here on state changes; the refusals above have returned by now.
  playerFrameTimes[player] = minTime;
  const bool dropped = IsPlayerDropped(player) != 0;
  if (full) {
    // Bundles of a dropped player are not queued, but their frames are still noted as received.
    for (auto& bundle : rebuilt) {
      if (!dropped) {
        ZV_CHECK(playerQueues.count(player) != 0);
        BundleQueue* queue = FindQueue(player);
        if (!queue) fatal("Bad queue");
        queue->pushBack(bundle);
      }
      WriteErrLog("Received bundle for frame %u\r\n", static_cast<unsigned>(bundle->GetFrameNum()));
      lastReceivedFrame[player] = static_cast<uint32_t>(bundle->GetFrameNum());
    }
    return 0;
  }
  const int32_t last = static_cast<int32_t>(first);
  // The batch names a frame already passed, so there is nothing left to fill in.
  if (frameNum > last) return 0;
  const int32_t after = static_cast<int32_t>(std::min<uint32_t>(lastReceivedFrame[player], kHighestBundleFrame)) + 1;
  // Starts after the last frame received, so no frame is queued twice. At frame 40 with a delay of
  // 3, frame 41 received last and 44 named, it queues empty bundles for 42, 43 and 44. The min
  // above keeps the + 1 within range.
  const int32_t from = std::max(frameNum, std::max(executionDelay, after));
  for (int32_t f = from; f <= last; ++f) {
    if (dropped) continue;
    BundleQueue* queue = FindQueue(player);
    ZV_CHECK(queue);
    queue->pushBack(UseCountedHandle<MessageBundle>(new MessageBundle(player, f, 0)));
  }
  lastReceivedFrame[player] = first;
  return 0;
}
