/*
 * Turns one table of name, family and index rows into compile-time 32-bit identifiers and a count
 * of the rows. GS_ATTRIBUTE_NAMES is a macro that takes another macro, so a helper is defined, the
 * table is expanded through it once, and the helper is undefined again: first for the constants,
 * then for the count. GSMakeAttribID packs each row's four parts into its value. The table macro
 * itself stays defined for any includer that needs the same rows in another shape. A new attribute
 * therefore needs one new row, and the constants and the count follow from it together.
 */
#pragma once
// The game's attribute vocabulary: every name a script or a game rule uses
// for a unit, building or player value, with its identifier. An identifier
// is three family characters and an index, c1 | c2 << 8 | c3 << 16 |
// index << 24; the index is a number in the fourth byte, not a character.
// Families: "AE" script agent and environment sounds, "KQ" naming and
// control, "KQR" reward flags, "KQB" buildings, "KQV" mobile units, "KQM"
// message flags, "KQU" every unit, "LUC" lairs, "KQP" players, "XSC"
// object-change codes, "INV" the inventory specifier, and the seven
// building families ("ABY" and so on, index 0), which are compared with
// the low three bytes of a building type.
//
// The constants are right from the start; the names reach the attribute
// dictionary (GenAttribute) through a static registration at program start
// and through GS_RegisterAttributeNames, which may run again at any time
// (the dictionary is dropped by GenAttribute::DeleteInstance at shut-down
// and in tests). Game logic thread only.

#include <cstdint>

#include "zvfourcc.h"

// Packs low byte first: 'K', 'Q', 'B' with index 3 are 0x4B, 0x51, 0x42 and 0x03, which gives
// 0x0342514B for ATTRIB_TaxRate. A two-letter family passes 0 as c3, so 'K', 'Q', 0 with index 1
// gives 0x0100514B and cannot meet a "KQB" or "KQV" value, whose third byte is a letter. With
// index 0 the top byte is empty: WizardID is 0x00594241, which is what remains of a type beginning
// "ABY" once its fourth byte is masked off. The function must stay constexpr, because the
// constants made from the table are constexpr themselves.
constexpr uint32_t GSMakeAttribID(char c1, char c2, char c3, uint8_t index) {
  // The cast hands the index over as a raw byte value, so index 1 goes in as 0x01 and not as the
  // character '1', which is 0x31. Whether char is signed depends on the platform, and values from
  // 128 up would turn negative where it is. The largest index in the table is 109 (0x6D), which is
  // positive either way, so ATTRIB_MagDeltaDodge becomes 0x6D56514B. Keep new indices at 127 or
  // below to stay clear of that difference. An index of 256 would already have wrapped to 0 in the
  // uint8_t parameter and would share the identifier of index 0.
  return ZVMakeID(c1, c2, c3, static_cast<char>(index));
}

