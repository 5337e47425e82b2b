// The spell built-ins: a mobile unit's known spells with their recharge
// times around the engine's perform-action built-in, and the spell units
// and speed trails spell scripts put into the world.
//
// A known spell's record keeps the tick of its last cast (or learning) and
// the ticks it must wait after it; it is ready once that many ticks have
// passed, counted unsigned so the tick's wrap-around changes nothing.

#include <list>

#include "actiondesc.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "ge_unit.h"
#include "gplagentref.h"
#include "gplexception.h"
#include "gpldispatcherhandle.h"
#include "gs_builtins.h"
#include "gs_descparts.h"
#include "gs_orderprocs.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "projectfunctions.h"

namespace {

constexpr int32_t kSpellUnitList = 1;
constexpr uint32_t kSpellUnitImageSet = 80;
// Each clone is a unit of its own: a longer trail would only fill the level.
constexpr int32_t kMaxClones = 100;

// A spell: an action description with its game part; null when the list
// has no such name or the action is no spell.
struct Spell {
  GameDescData* desc = nullptr;
  Game_ActionDesc* numbers = nullptr;
};
Spell SpellOf(GameDescData* desc) {
  auto* numbers = desc ? dynamic_cast<Game_ActionDesc*>(desc->GetGamePart()) : nullptr;
  return numbers ? Spell{desc, numbers} : Spell{};
}
Spell FindSpell(const ZVString& name) { return SpellOf(gpActionTypeList ? gpActionTypeList->FindName(name) : nullptr); }
Spell FindSpell(uint32_t id) { return SpellOf(gpActionTypeList ? gpActionTypeList->Find(id) : nullptr); }

// The known spells of the mobile unit in cell index; a reference without
// unit, or a unit that knows no spells, is a line -1 error.
VehicleRec& Caster(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, index, builtin);
  if (unit == nullptr) GE_RaiseLine1("%s() was given an agent without a unit", builtin);
  auto* mobile = dynamic_cast<VehicleRec*>(unit);
  if (mobile == nullptr) GE_RaiseLine1("%s() was given a unit that cannot know spells", builtin);
  return *mobile;
}

KnownSpellType* FindKnown(VehicleRec& unit, uint32_t spell) {
  for (KnownSpellType& known : unit.GetKnownSpells())
    if (known.spellType == spell) return &known;
  return nullptr;
}

// The record's flags hold the ticks to wait after the last cast.
bool IsReady(const KnownSpellType& known) {
  return gGameSyncTick - static_cast<uint32_t>(known.learnt) >= static_cast<uint32_t>(known.flags);
}

bool LevelSuffices(GenUnit& unit, const Game_ActionDesc& numbers) {
  return numbers.characterLevel <= unit.GetAttribDef(ATTRIB_ExperienceLevel, 0);
}

// Whether the availability script, when there is one, accepts the spell
// for the unit.
bool ScriptAccepts(GenUnit& unit, const Game_ActionDesc& numbers) {
  if (numbers.conditionScript.isEmpty()) return true;
  GplDispatcherHandle script{numbers.conditionScript};
  script.QueueArgument_u(&unit);
  script.Run();
  return script.GetReturnValue() != 0;
}

// The unit of the agent in cell index; without one, "<builtin>(): Invalid
// unit " at the current line.
GSUnit& TrailUnit(GTMArgumentReference& cells, int32_t index, const char* builtin) {
  auto* unit = dynamic_cast<GSUnit*>(GE_ArgUnitOrNull(cells, index, builtin));
  if (unit == nullptr) throw GplException("%s(): Invalid unit ", builtin);
  return *unit;
}

}  // namespace

void LearnSpell(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString name = GE_ArgString(cells, 2, "LearnSpell");
  const Spell spell = FindSpell(name);
  if (spell.desc == nullptr) throw GplException("Couldn't find spell %s to learn", GplUtf8(name).c_str());
  VehicleRec& unit = Caster(cells, 1, "LearnSpell");
  if (FindKnown(unit, spell.desc->GetID()) != nullptr) return;
  unit.GetKnownSpells().push_back({spell.desc->GetID(), static_cast<int32_t>(gGameSyncTick), 0});
}

void ForgetSpell(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString name = GE_ArgString(cells, 2, "ForgetSpell");
  const Spell spell = FindSpell(name);
  if (spell.desc == nullptr) throw GplException("Couldn't find spell %s to forget", GplUtf8(name).c_str());
  const uint32_t id = spell.desc->GetID();
  Caster(cells, 1, "ForgetSpell").GetKnownSpells().remove_if([id](const KnownSpellType& k) {
    return k.spellType == id;
  });
}

void IsSpellAvailable(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString name = GE_ArgString(cells, 2, "IsSpellAvailable");
  const bool anyTime = GE_ArgCount(cells) >= 3 && GE_ArgInt(cells, 3, "IsSpellAvailable") != 0;
  const Spell spell = FindSpell(name);
  if (spell.desc == nullptr) throw GplException("IsSpellAvailable() couldn't find spell %s", GplUtf8(name).c_str());
  VehicleRec& unit = Caster(cells, 1, "IsSpellAvailable");
  const KnownSpellType* known = FindKnown(unit, spell.desc->GetID());
  GE_SetResultBool(cells, known != nullptr && LevelSuffices(unit, *spell.numbers) && (anyTime || IsReady(*known)));
}

