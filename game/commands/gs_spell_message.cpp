// Player spells (1009): the caster's placeholder marks the spot at once;
// on the command's frame the spell makes its spell unit, starts its effect
// script on the target or makes an illusion of the target, and is paid only
// when it took effect. The price is the spell table's, never the message's.
#include <cstdint>
#include <cstring>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "gs_commandmessages.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_interfaceservices.h"
#include "gs_messagefeed.h"
#include "gs_messagemanager.h"
#include "gs_orderprocs.h"
#include "gs_player.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "obj_container.h"
#include "order_animate.h"
#include "rgsrnd.h"
#include "spellscontroller.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kRefusalColour = 0x8000FF00u;
constexpr int32_t kStringTooPoor = 34;
constexpr int32_t kStringMirror = 42;
constexpr int32_t kStringIllusionName = 71;

constexpr int32_t kMobileKind = 1;
constexpr uint32_t kSpellUnitImageSet = 80;
constexpr uint32_t kIllusionType = ZVMakeID("CVC1");
constexpr uint32_t kIllusionImageSet = 8;
constexpr int32_t kIllusionInfo = 128;
constexpr uint32_t kIllusionDisplaySet = 8;
constexpr uint32_t kIllusionLink = 100;  // the target's illusions, linked both ways
// The illusion lands up to a cell and a half from its original, more
// often beyond it than before it: 0..95 less 32.
constexpr int32_t kIllusionSpread = 96;
constexpr int32_t kIllusionShift = 32;

constexpr uint32_t kSuperCharge = ZVMakeID("Sp15");
constexpr uint32_t kIllusion = ZVMakeID("Sp24");

// When a spell on a target is withdrawn because it would change nothing.
enum class Withdraw { kNever, kWhileSet, kAtFullHealth, kWhenDead };

struct TargetSpell {
  uint32_t spell;
  Withdraw when;
  uint32_t attribute;  // for kWhileSet
  const char* script;  // null for the illusion
};

const TargetSpell kTargetSpells[] = {
    {ZVMakeID("Sp11"), Withdraw::kWhileSet, ATTRIB_HasEffectInvisibility, "Invisibility_Begin"},
    {ZVMakeID("Sp12"), Withdraw::kNever, 0, "Lightning_Bolt_Hit"},
    {ZVMakeID("Sp13"), Withdraw::kWhileSet, ATTRIB_HasEffectAntiMagic, "Anti_Magic_Shield_Begin"},
    {ZVMakeID("Sp16"), Withdraw::kAtFullHealth, 0, "Agrela_Heal_Effect"},
    {ZVMakeID("Sp17"), Withdraw::kWhileSet, ATTRIB_HasEffectBlessing, "Blessing_Begin"},
    {ZVMakeID("Sp18"), Withdraw::kNever, 0, "Resurrection_Begin"},
    {ZVMakeID("Sp19"), Withdraw::kWhileSet, ATTRIB_HasEffectStoneSkin, "Dauros_Stone_Skin_Begin"},
    {ZVMakeID("Sp20"), Withdraw::kWhileSet, ATTRIB_HasEffectPetrify, "Petrify_Begin"},
    {ZVMakeID("Sp21"), Withdraw::kWhileSet, ATTRIB_HasEffectVigilance, "Vigilance_Begin"},
    {ZVMakeID("Sp22"), Withdraw::kAtFullHealth, 0, "Fervus_Heal_Effect"},
    {ZVMakeID("Sp23"), Withdraw::kWhileSet, ATTRIB_HasEffectVines, "Vines_Begin"},
    {kIllusion, Withdraw::kWhenDead, 0, nullptr},
    {ZVMakeID("Sp25"), Withdraw::kWhileSet, ATTRIB_HasEffectAnimateBones, "Animate_Bones_Effect"},
    {ZVMakeID("Sp26"), Withdraw::kWhileSet, ATTRIB_HasEffectWither, "Wither_Begin"},
    {ZVMakeID("Sp27"), Withdraw::kNever, 0, "Reanimate_Begin"},
    {ZVMakeID("Sp28"), Withdraw::kWhileSet, ATTRIB_HasEffectWingedFeet, "Winged_Feet_Begin"},
    {ZVMakeID("Sp30"), Withdraw::kNever, 0, "Fire_Strike_Hit"},
};

