// Description resources over arbitrary data: the bytes become a resource of
// a library (as the manager's "DESC" resource or as one of the kind's
// tag) and are loaded through the kind's list; then the checksum, and every
// record written back must read back the same. The first byte picks the
// kind (its low six bits, modulo the kinds), the old tag (0x40) and the
// "DESC" form (0x80).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "desc_blocks.h"
#include "fuzz_home.h"
#include "actiondesc.h"
#include "gamedesc.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

std::string Stored(GameDescList* list, GameDescData* record) {
  int32_t result = 0;
  std::string block = DescStoredBlock(list->GetID(), record, &result);
  if (result != 0) __builtin_trap();
  return block;
}

// Unit records of a subtype without engine part have no writer (their
// writer refuses them): they are left out of the round trip.
bool Writable(GameDescList* list, const GameDescData* record) {
  return list != gpUnitTypeList || static_cast<uint32_t>(record->GetSubType()) <= GEDESC_COMMAND_UNIT;
}

std::vector<std::string> StoredAll(GameDescList* list) {
  std::vector<std::string> all;
  for (auto it = list->Begin(); it != list->End(); ++it)
    if (Writable(list, it->second.get())) all.push_back(Stored(list, it->second.get()));
  return all;
}

int32_t ReadBack(GameDescList* list, const std::vector<std::string>& blocks) {
  int32_t result = 0;
  for (const std::string& b : blocks) {
    ZVMemReadBuf buffer(b.data(), b.size());
    std::istream is(&buffer);
    ibstream in(is);
    GameUnserializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &in);
    info.target = list;
    if ((result = info.Unserialize()) != 0) break;
  }
  return result;
}

// The lists without the start-up log line each input would add.
void Init() {
  GameDesc_MakeList(gpSoundPhaseIDList);
  GameDesc_MakeList(gpSoundGroupList);
  GameDesc_MakeList(gpSoundTypeList);
  GameDesc_MakeList(gpActionTypeList);
  GameDesc_MakeList(gpExplosionTypeList);
  GameDesc_MakeList(gpWeaponTypeList);
  GameDesc_MakeList(gpFactionTypeList);
  GameDesc_MakeList(gpMoveTypeList);
  GameDesc_MakeList(gpTerrainTypeList);  // registers the parts' entries too
  GameDesc_MakeList(gpTerrainPartList);
  GameDesc_MakeList(gpUnitTypeList);
}

void Release() { GE_DescManagers_Release(); }

struct Kind {
  GameDescList* (*list)();
  uint32_t oldTag;
};

const Kind kKinds[] = {
    {[]() -> GameDescList* { return gpSoundTypeList; }, ZVMakeID("SND ")},
    {[]() -> GameDescList* { return gpSoundGroupList; }, ZVMakeID("SNDG")},
    {[]() -> GameDescList* { return gpSoundPhaseIDList; }, ZVMakeID("SNDP")},
    {[]() -> GameDescList* { return gpActionTypeList; }, ZVMakeID("ACTN")},
    {[]() -> GameDescList* { return gpExplosionTypeList; }, ZVMakeID("EXPL")},
    {[]() -> GameDescList* { return gpWeaponTypeList; }, ZVMakeID("WEAP")},
    {[]() -> GameDescList* { return gpFactionTypeList; }, ZVMakeID("FACT")},
    {[]() -> GameDescList* { return gpMoveTypeList; }, ZVMakeID("MOVE")},
    {[]() -> GameDescList* { return gpTerrainTypeList; }, ZVMakeID("TERN")},
    {[]() -> GameDescList* { return gpTerrainPartList; }, ZVMakeID("TPRT")},
    {[]() -> GameDescList* { return gpUnitTypeList; }, ZVMakeID("UNIT")},
};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    FuzzMakeHome("fuzz_descriptions");
    ZVLibManager_InitCommonProcessing();
    std::atexit([] {
      GameDescManager::SetInstance(nullptr);
      ZVLibManager::SetInstance(nullptr);
    });
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const int kind = (data[0] & 0x3F) % kKindCount;
  const bool asDESC = (data[0] & 0x80) != 0;
  Init();
  GameDescList* list = kKinds[kind].list();
  const uint32_t tag = (data[0] & 0x40) ? kKinds[kind].oldTag : list->GetID();

  ZVLibBuilder builder;
  builder.AddEntry(asDESC ? ZVMakeID("DESC") : tag, asDESC ? tag : ZVMakeID("FUZZ"), nullptr, data + 1, size - 1);
  if (builder.WriteFile("fuzz.vrk") != 0) __builtin_trap();
  ZVLibHeader* library = ZVLibManager::Instance()->AddLibrary("fuzz.vrk");
  if (library) {
    list->Load(tag);
    list->CalculateCRC();
    const std::vector<std::string> first = StoredAll(list);
    ZVLibManager::Instance()->RemoveLibrary(library);
    Release();
    Init();
    list = kKinds[kind].list();
    if (ReadBack(list, first) != 0 || StoredAll(list) != first) __builtin_trap();
  }
  Release();
  return 0;
}
