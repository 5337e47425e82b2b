/*
 * Reads and writes the game's own part of unit and action description records as a versioned
 * sub-block. The list procedures at the end pick a part class from the record's subtype, and that
 * class's Unserialize or Serialize goes through ReadPart or WritePart to its Read or Write.
 * Reading copies the sub-block into memory, parses it into a fresh part by the stored version and
 * hands that part to the record only on success. Writing knows the newest layout alone, so each
 * Write must keep the order its Read expects at kVersion.
 */
#include "gs_descparts.h"

#include <algorithm>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "blkheader.h"
#include "bstream.h"

namespace {

constexpr uint32_t kTagSECD = ZVMakeID("SECD");

// Each stored list form opens with its version and count (8 bytes).
constexpr int32_t kListHeaderBytes = 8;

// Refuses, with the stream's end-of-data error, a list whose count could
// not fit in the bytes left: a bad count must not make the list reader try
// (or allocate for) entries that are not there.
bool ListFits(ibstream& in, int32_t entryBytes) {
  // The Read methods leave their single-value reads unchecked and rely on this test: an error
  // already on the stream stops the first list after them.
  if (in.GetError()) return false;
  const int32_t start = in.tellg();
  // Measured before the list header is consumed, which is why the check below takes those 8 bytes
  // off. Three entries of 8 bytes need 24, so they pass only with at least 32 bytes left here.
  const int32_t left = BLBytesLeft(in);
  int32_t version = 0;
  int32_t count = 0;
  if (in.ReadLONG(&version) != 0 || in.ReadLONG(&count) != 0) return false;
  // The product is taken in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and
  // pass.
  if (count < 0 || int64_t{count} * entryBytes > int64_t{left} - kListHeaderBytes) {
    in.SetError(kBStreamErrEOF);
    return false;
  }
  // This was only a look ahead. The list's own Read takes version and count again, so the stream
  // has to stand at the start of the list.
  in.seekg(start);
  return in.GetError() == 0;
}

int32_t ReadList(ibstream& in, ZVAttribList& list) {
  if (!ListFits(in, 8)) return in.GetError();
  return list.Read(in);
}

int32_t ReadList(ibstream& in, ZVIDList& list) {
  if (!ListFits(in, 4)) return in.GetError();
  return list.Read(in);
}

// The sub-block's data, taken whole from the record's stream, so that a
// part reader sees its end as the end of the data. Read in pieces: a
// stream that cannot tell its size has not had the length checked.
int32_t TakeData(BLKHeaderEx* header, std::vector<uint8_t>& data) {
  ibstream& in = *header->In();
  const int32_t size = header->GetDataSize();
  constexpr int32_t kPiece = 4096;
  // The buffer's size runs at most one piece ahead of what the stream has delivered, so a wrong
  // length fails early instead of reserving it all. A size of 10000 arrives as 4096, 4096 and
  // 1808; a size of 0 or less reads nothing.
  for (int32_t done = 0; done < size;) {
    const int32_t n = std::min(size - done, kPiece);
    data.resize(static_cast<size_t>(done + n));
    if (in.Read(data.data() + done, n) != 0) return in.GetError();
    done += n;
  }
  return in.GetError();
}

// The common reader: a stored version the part knows is read into a new
// part, which replaces the record's only when the whole read succeeded.
template <class Part>
int32_t ReadPart(BLKHeaderEx* header, void* record) {
  const int32_t version = header->GetVersion();
  // Checked before any data is taken. Version numbers start at 1, and a newer one than the part
  // knows is refused, since its layout can't be guessed.
  if (version < 1 || version > Part::kVersion) return kGSDescPartUnknown;
  std::vector<uint8_t> data;
  if (int32_t e = TakeData(header, data)) return e;
  // An empty vector may have a null data pointer, so an empty sub-block gets a real address with a
  // length of 0.
  const uint8_t none = 0;
  ZVMemReadBuf buffer(data.empty() ? &none : data.data(), data.size());
  std::istream is(&buffer);
  ibstream in(is);
  auto part = std::make_unique<Part>();
  // On failure the unique_ptr deletes the half-read part and the record keeps the one it had.
  // Bytes left over after a successful Read are not looked at.
  if (int32_t e = part->Read(in, version)) return e;
  static_cast<GameDescData*>(record)->SetGamePart(part.release());
  return 0;
}

template <class Part>
int32_t WritePart(BLKHeaderEx* enclosing, void* record) {
  const auto* part = dynamic_cast<const Part*>(static_cast<GameDescData*>(record)->GetGamePart());
  // A record without a part of this class is no error: no sub-block is opened for it.
  if (!part) return 0;
  BLKHeaderEx header(*enclosing->Out(), kTagSECD, 0, Part::kVersion, 0);
  if (int32_t e = GameDesc_BeginPart(enclosing, header)) return e;
  if (int32_t e = part->Write(*enclosing->Out())) return e;
  // Has to come last, as the length is known only once the part's bytes are out.
  return header.CalcLengthAndReWrite();
}

// The run of values after dialogID, in stored order.
constexpr int32_t VehicleDesc::* kVehicleRun[] = {
    &VehicleDesc::cost,           &VehicleDesc::levelXP,         &VehicleDesc::hitPoints,
    &VehicleDesc::sightRange,     &VehicleDesc::speed,           &VehicleDesc::minAttackRange,
    &VehicleDesc::maxAttackRange, &VehicleDesc::vitality,        &VehicleDesc::charisma,
    &VehicleDesc::artifice,       &VehicleDesc::willPower,       &VehicleDesc::intelligence,
    &VehicleDesc::strength,       &VehicleDesc::magicResistance, &VehicleDesc::handToHand,
    &VehicleDesc::ranged,         &VehicleDesc::parry,           &VehicleDesc::dodge,
    &VehicleDesc::weaponDamage,   &VehicleDesc::armorDamage,     &VehicleDesc::gold,
    &VehicleDesc::extraValue,
};
// Read takes the first 18, 21 or 22 entries of this table, so the order is part of the stored
// form. A new value can go only at the end, with a new version and a new count in Read.
static_assert(std::size(kVehicleRun) == 22);

}  // namespace

