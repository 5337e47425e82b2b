/*
 * Holds a mission template's data and carries it to and from the quest file. Writing puts out the
 * fields, lairs, players, goals and four sets in a fixed order with the release last; reading
 * follows that order, picks the nested record layouts by the header's version, and fills a copy
 * that replaces the template only after the whole read succeeds. Charts belong to the template
 * whose slots hold them and are left out of copies, while the level is merely pointed at. Map
 * generation relies on the checks and the object limit here.
 */
#include "rgsmissiontemplate.h"

#include <istream>
#include <ostream>

#include "blkheader.h"
#include "bstream.h"
#include "gs_recorderrors.h"
#include "questdata.h"
#include "rgsdistnode.h"
#include "rgsrnd.h"
#include "rgsstoredcount.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {

constexpr uint32_t kNone = ZVMakeID("NONE");
constexpr int32_t kDefaultFractalValue = 5;
constexpr int32_t kDefaultMaxObjects = 3000;

// The fewest bytes a stored lair pair and player pair can take: the key
// and a lair in its shortest layout ("RGC2": four values and a monster
// pattern of an id, an empty name, two flags and a node count), the index
// and a player of an empty name and four values.
constexpr int32_t kMinLairPair = 4 + 4 * 4 + (4 + 1 + 4 + 4 + 4);
// Comes to 21 bytes, against 37 for a lair pair. ReadFields tests stored counts with these sizes.
constexpr int32_t kMinPlayerPair = 4 + 1 + 4 * 4;

constexpr uint32_t RGM(char n) { return ZVMakeID('R', 'G', 'M', n); }
constexpr uint32_t RGC(char n) { return ZVMakeID('R', 'G', 'C', n); }

// One layout id for each nested record type whose format changed over time. The quest file reader
// copies them into the static versionID members that those types read by.
struct ReadVersions {
  uint32_t lair;
  uint32_t distNode;
  uint32_t layout;
  uint32_t distPattern;
};

// The nested records' layouts each quest file version was written with;
// any version not listed reads as "RGM1".
ReadVersions VersionsFor(uint32_t version) {
  switch (version) {
    case RGM('2'): return {RGC('2'), RGC('1'), RGC('1'), RGC('1')};
    case RGM('3'): return {RGC('2'), RGC('1'), RGC('5'), RGC('1')};
    case RGM('4'): return {RGC('2'), RGC('1'), RGC('6'), RGC('1')};
    case RGM('5'): return {RGC('2'), RGC('1'), RGC('7'), RGC('7')};
    case RGM('6'): return {RGC('2'), RGC('2'), RGC('7'), RGC('7')};
    // Versions 7 and 8 share their nested layouts but differ in the body: from 8 on, the release
    // id follows the sets.
    case RGM('7'):
    case RGM('8'): return {RGC('3'), RGC('3'), RGC('7'), RGC('7')};
    // Version 'a' differs from 9 only in the body: its stored quest id and kind are used instead
    // of being derived from the name.
    case RGM('9'):
    case RGM('a'): return {RGC('3'), RGC('3'), RGC('8'), RGC('7')};
    default: return {RGC('1'), RGC('1'), RGC('1'), RGC('1')};
  }
}

// True for versions from 1 up to and including the given last one.
bool IsOldVersion(uint32_t version, char last) { return version >= RGM('1') && version <= RGM(last); }

// A power of two has a single bit set, so n & (n - 1) clears it to 0: 256 & 255 is 0, while 384 &
// 383 is 256 and fails. Within the limits this leaves 64, 128, 256, 512 and 1024.
bool IsPowerOfTwoSize(int32_t n) { return n >= 64 && n <= 1024 && (n & (n - 1)) == 0; }

// Owned here: made by the first RGSMission call and deleted by RGSMission_DeleteInstance.
RGSMissionTemplate* gMission = nullptr;

}  // namespace

