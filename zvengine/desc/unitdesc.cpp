// The unit description list: ordinary units, projectiles, overlays and
// command units (particle systems are in particledesc.cpp), their stored
// records, and the managers of every description list.

#include <iterator>

#include "actiondesc.h"
#include "bstream.h"
#include "gamedesc.h"
#include "ge_managers.h"
#include "sounddesc.h"
#include "terraindesc.h"
#include "zvendian.h"
#include "zvfourcc.h"

// Turns the stored records of units, projectiles, overlays and command units into engine parts and
// back. Alloc_GE_Data first attaches a part whose class fits the record's subtype; the reader then
// switches on the same subtype and fills that part, doing nothing if the class does not match.
// Units and projectiles share one layout with slots, which are linked to the explosion, movement
// and weapon lists during reading and can be linked again through Link_GE_Data. Those lists
// therefore have to be loaded before the units. In the readers and writers 0 means success, while
// UnitDesc_Load treats 0 as failure.
GE_UnitDescList* gpUnitTypeList = nullptr;

namespace {

// "PRIM" is the outer block of a part, "ATCH" sits inside it, and the other three tag the arrays
// inside "ATCH".
constexpr uint32_t kTagPRIM = ZVMakeID("PRIM");
constexpr uint32_t kTagATCH = ZVMakeID("ATCH");
constexpr uint32_t kTagEXPL = ZVMakeID("EXPL");
constexpr uint32_t kTagMOVE = ZVMakeID("MOVE");
constexpr uint32_t kTagWEAP = ZVMakeID("WEAP");
// A fixed part that cannot be read, and a subtype without engine part.
constexpr int32_t kCutOrNone = static_cast<int32_t>(0xC000000Eu);

// The leading words every unit-like record has: flags, A, B, C, image and
// one more identifier (the second identifier, or a particle system's
// attachment point).
struct Leading {
  uint32_t words[6];
};

// `bytes` must be 24 or 28, the size of the buffer. With 24, `extra` becomes 0; with 28 it takes
// the seventh word. On a failed read neither output is touched.
int32_t ReadLeading(ibstream& in, Leading* l, int32_t bytes, uint32_t* extra) {
  uint8_t b[28];
  if (in.Read(b, bytes) != 0) return kCutOrNone;
  for (int i = 0; i < 6; ++i) l->words[i] = ZVGetLE32(b + 4 * i);
  if (extra) *extra = bytes > 24 ? ZVGetLE32(b + 24) : 0;
  return 0;
}

// words[5] is left to the caller, because its meaning differs between the records and the common
// part has no field for it.
void TakeLeading(const Leading& l, CommonUnitDesc_Engine* part, uint32_t extraFlags) {
  part->mEngineFlags = l.words[0] | extraFlags;
  for (int i = 0; i < 3; ++i) part->mValues[i] = static_cast<int32_t>(l.words[1 + i]);
  part->mImageID = l.words[4];
}

// Must keep the order that ReadLeading and TakeLeading expect: flags, three values, image, then
// the second identifier.
void WriteLeading(obstream& out, const CommonUnitDesc_Engine* part, uint32_t second) {
  out.WriteDWORD(part->mEngineFlags);
  for (int32_t v : part->mValues) out.WriteLONG(v);
  out.WriteZVID(part->mImageID);
  out.WriteZVID(second);
}

// The slot block: arrays of 8-byte entries; "EXPL", "MOVE" and (for units)
// "WEAP" fill their slots from slot 0, linked at once to the descriptions
// loaded before; what goes beyond the slots and any other tag is read and
// dropped.
int32_t ReadSlots(ibstream& in, GameDescEntry* explosions, GameDescEntry* movement, GameDescEntry* weapons) {
  // The block's own tag is not compared with "ATCH"; its sub-block count alone drives the loop.
  BLKHeaderEx block(in, 0, 0, 0, 0);
  if (int32_t e = block.Read()) return e;
  for (int32_t a = 0; a < block.GetSubBlockCount(); ++a) {
    BLKHeaderEx array(in, 0, 0, 0, 0);
    if (int32_t e = array.Read()) return e;
    // Slots left null mark an array to be dropped: an unknown tag, or "WEAP" when the caller
    // passes no weapons.
    GameDescEntry* slots = nullptr;
    int32_t count = 0;
    GameDescList* list = nullptr;
    if (array.GetID() == kTagEXPL) slots = explosions, count = 4, list = gpExplosionTypeList;
    if (array.GetID() == kTagMOVE) slots = movement, count = 8, list = gpMoveTypeList;
    if (array.GetID() == kTagWEAP && weapons) slots = weapons, count = 2, list = gpWeaponTypeList;
    // Entries are read even when dropped, since the next array header follows directly in the
    // stream. Of a "MOVE" array with 10 entries, 0 to 7 are stored, while 8 and 9 are read and
    // skipped.
    for (int32_t j = 0; j < array.GetSubBlockCount(); ++j) {
      GameDescEntry entry;
      if (int32_t e = GameDescEntry_Unserialize(in, &entry)) return e;
      if (!slots || j >= count) continue;
      slots[j] = entry;
      // Without a list the entry is still stored, but stays unlinked until Link_GE_Data runs with
      // the list present.
      if (list) list->Link(slots[j]);
    }
  }
  return 0;
}

int32_t WriteSlots(obstream& out, const GameDescEntry* explosions, const GameDescEntry* movement,
                   const GameDescEntry* weapons) {
  // The count must equal the number of arrays written below, because ReadSlots loops by it: 3 with
  // weapons, 2 without.
  BLKHeaderEx block(out, kTagATCH, 0, 0, weapons ? 3 : 2);
  if (int32_t e = block.Write()) return e;
  if (int32_t e = GameDescEntry_WriteArray(out, explosions, kTagEXPL, 4)) return e;
  if (int32_t e = GameDescEntry_WriteArray(out, movement, kTagMOVE, 8)) return e;
  if (weapons) {
    if (int32_t e = GameDescEntry_WriteArray(out, weapons, kTagWEAP, 2)) return e;
  }
  // The length is known only after the arrays are out, so the header is written a second time.
  return block.CalcLengthAndReWrite();
}

// The records with slots (units and projectiles): the leading words, the
// script call, the slot block (weapons for units only) and the tail the
// version has. Version 1 adds `version1Flags` to the stored flags.
int32_t ReadSlotted(BLKHeaderEx* header, CommonUnitDesc_Engine* e, uint32_t* second, GameDescEntry* explosions,
                    GameDescEntry* movement, GameDescEntry* weapons, uint32_t version1Flags) {
  const int32_t version = header->GetVersion();
  // An unknown version counts as success with nothing read, and the part keeps the values it had.
  if (version < 1 || version > 4) return 0;
  ibstream& in = *header->In();
  Leading l;
  if (int32_t err = ReadLeading(in, &l, 24, nullptr)) return err;
  TakeLeading(l, e, version == 1 ? version1Flags : 0);
  *second = l.words[5];
  if (int32_t err = e->mCleanup.Unserialize(in)) return err;
  if (int32_t err = ReadSlots(in, explosions, movement, weapons)) return err;
  // Each later version switches on one more piece of the tail: version 1 passes three false
  // values, version 3 passes true, true, false.
  return CommonUnitDesc_ReadTail(in, e, version >= 2, version >= 3, version >= 4);
}

int32_t WriteSlotted(BLKHeaderEx* enclosing, const CommonUnitDesc_Engine* e, uint32_t second,
                     const GameDescEntry* explosions, const GameDescEntry* movement, const GameDescEntry* weapons) {
  obstream& out = *enclosing->Out();
  // Records are saved as version 4 whatever version they came from. Flags added while reading
  // version 1 are already merged into mEngineFlags, so they survive the round trip although
  // version 4 adds none.
  BLKHeaderEx header(out, kTagPRIM, 0, 4, 0);
  if (int32_t err = GameDesc_BeginPart(enclosing, header)) return err;
  WriteLeading(out, e, second);
  if (int32_t err = e->mCleanup.Serialize(out)) return err;
  if (int32_t err = WriteSlots(out, explosions, movement, weapons)) return err;
  if (int32_t err = CommonUnitDesc_WriteTail(out, e)) return err;
  return header.CalcLengthAndReWrite();
}

template <class Part>
Part* PartOf(void* record) {
  // Gives null both for a record without a part and for a part of another class; callers must
  // check before using it.
  return dynamic_cast<Part*>(static_cast<GameDescData*>(record)->GetEnginePart());
}

// Visits every slot, filled or not, and does nothing while the list does not exist.
void LinkSlots(GameDescList* list, GameDescEntry* slots, int32_t n) {
  if (!list) return;
  for (int32_t i = 0; i < n; ++i) list->Link(slots[i]);
}

}  // namespace