// ---------------------------------------------------------------- VehicleDesc

GameDescSubPart* VehicleDesc::Copy() const { return new VehicleDesc(*this); }

// Values a version lacks keep what the new part was constructed with. A version 4 record, for
// example, gives dialogID, 21 run values, nameTable, flags and three lists; it has no helpTextID,
// primaryStat or spellList.
int32_t VehicleDesc::Read(ibstream& in, int32_t version) {
  // Version 1 and 2 end the run after dodge, 3 to 5 after gold.
  const size_t values = version >= 6 ? 22 : version >= 3 ? 21 : 18;
  in.ReadZVID(&dialogID);
  for (size_t i = 0; i < values; ++i) in.ReadLONG(&(this->*kVehicleRun[i]));
  if (version <= 5) extraValue = kDefaultExtraValue;
  if (version >= 2) in.ReadZVID(&nameTable);
  if (version >= 4) in.ReadLONG(&flags);
  if (version >= 7) in.ReadZVID(&helpTextID);
  if (version >= 8) in.ReadLONG(&primaryStat);
  if (int32_t e = ReadList(in, extraAttributes)) return e;
  if (int32_t e = ReadList(in, weaponList)) return e;
  if (int32_t e = ReadList(in, armorList)) return e;
  if (version >= 5) return ReadList(in, spellList);
  return in.GetError();
}

// Has no version tests because WritePart stamps the sub-block with kVersion. A field added here
// needs the matching versioned line at the same place in Read.
int32_t VehicleDesc::Write(obstream& out) const {
  out.WriteZVID(dialogID);
  for (auto field : kVehicleRun) out.WriteLONG(this->*field);
  out.WriteZVID(nameTable);
  out.WriteLONG(flags);
  out.WriteZVID(helpTextID);
  out.WriteLONG(primaryStat);
  extraAttributes.Write(out);
  weaponList.Write(out);
  armorList.Write(out);
  return spellList.Write(out);
}

