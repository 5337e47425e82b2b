// Unit descriptions of every subtype: the unit record of every version,
// its slots and their links, the flags, copies, overlays and projectiles,
// and libraries of every kind saved and loaded.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "desc_fixture.h"
#include "gamedesc.h"
#include "log_capture.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "zvlib.h"

namespace {

// Leading, Array and Record build a unit's bytes; reading them gives a record whose engine part
// has a class chosen by subtype, and Stored turns it back into bytes, so a read followed by a
// store checks reader and writer against each other. Slots name movements, explosions and weapons
// by identifier and get their pointers during a read or from Link_GE_Data, so those lists have to
// be filled first, as SetUp does. The library cases make the same trip through a file. The lists
// and their manager are shared globals, which is why cases release and rebuild them before
// loading.
constexpr uint32_t kWalk = ZVMakeID("WALK");
constexpr uint32_t kBoom = ZVMakeID("BOOM");
constexpr uint32_t kBow = ZVMakeID("BOW1");

// ZVAttribList writes these bytes itself, so the cases do not depend on how the list is laid out.
std::string Overrides(std::initializer_list<std::pair<uint32_t, int32_t>> pairs) {
  ZVAttribList list;
  for (auto [id, value] : pairs) list.Insert(id, value);
  std::ostringstream os;
  obstream out(os);
  list.Write(out);
  return os.str();
}

// The count follows the entries given and is not held to the number of slots, which lets a case
// store more entries than a unit has room for.
std::string Array(const char (&tag)[5], std::initializer_list<std::pair<uint32_t, uint32_t>> entries) {
  std::string data;
  for (auto [key, id] : entries) data += DescWords({key, id});
  return DescBlock(ZVMakeID(tag), 0, static_cast<int32_t>(entries.size()), data);
}

// Flags, A, B, C, image, second identifier, a script call named "Die".
std::string Leading(uint32_t flags) {
  // C is -3 to show that the sign survives being stored as an unsigned word. The result is 36
  // bytes: six words, two words of the script call, then "Die" with its zero.
  return DescWords({flags, 1, 2, static_cast<uint32_t>(-3), ZVMakeID("IMG1"), ZVMakeID("SEC1"), 0, 0}) +
         std::string("Die\0", 4);
}

// A unit-like record's "PRIM" whose length field covers its data.
std::string Record(uint32_t id, int32_t subType, int32_t version, const std::string& prim) {
  return DescRecord(kDUNT, id, subType, version, prim, static_cast<int32_t>(prim.size()));
}

// A test "SECD" reader by the game's rule: it counts what it reads.
int sGameParts = 0;
// Takes one word, which is what the four bytes of the SECD block built below hold, and passes on
// the stream's result so that a failed read is reported.
int32_t CountGamePart(BLKHeaderEx* h, void*, void*, uint32_t) {
  ++sGameParts;
  uint32_t v = 0;
  return h->In()->ReadDWORD(&v);
}

class UnitDescTest : public DescTest {
 protected:
  // Sound, action, faction and terrain lists are not made here; a case that needs them calls their
  // Init itself. The release below takes down whatever was made.
  void SetUp() override {
    DescTest::SetUp();
    GE_MoveDescManager_Init();
    GE_ExplosionDescManager_Init();
    GE_WeaponDescManager_Init();
    GE_UnitDescManager_Init();
    // Slots link to what is loaded before them.
    Add(gpMoveTypeList, kWalk, 1);
    Add(gpExplosionTypeList, kBoom, 1);
    Add(gpWeaponTypeList, kBow, 1);
  }
  void ReleaseLists() override { GE_DescManagers_Release(); }