// The version the writer puts into the header. A change to the body needs a new value, along with
// a matching case in VersionsFor and in the reader's version tests.
const uint32_t RGSMissionTemplate::versionID = RGM('a');

RGSMissionTemplate::RGSMissionTemplate()
    : mRelease(kFirstRelease),
      mRegionPatternID(kNone),
      mForcePatternID(kNone),
      mQuestID(kNone),
      mKind(0),
      mCharts{},
      mLevel(nullptr),
      mSeed(0),
      mSize(DEFAULT_SIZE),
      mName("default"),
      mGoal(0),
      mGoalValue(0),
      mFractalValue(kDefaultFractalValue),
      mMaxObjects(kDefaultMaxObjects) {
  // The list is filled to its full length at once, because the rest of the code reaches player
  // records by index without checking that they exist.
  for (int32_t i = 0; i < kPlayerCount; ++i) mPlayers.append(RGSPlayer());
  mPlayers[0].SetUse(true);
  mPlayers[0].SetName("Human Player");
  mPlayers[7].SetUse(true);
  mPlayers[7].SetName("Monsters");
}

// The chart slots start empty: charts are deleted by the template holding them, so sharing the
// pointers would delete them twice.
RGSMissionTemplate::RGSMissionTemplate(const RGSMissionTemplate& other) : mCharts{}, mLevel(nullptr) {
  CopyMission(other);
}

RGSMissionTemplate& RGSMissionTemplate::operator=(const RGSMissionTemplate& other) {
  if (this == &other) return *this;
  ForgetCharts();
  CopyMission(other);
  return *this;
}

// Deletes the charts; the level is only forgotten, as it belongs to whoever received it.
RGSMissionTemplate::~RGSMissionTemplate() { Clear(); }

// Copies all the data except the chart slots. A new data member has to be added here too, or it is
// lost in copies and when a quest file is read, since the reader hands over its result through
// this method. The level is copied as a pointer, so both templates then refer to the same one.
void RGSMissionTemplate::CopyMission(const RGSMissionTemplate& other) {
  mRelease = other.mRelease;
  mRegionPatternID = other.mRegionPatternID;
  mForcePatternID = other.mForcePatternID;
  mQuestID = other.mQuestID;
  mKind = other.mKind;
  mForcePatterns = other.mForcePatterns;
  mUnitPatterns = other.mUnitPatterns;
  mRegionPatterns = other.mRegionPatterns;
  mRegions = other.mRegions;
  mLevel = other.mLevel;
  mSeed = other.mSeed;
  mSize = other.mSize;
  mName = other.mName;
  mLairs = other.mLairs;
  mPlayers = other.mPlayers;
  mGoal = other.mGoal;
  mGoalValue = other.mGoalValue;
  mFractalValue = other.mFractalValue;
  mMaxObjects = other.mMaxObjects;
  mFreestyleForces = other.mFreestyleForces;
}

void RGSMissionTemplate::ForgetCharts() {
  for (RGSChart*& chart : mCharts) chart = nullptr;
}

// Deletes the charts and forgets the level without deleting it. The slots are nulled, so a second
// call, such as the destructor's after a finished generation, finds nothing left to delete.
void RGSMissionTemplate::Clear() {
  static constexpr ChartSlot kDeleteOrder[kChartCount] = {
      kForceChart,   kUnitChart,    kLandscapeChart, kMapObjectChart,
      kTerrainChart, kSurfaceChart, kRegionChart,    kFractalChart,
  };
  for (ChartSlot slot : kDeleteOrder) {
    delete mCharts[slot];
    mCharts[slot] = nullptr;
  }
  mLevel = nullptr;
}

void RGSMissionTemplate::SetChart(ChartSlot slot, RGSChart* chart) {
  // The slot owns its chart. Without this test, storing the same chart again would delete it and
  // keep a dangling pointer.
  if (mCharts[slot] == chart) return;
  delete mCharts[slot];
  mCharts[slot] = chart;
}