// ---------------------------------------------------------------- units

GameDescSubPart* UnitDesc_Engine::Copy() const {
  // A field added to the class must be added here as well, or copies will lack it. CopyCommonTo
  // covers just the base part.
  auto* copy = new UnitDesc_Engine;
  CopyCommonTo(copy);
  copy->mSecondID = mSecondID;
  std::copy(std::begin(mExplosions), std::end(mExplosions), copy->mExplosions);
  std::copy(std::begin(mMovement), std::end(mMovement), copy->mMovement);
  std::copy(std::begin(mWeapons), std::end(mWeapons), copy->mWeapons);
  return copy;
}

int32_t UnitDesc_Engine::Unserialize(BLKHeaderEx* header, void* record) {
  auto* e = PartOf<UnitDesc_Engine>(record);
  // With no matching part the record is passed over as a success, before anything is read.
  if (!e) return 0;
  // The first version's units all blocked ground and flying units.
  return ReadSlotted(header, e, &e->mSecondID, e->mExplosions, e->mMovement, e->mWeapons,
                     CommonUnitDesc_Engine::kBlockGroundUnits | CommonUnitDesc_Engine::kBlockFlyingUnits);
}

int32_t UnitDesc_Engine::Serialize(BLKHeaderEx* enclosing, void* record) {
  const auto* e = PartOf<UnitDesc_Engine>(record);
  // Unlike reading, writing without a matching part reports 1, and nothing has been written by
  // then.
  if (!e) return 1;
  return WriteSlotted(enclosing, e, e->mSecondID, e->mExplosions, e->mMovement, e->mWeapons);
}