  // The list keeps the record. The pointer handed back is borrowed and is no longer good once the
  // record is removed.
  static GameDescData* Add(GameDescList* list, uint32_t id, int32_t subType) {
    GameDescData* r = list->AllocData(subType);
    list->Add(id, r, true);
    return r;
  }
  // Null for a missing record, for a record without an engine part, and for a part that is no unit
  // part, such as a command unit's.
  static CommonUnitDesc_Engine* Part(uint32_t id) {
    GameDescData* r = gpUnitTypeList->FindID(id);
    GameDescSubPart* p = r ? r->GetEnginePart() : nullptr;
    return p ? p->AsUnitPart() : nullptr;
  }
  static UnitDesc_Engine* Unit(uint32_t id) { return dynamic_cast<UnitDesc_Engine*>(Part(id)); }
};

TEST_F(UnitDescTest, UnitRecordsOfEveryVersion) {
  // The first word of an entry is a value, not a slot number: RIDE has the value 4 but comes
  // second, so it lands in movement slot 1. No movement RIDE is loaded, which leaves that link
  // null.
  const std::string slots = DescBlock(ZVMakeID("ATCH"), 0, 3,
                                      Array("EXPL", {{0, kBoom}}) + Array("MOVE", {{1, kWalk}, {4, ZVMakeID("RIDE")}}) +
                                          Array("WEAP", {{0, kBow}}));
  const std::string overrides = Overrides({{ZVMakeID("CHOP"), static_cast<int32_t>(ZVMakeID("SWSH"))}});
  // Each version appends to the one before it: 2 adds the sound overrides, 3 the default sound, 4
  // the two shadow words.
  const std::string tail2 = overrides, tail3 = tail2 + DescWords({ZVMakeID("SNDD")}),
                    tail4 = tail3 + DescWords({0xFF, 0x1FF});
  // A version 1 unit gains the bits 0x10 and 0x20, which block ground and flying units, so a
  // stored 0x4 becomes 0x34; from version 2 on the flags stay as stored. The shadow words are
  // masked: 0xFF comes back as 0x5F, and 0x1FF as 0xFF.
  struct Case {
    int32_t version;
    std::string tail;
    uint32_t flags;
    int32_t overrides;
    uint32_t defaultSound, shadowType, shadowOptions;
  } cases[] = {
      {1, "", 0x34, 0, 0, 0, 0},
      {2, tail2, 0x4, 1, 0, 0, 0},
      {3, tail3, 0x4, 1, ZVMakeID("SNDD"), 0, 0},
      {4, tail4, 0x4, 1, ZVMakeID("SNDD"), 0x5F, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The version goes into the fourth character, giving UNT1 to UNT4, so the four records stand
    // side by side in the list.
    const uint32_t id = ZVMakeID("UNT0") + (static_cast<uint32_t>(c.version) << 24);
    ASSERT_EQ(DescReadInto(gpUnitTypeList, Record(id, 2, c.version, Leading(0x4) + slots + c.tail)), 0);
    UnitDesc_Engine* u = Unit(id);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->mEngineFlags, c.flags);
    EXPECT_EQ(u->mValues[2], -3);
    EXPECT_EQ(u->mImageID, ZVMakeID("IMG1"));
    EXPECT_EQ(u->mSecondID, ZVMakeID("SEC1"));
    EXPECT_STREQ(u->mCleanup.GetGPLProc(), "Die");
    EXPECT_EQ(u->mSoundOverrides.Count(), c.overrides);
    EXPECT_EQ(u->mDefaultSoundID, c.defaultSound);
    EXPECT_EQ(u->ShadowType(), c.shadowType);
    EXPECT_EQ(u->ShadowOptions(), c.shadowOptions);
    // Slots link to the descriptions loaded before; a missing one keeps
    // its identifier.
    EXPECT_EQ(u->mExplosions[0].mpDesc, gpExplosionTypeList->FindID(kBoom));
    EXPECT_EQ(u->mMovement[0].mValue, 1u);
    EXPECT_EQ(u->mMovement[0].mpDesc, gpMoveTypeList->FindID(kWalk));
    EXPECT_EQ(u->mMovement[1].mID, ZVMakeID("RIDE"));
    EXPECT_EQ(u->mMovement[1].mpDesc, nullptr);
    EXPECT_EQ(u->mWeapons[0].mpDesc, gpWeaponTypeList->FindID(kBow));
  }

  // The writer: version 4, measured length, the slot block of three arrays.
  const std::string stored = Stored(kDUNT, gpUnitTypeList->FindID(ZVMakeID("UNT4")));
  // The DUNT and DATA headers and a HEAD of 16 + 8 + 2 bytes come first, so PRIM starts at 58.
  const size_t prim = 16 + 16 + 26;
  ASSERT_EQ(stored.substr(prim, 4), "PRIM");
  EXPECT_EQ(stored.substr(prim + 4, 12), DescWords({static_cast<uint32_t>(stored.size() - prim - 16), 4, 0}));
  // PRIM's header is followed by six words and the script call, which is two words and "Die" with
  // its zero, 12 bytes. That puts ATCH at 110.
  const size_t atch = prim + 16 + 24 + 12;
  EXPECT_EQ(stored.substr(atch, 4), "ATCH");
  // Whole arrays are written, empty slots included: 4 explosions, 8 movements and 2 weapons of 8
  // bytes make 112, and three headers of 16 bring the length to 160.
  EXPECT_EQ(stored.substr(atch + 4, 12), DescWords({3 * 16 + 8 * (4 + 8 + 2), 0, 3}));
  EXPECT_EQ(stored.substr(atch + 16, 16), "EXPL" + DescWords({32, 0, 4}));
  EXPECT_EQ(stored.substr(atch + 16 + 48, 16), "MOVE" + DescWords({64, 0, 8}));
  EXPECT_EQ(stored.substr(atch + 16 + 48 + 80, 16), "WEAP" + DescWords({16, 0, 2}));
  // Removed first, so that the record stored again below is the one just read.
  gpUnitTypeList->Remove(ZVMakeID("UNT4"));
  ASSERT_EQ(DescReadInto(gpUnitTypeList, stored), 0);
  EXPECT_EQ(Stored(kDUNT, gpUnitTypeList->FindID(ZVMakeID("UNT4"))), stored);
}

TEST_F(UnitDescTest, SlotArraysFillTheirSlotsAndDropTheRest) {
  // Identifiers start at 1, so slot i holds i + 1 and an empty slot, which is 0, cannot pass for a
  // filled one. There are eight movement slots, so 9 and 10 are dropped.
  std::initializer_list<std::pair<uint32_t, uint32_t>> ten = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5},
                                                              {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}};
  const std::string slots =
      DescBlock(ZVMakeID("ATCH"), 0, 2, Array("MOVE", ten) + Array("XTRA", {{7, kBoom}, {8, kBoom}}));
  ASSERT_EQ(DescReadInto(gpUnitTypeList, Record(ZVMakeID("TENS"), 3, 4, Leading(0) + slots + DescWords({0, 0, 0, 0, 0}))),
            0);
  UnitDesc_Engine* u = Unit(ZVMakeID("TENS"));
  ASSERT_NE(u, nullptr);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(u->mMovement[i].mID, i + 1);
  // The XTRA entries name BOOM, which is a loaded explosion, and still must not reach these slots:
  // the tag decides where an array goes.
  for (const GameDescEntry& e : u->mExplosions) EXPECT_EQ(e.mID, 0u);
  EXPECT_EQ(u->mDefaultSoundID, 0u);

  // A version the reader does not know is left unread and passed over; the
  // game part after it is still read.
  GameDescManager::Instance()->GetTranslatorList().AddUnserializer(kDUNT, GEIOKeep<GEBlockReader>(),
                                                                   GEIOKeep<GEPartReader>(), CountGamePart);
  // The counter is shared, so it is cleared just before the read it measures.
  sGameParts = 0;
  const std::string head =
      DescBlock(ZVMakeID("HEAD"), 0, 0, DescWords({ZVMakeID("NEW5"), 2}) + std::string(2, '\0'));
  // DATA announces three blocks. The length of the PRIM block, 40 bytes, is what lets the reader
  // step over a version it does not know and arrive at SECD.
  const std::string record = DescBlock(
      kDUNT, 0, 1,
      DescBlock(ZVMakeID("DATA"), 0, 3,
                head + DescBlock(ZVMakeID("PRIM"), 5, 0, std::string(40, 'x')) + DescBlock(ZVMakeID("SECD"), 1, 0, "game")));
  EXPECT_EQ(DescReadInto(gpUnitTypeList, record), 0);
  EXPECT_EQ(sGameParts, 1);
  // Had the 40 bytes been read as a unit, the image would be 0x78787878, four times the letter x.
  EXPECT_EQ(Unit(ZVMakeID("NEW5"))->mImageID, 0u);
}