// ---------------------------------------------------------------- checks

int32_t RGSMissionTemplate::Validate(ZVString& message) {
  // Set first and replaced by the first check that fails. The answer is 1 for a valid template and
  // 0 otherwise.
  message = "Template is valid";
  // A free-style template may lack a force pattern id, as it can bring its own forces.
  if (mForcePatternID == kNone && !IsFreestyleTemplate()) {
    message = "No Force pattern";
    return 0;
  }
  // The charts size their arrays from the map size: only square maps of a
  // power of two they can hold are generated.
  if (mSize.x != mSize.y || !IsPowerOfTwoSize(mSize.x)) {
    message = "Bad map size";
    return 0;
  }
  // Asked with Contains first: GetPattern of an absent id would add one.
  if (mRegionPatternID == kNone || mRegionPatterns.Contains(mRegionPatternID) == 0 ||
      mRegionPatterns.GetPattern(mRegionPatternID).IsEmpty()) {
    message = "No Region pattern";
    return 0;
  }
  return 1;
}

// Scales the current limit in place, so the caller sets the base first. From 3000, a width of 128
// gives 750, 512 gives 12000 and 1024 gives 24000; 64 and 256 keep 3000. The factor for 1024 is 8,
// although its area is 16 times that of 256.
void RGSMissionTemplate::AdjustMaxObjects() {
  switch (mSize.x) {
    case 128: mMaxObjects /= 4; break;
    case 512: mMaxObjects *= 4; break;
    case 1024: mMaxObjects *= 8; break;
    default: break;
  }
}

// The id is stored even if the set lacks it; the return value tells the caller whether the pattern
// is there.
int32_t RGSMissionTemplate::SetForcePatternID(uint32_t id) {
  mForcePatternID = id;
  return mForcePatterns.Contains(id);
}

// Besides storing the seed that the charts are built with, this restarts the shared random
// generator, so calling it midway through other draws changes what they get.
void RGSMissionTemplate::SetSeed(int32_t seed) {
  mSeed = seed;
  RGSRnd().Seed(static_cast<uint32_t>(seed));
}

// ---------------------------------------------------------------- players

int32_t RGSMissionTemplate::HowManyPlayers() const {
  int32_t count = 0;
  for (int32_t i = 0; i < kPlayerCount; ++i) {
    if (mPlayers[i].InUse()) ++count;
  }
  return count;
}

// Answers the lowest player index that owns the force, or -1 if nobody does.
int32_t RGSMissionTemplate::GetOwner(int32_t forceIndex) const {
  for (int32_t i = 0; i < kPlayerCount; ++i) {
    if (mPlayers[i].Owns(forceIndex)) return i;
  }
  return -1;
}

// ---------------------------------------------------------------- sets

RGSLayoutPattern* RGSMissionTemplate::GetForcePatternIDSearch(uint32_t id) {
  // A search by id that answers null for an absent pattern and leaves the set unchanged. The
  // pointer leads into the set, so edits through it change the template.
  for (int32_t i = 0; i < mForcePatterns.GetSize(); ++i) {
    RGSLayoutPattern& pattern = mForcePatterns.GetPatternByIndex(i);
    if (pattern.GetID() == id) return &pattern;
  }
  return nullptr;
}

RGSLayoutPattern& RGSMissionTemplate::GetUnitPattern(uint32_t id) { return mUnitPatterns.GetPattern(id); }

// Like the force pattern search: null when absent, otherwise a pointer into the set itself.
RGSDistributionPattern* RGSMissionTemplate::GetRegionPatternIDSearch(uint32_t id) {
  for (int32_t i = 0; i < mRegionPatterns.GetSize(); ++i) {
    RGSDistributionPattern& pattern = mRegionPatterns.GetPatternByIndex(i);
    if (pattern.GetID() == id) return &pattern;
  }
  return nullptr;
}

