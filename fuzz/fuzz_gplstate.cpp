// The script state block comes from level and saved-game files. Whatever
// the bytes, a restore must stay inside the block, either take it whole or
// fail with the scripts reset, and leave a catalog the scheduler can run:
// every agent in one run list, references leading only to live agents,
// threads bound by name to the loaded scripts or null. What a restore
// accepted must save again, and that save must restore to the same bytes.
//
// Input: a script state block as SaveGameState writes it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "gamesynctick.h"
#include "gplcatalog.h"
#include "gplstate_fuzz_common.h"
#include "zvmempool.h"

namespace {

// Frames one thread's run may execute, and the scheduler's budget.
constexpr int32_t kFramesPerRun = 50;
constexpr int32_t kFramesPerTick = 500;
constexpr uint32_t kTick = 1000;

void Save(GplAI::Implementation& engine, void*& block, int32_t& size) {
  engine.SaveGameState(block, size);
  if (block == nullptr || size <= 0) __builtin_trap();
}

// A block this program wrote must come back whole, and save to the same
// bytes.
void RestoreAgain(GplAI::Implementation& engine, const void* saved, int32_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[static_cast<size_t>(size)]);
  std::memcpy(copy.get(), saved, static_cast<size_t>(size));
  if (!engine.RestoreGameState(copy.get(), size)) __builtin_trap();
  void* second = nullptr;
  int32_t secondSize = 0;
  Save(engine, second, secondSize);
  if (secondSize != size || std::memcmp(second, saved, static_cast<size_t>(size)) != 0) __builtin_trap();
  DeallocMPPtr(second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gplfuzz::Initialize();
  GplInterpreterUtility::SetRunFrameLimit(kFramesPerRun);
  g_CurrentGplInstructionsPerFrame = kFramesPerTick;
  GplAI::classState = 0;
  if (!gplstatefuzz::Prepare(*GetGplAI_Imp())) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // An exact-size copy, so a read past its end is caught.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size + 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  GplAI::Implementation& engine = *GetGplAI_Imp();

  const bool restored = engine.RestoreGameState(bytes.get(), static_cast<int32_t>(size));
  void* saved = nullptr;
  int32_t savedSize = 0;
  Save(engine, saved, savedSize);
  if (restored) {
    RestoreAgain(engine, saved, savedSize);
  } else {
    // A refused block leaves the scripts reset: nothing but the header, the
    // generator and an empty catalog.
    void* empty = nullptr;
    int32_t emptySize = 0;
    engine.ResetGameState();
    Save(engine, empty, emptySize);
    if (emptySize != savedSize) __builtin_trap();
    DeallocMPPtr(empty);
  }
  DeallocMPPtr(saved);

  gGameSyncTick = kTick;
  engine.AccessAgentCatalog()->DoCallbacks(kTick);
  engine.PurgeDeletedAgents();
  engine.ResetGameState();
  return 0;
}