// X(name, c1, c2, c3, index) for every registered name, in registration
// order. Gaps in the indices (such as "KQB" 38 or "KQ" 0) are never
// registered: a script naming them must not resolve.
#define GS_ATTRIBUTE_NAMES(X)                                \
  X(ATTRIB_AgentID, 'A', 'E', 0, 0)                          \
  X(ATTRIB_PlayingEnvironmentalSound1, 'A', 'E', 0, 1)       \
  X(ATTRIB_PlayingEnvironmentalSound2, 'A', 'E', 0, 2)       \
  X(ATTRIB_PlayingEnvironmentalSound3, 'A', 'E', 0, 3)       \
  X(ATTRIB_PlayingEnvironmentalSound4, 'A', 'E', 0, 4)       \
  X(ATTRIB_NameComponents, 'K', 'Q', 0, 1)                   \
  X(ATTRIB_RubbleCleanupCount, 'K', 'Q', 0, 2)               \
  X(ATTRIB_Controller, 'K', 'Q', 0, 3)                       \
  X(ATTRIB_FlagSeekers, 'K', 'Q', 'R', 0)                    \
  X(ATTRIB_RewardCost, 'K', 'Q', 'R', 1)                     \
  X(ATTRIB_TargetID, 'K', 'Q', 'R', 2)                       \
  X(ATTRIB_MaxGuildMembers, 'K', 'Q', 'B', 0)                \
  X(ATTRIB_FirstStageBuilt, 'K', 'Q', 'B', 1)                \
  X(ATTRIB_CurrentStageBuilt, 'K', 'Q', 'B', 2)              \
  X(ATTRIB_TaxRate, 'K', 'Q', 'B', 3)                        \
  X(ATTRIB_EnchantmentLevel, 'K', 'Q', 'B', 4)               \
  X(ATTRIB_CurrentEvent, 'K', 'Q', 'B', 5)                   \
  X(ATTRIB_MaxContestant, 'K', 'Q', 'B', 6)                  \
  X(ATTRIB_RageOfKrolmCount, 'K', 'Q', 'B', 7)               \
  X(ATTRIB_GravesIndex, 'K', 'Q', 'B', 8)                    \
  X(ATTRIB_SuperChargeActive, 'K', 'Q', 'B', 9)              \
  X(ATTRIB_CheatWizGuildRange, 'K', 'Q', 'B', 10)            \
  X(ATTRIB_ForceBuildingState, 'K', 'Q', 'B', 11)            \
  X(ATTRIB_PendingUnitName, 'K', 'Q', 'B', 12)               \
  X(ATTRIB_ButtonDelayTime, 'K', 'Q', 'B', 13)               \
  X(ATTRIB_RecruitType, 'K', 'Q', 'B', 14)                   \
  X(ATTRIB_RecruitFlags, 'K', 'Q', 'B', 15)                  \
  X(ATTRIB_IsTaxed, 'K', 'Q', 'B', 16)                       \
  X(ATTRIB_QuickTax, 'K', 'Q', 'B', 17)                      \
  X(ATTRIB_Upgrade_HerosNeeded, 'K', 'Q', 'B', 18)           \
  X(ATTRIB_Upgrade_MemberLevelNeeded, 'K', 'Q', 'B', 19)     \
  X(ATTRIB_IsRepaired, 'K', 'Q', 'B', 20)                    \
  X(ATTRIB_QuickRepair, 'K', 'Q', 'B', 21)                   \
  X(ATTRIB_MarketTime, 'K', 'Q', 'B', 22)                    \
  X(ATTRIB_ResearchNotCompleted, 'K', 'Q', 'B', 23)          \
  X(ATTRIB_ResearchWeaponLevel_2, 'K', 'Q', 'B', 24)         \
  X(ATTRIB_ResearchArmorLevel_2, 'K', 'Q', 'B', 25)          \
  X(ATTRIB_ResearchWeaponLevel_3, 'K', 'Q', 'B', 26)         \
  X(ATTRIB_ResearchArmorLevel_3, 'K', 'Q', 'B', 27)          \
  X(ATTRIB_ResearchWeaponLevel_4, 'K', 'Q', 'B', 28)         \
  X(ATTRIB_ResearchArmorLevel_4, 'K', 'Q', 'B', 29)          \
  X(ATTRIB_ResearchTournament, 'K', 'Q', 'B', 30)            \
  X(ATTRIB_ResearchWizardFireBlast, 'K', 'Q', 'B', 31)       \
  X(ATTRIB_ResearchMagicResistance, 'K', 'Q', 'B', 32)       \
  X(ATTRIB_ResearchTrainIntelligence, 'K', 'Q', 'B', 33)     \
  X(ATTRIB_ResearchWizardMeteorStorm, 'K', 'Q', 'B', 34)     \
  X(ATTRIB_ResearchEnergyBlast, 'K', 'Q', 'B', 35)           \
  X(ATTRIB_ResearchFireShield, 'K', 'Q', 'B', 36)            \
  X(ATTRIB_ResearchMarketDay, 'K', 'Q', 'B', 37)             \
  X(ATTRIB_ResearchHealingPotions, 'K', 'Q', 'B', 39)        \
  X(ATTRIB_ResearchRingsofProtection, 'K', 'Q', 'B', 40)     \
  X(ATTRIB_ResearchPowerfulItem, 'K', 'Q', 'B', 41)          \
  X(ATTRIB_ResearchArrows, 'K', 'Q', 'B', 42)                \
  X(ATTRIB_ResearchGoodGuard, 'K', 'Q', 'B', 43)             \
  X(ATTRIB_CurrentResearchItem, 'K', 'Q', 'B', 44)           \
  X(ATTRIB_EnchantDuration, 'K', 'Q', 'B', 45)               \
  X(ATTRIB_GambleColor, 'K', 'Q', 'B', 46)                   \
  X(ATTRIB_GambleAmount, 'K', 'Q', 'B', 47)                  \
  X(ATTRIB_GambleClose, 'K', 'Q', 'B', 48)                   \
  X(ATTRIB_GambleTime, 'K', 'Q', 'B', 49)                    \
  X(ATTRIB_GambleWinner, 'K', 'Q', 'B', 50)                  \
  X(ATTRIB_SuperChargeBeginTime, 'K', 'Q', 'B', 51)          \
  X(ATTRIB_RageBeginTime, 'K', 'Q', 'B', 52)                 \
  X(ATTRIB_GambleWinnings, 'K', 'Q', 'B', 53)                \
  X(ATTRIB_MagicalBirth, 'K', 'Q', 'B', 54)                  \
  X(ATTRIB_AlwaysView, 'K', 'Q', 'B', 55)                    \
  X(ATTRIB_ButtonStartTime, 'K', 'Q', 'B', 56)               \
  X(ATTRIB_Strength, 'K', 'Q', 'V', 0)                       \
  X(ATTRIB_Intelligence, 'K', 'Q', 'V', 1)                   \
  X(ATTRIB_Artifice, 'K', 'Q', 'V', 2)                       \
  X(ATTRIB_Vitality, 'K', 'Q', 'V', 3)                       \
  X(ATTRIB_WillPower, 'K', 'Q', 'V', 4)                      \
  X(ATTRIB_HtoH, 'K', 'Q', 'V', 5)                           \
  X(ATTRIB_Ranged, 'K', 'Q', 'V', 6)                         \
  X(ATTRIB_Parry, 'K', 'Q', 'V', 7)                          \
  X(ATTRIB_MagicResistance, 'K', 'Q', 'V', 8)                \
  X(ATTRIB_Dodge, 'K', 'Q', 'V', 9)                          \
  X(ATTRIB_LevelXP, 'K', 'Q', 'V', 10)                       \
  X(ATTRIB_ExperienceLevel, 'K', 'Q', 'V', 11)               \
  X(ATTRIB_Speed, 'K', 'Q', 'V', 12)                         \
  X(ATTRIB_MinAttackRange, 'K', 'Q', 'V', 13)                \
  X(ATTRIB_MaxAttackRange, 'K', 'Q', 'V', 14)                \
  X(ATTRIB_Team, 'K', 'Q', 'V', 15)                          \
  X(ATTRIB_Experience, 'K', 'Q', 'V', 16)                    \
  X(ATTRIB_Charisma, 'K', 'Q', 'V', 17)                      \
  X(ATTRIB_Weapon_Basic_Damage, 'K', 'Q', 'V', 18)           \
  X(ATTRIB_Weapon_Struct_Bonus, 'K', 'Q', 'V', 19)           \
  X(ATTRIB_Weapon_Magic_Bonus, 'K', 'Q', 'V', 20)            \
  X(ATTRIB_Armor_Basic_Damage, 'K', 'Q', 'V', 21)            \
  X(ATTRIB_Armor_Struct_Bonus, 'K', 'Q', 'V', 22)            \
  X(ATTRIB_Armor_Magic_Bonus, 'K', 'Q', 'V', 23)             \
  X(ATTRIB_StoredGold, 'K', 'Q', 'V', 24)                    \
  X(ATTRIB_WeaponTypeIndex, 'K', 'Q', 'V', 25)               \
  X(ATTRIB_ArmorTypeIndex, 'K', 'Q', 'V', 26)                \
  X(ATTRIB_PoisonCounter, 'K', 'Q', 'V', 27)                 \
  X(ATTRIB_HasBeenDismissed, 'K', 'Q', 'V', 28)              \
  X(ATTRIB_WeaponPoisoned, 'K', 'Q', 'V', 29)                \
  X(ATTRIB_AIIntentionString, 'K', 'Q', 'V', 30)             \
  X(ATTRIB_ContestantInFair, 'K', 'Q', 'V', 31)              \
  X(ATTRIB_ContestantRank, 'K', 'Q', 'V', 32)                \
  X(ATTRIB_HealingRateModifier, 'K', 'Q', 'V', 33)           \
  X(ATTRIB_MovementRateModifier, 'K', 'Q', 'V', 34)          \
  X(ATTRIB_NumHealingPotions, 'K', 'Q', 'V', 35)             \
  X(ATTRIB_HasEffectBlessing, 'K', 'Q', 'V', 36)             \
  X(ATTRIB_HasEffectInvisibility, 'K', 'Q', 'V', 37)         \
  X(ATTRIB_HasEffectPetrify, 'K', 'Q', 'V', 38)              \
  X(ATTRIB_HasEffectVines, 'K', 'Q', 'V', 39)                \
  X(ATTRIB_HasEffectStoneSkin, 'K', 'Q', 'V', 40)            \
  X(ATTRIB_HasEffectVigilance, 'K', 'Q', 'V', 41)            \
  X(ATTRIB_HasEffectWingedFeet, 'K', 'Q', 'V', 42)           \
  X(ATTRIB_HasEffectWither, 'K', 'Q', 'V', 43)               \
  X(ATTRIB_HasEffectMagicMirror, 'K', 'Q', 'V', 44)          \
  X(ATTRIB_HasEffectCamouflage, 'K', 'Q', 'V', 45)           \
  X(ATTRIB_HasEffectIllusionaryHero, 'K', 'Q', 'V', 46)      \
  X(ATTRIB_PrimaryStat, 'K', 'Q', 'V', 47)                   \
  X(ATTRIB_ReturnAmount, 'K', 'Q', 'V', 48)                  \
  X(ATTRIB_PickupAmount, 'K', 'Q', 'V', 49)                  \
  X(ATTRIB_ActionRateModifier, 'K', 'Q', 'V', 50)            \
  X(ATTRIB_TurnRateModifier, 'K', 'Q', 'V', 51)              \
  X(ATTRIB_HasEffectParalyticGaze, 'K', 'Q', 'V', 52)        \
  X(ATTRIB_HasEffectLevelLeach, 'K', 'Q', 'V', 53)           \
  X(ATTRIB_HasEffectAnimateBones, 'K', 'Q', 'V', 62)         \
  X(ATTRIB_IsFrozen, 'K', 'Q', 'V', 63)                      \
  X(ATTRIB_MagDeltaStrength, 'K', 'Q', 'V', 100)             \
  X(ATTRIB_MagDeltaIntelligence, 'K', 'Q', 'V', 101)         \
  X(ATTRIB_MagDeltaArtifice, 'K', 'Q', 'V', 102)             \
  X(ATTRIB_MagDeltaVitality, 'K', 'Q', 'V', 103)             \
  X(ATTRIB_MagDeltaWillPower, 'K', 'Q', 'V', 104)            \
  X(ATTRIB_MagDeltaHtoH, 'K', 'Q', 'V', 105)                 \
  X(ATTRIB_MagDeltaRanged, 'K', 'Q', 'V', 106)               \
  X(ATTRIB_MagDeltaParry, 'K', 'Q', 'V', 107)                \
  X(ATTRIB_MagDeltaMagicResistance, 'K', 'Q', 'V', 108)      \
  X(ATTRIB_MagDeltaDodge, 'K', 'Q', 'V', 109)                \
  X(ATTRIB_Message_Text, 'K', 'Q', 'M', 0)                   \
  X(ATTRIB_Message_Text_Replace_Int, 'K', 'Q', 'M', 32)      \
  X(ATTRIB_Message_Text_Replace_Str, 'K', 'Q', 'M', 64)      \
  X(ATTRIB_HP, 'K', 'Q', 'U', 0)                             \
  X(ATTRIB_MaxHP, 'K', 'Q', 'U', 1)                          \
  X(ATTRIB_Gold, 'K', 'Q', 'U', 2)                           \
  X(ATTRIB_SightRange, 'K', 'Q', 'U', 3)                     \
  X(ATTRIB_NameGenTable, 'K', 'Q', 'U', 4)                   \
  X(ATTRIB_DialogID, 'K', 'Q', 'U', 5)                       \
  X(ATTRIB_OriginalType, 'K', 'Q', 'U', 6)                   \
  X(ATTRIB_HasEffectAntiMagic, 'K', 'Q', 'U', 7)             \
  X(ATTRIB_CloneParentID, 'K', 'Q', 'U', 8)                  \
  X(ATTRIB_NotFlaggable, 'K', 'Q', 'U', 9)                   \
  X(ATTRIB_NotSpellTarget, 'K', 'Q', 'U', 10)                \
  X(ATTRIB_StartedWithThisUnit, 'K', 'Q', 'U', 11)           \
  X(ATTRIB_WhichClone, 'K', 'Q', 'U', 12)                    \
  X(ATTRIB_NumClones, 'K', 'Q', 'U', 13)                     \
  X(ATTRIB_InhibitSelectionSound, 'K', 'Q', 'U', 14)         \
  X(ATTRIB_Lair_Type1, 'L', 'U', 'C', 0)                     \
  X(ATTRIB_Lair_Percent1, 'L', 'U', 'C', 1)                  \
  X(ATTRIB_Lair_Type2, 'L', 'U', 'C', 2)                     \
  X(ATTRIB_Lair_Percent2, 'L', 'U', 'C', 3)                  \
  X(ATTRIB_Lair_Type3, 'L', 'U', 'C', 4)                     \
  X(ATTRIB_Lair_Percent3, 'L', 'U', 'C', 5)                  \
  X(ATTRIB_Lair_Type4, 'L', 'U', 'C', 6)                     \
  X(ATTRIB_Lair_Percent4, 'L', 'U', 'C', 7)                  \
  X(ATTRIB_Lair_BaseSpawnRate, 'L', 'U', 'C', 8)             \
  X(ATTRIB_Lair_Dispersion, 'L', 'U', 'C', 9)                \
  X(ATTRIB_Lair_History_Mod, 'L', 'U', 'C', 10)              \
  X(ATTRIB_TotalGold, 'K', 'Q', 'P', 0)                      \
  X(ATTRIB_ShareVisibility, 'K', 'Q', 'P', 1)                \
  X(ATTRIB_SC_CHILD_CREATED, 'X', 'S', 'C', 0)               \
  X(ATTRIB_SC_CHILD_DESTROYED, 'X', 'S', 'C', 1)             \
  X(ATTRIB_SC_BLDG_TYPES_CHANGED, 'X', 'S', 'C', 2)          \
  X(ATTRIB_SC_BECAME_GRAVESTONE, 'X', 'S', 'C', 3)           \
  X(ATTRIB_SC_UNITTYPE_CHANGED, 'X', 'S', 'C', 4)            \
  X(ATTRIB_SC_UNIT_ENTERED, 'X', 'S', 'C', 5)                \
  X(ATTRIB_SC_UNIT_EXITED, 'X', 'S', 'C', 6)                 \
  X(ATTRIB_SC_UNIT_DELETED, 'X', 'S', 'C', 7)                \
  X(ATTRIB_SC_UNIT_CREATED, 'X', 'S', 'C', 8)                \
  X(ATTRIB_SC_FRAME_TICK, 'X', 'S', 'C', 9)                  \
  X(ATTRIB_SC_ITEM_LOST, 'X', 'S', 'C', 10)                  \
  X(ATTRIB_SC_HERO_COUNT_CHANGED, 'X', 'S', 'C', 11)         \
  X(ATTRIB_SC_COMPLETED_CAMP_MOVE, 'X', 'S', 'C', 12)        \
  X(ATTRIB_SC_NAME_CHANGED, 'X', 'S', 'C', 13)               \
  X(INVENTORY_ITEM_SPECIFIER, 'I', 'N', 'V', 0)              \
  X(WizardID, 'A', 'B', 'Y', 0)                              \
  X(AgrelaID, 'A', 'B', 'O', 0)                              \
  X(DuarosID, 'A', 'B', 'P', 0)                              \
  X(FervusID, 'A', 'B', 'Q', 0)                              \
  X(KryptaID, 'A', 'B', 'T', 0)                              \
  X(LunordID, 'A', 'B', 'U', 0)                              \
  X(HeliaID, 'A', 'B', 'R', 0)