void RunScriptOn(const char* name, GenUnit* unit) {
  GplDispatcherHandle script{ZVString(name)};
  script.QueueArgument_u(unit);
  script.Run();
}

void FeedRefusal(int32_t number, int32_t player) {
  GS_FeedColorChange(1, kRefusalColour, 0xFFu);
  GS_FeedText(&GameController::Instance()->GetInGameString(number), player, true);
}

// The sight a spell unit gets: a building-form game part keeps it bit for
// bit in the cost multiplier's place.
int32_t SpellUnitSight(GenUnit* unit) {
  const GameDescData* desc = unit->GetDescPtr();
  const GameDescSubPart* part = desc != nullptr ? desc->GetGamePart() : nullptr;
  if (const auto* building = dynamic_cast<const BuildingDesc*>(part)) {
    int32_t sight = 0;
    static_assert(sizeof sight == sizeof building->costFactor);
    std::memcpy(&sight, &building->costFactor, sizeof sight);
    return sight;
  }
  if (const auto* mobile = dynamic_cast<const VehicleDesc*>(part)) return mobile->sightRange;
  return 0;
}

// Step by step "Sp15": false when withdrawn.
bool SuperCharge(int32_t player) {
  GenUnit* palace = GameController::Instance()->GetPalace(player);
  if (palace == nullptr || palace->GetAttribDef(ATTRIB_SuperChargeActive, 0) != 0) return false;
  palace->AlterAttribute(ATTRIB_SuperChargeBeginTime, static_cast<int32_t>(gGameSyncTick));
  RunScriptOn("SuperCharge_Begin", palace);
  return true;
}

// False when the unit cannot be made (a type the data does not describe):
// then nothing was cast.
bool MakeSpellUnit(GE_Level* level, uint32_t type, int32_t player, ZVPoint at, GenUnit* target) {
  GenUnit* unit = level->AllocUnit(kMobileKind, type, 0, kSpellUnitImageSet, at, player, 0);
  if (unit == nullptr) return false;
  unit->Attributes().Insert(ATTRIB_SightRange, SpellUnitSight(unit));
  unit->SetPos(unit->GetPos());
  if (CommonUnitDesc_Engine* engine = unit->GetEngineDescPtr()) engine->mCleanup.DoGPLCall(unit, target);
  GiveBeginSpellOrder(unit);
  return true;
}

// A copy of the target for the target's owner, near it; false (and no
// unit left behind) when none can be made or placed.
bool MakeIllusion(GE_Level* level, GenUnit* target) {
  GenUnit* made = level->AllocUnit(kMobileKind, kIllusionType, 0, kIllusionImageSet, target->GetPos2D(),
                                   target->GetPlayer(), kIllusionInfo);
  auto* illusion = dynamic_cast<GSUnit*>(made);
  if (illusion == nullptr) {
    if (made != nullptr) made->Dealloc();
    return false;
  }
  GenUnit* reference = target;
  if ((target->GetFlags() & GEUNIT_HIDDEN) != 0) {
    // Inside a building: the illusion comes out beside the building.
    if (GenUnit* parent = target->GetParentID_Deref()) reference = parent;
  }
  illusion->ChangeType(target->GetDescID(), true);

  // Both draws happen on every machine, placed or not.
  const int32_t dx = RGSRnd().RandomN(kIllusionSpread) - kIllusionShift;
  const int32_t dy = RGSRnd().RandomN(kIllusionSpread) - kIllusionShift;
  const ZVPoint near = reference->GetPos2D();
  bool found = false;
  const ZVPoint free = FindBestPos(&found, level, illusion, ZVPoint{near.x + dx, near.y + dy}, 0, 0, nullptr);
  if (!found) {
    illusion->Dealloc();
    return false;
  }
  illusion->SetPos(free);

  const int32_t maxHP = target->GetAttribDef(ATTRIB_MaxHP, illusion->GetAttribDef(ATTRIB_MaxHP, 0));
  illusion->Attributes().Insert(ATTRIB_MaxHP, maxHP);
  illusion->Attributes().Insert(ATTRIB_HP, maxHP);

  const GameDescData* desc = illusion->GetDescPtr();
  const ZVString* longName = desc != nullptr ? desc->GetLongName() : nullptr;
  const ZVString& format = GameController::Instance()->GetInGameString(kStringIllusionName);
  illusion->SetOverideName(GS_FormatString(format, {longName != nullptr ? *longName : ZVString()}));

  GiveAnimateOrder(illusion, kIllusionDisplaySet, 0, 0, 0, 0);
  illusion->Attributes().Insert(ATTRIB_HasEffectIllusionaryHero, 1);
  target->UnitContainers().Add(illusion, target, kIllusionLink);
  return true;
}

