// The game parts of description records over arbitrary data: the bytes
// become the "SECD" payload of one record, read through the engine's record
// reader into the game's lists. A part that was read must write and read
// back the same. The first byte picks the part (unit subtypes 3, 2, 4,
// spell), the second is the stored version, the rest the payload.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "actiondesc.h"
#include "bstream.h"
#include "desc_blocks.h"
#include "gamedesc.h"
#include "gs_desclists.h"
#include "gs_descparts.h"
#include "zvfourcc.h"

namespace {

struct Kind {
  bool unit;
  int32_t subType;
};
constexpr Kind kKinds[] = {{true, GEDESC_UNIT_ALT}, {true, GEDESC_UNIT}, {true, GEDESC_OVERLAY}, {false, 1}};

GS_UnitDescList* gUnits = nullptr;
GS_ActionDescList* gActions = nullptr;

std::string Stored(GameDescList* list, GameDescData* record) {
  int32_t result = 0;
  std::string block = DescStoredBlock(list->GetID(), record, &result);
  if (result != 0) __builtin_trap();
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    gUnits = new GS_UnitDescList;
    gActions = new GS_ActionDescList;
    std::atexit([] {
      delete gUnits;
      delete gActions;
      GameDescManager::SetInstance(nullptr);
    });
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  const Kind& kind = kKinds[data[0] % std::size(kKinds)];
  GameDescList* list = kind.unit ? static_cast<GameDescList*>(gUnits) : gActions;
  const uint32_t id = ZVMakeID("FUZZ");
  const std::string head =
      DescBlock(ZVMakeID("HEAD"), 0, 0, DescWords({id, static_cast<uint32_t>(kind.subType)}) + std::string(2, '\0'));
  const std::string secd =
      DescBlock(ZVMakeID("SECD"), data[1], 0, std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  DescReadInto(list, DescBlock(list->GetID(), 0, 1, DescBlock(ZVMakeID("DATA"), 0, 2, head + secd)));

  GameDescData* record = list->FindID(id);
  if (record && record->GetGamePart()) {
    const std::string first = Stored(list, record);
    list->RemoveAll();
    if (DescReadInto(list, first) != 0) __builtin_trap();
    record = list->FindID(id);
    if (!record || !record->GetGamePart() || Stored(list, record) != first) __builtin_trap();
  }
  list->RemoveAll();
  return 0;
}