// The semicolon belongs to the macro because the table puts nothing between its rows; without it
// the declarations would run into each other. The inline keyword lets every source file that
// includes this header share one definition of each constant. A name used in two rows stops the
// build as a redefinition, but two rows with the same family and index compile without complaint
// and give two names one identifier, so check that a new row's index is free in its family. The
// parameters mirror the five columns of a table row, in the same order, and any other helper
// passed to the table must take the same five.
#define GS_ATTRIBUTE_CONSTANT(name, c1, c2, c3, index) \
  inline constexpr uint32_t name = GSMakeAttribID(c1, c2, c3, index);
// Each row becomes one declaration; the ATTRIB_TaxRate row, for instance, expands to an inline
// constexpr uint32_t set to GSMakeAttribID('K', 'Q', 'B', 3). The value comes from the index
// written in the row and not from the row's position, so rows can be added, moved or removed
// without renumbering the others, which an automatically numbered enum would not allow. When
// editing the table, keep the backslash at the end of every row but the last, and put no
// double-slash comment inside it: the lines are joined before comments are removed, so such a
// comment would swallow all the rows after it.
GS_ATTRIBUTE_NAMES(GS_ATTRIBUTE_CONSTANT)
#undef GS_ATTRIBUTE_CONSTANT

// How many names GS_ATTRIBUTE_NAMES holds.
#define GS_ATTRIBUTE_COUNT_ONE(name, c1, c2, c3, index) +1
inline constexpr int kGSAttributeNameCount = 0 GS_ATTRIBUTE_NAMES(GS_ATTRIBUTE_COUNT_ONE);
#undef GS_ATTRIBUTE_COUNT_ONE

// Adds every name with its identifier to the attribute dictionary. Names
// already there are kept, so it may run any number of times.
void GS_RegisterAttributeNames();
