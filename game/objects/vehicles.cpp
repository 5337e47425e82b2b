/*
 * Creates mobile units at once or through a guild's timed recruit, gives them start attributes and
 * a name, applies poison and healing, and saves their name and known spells. CreateVehicle checks
 * type, gold and guild room, finds a place, and then takes payment; the caller's attributes are
 * laid over those SetupAttributes took from the description. DelayedCreateVehicle pays at once but
 * makes no unit: it leaves type, flags, pending name and timer on the guild. CreateVehicle picks
 * up that pending name when called for the guild with VEHICLE_FREE_NAMED, which also makes it
 * free.
 */
#include "vehicles.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "blkheader.h"
#include "bstream.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gamesynctick.h"
#include "ge_posfinder.h"
#include "gpldispatcherhandle.h"
#include "gs_descparts.h"
#include "gs_figurecost.h"
#include "gs_messagefeed.h"
#include "gs_orderstack.h"
#include "gs_player.h"
#include "gs_recorderrors.h"
#include "gs_unitkinds.h"
#include "gs_unitnaming.h"
#include "namegeneratorimp.h"
#include "zverror.h"

namespace {

constexpr uint32_t kTagSECD = ZVMakeID("SECD");
constexpr uint32_t kAttached = 100;  // a guild's members
// Creations for this player cost nothing, whatever the flags.
constexpr int32_t kMonsterPlayer = 7;
constexpr int32_t kStringNoGold = 31;
// Stored bytes of one known spell, by record version.
constexpr int32_t kSpellBytesV1 = 8;
// Version 1 holds type and flags, 4 bytes each; version 2 adds the 4-byte tick at which the spell
// was learnt.
constexpr int32_t kSpellBytesV2 = 12;

// The vehicle description of a mobile type; null when the unit-type list
// lacks it or it describes another kind of unit.
VehicleDesc* MobileTypeDesc(uint32_t type) {
  GameDescData* desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(type) : nullptr;
  if (desc == nullptr || desc->GetSubType() != GEDESC_UNIT_ALT) return nullptr;
  // Also null when the description has no game part or one of another class, so callers need a
  // single null check.
  return dynamic_cast<VehicleDesc*>(desc->GetGamePart());
}

// Null for a missing level or an index without a player object. CreateVehicle then makes the unit
// without payment or statistics, while the delayed recruit refuses.
GS_Player* PlayerObject(GE_Level* level, int32_t player) {
  return level != nullptr ? dynamic_cast<GS_Player*>(level->GetPlayer(player)) : nullptr;
}

// The type's recruit cost; a negative one in the data costs nothing (the
// treasury never takes a negative amount).
int32_t RecruitCost(uint32_t type) {
  int32_t cost = 0;
  FigureCost(type, &cost);
  if (cost >= 0) return cost;
  WriteErrLog("Recruit cost %d of type 0x%08X taken as 0\r\n", cost, type);
  return 0;
}

// What a player is told when the treasury cannot pay.
void TellNoGold(int32_t player) {
  // The colour is set before the text it is meant for.
  GS_FeedColorChange(1, 0x8000FF00u, 0xFFu);
  GS_FeedText(&GameController::Instance()->GetInGameString(kStringNoGold), player, true);
}

// The unit is the script's one argument and must be queued before Run. Callers pass units that
// have an agent.
void RunScriptOn(const char* script, GenUnit* unit) {
  GplDispatcherHandle handle{ZVString(script)};
  handle.QueueArgument_u(unit);
  handle.Run();
}

// The ground-object types block on every other unit, themselves excepted.
bool BlockedByOthers(GenUnit* mover, GenUnit* other, uint32_t) { return other != mover; }

}  // namespace

// ---- VehicleRec

VehicleRec::VehicleRec(GE_Level* level, int32_t kind) : GSUnit(level, kind) {}
VehicleRec::~VehicleRec() = default;

