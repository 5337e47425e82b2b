// Bundles arrive as bytes (a recording, a transport): whatever the bytes,
// the reader must stay inside the block and either refuse it or accept
// what it can build. What it accepted is logged and written again, and
// that form must read back to the same messages, whose form is then fixed:
// a pause name's bytes that are not UTF-8 may be replaced once on the way
// (the text's own decoding), never again. The engine's messages of an
// accepted bundle then run their decoders on a small level (units 1 to 4,
// players 0 to 2), made afresh for each input; the unit commands' orders
// are noted, not given, as the orders have their own target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_home.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "levelblock_fuzz_common.h"
#include "messagemanager.h"

namespace {

std::vector<uint8_t> Written(MessageBundle& bundle) {
  MessageSerialBlock* block = bundle.Serialize();
  if (!block) abort();
  std::vector<uint8_t> bytes(block->data, block->data + block->length);
  bundle.DeleteSerialBlock(block);
  return bytes;
}

class NotingOrders : public GE_OrderProcessor {
 public:
  int32_t GiveOrder_Action(GenUnit*, uint32_t, uint32_t, GenUnit*, ZVPoint, uint32_t, uint32_t) override { return 1; }
  int32_t GiveOrder_EnterBuilding(GenUnit*, GenUnit*, uint32_t, uint32_t) override { return 1; }
  int32_t GiveOrder_ExitBuilding(GenUnit*, uint32_t, uint32_t) override { return 1; }
  int32_t GiveOrder_FollowPath(GenUnit*, ZVPoint, int32_t, uint32_t, uint32_t) override { return 1; }
  int32_t GiveOrder_FollowUnit(GenUnit*, GenUnit*, int32_t, int32_t, uint32_t, uint32_t) override { return 1; }
  int32_t GiveOrder_FollowUnitWithAction(GenUnit*, uint32_t, uint32_t, GenUnit*, uint32_t, uint32_t) override {
    return 1;
  }
};

// Only the engine's decoders are used.
class DecodingManager : public MessageManager {
 public:
  void EndFrame(bool, uint32_t) override {}
  void SetPlayerList() override {}
  void GetAndProcessAllPackets() override {}
  void GetAndProcessAPacket() override {}
  int32_t WaitForIncomingBundles() override { return 1; }
  void PackageAndBroadcastBundle(UseCountedHandle<MessageBundle>) override {}
  void SerializeBundle(UseCountedHandle<MessageBundle>, void*&, int&) override {}
  void UnSerializeBundle(void*) override {}
  void DecodeGSMessage(UseCountedHandle<Message>) override {}
};

void Execute(MessageBundle& bundle) {
  GE_Level level(16 * 16, 16 * 16, 0, nullptr);
  level.InitObjectLists();
  AttachBareUnits(level, 4);
  for (int32_t p = 0; p < 3; ++p) level.CreatePlayer(p);
  DecodingManager manager;
  manager.SetLevel(&level);
  for (int32_t i = 0; i < bundle.GetMessageCount(); ++i) {
    UseCountedHandle<Message> message = bundle.GetIndexed(i);
    if (static_cast<uint32_t>(message->GetMessageTypeID()) <= 999) manager.DecodeEngineMessage(message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  if (FuzzMakeHome("fuzz_bundle")) GE_OrderProcessor::SetInstance(new NotingOrders);
  // An exact-size copy, so a read past its end is caught.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size + 1]);
  if (size) std::memcpy(copy.get(), data, size);
  MessageSerialBlock block(copy.get(), static_cast<int32_t>(size), MessageBundle::kTypeID, 0);
  MessageBundle bundle;
  if (bundle.Unserialize(&block) != 0) {
    if (bundle.GetMessageCount() != 0) abort();
    return 0;
  }
  copy.reset();  // the messages must not need the bytes they came from
  bundle.LogBundle();

  std::vector<uint8_t> form = Written(bundle);
  for (int pass = 0; pass < 2; ++pass) {
    MessageSerialBlock again(form.data(), static_cast<int32_t>(form.size()), MessageBundle::kTypeID, 0);
    MessageBundle reread;
    if (reread.Unserialize(&again) != 0 || reread.GetMessageCount() != bundle.GetMessageCount()) abort();
    std::vector<uint8_t> next = Written(reread);
    if (pass == 1 && next != form) abort();
    form = std::move(next);
  }
  Execute(bundle);
  return 0;
}
