#pragma once
// The names, pictures and bonuses of a hero's weapon and armour as the
// hero panels show them. The kind comes from the unit's vehicle
// description (the first entry of its weapon or armour list), the level
// from the unit's structural bonus. Any unit that is not a mobile unit
// with a vehicle description gets an empty name and zeros.
//
// One process-wide instance holding the name tables ("STRT" resources of
// any open library) from its first use; DeleteInstance releases them and
// must run before their library closes. Game thread only.

#include <cstdint>
#include <map>
#include <memory>

#include "zvstring.h"

class GenUnit;
class ZVStrTbl;

class EquipmentManager {
 public:
  static EquipmentManager* Instance();
  // The singleton when built, else null; builds nothing.
  static EquipmentManager* InstanceIfAny();
  // Gives back its name tables: the game's shut-down calls it while the
  // resource libraries are still open.
  static void DeleteInstance();
  ~EquipmentManager();
  EquipmentManager(const EquipmentManager&) = delete;
  EquipmentManager& operator=(const EquipmentManager&) = delete;

  // The name for the level with its bonus suffix; name is cleared first.
  void GetWeaponName(ZVString& name, GenUnit* unit);
  void GetArmorName(ZVString& name, GenUnit* unit);
  int32_t GetWeaponStructBonus(GenUnit* unit);
  int32_t GetWeaponMagicBonus(GenUnit* unit);
  int32_t GetArmorStructBonus(GenUnit* unit);
  int32_t GetArmorMagicBonus(GenUnit* unit);
  // The picture part of the kind; 0 hides the picture.
  int32_t GetWeaponType(GenUnit* unit);
  int32_t GetArmorType(GenUnit* unit);

 private:
  EquipmentManager();

  std::map<int32_t, ZVStrTbl*> armorNames;
  std::map<int32_t, ZVStrTbl*> weaponNames;
  std::map<int32_t, int32_t> weaponPictures;
  std::map<int32_t, int32_t> armorPictures;
};
