// Saving and restoring the script state block.
#include <algorithm>

#include "gplai_imp.h"
#include "gplcatalog.h"
#include "gplvalueops.h"
#include "memserialblock.h"

namespace {

constexpr int32_t kStateVersion = 3;

}  // namespace

void GplAI::Implementation::SaveGameState(void*& block, int32_t& size) {
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(kStateVersion);
  int32_t seed = static_cast<int32_t>(GetRandomSeed());
  writer.Process_long(seed);
  if (mCatalog) {
    mCatalog->SerUnserialize(writer);
  } else {
    GplAgentCatalog empty;  // the engine took the catalog away: no agents
    empty.SerUnserialize(writer);
  }
  int32_t next = mNextUniqueID;
  writer.Process_long(next);
  writer.Close_header();
  block = writer.CommitToMemoryBlock();
  size = block ? writer.GetMemoryBlockSize() : 0;
}

bool GplAI::Implementation::RestoreGameState(void* block, int32_t size) {
  ResetGameState();
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block, size);
  // The first header's version decides the layout; a block too short to
  // hold one reads as version 0.
  const int32_t version = reader.Get_current_header_version();
  if (version < 1 || version > kStateVersion) return true;  // nothing to restore

  reader.Open_header(version);
  int32_t seed = 0;
  int32_t next = 0;
  reader.Process_long(seed);
  if (version < 3) {
    uint32_t unused = 0;
    reader.Process_ulong(unused);
  }
  if (reader.GetError() == 0) mCatalog->SerUnserialize(reader);
  if (version > 1) reader.Process_long(next);
  reader.Close_header();
  if (reader.GetError() != 0) {
    GplAI::ModalOutput("Error: the script state block is damaged and was not restored;\n");
    ResetGameState();
    return false;
  }

  // The generator changes only with a block read whole.
  if (version != 2) mRandom.Seed(static_cast<uint32_t>(seed));
  // Version 1 stores no next identifier: the counter stands where the
  // agents read left it. Whatever the block says, the next identifier
  // passes every restored one, so an agent made later never repeats one.
  if (version > 1) mNextUniqueID = next;
  const int32_t largest = mCatalog->LargestID();
  if (largest < INT32_MAX) mNextUniqueID = std::max(mNextUniqueID, largest + 1);
  return true;
}

void GplAI::Implementation::ResetGameState() {
  delete mCatalog;
  mCatalog = new GplAgentCatalog;
  mNextUniqueID = 1;
  if (GplAI::GetState(GplAI::AI_STAY_INACTIVE)) {
    GplAI::classState &= ~GplAI::AI_ACTIVE;
  } else {
    GplAI::classState |= GplAI::AI_ACTIVE;
  }
}