TEST_F(UnitDescTest, SubtypesChooseTheirPartsAndLinks) {
  // An unknown subtype still gives a record, just without an engine part, so a caller has to check
  // the part. This record was not added to the list, so it has to be handed back with DeallocData.
  GameDescData* seven = gpUnitTypeList->AllocData(7);
  EXPECT_EQ(seven->GetEnginePart(), nullptr);
  EXPECT_EQ(gpUnitTypeList->Alloc_GE_Data(seven), static_cast<int32_t>(0xC000000Eu));
  gpUnitTypeList->DeallocData(seven);
  // Its "PRIM" ends the block with 1.
  EXPECT_EQ(DescReadInto(gpUnitTypeList, Record(ZVMakeID("SEVN"), 7, 4, Leading(0))), 1);

  // A command unit has no "PRIM" and no unit part.
  GameDescData* command = Add(gpUnitTypeList, ZVMakeID("CMND"), 6);
  ASSERT_NE(dynamic_cast<CommandUnitDesc*>(command->GetEnginePart()), nullptr);
  EXPECT_EQ(command->GetEnginePart()->AsUnitPart(), nullptr);
  const std::string stored = Stored(kDUNT, command);
  // Two headers and a HEAD of 26 bytes are the whole record. The subtype in HEAD is enough for the
  // reader to build a CommandUnitDesc.
  EXPECT_EQ(stored.size(), 16u + 16 + 26);
  gpUnitTypeList->Remove(ZVMakeID("CMND"));
  ASSERT_EQ(DescReadInto(gpUnitTypeList, stored), 0);
  EXPECT_NE(dynamic_cast<CommandUnitDesc*>(gpUnitTypeList->FindID(ZVMakeID("CMND"))->GetEnginePart()), nullptr);

  // A particle system is what the units' effects read.
  GameDescData* smoke = Add(gpUnitTypeList, ZVMakeID("SMOK"), 5);
  // mpParticleSystemDesc is a second pointer to the engine part, not a part of its own. A copy has
  // to aim it at the copy's part, and taking the part away has to clear it, or it would point at
  // something that is gone.
  EXPECT_EQ(static_cast<GameDescSubPart*>(smoke->mpParticleSystemDesc), smoke->GetEnginePart());
  std::unique_ptr<GameDescData> copy(smoke->Copy());
  EXPECT_EQ(static_cast<GameDescSubPart*>(copy->mpParticleSystemDesc), copy->GetEnginePart());
  smoke->SetEnginePart(nullptr);
  EXPECT_EQ(smoke->mpParticleSystemDesc, nullptr);

  // Linking by subtype: which slot kinds each links.
  struct Case {
    // Subtype 1 links explosions and movements but no weapons, and 4, 5 and 6 link nothing.
    // Link_GE_Data returns 0 for these too, so 0 does not mean that a link was made.
    int32_t subType;
    bool explosions, movements, weapons;
  } cases[] = {{0, true, true, true}, {1, true, true, false}, {2, true, true, true}, {3, true, true, true},
               {4, false, false, false}, {5, false, false, false}, {6, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subType);
    GameDescData* r = Add(gpUnitTypeList, ZVMakeID("LNK0") + static_cast<uint32_t>(c.subType << 24), c.subType);
    GameDescSubPart* part = r->GetEnginePart();
    CommonUnitDesc_Engine* unit = part ? part->AsUnitPart() : nullptr;
    GameDescEntry* moves = unit ? unit->MovementSlots() : nullptr;
    GameDescEntry* weapons = unit ? unit->WeaponSlots() : nullptr;
    GameDescEntry* explosions = nullptr;
    if (auto* u = dynamic_cast<UnitDesc_Engine*>(part)) explosions = u->mExplosions;
    if (auto* p = dynamic_cast<ProjectileDesc_Engine*>(part)) explosions = p->mExplosions;
    // Slots 3, 1 and 2 are used so that a linker that looks at slot 0 alone fails. The record was
    // added with empty slots, so the links seen below come from the Link_GE_Data call.
    if (moves) moves[3].mID = kWalk;
    if (weapons) weapons[1].mID = kBow;
    if (explosions) explosions[2].mID = kBoom;
    EXPECT_EQ(gpUnitTypeList->Link_GE_Data(r), 0);
    // A missing slot array counts as not linked, so the same check serves subtypes with and
    // without slots.
    EXPECT_EQ(moves && moves[3].mpDesc, c.movements);
    EXPECT_EQ(weapons && weapons[1].mpDesc, c.weapons);
    EXPECT_EQ(explosions && explosions[2].mpDesc, c.explosions);
  }
}