// The copy has no level and belongs to the caller. The override name is carried over by hand; the
// known spells are not, so a copy starts without them.
GenUnit* VehicleRec::Copy() {
  auto* copy = new VehicleRec(nullptr, GetType());
  CopyDataTo(copy);
  copy->SetOverideName(overrideName);
  return copy;
}

// Fills the attributes from the type's description, replacing values already there except a name.
// It returns true even without a description, so the unit then lives on with no start attributes.
// Spells are appended, so a second call would list them twice.
bool VehicleRec::SetupAttributes() {
  VehicleDesc* desc = GetGSVehicleDesc();
  if (desc == nullptr) {
    // Data can give a mobile kind a description of another subtype.
    WriteErrLog("Unit %u: type 0x%08X has no vehicle description; no start attributes\r\n", GetID(), GetDescID());
    return true;
  }
  const VehicleDesc& d = *desc;
  ZVAttribList& a = mAttributes;
  a.Insert(ATTRIB_HP, d.hitPoints);
  a.Insert(ATTRIB_MaxHP, d.hitPoints);
  a.Insert(ATTRIB_SightRange, d.sightRange);
  a.Insert(ATTRIB_Gold, d.gold);
  a.Insert(ATTRIB_LevelXP, d.levelXP);
  a.Insert(ATTRIB_Speed, d.speed);
  a.Insert(ATTRIB_MinAttackRange, d.minAttackRange);
  a.Insert(ATTRIB_MaxAttackRange, d.maxAttackRange);
  a.Insert(ATTRIB_Team, 0);
  a.Insert(ATTRIB_Experience, 0);
  a.Insert(ATTRIB_Vitality, d.vitality);
  a.Insert(ATTRIB_Charisma, d.charisma);
  a.Insert(ATTRIB_Artifice, d.artifice);
  a.Insert(ATTRIB_WillPower, d.willPower);
  a.Insert(ATTRIB_Intelligence, d.intelligence);
  a.Insert(ATTRIB_Strength, d.strength);
  a.Insert(ATTRIB_MagicResistance, d.magicResistance);
  a.Insert(ATTRIB_HtoH, d.handToHand);
  a.Insert(ATTRIB_Ranged, d.ranged);
  a.Insert(ATTRIB_Parry, d.parry);
  a.Insert(ATTRIB_Dodge, d.dodge);
  a.Insert(ATTRIB_Weapon_Basic_Damage, d.weaponDamage);
  a.Insert(ATTRIB_Armor_Basic_Damage, d.armorDamage);
  a.Insert(ATTRIB_PrimaryStat, d.primaryStat);
  // The masked bits, not booleans: scripts compare them as they are.
  a.Insert(ATTRIB_NotFlaggable, d.flags & VehicleDesc::kNotFlaggable);
  a.Insert(ATTRIB_NotSpellTarget, d.flags & VehicleDesc::kNotSpellTarget);
  if ((d.flags & VehicleDesc::kWeaponPoisoned) != 0) a.Insert(ATTRIB_WeaponPoisoned, 1);

  // The value of the first entry is taken: weapons stored as 9 to 90 and 4 to 40 give index 40. An
  // empty list leaves the attribute out.
  if (d.armorList.Count() > 0) a.Insert(ATTRIB_ArmorTypeIndex, d.armorList.Begin()->second);
  if (d.weaponList.Count() > 0) a.Insert(ATTRIB_WeaponTypeIndex, d.weaponList.Begin()->second);

  // Read once, so that the start spells share the same tick.
  const int32_t now = static_cast<int32_t>(gGameSyncTick);
  for (auto it = d.spellList.Begin(); it != d.spellList.End(); ++it)
    knownSpells.push_back(KnownSpellType{static_cast<uint32_t>(it->second), now, 0});

  // A name already present wins, whether an override or components. This is what keeps a guild's
  // pending name, which CreateVehicle inserts before the set-up. Otherwise a name table is used if
  // there is one, and numbering comes last.
  int32_t components = 0;
  if (overrideName.isEmpty() && !a.Find(ATTRIB_NameComponents, &components)) {
    if (d.nameTable != 0) a.Insert(ATTRIB_NameComponents, NameGeneratorManager::Instance()->GetName(d.nameTable));
    else NameUnitByNumber();
  }
  return true;
}