int32_t VehicleDesc::Unserialize(BLKHeaderEx* header, void* record) { return ReadPart<VehicleDesc>(header, record); }

int32_t VehicleDesc::Serialize(BLKHeaderEx* enclosing, void* record) {
  return WritePart<VehicleDesc>(enclosing, record);
}

// ---------------------------------------------------------------- BuildingDesc

GameDescSubPart* BuildingDesc::Copy() const { return new BuildingDesc(*this); }

// Later versions put their fields in between, not at the end, so the order of the lines matters
// more than the version numbers: gold from version 4 stands before nameTable from version 3. In a
// version 3 record nameTable follows flags directly. GetBaseBuildingType follows upgradeFrom and
// takes 0 as the first stage.
int32_t BuildingDesc::Read(ibstream& in, int32_t version) {
  in.ReadZVID(&dialogID);
  in.ReadLONG(&cost);
  in.ReadZVID(&upgradeTo);
  if (version >= 2) in.ReadZVID(&upgradeFrom);
  in.ReadFLOAT(&costFactor);
  in.ReadLONG(&revenueKind);
  in.ReadLONG(&taxRate);
  in.ReadLONG(&hitPoints);
  in.ReadLONG(&maxMembers);
  in.ReadLONG(&sightRange);
  in.ReadLONG(&flags);
  if (version >= 4) in.ReadLONG(&gold);
  if (version >= 3) in.ReadZVID(&nameTable);
  if (version >= 5) in.ReadZVID(&helpTextID);
  if (int32_t e = ReadList(in, extraAttributes)) return e;
  return ReadList(in, producedTypes);
}

int32_t BuildingDesc::Write(obstream& out) const {
  out.WriteZVID(dialogID);
  out.WriteLONG(cost);
  out.WriteZVID(upgradeTo);
  out.WriteZVID(upgradeFrom);
  out.WriteFLOAT(costFactor);
  out.WriteLONG(revenueKind);
  out.WriteLONG(taxRate);
  out.WriteLONG(hitPoints);
  out.WriteLONG(maxMembers);
  out.WriteLONG(sightRange);
  out.WriteLONG(flags);
  out.WriteLONG(gold);
  out.WriteZVID(nameTable);
  out.WriteZVID(helpTextID);
  extraAttributes.Write(out);
  return producedTypes.Write(out);
}

int32_t BuildingDesc::Unserialize(BLKHeaderEx* header, void* record) {
  return ReadPart<BuildingDesc>(header, record);
}

int32_t BuildingDesc::Serialize(BLKHeaderEx* enclosing, void* record) {
  return WritePart<BuildingDesc>(enclosing, record);
}

// ---------------------------------------------------------------- GS_OverlayDesc

GameDescSubPart* GS_OverlayDesc::Copy() const { return new GS_OverlayDesc(*this); }

// Each version only appends a value, so version 1 is the ID alone and version 2 adds the row.
int32_t GS_OverlayDesc::Read(ibstream& in, int32_t version) {
  in.ReadZVID(&overlayID);
  if (version >= 2) in.ReadLONG(&row);
  if (version >= 3) in.ReadLONG(&flags);
  return in.GetError();
}

int32_t GS_OverlayDesc::Write(obstream& out) const {
  out.WriteZVID(overlayID);
  out.WriteLONG(row);
  return out.WriteLONG(flags);
}

int32_t GS_OverlayDesc::Unserialize(BLKHeaderEx* header, void* record) {
  return ReadPart<GS_OverlayDesc>(header, record);
}

int32_t GS_OverlayDesc::Serialize(BLKHeaderEx* enclosing, void* record) {
  return WritePart<GS_OverlayDesc>(enclosing, record);
}

// ---------------------------------------------------------------- Game_ActionDesc

GameDescSubPart* Game_ActionDesc::Copy() const { return new Game_ActionDesc(*this); }

