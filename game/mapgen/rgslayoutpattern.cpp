#include "rgslayoutpattern.h"

#include <stdexcept>

#include "bstream.h"
#include "rgsmissiontemplate.h"
#include "rgsselection.h"
#include "rgsstoredcount.h"
#include "zverror.h"
#include "zvfourcc.h"

namespace {

// Fewest bytes one stored lair pair takes under any lair version: the key,
// the four values every version holds and a monster pattern with an empty
// name and no nodes (identifier, NUL, two flags, count).
constexpr int32_t kMinStoredLairPair = 4 + 4 * 4 + (4 + 1 + 4 + 4 + 4);

// True only for a stored 1; a failed read keeps the current value.
bool ReadBool(ibstream& in, bool current) {
  int32_t stored = current ? 1 : 0;
  in.ReadLONG(&stored);
  return stored == 1;
}

}  // namespace

const uint32_t RGSLayoutPattern::kStartVersionID = ZVMakeID("RGC8");
uint32_t RGSLayoutPattern::versionID = ZVMakeID("RGC8");

void RGSLayoutPattern::ResetVersionID() { versionID = kStartVersionID; }

RGSLayoutPattern::RGSLayoutPattern()
    : mTerrainOverride(false),
      mNoRandom(false),
      mResolution(6),
      mRegionID(ZVMakeID("NONE")),
      mSizeRestriction(3),
      mSinglePlayer(true),
      mTwoPlayer(true),
      mThreePlayer(false),
      mFourPlayer(false),
      mDiffMoney(50),
      mDiffTime(50),
      mDiffKillAll(50) {}

RGSLayoutPattern::~RGSLayoutPattern() = default;

const RGSLayoutNode& RGSLayoutPattern::operator[](int32_t index) const { return GetNode(index); }

RGSLayoutNode& RGSLayoutPattern::GetNode(int32_t index) {
  if (index < 0) throw std::out_of_range("negative layout node index");
  return mNodes[static_cast<size_t>(index)];
}

const RGSLayoutNode& RGSLayoutPattern::GetNode(int32_t index) const {
  if (index < 0) throw std::out_of_range("negative layout node index");
  return mNodes[static_cast<size_t>(index)];
}

bool RGSLayoutPattern::AddNode(const RGSLayoutNode& node) {
  mNodes.append(node);
  return true;
}

const RGSLayoutNode& RGSLayoutPattern::MakeRandomSelection() const {
  // The draw comes first, so an empty pattern still advances the stream.
  // It then answers a shared "NONE" node, as the distribution patterns do:
  // a pattern that the data lack arrives here empty.
  const int32_t index = RGSSelectIndex(mNodes.data(), GetSize());
  if (IsEmpty()) {
    static const RGSLayoutNode none;
    return none;
  }
  return mNodes[static_cast<size_t>(index)];
}

bool RGSLayoutPattern::RemoveNode(RGSMissionTemplate* mission, int32_t index) {
  // An index outside the list changes nothing, lairs included: the lair
  // shuffle below would otherwise look up a node that is not there.
  if (index < 0 || index >= GetSize()) return false;
  if (mission != nullptr) {
    const int32_t removed = mission->GetUnitPattern(GetNode(index).GetType()).GetSize();
    for (int32_t j = 0; j < removed; ++j) mLairs.erase(RGSLairKey(index, j));
    for (int32_t k = index + 1; k < GetSize(); ++k) {
      const int32_t entries = mission->GetUnitPattern(GetNode(k).GetType()).GetSize();
      for (int32_t j = 0; j < entries; ++j) {
        auto found = mLairs.find(RGSLairKey(k, j));
        if (found == mLairs.end()) continue;
        mLairs[RGSLairKey(k - 1, j)] = found->second;
        mLairs.erase(RGSLairKey(k, j));
      }
    }
  }
  mNodes.removeAt(static_cast<size_t>(index));
  return true;
}

void RGSLayoutPattern::Merge(RGSMissionTemplate* mission, const RGSLayoutPattern& other) {
  if (mission == nullptr) return;
  // Counted and copied before appending, so a pattern merged into itself
  // appends each of its nodes once and never reads a node that moved.
  const int32_t count = other.GetSize();
  for (int32_t i = 0; i < count; ++i) {
    const RGSLayoutNode node = other.GetNode(i);
    AddNode(node);
    const int32_t m = GetSize() - 1;
    const int32_t entries = mission->GetUnitPattern(node.GetType()).GetSize();
    for (int32_t j = 0; j < entries; ++j) {
      auto found = other.mLairs.find(RGSLairKey(i, j));
      if (found != other.mLairs.end()) mLairs[RGSLairKey(m, j)] = found->second;
    }
  }
}