TEST_F(UnitDescTest, FlagsSettingsAndCopies) {
  using P = CommonUnitDesc_Engine;
  // In each row the getter without an argument and the setter with a bool share one name. The row
  // for 0x10000 is turned round, because that bit means the unit wants no agent.
  struct Flag {
    uint32_t mask;
    std::function<bool(const P&)> get;
    std::function<void(P&, bool)> set;
  } flags[] = {
      {0x1, [](const P& p) { return p.IsStatic(); }, [](P& p, bool on) { p.IsStatic(on); }},
      {0x2, [](const P& p) { return p.IsTerrainDependent(); }, [](P& p, bool on) { p.IsTerrainDependent(on); }},
      {0x4, [](const P& p) { return p.IsDirectionless(); }, [](P& p, bool on) { p.IsDirectionless(on); }},
      {0x8, [](const P& p) { return p.DontBlockOtherUnits(); }, [](P& p, bool on) { p.DontBlockOtherUnits(on); }},
      {0x10, [](const P& p) { return p.BlockGroundUnits(); }, [](P& p, bool on) { p.BlockGroundUnits(on); }},
      {0x20, [](const P& p) { return p.BlockFlyingUnits(); }, [](P& p, bool on) { p.BlockFlyingUnits(on); }},
      {0x100, [](const P& p) { return p.ModifyTerrainTextureOnPlacement(); },
       [](P& p, bool on) { p.ModifyTerrainTextureOnPlacement(on); }},
      {0x200, [](const P& p) { return p.ModifyTerrainHeightOnPlacement(); },
       [](P& p, bool on) { p.ModifyTerrainHeightOnPlacement(on); }},
      {0x400, [](const P& p) { return p.IgnorePlayerColors(); }, [](P& p, bool on) { p.IgnorePlayerColors(on); }},
      {0x800, [](const P& p) { return p.AllocateLocalID(); }, [](P& p, bool on) { p.AllocateLocalID(on); }},
      {0x1000, [](const P& p) { return p.NotVisibleInIsoGameView(); },
       [](P& p, bool on) { p.NotVisibleInIsoGameView(on); }},
      {0x2000, [](const P& p) { return p.NotVisibleInOverheadGameView(); },
       [](P& p, bool on) { p.NotVisibleInOverheadGameView(on); }},
      {0x4000, [](const P& p) { return p.NotVisibleInZV3DGameView(); },
       [](P& p, bool on) { p.NotVisibleInZV3DGameView(on); }},
      {0x8000, [](const P& p) { return p.NotVisibleToOpponent(); }, [](P& p, bool on) { p.NotVisibleToOpponent(on); }},
      {0x10000, [](const P& p) { return !p.WantsGPLAgent(); }, [](P& p, bool on) { p.WantsGPLAgent(!on); }},
      {0x20000, [](const P& p) { return p.RevealTerrainIfExposed(); },
       [](P& p, bool on) { p.RevealTerrainIfExposed(on); }},
      {0x40000, [](const P& p) { return p.NoRandomTargetingOnDestination(); },
       [](P& p, bool on) { p.NoRandomTargetingOnDestination(on); }},
  };
  for (const Flag& f : flags) {
    SCOPED_TRACE(f.mask);
    UnitDesc_Engine p;
    // With the other bits set, a getter that looks at a wrong bit answers true. Later, with the
    // mask alone set, a setter that clears a wrong bit leaves the mask behind. The two full
    // comparisons also show that no neighbouring bit changes.
    p.mEngineFlags = 0xFFFFFFFFu & ~f.mask;
    EXPECT_FALSE(f.get(p));
    f.set(p, true);
    EXPECT_EQ(p.mEngineFlags, 0xFFFFFFFFu);
    EXPECT_TRUE(f.get(p));
    p.mEngineFlags = f.mask;
    f.set(p, false);
    EXPECT_EQ(p.mEngineFlags, 0u);
  }
  UnitDesc_Engine plain;
  EXPECT_TRUE(plain.WantsGPLAgent());

  GameDescData* r = Add(gpUnitTypeList, ZVMakeID("FLAG"), 2);
  auto* u = static_cast<UnitDesc_Engine*>(r->GetEnginePart());
  // The masks in the table add up to 0x7FF3F and this is the rest of the word. These bits have to
  // survive a store and a read, so neither side may mask the flags.
  u->mEngineFlags = 0xFFF800C0u;  // the bits without accessors
  // The accessors mask just as a read record does: 0xFF becomes 0x5F, and 0x1234 keeps its low
  // byte, 0x34.
  u->ShadowType(0xFF);
  u->ShadowOptions(0x1234);
  EXPECT_EQ(u->ShadowType(), 0x5Fu);
  EXPECT_EQ(u->ShadowOptions(), 0x34u);
  u->mMovement[2] = {3, kWalk, nullptr};
  gpUnitTypeList->Link_GE_Data(r);
  const std::string stored = Stored(kDUNT, r);
  gpUnitTypeList->Remove(ZVMakeID("FLAG"));
  ASSERT_EQ(DescReadInto(gpUnitTypeList, stored), 0);
  EXPECT_EQ(Unit(ZVMakeID("FLAG"))->mEngineFlags, 0xFFF800C0u);

  // A copy keeps slots and links; its footprints are worked out afresh.
  UnitDesc_Engine* back = Unit(ZVMakeID("FLAG"));
  // The original is given a footprint and nonzero mValid bits, so a copy that took them over would
  // show 0x1F instead of 0.
  back->SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});
  back->mValid = 0x1F;
  std::unique_ptr<GameDescSubPart> copy(back->Copy());
  auto* c = static_cast<UnitDesc_Engine*>(copy.get());
  EXPECT_EQ(c->mMovement[2].mValue, 3u);
  // The link is shared, not copied: both parts point at the one movement that its list keeps.
  EXPECT_EQ(c->mMovement[2].mpDesc, gpMoveTypeList->FindID(kWalk));
  EXPECT_EQ(c->mValid, 0u);
  EXPECT_EQ(c->ShadowOptions(), 0x34u);
}