int32_t RGSMissionTemplate::AddRegionPattern(uint32_t /*id*/, RGSDistributionPattern& pattern) {
  return mRegionPatterns.AddPattern(pattern);
}

int32_t RGSMissionTemplate::AddRegion(uint32_t /*id*/, RGSRegion& region) { return mRegions.AddRegion(region); }

// ---------------------------------------------------------------- label imports

namespace {

// Answers a reference either to the table's text or to the caller's fallback, so the fallback must
// outlive the use of the result; the callers keep it in a local for the whole loop.
const ZVString& LabelText(uint32_t table, uint32_t id, const ZVString& missing) {
  const ZVString* text = ZVStrManager::FindID(nullptr, table, id);
  return text != nullptr ? *text : missing;
}

}  // namespace

// Replaces the name of each force pattern with the text filed under the pattern's id in the string
// table, or with the fallback when there is none. The patterns are taken by reference, so the set
// itself changes.
void RGSMissionTemplate::UnserializeForceNames() {
  const ZVString missing("NO NAME! PleaseFix!");
  for (int32_t i = 0; i < mForcePatterns.GetSize(); ++i) {
    RGSLayoutPattern& pattern = mForcePatterns.GetPatternByIndex(i);
    pattern.SetName(LabelText(ZVMakeID("FNTX"), pattern.GetID(), missing));
  }
}

void RGSMissionTemplate::UnserializeForceDescs() {
  const ZVString missing("NO Desc! PleaseFix!");
  for (int32_t i = 0; i < mForcePatterns.GetSize(); ++i) {
    RGSLayoutPattern& pattern = mForcePatterns.GetPatternByIndex(i);
    pattern.SetDesc(LabelText(ZVMakeID("FDTX"), pattern.GetID(), missing));
  }
}

void RGSMissionTemplate::UnserializeRegionPatternNames() {
  const ZVString missing("NO Desc! PleaseFix!");
  for (int32_t i = 0; i < mRegionPatterns.GetSize(); ++i) {
    RGSDistributionPattern& pattern = mRegionPatterns.GetPatternByIndex(i);
    pattern.SetName(LabelText(ZVMakeID("LNTX"), pattern.GetID(), missing));
  }
}

// ---------------------------------------------------------------- quest file

obstream& operator<<(obstream& out, const RGSMissionTemplate& m) {
  // The body's order is the file format: ReadFields and the reader below take the values in the
  // same sequence, so a change on one side needs the same change on the other.
  BLKHeaderEx header(out, RGSMissionTemplate::versionID, 0, static_cast<int32_t>(RGSMissionTemplate::versionID), 0);
  if (header.Write() != 0) return out;
  m.mName.serialize(out);
  out.WriteZVID(m.mRegionPatternID);
  out.WriteZVID(m.mForcePatternID);
  out.WriteZVID(m.mQuestID);
  out.WriteLONG(m.mSeed);
  out << m.mSize;
  // The count precedes the pairs, because the reader has no other mark for where the lairs end.
  out.WriteLONG(static_cast<int32_t>(m.mLairs.size()));
  for (const auto& [key, lair] : m.mLairs) {
    out.WriteLONG(static_cast<int32_t>(key));
    out << lair;
  }
  out.WriteLONG(RGSMissionTemplate::kPlayerCount);
  // All player records are written, in use or not, each after its index.
  for (int32_t i = 0; i < RGSMissionTemplate::kPlayerCount; ++i) {
    out.WriteLONG(i);
    out << m.mPlayers[i];
  }
  out.WriteLONG(m.mGoal);
  out.WriteLONG(m.mGoalValue);
  out.WriteLONG(m.mKind);
  out << m.mRegionPatterns;
  out << m.mRegions;
  out << m.mUnitPatterns;
  out << m.mForcePatterns;
  // These calls write separate label files and add nothing to this stream, so the release still
  // directly follows the force patterns.
  if (m.IsFreestyleTemplate()) {
    m.SerializeForceNames();
    m.SerializeForceDescs();
    m.SerializeRegionPatternNames();
  }
  out.WriteZVID(m.mRelease);
  return out;
}

