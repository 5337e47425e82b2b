// Writes seeds for fuzz_descriptions with the description writers: one
// record of every kind, each as its kind's resource and as the manager's
// "DESC" resource. The first byte is the mode the target reads: the kind
// (its place in the target's table) and 0x80 for "DESC".

#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "actiondesc.h"
#include "gamedesc.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "zvfourcc.h"

namespace {

// Fills the global description lists with hand-made records and stores each as a block through the
// description manager's translator list. The Init calls run before the lists are used. A record is
// allocated from its list, added under a four-character ID and then filled in, and records refer
// to each other by these IDs: the sound's phases name the group GRP1, and the units' slots name
// WALK and BOW1. Stored returns the finished block and Save puts the mode byte in front of it.
void Save(const std::string& folder, const std::string& name, uint8_t mode, const std::string& body) {
  std::ofstream f(folder + "/" + name, std::ios::binary);
  f.put(static_cast<char>(mode));
  f << body;
}

// The block's tag comes from the list, so list must be the one the record was allocated from;
// another list would label the record as a different kind.
std::string Stored(GameDescList* list, GameDescData* record) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &out);
  info.SerializeBlock(list->GetID(), record);
  return os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  GE_SoundDescManager_Init();
  GE_ActionDescManager_Init();
  GE_ExplosionDescManager_Init();
  GE_WeaponDescManager_Init();
  GE_FactionDescManager_Init();
  GE_MoveDescManager_Init();
  GE_TerrainDescManager_Init();
  GE_UnitDescManager_Init();

  GameDescData* sound = gpSoundTypeList->AllocData(1);
  gpSoundTypeList->Add(ZVMakeID("HORN"), sound, true);
  sound->SetShortName("horn");
  const unsigned short wide[] = {'H', 0x0151, 'r', 'n', 0};
  ZVString longName(wide);
  sound->SetLongName(&longName);
  // This cast, like the other static casts of engine parts below, is unchecked: the number given
  // to AllocData must yield the part type that the cast names.
  auto* part = static_cast<SoundDesc_General_Engine*>(sound->GetEnginePart());
  for (const char* id : {"ETA0", "ETA1", "GVS0"}) {
    // The ID is passed as four single characters, so each string in the loop needs at least four.
    SoundPhase* p = part->AddPhase(ZVMakeID(id[0], id[1], id[2], id[3]));
    p->mFlags = SoundPhase::kVolume | SoundPhase::kPan;
    p->mWaveID = 3;
    // Only the ID is stored here, so the group record can be added further down.
    p->mGroup = ZVMakeID("GRP1");
    p->mVolume = 8000;
    p->mVolumeUp = 3;
    p->mVolumeDown = 2;
    p->mRange = 10001.0f;
  }
  GameDescData* group = gpSoundGroupList->AllocData(1);
  gpSoundGroupList->Add(ZVMakeID("GRP1"), group, true);
  auto* g = static_cast<SoundGroupDesc_Engine*>(group->GetEnginePart());
  g->SetMaxPlayCount(2);
  g->SetDelayBetweenPlays(250);
  g->Flags(SoundGroupDesc_Engine::kQueueable);
  GameDescData* phase = gpSoundPhaseIDList->AllocData(0);
  // This is the ID of the sound's first phase; ETA1 and GVS0 get no record of their own.
  gpSoundPhaseIDList->Add(ZVMakeID("ETA0"), phase, true);
  phase->SetShortName("Eat");

  // Here the record itself is cast, not its engine part, because the fields are reached through
  // GetStd().
  auto* action = static_cast<ActionDesc*>(gpActionTypeList->AllocData(1));
  gpActionTypeList->Add(ZVMakeID("CHOP"), action, true);
  action->SetShortName("chop");
  action->GetStd()->mIMAGID = ZVMakeID("SCHP");
  action->GetStd()->mRate = 140;
  action->GetStd()->mCompletionIMAGID = 0xFFFFFFFFu;
  action->GetStd()->mScriptCall = ScriptCallEntry(0x1002, 0, "OnChop");
  GameDescData* explosion = gpExplosionTypeList->AllocData(1);
  gpExplosionTypeList->Add(ZVMakeID("BOOM"), explosion, true);
  static_cast<ExplosionDesc_Std_Engine*>(explosion->GetEnginePart())->mValues[1] = 9;
  GameDescData* weapon = gpWeaponTypeList->AllocData(1);
  gpWeaponTypeList->Add(ZVMakeID("BOW1"), weapon, true);
  auto* w = static_cast<WeaponDesc_Std_Engine*>(weapon->GetEnginePart());
  w->mValues[0] = 3;
  w->mScriptCall = ScriptCallEntry(0, 0, "Shoot");
  GameDescData* faction = gpFactionTypeList->AllocData(0);
  gpFactionTypeList->Add(ZVMakeID("ELFS"), faction, true);
  faction->SetShortName("elves");
  GameDescData* move = gpMoveTypeList->AllocData(1);
  gpMoveTypeList->Add(ZVMakeID("WALK"), move, true);
  auto* m = static_cast<MovementDesc_Linear_Engine*>(move->GetEnginePart());
  m->mTurnRate = 4;
  m->mTurnValue = 2;
  m->mMoveRate = 4;
  m->mStepDistance = 64;
  m->mFlags = 0x21;
  GameDescData* terrainPart = gpTerrainPartList->AllocData(0);
  gpTerrainPartList->Add(ZVMakeID("GRAS"), terrainPart, true);
  static_cast<TerrainPartDesc_Engine*>(terrainPart->GetEnginePart())->mScriptCall = ScriptCallEntry(0, 0, "Step");
  GameDescData* type = gpTerrainTypeList->AllocData(0);
  gpTerrainTypeList->Add(ZVMakeID("LAND"), type, true);
  auto* t = static_cast<TerrainDesc_Engine*>(type->GetEnginePart());
  t->mTextureImage.id = 700;
  // Fills slots 0, 3, 6 and so on and leaves the others as allocated. Each entry holds its own
  // slot number and the ID of the terrain part added above, with a null pointer.
  for (int i = 0; i < TerrainDesc_Engine::kSlots; i += 3) t->mParts[i] = {static_cast<uint32_t>(i), ZVMakeID("GRAS"), nullptr};
  // Particle systems live in the unit list, which is why this record and the units below share
  // kind 10.
  GameDescData* particles = gpUnitTypeList->AllocData(GEDESC_PARTICLE_SYSTEM);
  gpUnitTypeList->Add(ZVMakeID("SMOK"), particles, true);
  auto* ps = static_cast<ParticleSystemDesc_Engine*>(particles->GetEnginePart());
  ps->mDefaultHotSpot = 2;
  ps->mInitialParticleCount = 4;
  ps->mMaxParticleCount = 40;
  ps->mProperties.emission.rate = 12.5f;
  ps->mProperties.emission.lifespan = -1;
  ps->mProperties.emission.emitterVelocity.assign(0, 0, 2);
  ps->mProperties.particle.lifetime = 900;
  ps->mProperties.particle.spin = 0.5f;
  ps->mCleanup = ScriptCallEntry(0, 0, "Puff");
  // The value is passed as a signed number, so the ID is cast; its 32 bits stay the same.
  ps->mSoundOverrides.Insert(ZVMakeID("CHOP"), static_cast<int32_t>(ZVMakeID("HORN")));
  ps->mDefaultSoundID = ZVMakeID("HORN");
  ps->ShadowType(1);

  // kind must match the record's place in the target's table, not the order in which the records
  // were made: terrain is 8 although its part was added first.
  const struct {
    const char* name;
    uint8_t kind;
    GameDescList* list;
    GameDescData* record;
  } seeds[] = {{"sound", 0, gpSoundTypeList, sound},
               {"group", 1, gpSoundGroupList, group},
               {"phase", 2, gpSoundPhaseIDList, phase},
               {"action", 3, gpActionTypeList, action},
               {"explosion", 4, gpExplosionTypeList, explosion},
               {"weapon", 5, gpWeaponTypeList, weapon},
               {"faction", 6, gpFactionTypeList, faction},
               {"movement", 7, gpMoveTypeList, move},
               {"terrain", 8, gpTerrainTypeList, type},
               {"terrainpart", 9, gpTerrainPartList, terrainPart},
               {"particlesystem", 10, gpUnitTypeList, particles}};
  // Unit descriptions of every subtype but particle systems, with slots.
  for (int32_t sub : {0, 1, 2, 3, 4, 6}) {
    GameDescData* unit = gpUnitTypeList->AllocData(sub);
    // Adding the subtype to the top byte gives each unit its own ID; subtype 6 adds 0x06000000.
    gpUnitTypeList->Add(ZVMakeID("UNT0") + (static_cast<uint32_t>(sub) << 24), unit, true);
    unit->SetShortName("unit");
    GameDescSubPart* part = unit->GetEnginePart();
    // Both a missing engine part and one that is not a unit part leave common null, so such a
    // record keeps just its short name and, for an overlay, the hot spot.
    if (CommonUnitDesc_Engine* common = part ? part->AsUnitPart() : nullptr) {
      common->mEngineFlags = 0x30;
      common->mImageID = ZVMakeID("IMG1");
      common->mSoundOverrides.Insert(ZVMakeID("CHOP"), static_cast<int32_t>(ZVMakeID("HORN")));
      common->mDefaultSoundID = ZVMakeID("HORN");
      common->ShadowType(0x41);
      common->mCleanup.SetGPLProc("Die");
      // A null slot array means there is nothing to fill. The weapon goes into slot 1, so slot 0
      // stays as allocated ahead of a used one.
      if (GameDescEntry* moves = common->MovementSlots()) moves[0] = {1, ZVMakeID("WALK"), nullptr};
      if (GameDescEntry* weapons = common->WeaponSlots()) weapons[1] = {0, ZVMakeID("BOW1"), nullptr};
    }
    // A dynamic_cast of a null part gives null, so this needs no check of its own.
    if (auto* overlay = dynamic_cast<OverlayDesc_Engine*>(part)) overlay->mDefaultHotSpot = ZVMakeID("HOT1");
    Save(folder, "unit" + std::to_string(sub), 10, Stored(gpUnitTypeList, unit));
  }

  // Both files hold the same block and differ only in the mode byte: 3 and 0x83 for the action.
  // The highest kind is 10, so the 0x80 bit is free.
  for (const auto& s : seeds) {
    const std::string block = Stored(s.list, s.record);
    Save(folder, s.name, s.kind, block);
    Save(folder, std::string(s.name) + "_desc", static_cast<uint8_t>(s.kind | 0x80), block);
  }
  return 0;
}