// Does nothing unless the type carries kNamedByNumber, so such a unit stays without a name. A
// missing long name is passed on as an empty string.
void VehicleRec::NameUnitByNumber() {
  VehicleDesc* desc = GetGSVehicleDesc();
  if (desc == nullptr || (desc->flags & VehicleDesc::kNamedByNumber) == 0) return;
  const ZVString* longName = GetDescPtr()->GetLongName();
  GS_NameUnitByNumber(this, longName != nullptr ? *longName : ZVString());
}

void VehicleRec::DrawOverlay(GameView* view, int32_t pass) {
  if (IsVisible()) GSUnit::DrawOverlay(view, pass);
}

// The result depends on the rectangle alone: one with no width or no height counts as no overlay.
bool VehicleRec::GetOverlayEnclosingRect(ZVLRect* rect) {
  GSUnit::GetOverlayEnclosingRect(rect);
  return rect->left < rect->right && rect->top < rect->bottom;
}

// One pass changes HP by poison or by healing, never both, and poison goes first. HP is read once
// at the start and written at most once at the end, from the sum of that reading and delta.
void VehicleRec::PeriodicHPDelta(int32_t cycle, int32_t poisonInterval, int32_t healingInterval) {
  VehicleDesc* desc = GetGSVehicleDesc();
  if (desc == nullptr) return;
  const int32_t hp = GetAttribDef(ATTRIB_HP, 0);
  int32_t poison = GetAttribDef(ATTRIB_PoisonCounter, 0);
  int32_t delta = 0;
  if (hp <= 0 && poison > 0) {
    // The dead carry no poison on; nor does this pass take more from them.
    AlterAttribute(ATTRIB_PoisonCounter, 0);
    poison = 0;
  }
  bool poisoned = false;
  // An interval below 1 means every pass. Testing it first also keeps the remainder from dividing
  // by zero.
  if (poison > 0 && (poisonInterval < 1 || cycle % poisonInterval == 0)) {
    delta = -1;
    AlterAttribute(ATTRIB_PoisonCounter, poison - 1);
    poisoned = true;
  }
  if (!poisoned && hp > 0 && (desc->flags & VehicleDesc::kHeals) != 0 &&
      GetAttribDef(ATTRIB_HasEffectIllusionaryHero, 0) == 0) {
    // Scripts set the modifier and the maximum: reckoned wide.
    const int64_t rate = int64_t{healingInterval} + GetAttribDef(ATTRIB_HealingRateModifier, 0);
    // The modifier can push the rate to 0 or less: 5 with -7 gives -2, which heals on every pass.
    // As above, the test also guards the division.
    if (rate < 1 || cycle % rate == 0) {
      const int64_t max = GetAttribDef(ATTRIB_MaxHP, 0);
      // Above the maximum (after it was lowered) the unit drops to it.
      delta = int64_t{hp} + 1 <= max ? 1 : static_cast<int32_t>(std::max<int64_t>(max - hp, INT32_MIN));
    }
  }
  // The unit at its maximum has a delta of 0 and is not written. The sum is formed in 64 bits and
  // held at INT32_MIN, so an extreme maximum set by a script cannot wrap round.
  if (delta != 0) AlterAttribute(ATTRIB_HP, static_cast<int32_t>(std::max<int64_t>(int64_t{hp} + delta, INT32_MIN)));
}