// The spells aimed at a unit: false when withdrawn.
bool CastOnTarget(GE_Level* level, uint32_t spell, int32_t player, GenUnit* target) {
  if (target->GetAttribDef(ATTRIB_HasEffectMagicMirror, 0) != 0) {
    FeedRefusal(kStringMirror, player);
    return false;
  }
  for (const TargetSpell& entry : kTargetSpells) {
    if (entry.spell != spell) continue;
    const int32_t hp = target->GetAttribDef(ATTRIB_HP, 0);
    switch (entry.when) {
      case Withdraw::kNever: break;
      case Withdraw::kWhileSet:
        if (target->GetAttribDef(entry.attribute, 0) != 0) return false;
        break;
      case Withdraw::kAtFullHealth:
        if (hp >= target->GetAttribDef(ATTRIB_MaxHP, 0)) return false;
        break;
      case Withdraw::kWhenDead:
        if (hp <= 0) return false;
        break;
    }
    if (entry.script == nullptr) return MakeIllusion(level, target);
    RunScriptOn(entry.script, target);
    return true;
  }
  // A spell without an effect on units is still paid.
  return true;
}

// The spells the cursor lets go only within the casting range of the
// caster's wizard buildings: at the target unit when there is one, else at
// the point.
bool IsRangedSpell(uint32_t spell) {
  for (const char* id : {"Sp10", "Sp11", "Sp12", "Sp13", "Sp14"})
    if (spell == ZVMakeID(id[0], id[1], id[2], id[3])) return true;
  return false;
}

// Why the caster may not cast this, or null. A caster who is not in the
// game is left to DoPlayerCastSpell, which drops the command.
const char* SpellRefusal(PlayerSpellMessage& spell) {
  GE_Level* level = GS_ServerLevel();
  auto* caster = level != nullptr ? dynamic_cast<GS_Player*>(level->GetPlayer(spell.GetPlayerID())) : nullptr;
  if (caster == nullptr) return nullptr;
  if (!caster->CanCast(spell.GetID())) return "the spell is not granted by the player's buildings";
  if (!IsRangedSpell(spell.GetID())) return nullptr;
  const GenUnit* target = spell.GetTargetID() != 0 ? level->FindUnitID(spell.GetTargetID()) : nullptr;
  const ZVPoint at = target != nullptr ? target->GetPos2D() : ZVPoint{spell.GetX(), spell.GetY()};
  if (!IsSpellWithinBounds(at, spell.GetPlayerID())) return "out of casting range";
  return nullptr;
}

}  // namespace