TEST_F(UnitDescTest, OverlaysAndProjectiles) {
  const std::string overrides = Overrides({{ZVMakeID("CHOP"), 7}});
  // Overlays differ from units in the early versions: version 1 already has overrides, and its
  // flags stay 0x8 with no blocking bits added. From version 3 on, a hot spot makes the fixed part
  // seven words, 28 bytes instead of 24. The shadow type 0x41 lies within the mask 0x5F and comes
  // back unchanged.
  struct Case {
    int32_t version;
    bool hotSpot;  // 28 fixed bytes
    std::string tail;
    uint32_t expectHotSpot, defaultSound, shadowType;
  } cases[] = {
      {1, false, overrides, 0, 0, 0},
      {2, false, overrides + DescWords({ZVMakeID("SNDD")}), 0, ZVMakeID("SNDD"), 0},
      {3, true, overrides + DescWords({ZVMakeID("SNDD")}), ZVMakeID("HOT1"), ZVMakeID("SNDD"), 0},
      {4, true, overrides + DescWords({ZVMakeID("SNDD"), 0x41, 1}), ZVMakeID("HOT1"), ZVMakeID("SNDD"), 0x41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const uint32_t id = ZVMakeID("OVL0") + (static_cast<uint32_t>(c.version) << 24);
    std::string fixed = DescWords({0x8, 1, 2, 3, ZVMakeID("IMG1"), ZVMakeID("SEC1")});
    if (c.hotSpot) fixed += DescWords({ZVMakeID("HOT1")});
    // There is no slot block here; the overrides follow directly after the script call without a
    // name.
    ASSERT_EQ(DescReadInto(gpUnitTypeList, Record(id, 4, c.version, fixed + DescWords({0, 0}) + std::string(1, '\0') + c.tail)),
              0);
    auto* o = dynamic_cast<OverlayDesc_Engine*>(Part(id));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->mDefaultHotSpot, c.expectHotSpot);
    EXPECT_EQ(o->mSoundOverrides.Count(), 1);
    EXPECT_EQ(o->mDefaultSoundID, c.defaultSound);
    EXPECT_EQ(o->ShadowType(), c.shadowType);
    EXPECT_EQ(o->mEngineFlags, 0x8u);
  }
  // A cut fixed part.
  EXPECT_EQ(DescReadInto(gpUnitTypeList, Record(ZVMakeID("OVLC"), 4, 3, DescWords({1, 2, 3, 4, 5, 6}))),
            static_cast<int32_t>(0xC000000Eu));

  // A projectile: its flags as stored even in version 1, no weapons.
  const std::string slots = DescBlock(ZVMakeID("ATCH"), 0, 3,
                                      Array("EXPL", {{0, kBoom}}) + Array("MOVE", {{1, kWalk}}) + Array("WEAP", {{0, kBow}}));
  // The flags stay 0x4, where a version 1 unit would get 0x34. The WEAP entry names a loaded
  // weapon, but a projectile has no slot for it, so the array is passed over and is not written
  // again either.
  ASSERT_EQ(DescReadInto(gpUnitTypeList, Record(ZVMakeID("ARRW"), 1, 1, Leading(0x4) + slots)), 0);
  auto* p = dynamic_cast<ProjectileDesc_Engine*>(Part(ZVMakeID("ARRW")));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->mEngineFlags, 0x4u);
  EXPECT_EQ(p->mMovement[0].mpDesc, gpMoveTypeList->FindID(kWalk));
  EXPECT_EQ(p->WeaponSlots(), nullptr);
  // A new projectile starts without an agent, where a new UnitDesc_Engine wants one.
  EXPECT_FALSE(ProjectileDesc_Engine().WantsGPLAgent());
  const std::string stored = Stored(kDUNT, gpUnitTypeList->FindID(ZVMakeID("ARRW")));
  EXPECT_EQ(stored.find("WEAP"), std::string::npos);
  gpUnitTypeList->Remove(ZVMakeID("ARRW"));
  ASSERT_EQ(DescReadInto(gpUnitTypeList, stored), 0);
  EXPECT_EQ(Stored(kDUNT, gpUnitTypeList->FindID(ZVMakeID("ARRW"))), stored);
}