bool RGSLayoutPattern::Validate() {
  // Removing a node moves the later ones down, so the walk starts again
  // from the first node after each removal.
  bool valid = true;
  for (int32_t i = 0; i < GetSize();) {
    if (GetNode(i).Validate()) {
      ++i;
      continue;
    }
    RemoveNode(nullptr, i);
    valid = false;
    i = 0;
  }
  return valid;
}

void RGSLayoutPattern::LogIt() {
  RGSPattern::LogIt();
  WriteErrLog(" type:Layout size: %d", GetSize());
}

obstream& operator<<(obstream& out, const RGSLayoutPattern& p) {
  out.WriteZVID(p.mID);
  p.mName.serialize(out);
  out.WriteLONG(p.mTerrainOverride ? 1 : 0);
  out.WriteLONG(p.mPatternType);
  out.WriteZVID(p.mRegionID);
  out.WriteLONG(p.mResolution);
  out.WriteLONG(p.GetSize());
  for (const RGSLayoutNode& node : p.mNodes) out << node;
  out.WriteLONG(static_cast<int32_t>(p.mLairs.size()));
  for (const auto& [key, lair] : p.mLairs) {
    out.WriteLONG(static_cast<int32_t>(key));
    out << lair;
  }
  out.WriteLONG(p.mSizeRestriction);
  out.WriteLONG(p.mDiffMoney);
  out.WriteLONG(p.mDiffTime);
  out.WriteLONG(p.mDiffKillAll);
  out.WriteLONG(p.mSinglePlayer ? 1 : 0);
  out.WriteLONG(p.mTwoPlayer ? 1 : 0);
  out.WriteLONG(p.mThreePlayer ? 1 : 0);
  out.WriteLONG(p.mFourPlayer ? 1 : 0);
  out.WriteLONG(p.mNoRandom ? 1 : 0);
  return out;
}

ibstream& operator>>(ibstream& in, RGSLayoutPattern& p) {
  const uint32_t version = RGSLayoutPattern::versionID;
  in.ReadZVID(&p.mID);
  p.mName.unserialize(in);
  p.mDesc = p.mName;
  p.mTerrainOverride = ReadBool(in, p.mTerrainOverride);
  int32_t patternType = p.mPatternType;
  if (in.ReadLONG(&patternType) == 0) p.SetPatternType(patternType);
  in.ReadZVID(&p.mRegionID);
  in.ReadLONG(&p.mResolution);

  p.mNodes.clear();
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0 || !RGSCountFits(in, count, RGSLayoutNode::kMinStoredSize, "Layout pattern nodes"))
    return in;
  for (int32_t i = 0; i < count; ++i) {
    RGSLayoutNode node;
    in >> node;
    if (in.GetError() != 0) return in;
    p.mNodes.append(node);
  }

  p.mLairs.clear();
  if (in.ReadLONG(&count) != 0 || !RGSCountFits(in, count, kMinStoredLairPair, "Layout pattern lairs")) return in;
  for (int32_t i = 0; i < count; ++i) {
    int32_t key = 0;
    RGSLairData lair;
    in.ReadLONG(&key);
    in >> lair;
    if (in.GetError() != 0) return in;
    p.mLairs[static_cast<uint32_t>(key)] = lair;
  }

  if (version < ZVMakeID("RGC5")) {
    p.mSizeRestriction = 3;
  } else {
    in.ReadLONG(&p.mSizeRestriction);
  }
  if (version >= ZVMakeID("RGC6")) {
    in.ReadLONG(&p.mDiffMoney);
    in.ReadLONG(&p.mDiffTime);
    in.ReadLONG(&p.mDiffKillAll);
    p.mSinglePlayer = ReadBool(in, p.mSinglePlayer);
    p.mTwoPlayer = ReadBool(in, p.mTwoPlayer);
    p.mThreePlayer = ReadBool(in, p.mThreePlayer);
    p.mFourPlayer = ReadBool(in, p.mFourPlayer);
  }
  if (version >= ZVMakeID("RGC8")) p.mNoRandom = ReadBool(in, p.mNoRandom);
  return in;
}