namespace {

// Items 1 to 11 of the body; the quest id and kind into the temporaries.
void ReadFields(ibstream& in, RGSMissionTemplate::LairMap& lairs, RWTValOrderedVector<RGSPlayer>& players,
                ZVString& name, uint32_t ids[3], int32_t& seed, LongPoint& size, int32_t& goal, int32_t& goalValue,
                int32_t& kind) {
  if (name.unserialize(in) != 0) return;
  // The order is region pattern, force pattern, quest, as written.
  in.ReadZVID(&ids[0]);
  in.ReadZVID(&ids[1]);
  in.ReadZVID(&ids[2]);
  in.ReadLONG(&seed);
  in >> size;
  int32_t lairCount = 0;
  if (in.ReadLONG(&lairCount) != 0) return;
  // The count is tested before the old lairs are dropped and before the loop trusts it.
  if (!RGSCountFits(in, lairCount, kMinLairPair, "Quest file lairs")) return;
  // The map still holds the lairs of the template being read over, which must not mix with those
  // from the file. If a key occurs twice in the file, the later lair wins.
  lairs.clear();
  for (int32_t i = 0; i < lairCount && in.GetError() == 0; ++i) {
    int32_t key = 0;
    RGSLairData lair;
    if (in.ReadLONG(&key) != 0) return;
    in >> lair;
    if (in.GetError() != 0) return;
    lairs[static_cast<uint32_t>(key)] = lair;
  }
  int32_t playerCount = 0;
  if (in.ReadLONG(&playerCount) != 0) return;
  if (!RGSCountFits(in, playerCount, kMinPlayerPair, "Quest file players")) return;
  for (int32_t i = 0; i < playerCount && in.GetError() == 0; ++i) {
    int32_t index = 0;
    if (in.ReadLONG(&index) != 0) return;
    // The index comes from the file and selects a list entry, so a value out of range is logged
    // and marks the stream as failed, which makes the reader give up.
    if (index < 0 || index >= RGSMissionTemplate::kPlayerCount) {
      WriteErrLog("Quest file: player index %d\r\n", index);
      in.SetError(kGSRecordBadValue);
      return;
    }
    RGSPlayer player;
    in >> player;
    if (in.GetError() != 0) return;
    // The list is not cleared beforehand: a player the file does not mention keeps the record it
    // had.
    players[index] = player;
  }
  in.ReadLONG(&goal);
  in.ReadLONG(&goalValue);
  in.ReadLONG(&kind);
}

}  // namespace