// ---- whole libraries

TEST_F(UnitDescTest, UnitsLoadAfterTheirSlotListsAndStopWhenOneFails) {
  GE_SoundDescManager_Init();
  GameDescData* unit = Add(gpUnitTypeList, ZVMakeID("KNGT"), 2);
  // The link stays null: the file carries the identifier, and loading has to find WALK again.
  static_cast<UnitDesc_Engine*>(unit->GetEnginePart())->mMovement[0] = {1, kWalk, nullptr};
  GameDescList* lists[] = {gpMoveTypeList, gpUnitTypeList, nullptr};
  ASSERT_TRUE(GameDesc_SaveVRK(lists, "units.vrk", false, false));
  GE_DescManagers_Release();
  GE_MoveDescManager_Init();
  GE_ExplosionDescManager_Init();
  GE_WeaponDescManager_Init();
  GE_SoundDescManager_Init();
  GE_UnitDescManager_Init();
  ZVLibHeader* units = ZVLibManager::Instance()->AddLibrary("units.vrk");
  ASSERT_NE(units, nullptr);
  // No MoveDesc_Load call comes before this one. UnitDesc_Load brings in the movements itself,
  // ahead of the units, because a unit looks up its slots as it is read.
  EXPECT_EQ(UnitDesc_Load(), 1);
  ASSERT_NE(Unit(ZVMakeID("KNGT")), nullptr);
  EXPECT_EQ(Unit(ZVMakeID("KNGT"))->mMovement[0].mpDesc, gpMoveTypeList->FindID(kWalk));

  // A movement resource that fails to read stops the units.
  ZVLibManager::Instance()->RemoveLibrary(units);
  // With the good library removed and the lists made anew, neither a sound WALK nor a list that
  // already counts as loaded can hide the broken movement.
  GE_DescManagers_Release();
  GE_MoveDescManager_Init();
  GE_ExplosionDescManager_Init();
  GE_WeaponDescManager_Init();
  GE_SoundDescManager_Init();
  GE_UnitDescManager_Init();
  OpenLibrary("broken.vrk", {{ZVMakeID("DMOV"), ZVMakeID("BAD1"), "DMOV"}});
  // A failed slot list gives 0 here, whereas SoundDesc_Load returns 1 when its groups fail. The
  // unit list stays marked as not loaded.
  EXPECT_EQ(UnitDesc_Load(), 0);
  EXPECT_FALSE(gpUnitTypeList->IsLoaded());
}