// Decodes generated name components on first use and stores the result as the override name, so
// later calls return it directly. The getter therefore changes the unit.
ZVString VehicleRec::GetName() {
  int32_t components = 0;
  if (overrideName.isEmpty() && mAttributes.Find(ATTRIB_NameComponents, &components)) {
    VehicleDesc* desc = GetGSVehicleDesc();
    // A table set on the unit itself goes before the description's. With neither, the table is 0
    // and the name stays empty.
    const uint32_t table =
        static_cast<uint32_t>(GetAttribDef(ATTRIB_NameGenTable, desc != nullptr ? static_cast<int32_t>(desc->nameTable) : 0));
    if (table != 0) SetOverideName(NameGeneratorManager::Instance()->DecodeName(components, table));
  }
  return overrideName;
}

// Moves the unit to a free position near the one it was given before the base set-up runs. Returns
// 0 when there is none, which CreateVehicle takes as a refusal. Ground-object types bring their
// own blocking test; the others use the finder's default.
int32_t VehicleRec::CommonSetup(int32_t size, int32_t flags) {
  bool found = false;
  const ZVPoint at = FindBestPos(&found, GetLevel(), this, GetPos2D(), size, 0,
                                 IsReallyAGroundObject(GetDescID()) ? BlockedByOthers : nullptr);
  if (!found) return 0;
  SetPos(at);
  return GSUnit::CommonSetup(size, flags);
}

bool VehicleRec::IsReallyAGroundObject(uint32_t type) {
  return type == ZVMakeID("AVk1") || type == ZVMakeID("AVk2") || type == ZVMakeID("AVk3");
}

// Writes a sub-block of the parent: name, count, then 12 bytes for each spell. A change to this
// layout needs a new kRecordVersion and a matching branch in Unserialize.
int32_t VehicleRec::Serialize(BLKHeaderEx* parent) {
  obstream& out = *parent->Out();
  BLKHeaderEx header(out, kTagSECD, 0, kRecordVersion, 0);
  parent->AddToSubBlockCount(1);
  if (int32_t e = header.Write()) return e;
  overrideName.serialize(out);
  out.WriteLONG(static_cast<int32_t>(knownSpells.size()));
  for (const KnownSpellType& s : knownSpells) {
    out.WriteLONG(static_cast<int32_t>(s.spellType));
    out.WriteLONG(s.learnt);
    out.WriteLONG(s.flags);
  }
  if (int32_t e = out.GetError()) return e;
  // The length was unknown when the header was first written and is put in now.
  return header.CalcLengthAndReWrite();
}

// Expects a header already read, with the stream at the start of its data. The unit is not touched
// until version and count have passed; spells are then appended to those it has.
int32_t VehicleRec::Unserialize(BLKHeaderEx* header) {
  const int32_t version = header->GetVersion();
  if (version != 1 && version != 2) return kGSRecordUnknownVersion;
  ibstream& in = *header->In();
  // Kept so that the bytes used by the name and the count can be taken off the block's data size.
  const int32_t start = in.tellg();
  ZVString name;
  name.unserialize(in);
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0) return in.GetError();
  // The count must fit in what is left of the sub-block (and the stream),
  // so a bad one never makes the reader spin on entries that are not there.
  int64_t left = int64_t{header->GetDataSize()} - (int64_t{in.tellg()} - start);
  const int32_t streamLeft = BLBytesLeft(in);
  if (streamLeft >= 0) left = std::min<int64_t>(left, streamLeft);
  const int32_t entry = version == 1 ? kSpellBytesV1 : kSpellBytesV2;
  // Multiplied in 64 bits: a count of 1 << 30 at 12 bytes is about 12.9 billion, which would wrap
  // in 32 bits and could pass the check.
  if (count < 0 || int64_t{count} * entry > left) {
    in.SetError(kBStreamErrEOF);
    return in.GetError();
  }
  SetOverideName(name);
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = 0, learnt = 0, flags = 0;
    in.ReadLONG(&type);
    // Version 1 has no tick, so learnt stays 0.
    if (version == 2) in.ReadLONG(&learnt);
    in.ReadLONG(&flags);
    // A failed read ends the loop before the half-read entry is added; the entries before it stay.
    if (in.GetError() != 0) break;
    knownSpells.push_back(KnownSpellType{static_cast<uint32_t>(type), learnt, flags});
  }
  return in.GetError();
}

