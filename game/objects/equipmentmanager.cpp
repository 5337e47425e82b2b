/*
 * Turns a vehicle unit's weapon and armour into display names, bonuses and picture numbers. The
 * constructor loads a name table and picture number per equipment kind; the public getters then
 * pass their side's description list, attributes and maps to shared helpers. Each helper first
 * finds the vehicle description, then takes the kind from the first entry of the list. One shared
 * instance owns the tables from the first Instance call until DeleteInstance.
 */
#include "equipmentmanager.h"

#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gs_descparts.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {
// What the name falls back to when a unit has no weapon (armour), or its
// kind has no name table.
constexpr int32_t kNoWeaponString = 350;
constexpr int32_t kNoArmorString = 322;

struct KindRow {
  int32_t kind;
  uint32_t table;
  int32_t picture;  // 0: none
};

// Each row ties an equipment kind to its name table and picture; the row order carries no meaning,
// since the constructor files them by kind.
constexpr KindRow kArmorRows[] = {
    {0, ZVMakeID("EN14"), 0}, {1, ZVMakeID("EN02"), 1000}, {2, ZVMakeID("EN03"), 1001}, {3, ZVMakeID("EN04"), 1002}, {4, ZVMakeID("EN01"), 1003},
};
constexpr KindRow kWeaponRows[] = {
    {0, ZVMakeID("EN15"), 0},    {1, ZVMakeID("EN06"), 1006}, {2, ZVMakeID("EN07"), 1007}, {3, ZVMakeID("EN08"), 1008}, {4, ZVMakeID("EN09"), 1009},
    {5, ZVMakeID("EN10"), 1005}, {6, ZVMakeID("EN11"), 1012}, {7, ZVMakeID("EN12"), 1010}, {8, ZVMakeID("EN13"), 1011}, {9, ZVMakeID("EN05"), 1004},
};

std::unique_ptr<EquipmentManager>& ManagerSlot() {
  static std::unique_ptr<EquipmentManager> manager;
  return manager;
}

// One side of the equipment: its list in the description, its tables and
// its attributes.
struct Side {
  // A pointer to member lets the same code read either the weapon or the armour list of whichever
  // description it is given.
  ZVAttribList VehicleDesc::*list;
  std::map<int32_t, ZVStrTbl*> const* names;
  uint32_t structBonus;
  uint32_t basicDamage;
  uint32_t magicBonus;
  int32_t noneString;
};

// The vehicle description of a mobile unit; null for anything else.
VehicleDesc* MobileDesc(GenUnit* unit) {
  // The cast also covers a null unit, which yields a null description, so the callers need no
  // check of their own.
  auto* gs = dynamic_cast<GSUnit*>(unit);
  if (gs == nullptr || !gs->IsVehicle()) return nullptr;
  return gs->GetGSVehicleDesc();
}

// The kind of the first (lowest key) entry; false when the list is empty.
bool KindOf(const ZVAttribList& list, int32_t* kind) {
  if (list.Count() == 0) return false;
  *kind = list.Begin()->second;
  return true;
}

// Sums as the attributes do: 32-bit wrap-around, never an overflow.
int32_t WrapSum(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Only positive parts are shown: sum 3 with magic 0 adds " (3)", sum 0 with magic 2 adds " +2", 3
// with 2 adds " (3) +2", and two values of zero or less add nothing.
void AppendSuffix(ZVString& name, int32_t sum, int32_t magic) {
  if (magic <= 0) {
    if (sum > 0) name = name + GS_FormatString(ZVString(" (%d)"), {sum});
  } else if (sum <= 0) {
    name = name + GS_FormatString(ZVString(" +%d"), {magic});
  } else {
    name = name + GS_FormatString(ZVString(" (%d) +%d"), {sum, magic});
  }
}

void GetName(ZVString& name, GenUnit* unit, const Side& side) {
  // Cleared first, so a unit that is no vehicle gets an empty name, not the caller's old text.
  name = ZVString();
  VehicleDesc* desc = MobileDesc(unit);
  if (desc == nullptr) return;
  // The structure bonus serves twice: it picks the name within the kind's table and counts towards
  // the number in brackets. With bonus 2 and basic damage 5, the name is the entry at index 2
  // followed by " (7)".
  const int32_t bonus = unit->GetAttribDef(side.structBonus, 0);
  const ZVString* text = nullptr;
  int32_t kind = 0;
  if (KindOf(desc->*side.list, &kind)) {
    auto it = side.names->find(kind);
    const ZVStrTbl* table = it != side.names->end() ? it->second : nullptr;
    // A negative level counts as the first name, as one past the table does.
    if (table != nullptr) text = table->GetIndexed(bonus >= 0 && bonus < table->GetCount() ? bonus : 0);
  }
  // No equipment, a kind without a table, or a table the data lacks.
  name = text != nullptr ? *text : GameController::Instance()->GetInGameString(side.noneString);
  // The suffix is added to the fallback name as well, from whatever the attributes hold.
  AppendSuffix(name, WrapSum(bonus, unit->GetAttribDef(side.basicDamage, 0)),
               unit->GetAttribDef(side.magicBonus, 0));
}

int32_t GetBonus(GenUnit* unit, ZVAttribList VehicleDesc::*list, uint32_t attribute) {
  VehicleDesc* desc = MobileDesc(unit);
  int32_t kind = 0;
  // The kind itself is not used; KindOf only tests that something is equipped. An empty list gives
  // 0 even when the attribute is set.
  if (desc == nullptr || !KindOf(desc->*list, &kind)) return 0;
  return unit->GetAttribDef(attribute, 0);
}

int32_t GetPicture(GenUnit* unit, ZVAttribList VehicleDesc::*list, const std::map<int32_t, int32_t>& pictures) {
  VehicleDesc* desc = MobileDesc(unit);
  int32_t kind = 0;
  if (desc == nullptr || !KindOf(desc->*list, &kind)) return 0;
  auto it = pictures.find(kind);
  // Kinds with picture 0 were never put in the map, so they give the same 0 as an unequipped unit.
  return it != pictures.end() ? it->second : 0;
}
}  // namespace