uint32_t GetSpellUnitType(uint32_t spell, GenUnit* target) {
  const bool building = target != nullptr && target->IsBuilding(false);
  if (spell == ZVMakeID("Sp10")) return ZVMakeID("WVA1");
  if (spell == ZVMakeID("Sp12")) return building ? ZVMakeID("WVC1") : 0;
  if (spell == ZVMakeID("Sp14")) return ZVMakeID("WVE1");
  if (spell == ZVMakeID("Sp29")) return ZVMakeID("DVB1");
  if (spell == ZVMakeID("Sp30")) return building ? ZVMakeID("SVA1") : 0;
  if (spell == ZVMakeID("Sp31")) return ZVMakeID("SVB1");
  return 0;
}

void SendPlayerSpell(int32_t spell, int32_t player, int32_t x, int32_t y, uint32_t targetID, int32_t cost) {
  GE_Level* level = GS_ServerLevel();
  const uint32_t placeholder = level != nullptr ? CreatePlaceholderSpell(level, ZVPoint{x, y}) : 0;
  GSMessageManager::Instance()->SendMessage(
      new PlayerSpellMessage(static_cast<uint32_t>(spell), placeholder, player, x, y, targetID, cost));
}

void DoPlayerCastSpell(uint32_t spell, uint32_t placeholderID, int32_t player, int32_t x, int32_t y,
                       uint32_t targetID, int32_t cost) {
  GE_Level* level = GS_ServerLevel();
  if (level == nullptr) return;
  DropLocalPlaceholder(level, placeholderID, player);
  auto* caster = dynamic_cast<GS_Player*>(level->GetPlayer(player));
  if (caster == nullptr) {
    WriteErrLog("Spell of player %d, who is not in the game, dropped\r\n", static_cast<int>(player));
    return;
  }
  GenUnit* target = level->FindUnitID(targetID);
  const uint32_t spellUnit = GetSpellUnitType(spell, target);

  if (caster->Balance(ATTRIB_TotalGold) < cost) {
    FeedRefusal(kStringTooPoor, player);
    return;
  }
  bool cast = true;
  if (spell == kSuperCharge)
    cast = SuperCharge(player);
  else if (spellUnit != 0)
    // Made even when the target is gone: the spell unit seeks its own. One
    // that cannot be made is not paid for.
    cast = MakeSpellUnit(level, spellUnit, player, ZVPoint{x, y}, target);
  else if (target == nullptr)
    cast = false;
  else
    cast = CastOnTarget(level, spell, player, target);

  if (cast && cost > 0 && caster->Spend(ATTRIB_TotalGold, cost)) caster->GetStats().SpellCast(cost);
}

void GSMessageManager::DecodePlayerSpellMessage(UseCountedHandle<Message> message) {
  auto* spell = dynamic_cast<PlayerSpellMessage*>(&*message);
  if (spell == nullptr) return;
  if (!SentByPlayer(spell->GetPlayerID(), "Spell")) return;
  // The table decides the price; a spell it does not list is no spell.
  const SPELL_ENTRY* entry = SpellsController::GetSpellEntry(spell->GetID());
  if (entry == nullptr || entry->spellID != spell->GetID()) {
    WriteErrLog("Spell 0x%08X of player %d is not in the spell table; refused\r\n", spell->GetID(),
                static_cast<int>(spell->GetPlayerID()));
    if (GE_Level* current = GS_ServerLevel()) DropLocalPlaceholder(current, spell->GetPlaceholderID(), spell->GetPlayerID());
    return;
  }
  // What the spell cursor lets a player aim is what a message may cast:
  // a spell the player's buildings grant, and the wizards' spells only
  // within their casting range.
  if (const char* why = SpellRefusal(*spell)) {
    GS_LogRefusedCommand("Spell", spell->GetPlayerID(), why);
    if (GE_Level* current = GS_ServerLevel()) DropLocalPlaceholder(current, spell->GetPlaceholderID(), spell->GetPlayerID());
    return;
  }
  DoPlayerCastSpell(spell->GetID(), spell->GetPlaceholderID(), spell->GetPlayerID(), spell->GetX(), spell->GetY(),
                    spell->GetTargetID(), entry->cost);
}
