// Equipment names, pictures and bonuses of heroes, from a library holding
// one weapon and one armour name table.
#include "equipmentmanager.h"

#include <gtest/gtest.h>

#include <string>

#include "game_misc_globals.h"
#include "gs_descparts.h"
#include "gslevel_fixture.h"
#include "strtbl_writer.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

constexpr int32_t kNoList = -1;  // a description without equipment

std::string Text(const ZVString& s) { return std::string(s.data(), s.length()); }

class EquipmentTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();  // a home folder of its own for the library
    ZVLibBuilder b;
    b.AddEntry(ZVMakeID("STRT"), ZVMakeID("EN08"), "swords", ZVTestStrTblBytes({"Dagger", "Sword", "Blade"}));
    b.AddEntry(ZVMakeID("STRT"), ZVMakeID("EN14"), "cloth", ZVTestStrTblBytes({"Tunic"}));
    ASSERT_EQ(b.WriteFile("equipment.vrk"), 0);
    ZVLibManager_InitCommonProcessing();
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("equipment.vrk"), nullptr);
    GameController::Instance()->mStrings[350] = ZVString("Bare hands");
    GameController::Instance()->mStrings[322] = ZVString("No armour");
  }
  void TearDown() override {
    EquipmentManager::DeleteInstance();  // its tables go before their library
    ZVLibManager::SetInstance(nullptr);
    GSLevelTest::TearDown();
  }

  // A hero of a new vehicle description with the weapon and armour kinds
  // (kNoList: none) and the attributes.
  GSUnit* Hero(int32_t weapon, int32_t armour, std::initializer_list<std::pair<uint32_t, int32_t>> attribs) {
    const uint32_t type = ZVMakeID('A', 'V', 'e', static_cast<char>('A' + nextType++));
    AddTestUnitDesc(type, "hero", GEDESC_UNIT_ALT);
    auto* part = new VehicleDesc;
    // A later key must not win: the kind is the lowest key's.
    if (weapon != kNoList) part->weaponList.Insert(1, weapon), part->weaponList.Insert(2, 9);
    if (armour != kNoList) part->armorList.Insert(1, armour), part->armorList.Insert(2, 4);
    gpUnitTypeList->Find(type)->SetGamePart(part);
    GSUnit* unit = Alloc(GEUNIT_KIND_VEHICLE, type);
    for (const auto& a : attribs) unit->Attributes().Insert(a.first, a.second);
    return unit;
  }

  int nextType = 0;
};

TEST_F(EquipmentTest, WeaponNameTakesTheLevelsStringAndItsBonusSuffix) {
  const struct {
    int32_t kind, structBonus, damage, magic;
    const char* name;
  } cases[] = {
      {3, 2, 5, 0, "Blade (7)"},
      {3, 2, 5, 4, "Blade (7) +4"},
      {3, 2, -2, 4, "Blade +4"},          // no sum to show
      {3, 0, 0, 0, "Dagger"},             // neither
      {3, 3, 5, 0, "Dagger (8)"},         // one past the table: its first string
      {3, -1, 1, 0, "Dagger"},            // a negative level: the first string too
      {12, 2, 5, 0, "Bare hands (7)"},    // a kind without a table
      {-4, 0, 0, 1, "Bare hands +1"},
      {5, 1, 0, 0, "Bare hands (1)"},     // a table the data lacks
      {kNoList, 0, 0, 0, "Bare hands"},
  };
  for (const auto& c : cases) {
    GSUnit* hero = Hero(c.kind, kNoList,
                        {{ATTRIB_Weapon_Struct_Bonus, c.structBonus},
                         {ATTRIB_Weapon_Basic_Damage, c.damage},
                         {ATTRIB_Weapon_Magic_Bonus, c.magic}});
    ASSERT_NE(hero, nullptr);
    ZVString name("stale");
    EquipmentManager::Instance()->GetWeaponName(name, hero);
    EXPECT_EQ(Text(name), c.name) << c.kind << " " << c.structBonus;
  }
}

TEST_F(EquipmentTest, PicturesAndBonusesNeedTheEquipment) {
  const struct {
    int32_t weapon, armour;
    int32_t weaponPicture, armourPicture, weaponStruct, weaponMagic, armourStruct, armourMagic;
  } cases[] = {
      {3, 1, 1008, 1000, 2, 4, 6, 8},
      {0, 0, 0, 0, 2, 4, 6, 8},  // kinds with names but no pictures
      {12, 9, 0, 0, 2, 4, 6, 8},  // kinds outside the tables
      {kNoList, kNoList, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    GSUnit* hero = Hero(c.weapon, c.armour,
                        {{ATTRIB_Weapon_Struct_Bonus, 2},
                         {ATTRIB_Weapon_Magic_Bonus, 4},
                         {ATTRIB_Armor_Struct_Bonus, 6},
                         {ATTRIB_Armor_Magic_Bonus, 8}});
    ASSERT_NE(hero, nullptr);
    EquipmentManager* m = EquipmentManager::Instance();
    EXPECT_EQ(std::vector<int32_t>({m->GetWeaponType(hero), m->GetArmorType(hero), m->GetWeaponStructBonus(hero),
                                    m->GetWeaponMagicBonus(hero), m->GetArmorStructBonus(hero),
                                    m->GetArmorMagicBonus(hero)}),
              std::vector<int32_t>({c.weaponPicture, c.armourPicture, c.weaponStruct, c.weaponMagic,
                                    c.armourStruct, c.armourMagic}))
        << c.weapon << " " << c.armour;
  }
}

TEST_F(EquipmentTest, ArmourNamesAndUnitsWithoutEquipment) {
  EquipmentManager* m = EquipmentManager::Instance();
  ZVString name;
  GSUnit* hero = Hero(kNoList, 0, {{ATTRIB_Armor_Basic_Damage, 3}, {ATTRIB_Armor_Magic_Bonus, 2}});
  m->GetArmorName(name, hero);
  EXPECT_EQ(Text(name), "Tunic (3) +2");
  m->GetArmorName(name, Hero(kNoList, 7, {{ATTRIB_Armor_Struct_Bonus, 1}}));
  EXPECT_EQ(Text(name), "No armour (1)");

  // Only a mobile unit with a vehicle description has equipment names.
  GSUnit* building = Alloc(0, kBuilding);
  ASSERT_NE(building, nullptr);
  building->Attributes().Insert(ATTRIB_Weapon_Struct_Bonus, 2);
  name = ZVString("stale");
  m->GetWeaponName(name, building);
  EXPECT_EQ(Text(name), "");
  EXPECT_EQ(m->GetWeaponStructBonus(building), 0);
  name = ZVString("stale");
  m->GetArmorName(name, nullptr);
  EXPECT_EQ(Text(name), "");
}

}  // namespace
