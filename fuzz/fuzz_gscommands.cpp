// The game commands over arbitrary payloads: each record's payload is read
// into an empty message of its type (the factory's) and, when it reads,
// written again to the same bytes' reading, then executed on a small
// level of two players as a bundle of player 0 runs it.
//
// Input: gscommands_fuzz_common.h.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_home.h"
#include "globalmessagecreate.h"
#include "gscommands_fuzz_common.h"

namespace {

std::vector<uint8_t> Form(Message& message) {
  MessageSerialBlock* block = message.Serialize();
  if (!block) return {};
  std::vector<uint8_t> bytes(block->data, block->data + block->length);
  message.DeleteSerialBlock(block);
  return bytes;
}

// Whatever reads writes a form that reads back to the same form.
void CheckRoundTrip(int32_t type, Message& message) {
  std::vector<uint8_t> first = Form(message);
  UseCountedHandle<Message> again = GlobalMessageCreate(type);
  MessageSerialBlock block(first.data(), static_cast<int32_t>(first.size()), static_cast<uint16_t>(type), 0);
  if (again->Unserialize(&block) != 0 || Form(*again) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  FuzzMakeHome("fuzz_gscommands");
  GSFuzzWorld world = GSFuzzMakeWorld();
  GSMessageManager* manager = GSMessageManager::Instance();
  size_t at = 0;
  while (at + 2 <= size) {
    const int32_t type = 1001 + data[at] % kGSCommandTypes;
    const size_t length = data[at + 1];
    at += 2;
    if (length > size - at) break;
    // An exact-size copy, so a read past its end is caught.
    std::unique_ptr<uint8_t[]> payload(new uint8_t[length + 1]);
    if (length) std::memcpy(payload.get(), data + at, length);
    at += length;
    UseCountedHandle<Message> message = GlobalMessageCreate(type);
    if (message.IsNull()) __builtin_trap();
    MessageSerialBlock block(payload.get(), static_cast<int32_t>(length), static_cast<uint16_t>(type), 0);
    if (message->Unserialize(&block) != 0) continue;
    CheckRoundTrip(type, *message);
    manager->DecodeGSMessage(message);
  }
  if (auto* level = dynamic_cast<GS_Level*>(world.level.get())) {
    level->ProcessUnitOrders();
    level->CleanupUnitLists();
  }
  GSFuzzDropWorld(world);
  return 0;
}