void GetBestSpell(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  VehicleRec& unit = Caster(cells, 1, "GetBestSpell");
  const int32_t kind = GE_ArgInt(cells, 2, "GetBestSpell");
  const GameDescData* best = nullptr;
  int32_t bestRank = 0;
  // The availability script may change the list: walk a copy.
  const std::list<KnownSpellType> known = unit.GetKnownSpells();
  for (const KnownSpellType& record : known) {
    const Spell spell = FindSpell(record.spellType);
    if (spell.desc == nullptr) continue;
    const Game_ActionDesc& n = *spell.numbers;
    if (n.spellKind != kind || !IsReady(record) || !LevelSuffices(unit, n) || n.spellRank <= bestRank) continue;
    if (!ScriptAccepts(unit, n)) continue;
    best = spell.desc;
    bestRank = n.spellRank;
  }
  GE_Result(cells).asSTRING() = best ? best->GetShortNameString() : ZVString("NOTHING");
}

void CastSpell(GTMArgumentReference& cells, GplTapeMachine* machine, GplTapeStore* tape) {
  const ZVString name = GE_ArgString(cells, 2, "CastSpell");
  const Spell spell = FindSpell(name);
  if (spell.desc == nullptr) throw GplException("Couldn't cast spell %s", GplUtf8(name).c_str());
  KnownSpellType* known = FindKnown(Caster(cells, 1, "CastSpell"), spell.desc->GetID());
  if (known == nullptr) return;
  known->flags = spell.numbers->timeoutDuration;
  known->learnt = static_cast<int32_t>(gGameSyncTick);
  PerformAction(cells, machine, tape);
}

void GetSpellAttribute(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString name = GE_ArgString(cells, 1, "GetSpellAttribute");
  const ZVString attribute = GE_ArgString(cells, 2, "GetSpellAttribute");
  const Spell spell = FindSpell(name);
  if (spell.desc == nullptr) throw GplException("GetSpellAttribute() couldn't find spell %s", GplUtf8(name).c_str());
  const Game_ActionDesc& n = *spell.numbers;
  int32_t value = 0;
  if (GE_KeywordIs(attribute, "effector_duration")) value = n.effectorDuration;
  else if (GE_KeywordIs(attribute, "timeout_duration")) value = n.timeoutDuration;
  else if (GE_KeywordIs(attribute, "character_level")) value = n.characterLevel;
  else if (GE_KeywordIs(attribute, "spell_rank")) value = n.spellRank;
  else throw GplException("GetSpellAttribute():Descriptor value %s not found", GplUtf8(attribute).c_str());
  GE_SetResultInt(cells, value);
}

void CreateSpellUnit(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* caster = GE_ArgUnitOrNull(cells, 1, "CreateSpellUnit");
  const ZVString type = GE_ArgString(cells, 2, "CreateSpellUnit");
  GameDescData* desc = gpUnitTypeList ? gpUnitTypeList->FindName(type) : nullptr;
  GenUnit* target = GE_ArgUnitOrNull(cells, 3, "CreateSpellUnit");
  if (target == nullptr) return;
  if (desc == nullptr)
    throw GplException("CreateSpellUnit() could not make unit of type %s (could not find description) ",
                       GplUtf8(type).c_str());
  const int32_t subtype = desc->GetSubType();
  if (subtype != GEDESC_UNIT_ALT && subtype != GEDESC_OVERLAY && subtype != GEDESC_PARTICLE_SYSTEM)
    throw GplException("CreateSpellUnit() could not make unit of type %s (not a vehicle) ", GplUtf8(type).c_str());
  // The new unit is the caster's player's.
  if (caster == nullptr) GE_RaiseLine1("CreateSpellUnit() was given a caster without a unit");
  GE_Level* level = GS_ClientLevel();
  if (level == nullptr) return;
  netVec3 at;
  target->GetIncomingMissileTarget(desc, &at);
  GenUnit* unit = level->AllocUnit(kSpellUnitList, desc->GetID(), 0, kSpellUnitImageSet, at, caster->GetPlayer(), 0);
  if (unit == nullptr) return;
  if (subtype != GEDESC_PARTICLE_SYSTEM) GiveBeginSpellOrder(unit);
  if (CommonUnitDesc_Engine* engine = unit->GetEngineDescPtr()) engine->mCleanup.DoGPLCall(unit, target);
}

void SetSpellUnitTimeout(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, 1, "SetSpellUnitTimeout");
  const int32_t ticks = GE_ArgInt(cells, 2, "SetSpellUnitTimeout");
  if (unit != nullptr) GiveEndSpellOrder(unit, ticks);
}

void TurnOnSpeedTrail(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit& unit = TrailUnit(cells, 1, "TurnOnSpeedTrail");
  const int32_t count = GE_ArgInt(cells, 2, "TurnOnSpeedTrail");
  const int32_t rate = GE_ArgCount(cells) >= 3 ? GE_ArgInt(cells, 3, "TurnOnSpeedTrail") : 0;
  if (count > kMaxClones) GE_RaiseLine1("TurnOnSpeedTrail() was given %d clones, more than %d", count, kMaxClones);
  unit.CreateClones(count, rate);
}

void TurnOffSpeedTrail(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  TrailUnit(cells, 1, "TurnOffSpeedTrail").DeleteClones();
}

void HasSpeedTrail(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultBool(cells, TrailUnit(cells, 1, "HasSpeedTrail").HasClones());
}
