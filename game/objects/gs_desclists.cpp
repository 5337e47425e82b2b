#include "gs_desclists.h"

#include "ge_iotranslator.h"
#include "gs_descparts.h"
#include "zvfourcc.h"

namespace {

constexpr int32_t kActionSpell = 1;

// Fills in the game-part procedures of tags the engine's list has just
// registered; "keep" leaves its block and engine-part procedures.
void RegisterGamePart(uint32_t oldTag, uint32_t tag, GEPartReader reader, GEPartWriter writer) {
  GEIOTranslatorList& tables = GameDescManager::Instance()->GetTranslatorList();
  const auto keepBlock = GEIOKeep<GEBlockReader>();
  const auto keepPart = GEIOKeep<GEPartReader>();
  const GameUnserializeTypeEntry readers[] = {
      {oldTag, keepBlock, keepPart, reader}, {tag, keepBlock, keepPart, reader}, {0, nullptr, nullptr, nullptr}};
  tables.AddUnserializer(readers);
  const GameSerializeTypeEntry writers[] = {{tag, GEIOKeep<GEBlockWriter>(), GEIOKeep<GEPartWriter>(), writer},
                                            {0, nullptr, nullptr, nullptr}};
  tables.AddSerializer(writers, -1);
}

// Unlike the engine's GameDesc_MakeList, replaces a list that is there:
// the engine's global data made it before the game could.
template <class List, class Global>
int32_t ReplaceList(Global*& global) {
  delete global;
  global = new List;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- units

GS_UnitDescList::GS_UnitDescList() {
  RegisterGamePart(ZVMakeID("UNIT"), ZVMakeID("DUNT"), UnitDesc_Game_Unserialize, UnitDesc_Game_Serialize);
}

// The records go while this class still answers for their parts.
GS_UnitDescList::~GS_UnitDescList() { RemoveAll(); }

int32_t GS_UnitDescList::Alloc_GS_Data(GameDescData* record) {
  switch (record->GetSubType()) {
    case GEDESC_UNIT:
      record->SetGamePart(new BuildingDesc);
      break;
    case GEDESC_UNIT_ALT:
      record->SetGamePart(new VehicleDesc);
      break;
    case GEDESC_OVERLAY:
      record->SetGamePart(new GS_OverlayDesc);
      break;
    default:
      break;
  }
  return 0;
}

int32_t GS_UnitDescManager_Init() { return ReplaceList<GS_UnitDescList>(gpUnitTypeList); }

int32_t GS_UnitDescManager_Release() { return GameDesc_DropList(gpUnitTypeList); }

// ---------------------------------------------------------------- actions

GS_ActionDescList::GS_ActionDescList() {
  RegisterGamePart(ZVMakeID("ACTN"), ZVMakeID("DACT"), ActionDesc_Game_Unserialize, ActionDesc_Game_Serialize);
}

GS_ActionDescList::~GS_ActionDescList() { RemoveAll(); }

int32_t GS_ActionDescList::Alloc_GS_Data(GameDescData* record) {
  if (record->GetSubType() == kActionSpell) record->SetGamePart(new Game_ActionDesc);
  return 0;
}

int32_t GS_ActionDescManager_Init() { return ReplaceList<GS_ActionDescList>(gpActionTypeList); }

int32_t GS_ActionDescManager_Release() { return GameDesc_DropList(gpActionTypeList); }