// Reads a whole quest file or changes nothing: the values go into a copy, and the template takes
// them over at the end. On failure the stream carries the error and the template keeps its old
// contents.
ibstream& operator>>(ibstream& in, RGSMissionTemplate& m) {
  BLKHeaderEx header(in, 0, 0, 0, 0);
  if (header.Read() != 0) return in;
  const uint32_t version = static_cast<uint32_t>(header.GetVersion());

  const ReadVersions versions = VersionsFor(version);
  // The nested readers go by these static members, so they must be set before the first lair is
  // read. They are shared by all objects of their types and keep this file's values after the
  // return.
  RGSLairData::versionID = versions.lair;
  RGSDistNode::versionID = versions.distNode;
  RGSLayoutPattern::versionID = versions.layout;
  RGSDistributionPattern::versionID = versions.distPattern;

  // Starting from a copy keeps what the file does not store, such as the free-style forces and the
  // level pointer.
  RGSMissionTemplate read(m);
  read.mMaxObjects = kDefaultMaxObjects;
  uint32_t ids[3] = {read.mRegionPatternID, read.mForcePatternID, read.mQuestID};
  int32_t kind = read.mKind;
  ReadFields(in, read.mLairs, read.mPlayers, read.mName, ids, read.mSeed, read.mSize, read.mGoal, read.mGoalValue,
             kind);
  if (in.GetError() != 0) return in;
  read.mRegionPatternID = ids[0];
  read.mForcePatternID = ids[1];

  // For versions 1 to 9 the quest id and kind come from the template's name. The stored values
  // were still read above, to keep the stream in step, but are not used.
  if (IsOldVersion(version, '9')) {
    if (read.mName.compareTo("FREESTYLE") == 0) {
      read.mQuestID = ZVMakeID("FRE0");
      read.mKind = 1;
    } else if (read.mName.compareTo("QX FREESTYLE") == 0) {
      read.mQuestID = ZVMakeID("FRE1");
      read.mKind = 1;
    } else {
      read.mQuestID = QuestData::ConvertFromShortName(read.mName);
      read.mKind = 0;
    }
  } else {
    read.mQuestID = ids[2];
    read.mKind = kind;
  }

  in >> read.mRegionPatterns;
  // Each set is read only if the one before it succeeded, since after an error the stream no
  // longer stands at the start of the next set.
  if (in.GetError() == 0) in >> read.mRegions;
  if (in.GetError() == 0) in >> read.mUnitPatterns;
  if (in.GetError() == 0) in >> read.mForcePatterns;
  if (in.GetError() != 0) return in;

  // Files up to version 7 end with the sets, so there is no release to read and the first release
  // is assumed.
  if (IsOldVersion(version, '7')) {
    read.mRelease = RGSMissionTemplate::kFirstRelease;
  } else if (in.ReadZVID(&read.mRelease) != 0) {
    return in;
  }

  // The label texts are looked up by pattern id, so the sets must be complete first; the texts
  // then replace the names and descriptions read from the file.
  if (read.IsFreestyleTemplate()) {
    read.UnserializeForceNames();
    read.UnserializeForceDescs();
    read.UnserializeRegionPatternNames();
  }
  // The only point where the target changes; all the failing paths return before it.
  m.CopyMission(read);
  return in;
}

// Lets a standard stream carry the quest file form. An error in the wrapper would vanish with it,
// so it is passed on as badbit.
std::ostream& operator<<(std::ostream& os, const RGSMissionTemplate& mission) {
  obstream out(os);
  out << mission;
  if (out.GetError() != 0) os.setstate(std::ios_base::badbit);
  return os;
}

std::istream& operator>>(std::istream& is, RGSMissionTemplate& mission) {
  ibstream in(is);
  in >> mission;
  // A failed read shows as failbit, so the caller can test the standard stream as usual.
  if (in.GetError() != 0) is.setstate(std::ios_base::failbit);
  return is;
}

// ---------------------------------------------------------------- texts

RGSMissionText::RGSMissionText() : mID(kNone), mName("none") {}

RGSMissionText::~RGSMissionText() = default;

// The id follows the name: a known quest short name gives its quest id; otherwise a name of
// exactly four characters is taken as the id itself, and any other name leaves NONE.
void RGSMissionText::SetName(const ZVString& name) {
  mName = name;
  mID = QuestData::ConvertFromShortName(name);
  if (mID == kNone) mID = ConvertToZVID(name);
}

uint32_t RGSMissionText::ConvertToZVID(const ZVString& text) { return text.length() == 4 ? text.toZVID() : kNone; }

// ---------------------------------------------------------------- singleton

RGSMissionTemplate& RGSMission() {
  if (gMission == nullptr) gMission = new RGSMissionTemplate();
  return *gMission;
}

// References obtained from RGSMission are invalid after this. The pointer is nulled so that the
// next RGSMission call makes a fresh default template.
void RGSMission_DeleteInstance() {
  delete gMission;
  gMission = nullptr;
}