int32_t Game_ActionDesc::Read(ibstream& in, int32_t version) {
  in.ReadLONG(&extra1);
  in.ReadLONG(&effectorDuration);
  in.ReadLONG(&timeoutDuration);
  in.ReadLONG(&spellKind);
  in.ReadLONG(&characterLevel);
  in.ReadLONG(&spellRank);
  if (version >= 2) in.ReadLONG(&extra2);
  // The script is read only from a stream still in order; otherwise the earlier error is returned
  // and the script stays untouched.
  if (version >= 3 && in.GetError() == 0) return conditionScript.unserialize(in);
  return in.GetError();
}

int32_t Game_ActionDesc::Write(obstream& out) const {
  out.WriteLONG(extra1);
  out.WriteLONG(effectorDuration);
  out.WriteLONG(timeoutDuration);
  out.WriteLONG(spellKind);
  out.WriteLONG(characterLevel);
  out.WriteLONG(spellRank);
  out.WriteLONG(extra2);
  // 8-bit characters and a NUL, also for a name read in the 16-bit form;
  // the string's own stored form keeps a name that needs 16 bits (a
  // character above 255, or text that would read as the 16-bit leader).
  if (!conditionScript.isWide()) return conditionScript.serialize(out);
  // The buffer has one byte more than the name for the NUL that copyTo adds: 5 characters need 6
  // bytes. The new string is then built from the 5 alone.
  const int32_t n = conditionScript.length();
  std::string narrow(static_cast<size_t>(n) + 1, '\0');
  if (!conditionScript.copyTo(reinterpret_cast<unsigned char*>(narrow.data()), n + 1)) {
    return conditionScript.serialize(out);
  }
  return ZVString(narrow.data(), n).serialize(out);
}

int32_t Game_ActionDesc::Unserialize(BLKHeaderEx* header, void* record) {
  return ReadPart<Game_ActionDesc>(header, record);
}

int32_t Game_ActionDesc::Serialize(BLKHeaderEx* enclosing, void* record) {
  return WritePart<Game_ActionDesc>(enclosing, record);
}

// ---------------------------------------------------------------- the lists' procedures

int32_t UnitDesc_Game_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t) {
  // The record's subtype must be set before its game part is read, because nothing in the
  // sub-block itself is asked which class it holds. The pairs match those in
  // GS_UnitDescList::Alloc_GS_Data and in the writer below; a new kind belongs in all three.
  switch (static_cast<GameDescData*>(record)->GetSubType()) {
    case GEDESC_UNIT:
      return BuildingDesc::Unserialize(header, record);
    case GEDESC_UNIT_ALT:
      return VehicleDesc::Unserialize(header, record);
    case GEDESC_OVERLAY:
      return GS_OverlayDesc::Unserialize(header, record);
    default:
      return kGSDescPartUnknown;
  }
}

int32_t UnitDesc_Game_Serialize(BLKHeaderEx* enclosing, void* record) {
  switch (static_cast<GameDescData*>(record)->GetSubType()) {
    case GEDESC_UNIT:
      return BuildingDesc::Serialize(enclosing, record);
    case GEDESC_UNIT_ALT:
      return VehicleDesc::Serialize(enclosing, record);
    case GEDESC_OVERLAY:
      return GS_OverlayDesc::Serialize(enclosing, record);
    default:
      // Other subtypes write nothing and succeed, while the reader refuses a game part for them.
      return 0;
  }
}

namespace {
// Must equal the constant of the same name in gs_desclists.cpp, which decides the records that are
// given a Game_ActionDesc.
constexpr int32_t kActionSpell = 1;
}  // namespace

int32_t ActionDesc_Game_Unserialize(BLKHeaderEx* header, void* record, void*, uint32_t) {
  // Unlike the unit reader, this accepts a game part on any other subtype and leaves its data
  // unread.
  if (static_cast<GameDescData*>(record)->GetSubType() != kActionSpell) return 0;
  return Game_ActionDesc::Unserialize(header, record);
}

int32_t ActionDesc_Game_Serialize(BLKHeaderEx* enclosing, void* record) {
  if (static_cast<GameDescData*>(record)->GetSubType() != kActionSpell) return 0;
  return Game_ActionDesc::Serialize(enclosing, record);
}