TEST_F(UnitDescTest, ALibraryOfEveryKindSavesAndLoadsBack) {
  GE_ActionDescManager_Init();
  GE_FactionDescManager_Init();
  GE_TerrainDescManager_Init();
  GE_SoundDescManager_Init();
  auto* action = static_cast<ActionDesc*>(Add(gpActionTypeList, ZVMakeID("CHOP"), 1));
  action->GetStd()->mScriptCall.SetGPLProc("Chop");
  Add(gpFactionTypeList, ZVMakeID("ELFS"), 0)->SetShortName("Elves");
  Add(gpTerrainPartList, ZVMakeID("GRAS"), 0);
  Add(gpTerrainTypeList, ZVMakeID("LAND"), 0);
  static_cast<SoundDesc*>(Add(gpSoundTypeList, ZVMakeID("HORN"), 1))->GetGeneral()->AddPhase(ZVMakeID("ETA0"));
  Add(gpSoundGroupList, ZVMakeID("GRP1"), 1);
  Add(gpSoundPhaseIDList, ZVMakeID("ETA0"), 0);
  // Gives UNT0 to UNT6, one unit for each subtype that has an engine part; subtype 7 has none and
  // could not be saved.
  for (int32_t sub = 0; sub <= 6; ++sub) Add(gpUnitTypeList, ZVMakeID("UNT0") + (static_cast<uint32_t>(sub) << 24), sub)->SetShortName("unit");
  // The null ends the array for GameDesc_SaveVRK and for the loops that walk it.
  GameDescList* lists[] = {gpMoveTypeList,     gpExplosionTypeList, gpWeaponTypeList,  gpActionTypeList,
                           gpFactionTypeList,  gpTerrainPartList,   gpTerrainTypeList, gpSoundPhaseIDList,
                           gpSoundGroupList,   gpSoundTypeList,     gpUnitTypeList,    nullptr};
  std::vector<std::string> before;
  for (GameDescList* const* l = lists; *l; ++l)
    for (auto it = (*l)->Begin(); it != (*l)->End(); ++it) before.push_back(Stored((*l)->GetID(), it->second.get()));
  ASSERT_TRUE(GameDesc_SaveVRK(lists, "all.vrk", false, false));

  // The directory names every record with its short name, offset and size.
  ZVLibHeader* lib = ZVLibManager::Instance()->AddLibrary("all.vrk");
  ASSERT_NE(lib, nullptr);
  // Entries of a type are numbered from 0, so index 3 is the fourth unit, UNT3.
  ZVLibDataEntry* e = lib->GetIndexedDataEntry(kDUNT, 3);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ID(), ZVMakeID("UNT3"));
  EXPECT_STREQ(e->Name(), "unit");
  EXPECT_GT(e->GetDataOffset(), 0);
  const std::vector<uint8_t> file = ReadBytes("all.vrk");
  const std::string unit3 = Stored(kDUNT, gpUnitTypeList->FindID(ZVMakeID("UNT3")));
  ASSERT_EQ(static_cast<size_t>(e->GetDataSize()), unit3.size());
  // The offset counts from the start of the file, and the bytes found there are exactly what
  // Stored gives for the record.
  EXPECT_EQ(std::string(file.begin() + e->GetDataOffset(), file.begin() + e->GetDataOffset() + e->GetDataSize()), unit3);

  GE_DescManagers_Release();
  GE_MoveDescManager_Init();
  GE_ExplosionDescManager_Init();
  GE_WeaponDescManager_Init();
  GE_ActionDescManager_Init();
  GE_UnitDescManager_Init();
  GE_TerrainDescManager_Init();
  GE_FactionDescManager_Init();
  GE_SoundDescManager_Init();
  // Four load calls fill eleven lists: movements, explosions, weapons and the three sound lists
  // have no call of their own here and come in along with the others.
  EXPECT_EQ(FactionDesc_Load(), 1);
  EXPECT_EQ(ActionDesc_Load(), 1);
  EXPECT_EQ(UnitDesc_Load(), 1);
  EXPECT_EQ(TerrainDesc_Load(), 1);
  GameDescList* loaded[] = {gpMoveTypeList,    gpExplosionTypeList, gpWeaponTypeList,  gpActionTypeList,
                            gpFactionTypeList, gpTerrainPartList,   gpTerrainTypeList, gpSoundPhaseIDList,
                            gpSoundGroupList,  gpSoundTypeList,     gpUnitTypeList,    nullptr};
  std::vector<std::string> after;
  for (GameDescList* const* l = loaded; *l; ++l)
    for (auto it = (*l)->Begin(); it != (*l)->End(); ++it) after.push_back(Stored((*l)->GetID(), it->second.get()));
  EXPECT_EQ(after, before);
  // The header lengths of the fixed parts: action 64, weapon 32, sound 8.
  const std::string actionBlock = Stored(ZVMakeID("DACT"), gpActionTypeList->FindID(ZVMakeID("CHOP")));
  // Offset 58 holds because CHOP has no short name, which keeps HEAD at 26 bytes; a name would
  // push PRIM further back.
  EXPECT_EQ(actionBlock.substr(58 + 4, 4), DescWords({64}));
  const std::string soundBlock = Stored(ZVMakeID("DSND"), gpSoundTypeList->FindID(ZVMakeID("HORN")));
  // The 8 stands although the count words and a phase of 60 bytes follow.
  EXPECT_EQ(soundBlock.substr(58 + 4, 4), DescWords({8}));

  // Only the records of that library: one made since is left out.
  Add(gpFactionTypeList, ZVMakeID("ORCS"), 0);
  GameDescList* factions[] = {gpFactionTypeList, nullptr};
  ASSERT_TRUE(GameDesc_SaveVRK(factions, "factions.vrk", false, false));
  Add(gpFactionTypeList, ZVMakeID("DWRF"), 0);
  // The third argument limits the save to records that belong to the named library. The first save
  // put ORCS there; ELFS was loaded from all.vrk and DWRF belongs to no library yet, so both are
  // left out.
  ASSERT_TRUE(GameDesc_SaveVRK(factions, "factions.vrk", true, false));
  ZVLibHeader* only = ZVLibManager::Instance()->AddLibrary("factions.vrk");
  ASSERT_NE(only, nullptr);
  EXPECT_NE(only->FindDataEntry(ZVMakeID("DFCT"), ZVLibKey(ZVMakeID("ORCS")), ZVLIB_BY_ID), nullptr);
  EXPECT_EQ(only->FindDataEntry(ZVMakeID("DFCT"), ZVLibKey(ZVMakeID("DWRF")), ZVLIB_BY_ID), nullptr);
  EXPECT_EQ(only->FindDataEntry(ZVMakeID("DFCT"), ZVLibKey(ZVMakeID("ELFS")), ZVLIB_BY_ID), nullptr);
}