// ---------------------------------------------------------------- projectiles

GameDescSubPart* ProjectileDesc_Engine::Copy() const {
  auto* copy = new ProjectileDesc_Engine;
  CopyCommonTo(copy);
  copy->mSecondID = mSecondID;
  std::copy(std::begin(mExplosions), std::end(mExplosions), copy->mExplosions);
  std::copy(std::begin(mMovement), std::end(mMovement), copy->mMovement);
  return copy;
}

int32_t ProjectileDesc_Engine::Unserialize(BLKHeaderEx* header, void* record) {
  auto* e = PartOf<ProjectileDesc_Engine>(record);
  if (!e) return 0;
  // The null weapons make ReadSlots drop any "WEAP" array, and the 0 means version 1 projectiles
  // gain no extra flags.
  return ReadSlotted(header, e, &e->mSecondID, e->mExplosions, e->mMovement, nullptr, 0);
}

int32_t ProjectileDesc_Engine::Serialize(BLKHeaderEx* enclosing, void* record) {
  const auto* e = PartOf<ProjectileDesc_Engine>(record);
  if (!e) return 1;
  // Null weapons give a slot block of two arrays.
  return WriteSlotted(enclosing, e, e->mSecondID, e->mExplosions, e->mMovement, nullptr);
}

// ---------------------------------------------------------------- overlays

GameDescSubPart* OverlayDesc_Engine::Copy() const {
  auto* copy = new OverlayDesc_Engine;
  CopyCommonTo(copy);
  copy->mSecondID = mSecondID;
  copy->mDefaultHotSpot = mDefaultHotSpot;
  return copy;
}