EquipmentManager* EquipmentManager::Instance() {
  std::unique_ptr<EquipmentManager>& slot = ManagerSlot();
  // Made on demand, also after DeleteInstance; a pointer kept from before that call is no longer
  // valid.
  if (!slot) slot.reset(new EquipmentManager);
  return slot.get();
}

// Does not create the manager, so callers must expect null.
EquipmentManager* EquipmentManager::InstanceIfAny() { return ManagerSlot().get(); }

void EquipmentManager::DeleteInstance() { ManagerSlot().reset(); }

EquipmentManager::EquipmentManager() {
  for (const KindRow& r : kArmorRows) {
    // The entry is stored even if the table is null; GetName tests for that and falls back to the
    // general string.
    armorNames[r.kind] = LoadZVStrTbl(nullptr, r.table);
    if (r.picture != 0) armorPictures[r.kind] = r.picture;
  }
  for (const KindRow& r : kWeaponRows) {
    weaponNames[r.kind] = LoadZVStrTbl(nullptr, r.table);
    if (r.picture != 0) weaponPictures[r.kind] = r.picture;
  }
}

EquipmentManager::~EquipmentManager() {
  for (auto& t : armorNames) UnloadZVStrTbl(t.second);
  for (auto& t : weaponNames) UnloadZVStrTbl(t.second);
}

void EquipmentManager::GetWeaponName(ZVString& name, GenUnit* unit) {
  GetName(name, unit,
          {&VehicleDesc::weaponList, &weaponNames, ATTRIB_Weapon_Struct_Bonus,
           ATTRIB_Weapon_Basic_Damage, ATTRIB_Weapon_Magic_Bonus, kNoWeaponString});
}

void EquipmentManager::GetArmorName(ZVString& name, GenUnit* unit) {
  GetName(name, unit,
          {&VehicleDesc::armorList, &armorNames, ATTRIB_Armor_Struct_Bonus,
           ATTRIB_Armor_Basic_Damage, ATTRIB_Armor_Magic_Bonus, kNoArmorString});
}

int32_t EquipmentManager::GetWeaponStructBonus(GenUnit* unit) {
  return GetBonus(unit, &VehicleDesc::weaponList, ATTRIB_Weapon_Struct_Bonus);
}
int32_t EquipmentManager::GetWeaponMagicBonus(GenUnit* unit) {
  return GetBonus(unit, &VehicleDesc::weaponList, ATTRIB_Weapon_Magic_Bonus);
}
int32_t EquipmentManager::GetArmorStructBonus(GenUnit* unit) {
  return GetBonus(unit, &VehicleDesc::armorList, ATTRIB_Armor_Struct_Bonus);
}
int32_t EquipmentManager::GetArmorMagicBonus(GenUnit* unit) {
  return GetBonus(unit, &VehicleDesc::armorList, ATTRIB_Armor_Magic_Bonus);
}
// The result is the picture number, not the kind: weapon kind 5 gives 1005 and kind 9 gives 1004.
int32_t EquipmentManager::GetWeaponType(GenUnit* unit) {
  return GetPicture(unit, &VehicleDesc::weaponList, weaponPictures);
}
int32_t EquipmentManager::GetArmorType(GenUnit* unit) {
  return GetPicture(unit, &VehicleDesc::armorList, armorPictures);
}