// ---- creation

VehicleRec* NewVehicleObject(GE_Level* level) { return new VehicleRec(level); }

int32_t VehicleRecruitDelay(const VehicleDesc& desc) { return desc.extraValue; }

// Returns null when refused: unknown type, too little gold, full guild or no free place. The first
// three are checked before anything is allocated, and gold is spent after the last, so no refusal
// costs anything.
VehicleRec* CreateVehicle(GE_Level* level, uint32_t type, uint32_t imageArg, ZVPoint position, int32_t player,
                          int32_t flags, int32_t size, const ZVAttribList& attributes, uint32_t guild) {
  // Commands and scripts name the type: an unknown one makes nothing.
  if (level == nullptr || MobileTypeDesc(type) == nullptr) {
    WriteErrLog("CreateVehicle: type 0x%08X is no mobile type\r\n", type);
    return nullptr;
  }
  int32_t cost = 0;
  if ((flags & (VEHICLE_FREE_NAMED | VEHICLE_FREE)) == 0) cost = RecruitCost(type);
  if (player == kMonsterPlayer) cost = 0;

  GS_Player* owner = PlayerObject(level, player);
  // A guild id of 0 means none. The member limit is checked for buildings alone, while any unit
  // found can take the recruit into its container.
  GenUnit* guildUnit = guild != 0 ? level->FindUnitID(guild) : nullptr;
  auto* building = guildUnit != nullptr && guildUnit->GetType() == GEUNIT_KIND_BUILDING
                       ? dynamic_cast<BuildingRec*>(guildUnit)
                       : nullptr;

  // Without a player object there is no treasury to ask, so the creation goes on unpaid. A cost of
  // 0 passes for any balance that is not negative.
  if (owner != nullptr && owner->Balance(ATTRIB_TotalGold) < cost) {
    TellNoGold(player);
    return nullptr;
  }
  if (building != nullptr && building->HasMaxMembers()) return nullptr;

  auto* unit = dynamic_cast<VehicleRec*>(level->AllocUnit(GEUNIT_KIND_VEHICLE, type, 0, imageArg, position, player, 0));
  if (unit == nullptr) return nullptr;
  if (!unit->CommonSetup(size, flags)) {
    // Never born: the engine's removal alone, so no death is counted or
    // announced for it.
    unit->IsoGenUnit::Dealloc();
    return nullptr;
  }

  if (guildUnit != nullptr) {
    guildUnit->UnitContainers().Add(unit, guildUnit, kAttached);
    const int32_t pending = guildUnit->GetAttribDef(ATTRIB_PendingUnitName, 0);
    // Must come before SetupData: the name is picked there if no components are present, and this
    // one would then come too late to prevent it.
    if ((flags & VEHICLE_FREE_NAMED) != 0 && pending != 0) unit->Attributes().Insert(ATTRIB_NameComponents, pending);
  }

  if (owner != nullptr) {
    // Whatever is paid for is counted through HeroRecruited; a henchman that cost nothing is
    // counted as spawned, and other free units are not counted here.
    if (cost != 0) {
      owner->Spend(ATTRIB_TotalGold, cost);
      owner->GetStats().HeroRecruited(cost, type);
    } else if (UnitIsHenchman(unit)) {
      owner->GetStats().HenchmanSpawned(type);
    }
  }

  unit->SetupData(false);
  // After the set-up, so that the caller's values replace the description's: a given HP of 7 wins
  // over 30.
  unit->Attributes().Insert(attributes);
  unit->SetPos(unit->GetPos());

  GameController* controller = GameController::Instance();
  const uint32_t playerIndex = static_cast<uint32_t>(player);
  if (owner != nullptr) controller->ObjectChanged(playerIndex, STATE_CHANGE_PLAYER, ATTRIB_SC_HERO_COUNT_CHANGED, 0);

  if ((flags & VEHICLE_GENERATE_ATTRIBUTES) != 0) {
    // An agent id of 0 means there is no agent to hand to the script.
    if (unit->GetAttribDef(ATTRIB_AgentID, 0) != 0) RunScriptOn("Generate_Character_Attributes", unit);
    else WriteErrLog("CreateVehicle: unit %u of type 0x%08X has no script; attributes not generated\r\n", unit->GetID(), type);
  }

  if (guild != 0) controller->ObjectChanged(guild, STATE_CHANGE_UNIT, ATTRIB_SC_CHILD_CREATED, unit->GetID());
  // Announced last, when place, attributes and guild membership are settled.
  controller->ObjectChanged(playerIndex, STATE_CHANGE_PLAYER, ATTRIB_SC_UNIT_CREATED, unit->GetID());
  return unit;
}

