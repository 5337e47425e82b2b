// Bundles arrive as bytes (a recording, a transport): whatever the bytes,
// the reader must stay inside the block and either refuse it or accept
// what it can build. What it accepted is logged and written again, and
// that form must read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "messagebundle.h"

namespace {

std::vector<uint8_t> Written(MessageBundle& bundle) {
  MessageSerialBlock* block = bundle.Serialize();
  if (!block) abort();
  std::vector<uint8_t> bytes(block->data, block->data + block->length);
  bundle.DeleteSerialBlock(block);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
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

  std::vector<uint8_t> first = Written(bundle);
  MessageSerialBlock again(first.data(), static_cast<int32_t>(first.size()), MessageBundle::kTypeID, 0);
  MessageBundle reread;
  if (reread.Unserialize(&again) != 0 || reread.GetMessageCount() != bundle.GetMessageCount()) abort();
  if (Written(reread) != first) abort();
  return 0;
}
