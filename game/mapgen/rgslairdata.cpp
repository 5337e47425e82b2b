#include "rgslairdata.h"

#include <map>

#include "bstream.h"
#include "rgsstoredcount.h"
#include "zvfourcc.h"

namespace {

// Built on first use, so no start-up order can find it unbuilt; lives to
// process exit. Ordered by unsigned identifier, the order the save record
// keeps.
std::map<uint32_t, RGSLairData>& Registry() {
  static std::map<uint32_t, RGSLairData> lairs;
  return lairs;
}

// The fewest bytes a stored lair takes: five values, a pattern with an
// empty name and no nodes (identifier, one NUL, two flags, count), and the
// special unit count.
constexpr int32_t kMinStoredLair = 5 * 4 + (4 + 1 + 4 + 4 + 4) + 4;

}  // namespace

const uint32_t RGSLairData::kStartVersionID = ZVMakeID("RGC2");
uint32_t RGSLairData::versionID = ZVMakeID("RGC2");

void RGSLairData::ResetVersionID() { versionID = kStartVersionID; }

RGSLairData::RGSLairData() : mHitPoints(0), mBaseSpawnRate(0), mDispersion(0), mReserved(0), mHistoryModifier(0) {}

RGSLairData::~RGSLairData() = default;

void RGSLairData::AddMonster(uint32_t type, int32_t weight) { mMonsters.AddNode(RGSDistNode(type, 0, 0, weight, true)); }

uint32_t RGSLairData::Spawn(int32_t* artifice) const {
  if (mMonsters.IsEmpty()) return ZVMakeID("NONE");
  const RGSDistNode& node = mMonsters.MakeRandomSelection();
  if (artifice != nullptr) *artifice = node.GetArtificeOverride();
  return node.GetType();
}

RGSLairData& RGSLairData::GetLair(uint32_t unitId) { return Registry()[unitId]; }

void RGSLairData::SetLair(uint32_t unitId, const RGSLairData& data) { Registry().emplace(unitId, data); }

void RGSLairData::ClearLairs() { Registry().clear(); }

int32_t RGSLairData::LairCount() { return static_cast<int32_t>(Registry().size()); }

int32_t RGSLairData::Serialize(obstream& out) {
  out.WriteLONG(static_cast<int32_t>(Registry().size()));
  for (const auto& [unitId, lair] : Registry()) {
    out.WriteZVID(unitId);
    out << lair;
  }
  return out.GetError();
}

int32_t RGSLairData::Unserialize(ibstream& in) {
  ClearLairs();
  // The save record holds the newest layout whatever the readers of quest
  // and constant files last set.
  const uint32_t readVersion = versionID;
  const uint32_t patternVersion = RGSDistributionPattern::versionID;
  const uint32_t nodeVersion = RGSDistNode::versionID;
  versionID = ZVMakeID("RGC3");
  RGSDistributionPattern::versionID = RGSDistributionPattern::kStartVersionID;
  RGSDistNode::versionID = RGSDistNode::kStartVersionID;
  int32_t count = 0;
  if (in.ReadLONG(&count) == 0 && RGSCountFits(in, count, 4 + kMinStoredLair, "Lair registry")) {
    // Entries read whole are kept; one cut short is dropped.
    for (int32_t i = 0; i < count; ++i) {
      uint32_t unitId = 0;
      RGSLairData lair;
      in.ReadZVID(&unitId);
      in >> lair;
      if (in.GetError() != 0) break;
      Registry()[unitId] = lair;
    }
  }
  versionID = readVersion;
  RGSDistributionPattern::versionID = patternVersion;
  RGSDistNode::versionID = nodeVersion;
  return in.GetError();
}

obstream& operator<<(obstream& out, const RGSLairData& lair) {
  out.WriteLONG(lair.mHitPoints);
  out.WriteLONG(lair.mBaseSpawnRate);
  out.WriteLONG(lair.mDispersion);
  out.WriteLONG(lair.mReserved);
  out.WriteLONG(lair.mHistoryModifier);
  out << lair.mMonsters;
  out.WriteLONG(static_cast<int32_t>(lair.mSpecialUnits.entries()));
  for (uint32_t type : lair.mSpecialUnits) out.WriteZVID(type);
  return out;
}

ibstream& operator>>(ibstream& in, RGSLairData& lair) {
  const bool newest = RGSLairData::versionID == ZVMakeID("RGC3");
  const bool withHistory = newest || RGSLairData::versionID == ZVMakeID("RGC2");
  in.ReadLONG(&lair.mHitPoints);
  in.ReadLONG(&lair.mBaseSpawnRate);
  in.ReadLONG(&lair.mDispersion);
  in.ReadLONG(&lair.mReserved);
  if (withHistory) in.ReadLONG(&lair.mHistoryModifier);
  in >> lair.mMonsters;
  if (!newest || in.GetError() != 0) return in;
  lair.mSpecialUnits.clear();
  int32_t count = 0;
  if (in.ReadLONG(&count) != 0 || !RGSCountFits(in, count, 4, "Lair special units")) return in;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t type = 0;
    if (in.ReadZVID(&type) != 0) break;
    lair.mSpecialUnits.append(type);
  }
  return in;
}