int32_t OverlayDesc_Engine::Unserialize(BLKHeaderEx* header, void* record) {
  auto* e = PartOf<OverlayDesc_Engine>(record);
  const int32_t version = header->GetVersion();
  // The part and version are checked together, so either mismatch leaves both stream and part
  // untouched.
  if (!e || version < 1 || version > 4) return 0;
  ibstream& in = *header->In();
  Leading l;
  uint32_t hotSpot = 0;
  // The default hot spot is a seventh leading word from version 3 on. Older records are 24 bytes
  // here and get hot spot 0.
  if (int32_t err = ReadLeading(in, &l, version >= 3 ? 28 : 24, &hotSpot)) return err;
  TakeLeading(l, e, 0);
  e->mSecondID = l.words[5];
  e->mDefaultHotSpot = hotSpot;
  if (int32_t err = e->mCleanup.Unserialize(in)) return err;
  // Overlay versions select the tail differently from units: version 2 passes true, true, false
  // here, but true, false, false for a unit. The two calls must not be merged.
  return CommonUnitDesc_ReadTail(in, e, true, version >= 2, version >= 4);
}

int32_t OverlayDesc_Engine::Serialize(BLKHeaderEx* enclosing, void* record) {
  const auto* e = PartOf<OverlayDesc_Engine>(record);
  if (!e) return 1;
  obstream& out = *enclosing->Out();
  BLKHeaderEx header(out, kTagPRIM, 0, 4, 0);
  if (int32_t err = GameDesc_BeginPart(enclosing, header)) return err;
  WriteLeading(out, e, e->mSecondID);
  // Has to follow the six leading words directly, since version 4 is read back as one run of 28
  // bytes. There is no slot block, so the script call comes next.
  out.WriteZVID(e->mDefaultHotSpot);
  if (int32_t err = e->mCleanup.Serialize(out)) return err;
  if (int32_t err = CommonUnitDesc_WriteTail(out, e)) return err;
  return header.CalcLengthAndReWrite();
}

// ---------------------------------------------------------------- the list

int32_t UnitDesc_Engine_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t) {
  // The case lists here, in the writer and in Alloc_GE_Data must agree. A new subtype needs an
  // entry in all three, with the same part class.
  switch (static_cast<GameDescData*>(record)->GetSubType()) {
    case GEDESC_UNIT_PLAIN:
    case GEDESC_UNIT:
    case GEDESC_UNIT_ALT:
      return UnitDesc_Engine::Unserialize(header, record);
    case GEDESC_PROJECTILE:
      return ProjectileDesc_Engine::Unserialize(header, record);
    case GEDESC_OVERLAY:
      return OverlayDesc_Engine::Unserialize(header, record);
    case GEDESC_PARTICLE_SYSTEM:
      return ParticleSystemDesc_Engine::Unserialize(header, record);
    case GEDESC_COMMAND_UNIT:
      return CommandUnitDesc::Unserialize(header, record);
    default:
      return 1;
  }
}

int32_t UnitDesc_Engine_Serialize(BLKHeaderEx* enclosing, void* record) {
  switch (static_cast<GameDescData*>(record)->GetSubType()) {
    case GEDESC_UNIT_PLAIN:
    case GEDESC_UNIT:
    case GEDESC_UNIT_ALT:
      return UnitDesc_Engine::Serialize(enclosing, record);
    case GEDESC_PROJECTILE:
      return ProjectileDesc_Engine::Serialize(enclosing, record);
    case GEDESC_OVERLAY:
      return OverlayDesc_Engine::Serialize(enclosing, record);
    case GEDESC_PARTICLE_SYSTEM:
      return ParticleSystemDesc_Engine::Serialize(enclosing, record);
    case GEDESC_COMMAND_UNIT:
      return CommandUnitDesc::Serialize(enclosing, record);  // no "PRIM"
    default:
      return 1;
  }
}