TEST_F(UnitDescTest, ASaveThatFailsHalfWayLeavesTheOldLibrary) {
  Add(gpUnitTypeList, ZVMakeID("GOOD"), 2);
  GameDescList* lists[] = {gpUnitTypeList, nullptr};
  ASSERT_TRUE(GameDesc_SaveVRK(lists, "half.vrk", false, false));
  // The library is open while the save fails, so the case also covers what becomes of an open
  // library.
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("half.vrk"), nullptr);
  const std::vector<uint8_t> before = ReadBytes("half.vrk");
  // A record no writer can write, after one that is written.
  auto* bad = new GameDescData(ZVMakeID("ZZZ7"), 7, "bad");
  // Subtype 7 gives the record no engine part to write. The list takes the record over, so it is
  // not deleted here.
  gpUnitTypeList->Add(bad);
  LogCapture log;
  EXPECT_FALSE(GameDesc_SaveVRK(lists, "half.vrk", false, false));
  EXPECT_NE(log.Text().find("ZZZ7 not written"), std::string::npos) << log.Text();
  // A failed save has to leave the old file byte for byte, so a new one may not replace it before
  // it is complete.
  EXPECT_EQ(ReadBytes("half.vrk"), before);
  ZVLibDescEntry* desc = ZVLibManager::Instance()->FindDescEntry(ZVString("half.vrk"));
  ASSERT_NE(desc, nullptr);
  // A header that is still set means the library remains open after the failure and its records
  // can still be reached.
  EXPECT_NE(desc->header, nullptr);
}

}  // namespace