// Starts a recruit on a guild without making the unit. Each refusal returns before gold is spent
// or the guild is changed.
void DelayedCreateVehicle(GE_Level* level, uint32_t type, uint32_t, ZVPoint, int32_t player, int32_t flags, int32_t,
                          const ZVAttribList&, uint32_t guild) {
  if (level == nullptr) return;
  auto* g = dynamic_cast<BuildingRec*>(level->FindUnitID(guild));
  if (g == nullptr) return;
  // A delay other than 0 means a recruit is already running, so a second command can neither
  // charge again nor overwrite its type.
  if (g->GetAttribDef(ATTRIB_ButtonDelayTime, 0) != 0 || g->HasMaxMembers()) return;
  // Checked before anything is spent: the command names both.
  const VehicleDesc* desc = MobileTypeDesc(type);
  GS_Player* owner = PlayerObject(level, player);
  if (desc == nullptr || owner == nullptr) {
    WriteErrLog("DelayedCreateVehicle: type 0x%08X or player %d unknown; no recruit\r\n", type, player);
    return;
  }
  // The free flags are not looked at here: the price is paid now, and the flags are stored for the
  // creation.
  const int32_t cost = RecruitCost(type);
  if (owner->Balance(ATTRIB_TotalGold) < cost) {
    TellNoGold(player);
    return;
  }
  if (cost != 0) {
    owner->Spend(ATTRIB_TotalGold, cost);
    GameController::Instance()->ObjectChanged(static_cast<uint32_t>(player), STATE_CHANGE_PLAYER,
                                              ATTRIB_SC_HERO_COUNT_CHANGED, 0);
    owner->GetStats().HeroRecruited(cost, type);
  }

  // The dead still hold places: with a limit of 2, none living and two dead make 2, so one
  // gravestone is dismissed. With one dead there is room and none is touched.
  if (g->GetNumMembers(0) + g->GetNumDeadMembers(0) >= g->GetMaxMembers()) {
    // The gravestone of the least valuable dead member makes room.
    if (GenUnit* dead = g->GetLeastValuableDeadUnit()) RunScriptOn("Unit_Dismiss_Gravestone_fast", dead);
  }

  g->Attributes().Insert(ATTRIB_RecruitType, static_cast<int32_t>(type));
  g->Attributes().Insert(ATTRIB_RecruitFlags, flags);
  // The name is chosen now and kept on the guild. Types without a table leave the attribute as it
  // is.
  if (desc->nameTable != 0)
    g->Attributes().Insert(ATTRIB_PendingUnitName, NameGeneratorManager::Instance()->GetName(desc->nameTable));
  g->AlterAttribute(ATTRIB_ButtonStartTime, static_cast<int32_t>(gGameSyncTick));
  g->AlterAttribute(ATTRIB_ButtonDelayTime, VehicleRecruitDelay(*desc));
  // Given last, when the guild already holds the type, flags and delay of this recruit; the order
  // waits for that same delay.
  GS_OrderProcessor::Instance()->GiveOrder_DelayedRecruit(g);
}