GE_UnitDescList::GE_UnitDescList() {
  SetID(ZVMakeID("DUNT"));
  // Ties the kind "UNIT", which UnitDesc_Load asks for, to this list's identifier and to the two
  // dispatch functions above.
  GameDesc_RegisterKind(ZVMakeID("UNIT"), ZVMakeID("DUNT"), UnitDesc_Engine_Unserialize, UnitDesc_Engine_Serialize);
}

GE_UnitDescList::~GE_UnitDescList() { RemoveAll(); }

// The three unit subtypes share one part class. An unknown subtype returns before SetEnginePart,
// so the record keeps whatever part it had.
int32_t GE_UnitDescList::Alloc_GE_Data(GameDescData* record) {
  GameDescSubPart* part = nullptr;
  switch (static_cast<uint32_t>(record->GetSubType())) {
    case GEDESC_UNIT_PLAIN:
    case GEDESC_UNIT:
    case GEDESC_UNIT_ALT:
      part = new UnitDesc_Engine;
      break;
    case GEDESC_PROJECTILE:
      part = new ProjectileDesc_Engine;
      break;
    case GEDESC_OVERLAY:
      part = new OverlayDesc_Engine;
      break;
    case GEDESC_PARTICLE_SYSTEM:
      part = new ParticleSystemDesc_Engine;
      break;
    case GEDESC_COMMAND_UNIT:
      part = new CommandUnitDesc;
      break;
    default:
      return kCutOrNone;
  }
  record->SetEnginePart(part);
  return 0;
}

// Goes by the class of the part instead of the subtype. A null record, a missing part or a part
// without these slots, such as an overlay, is accepted and returns 0.
int32_t GE_UnitDescList::Link_GE_Data(GameDescData* record) {
  GameDescSubPart* part = record ? record->GetEnginePart() : nullptr;
  if (auto* unit = dynamic_cast<UnitDesc_Engine*>(part)) {
    LinkSlots(gpExplosionTypeList, unit->mExplosions, 4);
    // The counts 4, 8 and 2 repeat those in ReadSlots and WriteSlots and must change together with
    // them.
    LinkSlots(gpMoveTypeList, unit->mMovement, 8);
    LinkSlots(gpWeaponTypeList, unit->mWeapons, 2);
  } else if (auto* projectile = dynamic_cast<ProjectileDesc_Engine*>(part)) {
    LinkSlots(gpExplosionTypeList, projectile->mExplosions, 4);
    LinkSlots(gpMoveTypeList, projectile->mMovement, 8);
  }
  return 0;
}

// ---------------------------------------------------------------- managers

int32_t GE_UnitDescManager_Init() {
  GE_LogManagerCall("GE_UnitDescManager_Init");
  return GameDesc_MakeList(gpUnitTypeList);
}

int32_t GE_UnitDescManager_Release() {
  // The lists the slots refer to are released along with the units. Their results are ignored; the
  // return value is that of the unit list alone.
  GE_WeaponDescManager_Release();
  GE_ExplosionDescManager_Release();
  GE_MoveDescManager_Release();
  return GameDesc_DropList(gpUnitTypeList);
}

// The loads run left to right and stop at the first that returns 0, in which case no units are
// read.
int32_t UnitDesc_Load() {
  // The slots link while the units are read: their lists come first.
  if (!WeaponDesc_Load() || !MoveDesc_Load() || !ExplosionDesc_Load() || !SoundDesc_Load()) return 0;
  return GameDesc_LoadKind(gpUnitTypeList, ZVMakeID("UNIT"));
}

void GE_DescManagers_Release() {
  GE_FactionDescManager_Release();
  GE_ActionDescManager_Release();
  GE_SoundDescManager_Release();
  GE_SoundGroupDescManager_Release();
  GE_SoundPhaseIDDescManager_Release();
  // Also releases the weapon, explosion and movement managers, which is why they are not named
  // here.
  GE_UnitDescManager_Release();
  GE_TerrainDescManager_Release();
}
