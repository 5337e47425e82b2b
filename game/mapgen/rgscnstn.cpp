/*
 * Holds one set of map generation constants (a release, an object limit, pattern values and the
 * pattern collections) and moves it between memory and two stored forms. In the constant file form
 * the header's version decides which fields follow; in the library form each part is an entry of
 * its own. Before either form is read, the class-wide version IDs of the element types must be
 * set, because a node's stream operator, for one, picks its fields by them. FillList gathers the
 * sets of a folder into a shared list that is searched by release, while RGSConstant() hands out
 * one current set kept apart from that list.
 */
#include "rgscnstn.h"

#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "blkheader.h"
#include "bstream.h"
#include "rgsdistnode.h"
#include "rgslairdata.h"
#include "rgslayoutpattern.h"
#include "rgsstoredfiles.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

constexpr uint32_t RGC(char n) { return ZVMakeID('R', 'G', 'C', n); }

// Library resource types: the header record, the pattern values, the four
// distribution pattern sets and the fractal settings.
constexpr uint32_t kTypeHeader = ZVMakeID("RgCN");
constexpr uint32_t kTypePatternValues = ZVMakeID("RgPV");
constexpr uint32_t kTypeSurfaces = ZVMakeID("RgDS");
constexpr uint32_t kTypeTerrains = ZVMakeID("RgDT");
constexpr uint32_t kTypeMobjects = ZVMakeID("RgDO");
constexpr uint32_t kTypeLandscapes = ZVMakeID("RgDL");
constexpr uint32_t kTypeFractals = ZVMakeID("RgFS");

// The first form held nine pattern-value records; of them the ninth is
// type 0 and the third to sixth are types 1 to 4.
constexpr int32_t kOldPatternValueRecords = 9;
constexpr int32_t kOldRecordOfType[RGSConstantSupport::kPatternValueTypes] = {8, 2, 3, 4, 5};

// The version's digit for "RGC1" to "RGCB" ('1'..'9', 'A', 'B'); 0 for any
// other identifier, which reads as the first form.
int32_t VersionStep(uint32_t version) {
  // The fourth character sits in the top byte, so the mask compares only "RGC" and the shift below
  // isolates the digit: "RGCA" gives 'A' and so step 10.
  if ((version & 0x00FFFFFFu) != (ZVMakeID("RGC1") & 0x00FFFFFFu)) return 0;
  const char c = static_cast<char>(version >> 24);
  if (c >= '1' && c <= '9') return c - '0';
  if (c == 'A') return 10;
  if (c == 'B') return 11;
  return 0;
}

}  // namespace

// Shared by all sets: FillList appends to it without clearing it first, and GetConstantsByRelease
// answers indexes into it.
RWTValOrderedVector<RGSConstantSupport> RGSConstantSupport::_constantsList;
ZVString RGSConstantSupport::_directory;
// The form that both writers stamp. VersionStep turns it into 11, the step at which Read expects
// every field, so a new field needs a new identifier here and a matching step in Read.
const uint32_t RGSConstantSupport::versionID = ZVMakeID("RGCB");

// ---- construction -------------------------------------------------------------------

RGSConstantSupport::RGSConstantSupport() : mMaxObjects(0), mRelease(ZVMakeID('R', 'e', 'l', '\0')) {}

RGSConstantSupport::~RGSConstantSupport() = default;

// ---- limits ---------------------------------------------------------------------------

RGSPatternValues& RGSConstantSupport::GetPatternValueByType(int32_t type) {
  // A type out of range falls back to type 0. The reference is to the stored record, so a caller
  // that writes through it after such a fallback changes type 0.
  if (type < 0 || type >= kPatternValueTypes) type = 0;
  return mPatternValues[type];
}

int32_t RGSConstantSupport::SetPatternValueByType(int32_t type, const RGSPatternValues& values) {
  // Unlike the getter, the setter refuses a type out of range and answers 0, so a bad type cannot
  // overwrite type 0.
  if (type < 0 || type >= kPatternValueTypes) return 0;
  mPatternValues[type] = values;
  return 1;
}

// ---- pattern collections ------------------------------------------------------------

RGSFractalSettings& RGSConstantSupport::GetFractalSetting(uint32_t id) { return mFractals.GetFractalSettings(id); }
RGSFractalSettings& RGSConstantSupport::GetFractalSettingByIndex(int32_t index) {
  return mFractals.GetFractalSettingsByIndex(index);
}
int32_t RGSConstantSupport::GetNumberOfFractals() const { return mFractals.GetSize(); }
int32_t RGSConstantSupport::AddFractalSettings(RGSFractalSettings& settings) {
  return mFractals.AddFractalSettings(settings);
}

RGSDistributionPattern& RGSConstantSupport::GetLandscapePattern(uint32_t id) { return mLandscapes.GetPattern(id); }
RGSDistributionPattern& RGSConstantSupport::GetLandscapePatternByIndex(int32_t index) {
  return mLandscapes.GetPatternByIndex(index);
}
int32_t RGSConstantSupport::GetNumberOfLandscapes() const { return mLandscapes.GetSize(); }

// Searches by hand so that an unknown ID can be told apart: the answer is null, which the
// reference from GetLandscapePattern cannot express. With duplicate IDs the first pattern wins.
RGSDistributionPattern* RGSConstantSupport::GetLandscapePatternIDSearch(uint32_t id) {
  for (int32_t i = 0; i < mLandscapes.GetSize(); ++i) {
    RGSDistributionPattern& pattern = mLandscapes.GetPatternByIndex(i);
    if (pattern.GetID() == id) return &pattern;
  }
  return nullptr;
}

RGSDistributionPattern& RGSConstantSupport::GetMobjectPattern(uint32_t id) { return mMobjects.GetPattern(id); }
RGSDistributionPattern& RGSConstantSupport::GetMobjectPatternByIndex(int32_t index) {
  return mMobjects.GetPatternByIndex(index);
}
int32_t RGSConstantSupport::GetNumberOfMobjects() const { return mMobjects.GetSize(); }

RGSDistributionPattern& RGSConstantSupport::GetSurfacePattern(uint32_t id) { return mSurfaces.GetPattern(id); }
RGSDistributionPattern& RGSConstantSupport::GetSurfacePatternByIndex(int32_t index) {
  return mSurfaces.GetPatternByIndex(index);
}
int32_t RGSConstantSupport::GetNumberOfSurfaces() const { return mSurfaces.GetSize(); }
// The ID argument is ignored; only the pattern itself is handed on to the collection.
int32_t RGSConstantSupport::AddSurfacePattern(uint32_t, RGSDistributionPattern& pattern) {
  return mSurfaces.AddPattern(pattern);
}

RGSDistributionPattern& RGSConstantSupport::GetTerrainPattern(uint32_t id) { return mTerrains.GetPattern(id); }
RGSDistributionPattern& RGSConstantSupport::GetTerrainPatternByIndex(int32_t index) {
  return mTerrains.GetPatternByIndex(index);
}
int32_t RGSConstantSupport::GetNumberOfTerrains() const { return mTerrains.GetSize(); }
int32_t RGSConstantSupport::AddTerrainPattern(uint32_t, RGSDistributionPattern& pattern) {
  return mTerrains.AddPattern(pattern);
}

// ---- dependents -----------------------------------------------------------------------

RWTValOrderedVector<ZVString> RGSConstantSupport::GetDepSurfaces(uint32_t id) {
  // Surfaces are named by the nodes of terrain patterns, so the users of a surface are looked for
  // there. The format takes a name and then a node number.
  return RGSNodeUsers(mTerrains, id, "Terrain Pattern: %s Node # %d");
}

RWTValOrderedVector<ZVString> RGSConstantSupport::GetDepMobjects(uint32_t id) {
  // Mobjects are named by the nodes of landscape patterns, so that is the collection searched.
  return RGSNodeUsers(mLandscapes, id, "Landscape Pattern: %s Node # %d");
}

// No search is made for these three kinds; the list is empty whatever the ID.
RWTValOrderedVector<ZVString> RGSConstantSupport::GetDepFractals(uint32_t) { return {}; }
RWTValOrderedVector<ZVString> RGSConstantSupport::GetDepTerrains(uint32_t) { return {}; }
RWTValOrderedVector<ZVString> RGSConstantSupport::GetDepLandscapes(uint32_t) { return {}; }

void RGSConstantSupport::LogIt() {
  WriteErrLog("\nConstants");
  WriteErrLog("\nfractals:  ");
  mFractals.LogIt();
  WriteErrLog("\nlandscapes:  ");
  mLandscapes.LogIt();
  WriteErrLog("\nMobjects:  ");
  mMobjects.LogIt();
  WriteErrLog("\nSurfaces:  ");
  mSurfaces.LogIt();
  WriteErrLog("\nTerrains:  ");
  mTerrains.LogIt();
  WriteErrLog("\n\n");
}

// ---- constant file form ---------------------------------------------------------------

void RGSConstantSupport::SetReadVersions(uint32_t fileVersion) {
  // The element types changed form at different steps, so each gets its own mapping. For "RGC9"
  // (step 9) the pattern values read as "RGC3", lair data as "RGC2", nodes as "RGC2" and both
  // pattern types as "RGC7". These IDs are static and stay set after the read ends.
  const int32_t step = VersionStep(fileVersion);
  RGSPatternValues::versionID = step >= 3 ? RGC('3') : step == 2 ? RGC('2') : RGC('1');
  RGSLairData::versionID = step >= 2 ? RGC('2') : RGC('1');
  RGSDistNode::versionID = step >= 10 ? RGC('3') : step >= 8 ? RGC('2') : RGC('1');
  // Before "RGC7" the pattern forms of the file follow whatever was set.
  if (step >= 7) {
    RGSDistributionPattern::versionID = RGC('7');
    RGSLayoutPattern::versionID = RGC('7');
  } else if (step == 5 || step == 6) {
    // Only the layout form takes the file's own version here; the distribution form is left as it
    // was.
    RGSLayoutPattern::versionID = fileVersion;
  }
}

// The order of the fields must match Read at step 11, since nothing in the stream marks where one
// field ends. The answer is the stream's error, 0 when all went well.
int32_t RGSConstantSupport::Write(obstream& out) const {
  BLKHeaderEx header(out, versionID, 0, static_cast<int32_t>(versionID), 0);
  if (header.Write() != 0) return out.GetError();
  out.WriteZVID(mRelease);
  out.WriteLONG(mMaxObjects);
  for (const RGSPatternValues& values : mPatternValues) out << values;
  out << mSurfaces << mTerrains << mMobjects << mLandscapes << mFractals;
  return out.GetError();
}

int32_t RGSConstantSupport::Read(ibstream& in) {
  // The tag and the data length mean nothing to this form (the writer
  // leaves the length 0); the version alone decides the layout.
  uint32_t tag = 0;
  int32_t length = 0;
  int32_t version = 0;
  int32_t subBlocks = 0;
  in.ReadZVID(&tag);
  in.ReadLONG(&length);
  in.ReadLONG(&version);
  in.ReadLONG(&subBlocks);
  // Leaving here keeps the version IDs untouched when the header itself cannot be read.
  if (int32_t e = in.GetError()) return e;

  const uint32_t fileVersion = static_cast<uint32_t>(version);
  const int32_t step = VersionStep(fileVersion);
  SetReadVersions(fileVersion);

  // Fields the version lacks keep this set's values.
  RGSConstantSupport read(*this);
  // Release and object limit arrived at different steps: an "RGCA" file (step 10) holds the limit
  // but no release, so the release stays the one copied from this set.
  if (step >= 11) in.ReadZVID(&read.mRelease);
  if (step >= 9) in.ReadLONG(&read.mMaxObjects);
  if (step >= 3) {
    for (RGSPatternValues& values : read.mPatternValues) in >> values;
  } else {
    // All nine records are read although only some are kept, because the surfaces follow directly
    // after the ninth.
    RGSPatternValues old[kOldPatternValueRecords];
    for (RGSPatternValues& values : old) in >> values;
    // The table holds zero-based record numbers: type 0 comes from old[8] and type 1 from old[2].
    // Records 0, 1, 6 and 7 are dropped.
    for (int32_t type = 0; type < kPatternValueTypes; ++type) read.mPatternValues[type] = old[kOldRecordOfType[type]];
  }
  in >> read.mSurfaces >> read.mTerrains >> read.mMobjects >> read.mLandscapes >> read.mFractals;
  // Everything was read into a copy, so an error here leaves this set exactly as it was. FillList
  // relies on that when it goes on after a bad file.
  if (int32_t e = in.GetError()) return e;
  *this = read;
  return 0;
}

std::ostream& operator<<(std::ostream& out, const RGSConstantSupport& set) {
  obstream stream(out);
  set.Write(stream);
  return out;
}

std::istream& operator>>(std::istream& in, RGSConstantSupport& set) {
  ibstream stream(in);
  // Read reports through its answer and the wrapping stream, so the failure is passed on to the
  // caller's stream here.
  if (set.Read(stream) != 0) in.setstate(std::ios_base::failbit);
  return in;
}

int32_t RGSConstantSupport::Serialize(const ZVString& path) {
  // The whole form is built in memory first, and the file is written from the finished bytes in
  // one call.
  std::ostringstream bytes;
  bytes << *this;
  // The name as it stands, no folder lookup: the data kit names the file.
  return RGSWriteNativeFile(path, bytes.str());
}

int32_t RGSConstantSupport::Unserialize(const char* path) {
  if (!path) return 0;
  ibstream in{ZVString(path)};
  if (!in.is_open()) return 0;
  // Read answers 0 for success, while this method answers 1, so the sense is turned round.
  return Read(in) == 0 ? 1 : 0;
}

// ---- library form ---------------------------------------------------------------------

int32_t RGSConstantSupport::SerializeHeader(ZVLibOutputHelper& helper, uint32_t id) {
  // The entry exists only if Serialize(obstream&) declared its type and count with AddData
  // beforehand; without it nothing is written and the answer is 0.
  ZVLibDataEntry* entry = helper.library.GetIndexedDataEntry(kTypeHeader, static_cast<int32_t>(id));
  if (!entry) return 0;
  obstream& out = helper.out;
  // The data must be written between the Pre and Post calls, which frame this entry's block in the
  // library.
  entry->PreWriteDataBlock(helper, id, nullptr);
  BLKHeaderEx header(out, kTypeHeader, 0, static_cast<int32_t>(versionID), 0);
  if (header.Write() == 0) {
    out.WriteZVID(mRelease);
    out.WriteLONG(mMaxObjects);
  }
  entry->PostWriteDataBlock(helper);
  return out.GetError() == 0 ? 1 : 0;
}

int32_t RGSConstantSupport::SerializePatternValues(ZVLibOutputHelper& helper) {
  obstream& out = helper.out;
  for (int32_t type = 0; type < kPatternValueTypes; ++type) {
    ZVLibDataEntry* entry = helper.library.GetIndexedDataEntry(kTypePatternValues, type);
    if (!entry) return 0;
    // The type doubles as the entry's ID, and UnserializePatternValues asks for the records by
    // that same number.
    entry->PreWriteDataBlock(helper, static_cast<uint32_t>(type), nullptr);
    out << mPatternValues[type];
    entry->PostWriteDataBlock(helper);
  }
  return out.GetError() == 0 ? 1 : 0;
}

// Writes the library header twice. The first pass, made from the counts alone, takes up the room
// at the front; the entries follow, and the second pass overwrites the first. The counts must
// therefore not change in between, and the stream must be seekable with the library starting at
// position 0.
int32_t RGSConstantSupport::Serialize(obstream& out) {
  ZVLibHeader library;
  library.AddData(kTypeHeader, 1);
  library.AddData(kTypePatternValues, kPatternValueTypes);
  library.AddData(kTypeSurfaces, mSurfaces.GetSize());
  library.AddData(kTypeTerrains, mTerrains.GetSize());
  library.AddData(kTypeMobjects, mMobjects.GetSize());
  library.AddData(kTypeLandscapes, mLandscapes.GetSize());
  library.AddData(kTypeFractals, mFractals.GetSize());
  if (library.Serialize(out)) {
    ZVLibOutputHelper helper(out, library);
    SerializeHeader(helper, 0);
    SerializePatternValues(helper);
    mSurfaces.Serialize(kTypeSurfaces, helper);
    mTerrains.Serialize(kTypeTerrains, helper);
    mMobjects.Serialize(kTypeMobjects, helper);
    mLandscapes.Serialize(kTypeLandscapes, helper);
    mFractals.Serialize(kTypeFractals, helper);
    // Again, now with every entry's offset and size.
    out.seekp(0);
    library.Serialize(out);
  }
  return out.GetError() == 0 ? 1 : 0;
}

int32_t RGSConstantSupport::UnserializePatternValues(ZVLibHeader* library) {
  int32_t whole = 1;
  for (int32_t type = 0; type < kPatternValueTypes; ++type) {
    // Reading into a copy keeps the set's present record when the entry cannot be read; only an
    // answer of 1 stores the new values.
    RGSPatternValues values(mPatternValues[type]);
    const int32_t read = RGSReadLibraryEntry(library, kTypePatternValues, static_cast<uint32_t>(type),
                                   [&](ibstream& in) { in >> values; });
    if (read == 1) mPatternValues[type] = values;
    if (read == 0) whole = 0;
  }
  return whole;
}

int32_t RGSConstantSupport::Unserialize(ZVLibHeader* library) {
  // Each part is an entry of its own, so one that cannot be read does not
  // stop the others; the answer says the library was not read whole.
  uint32_t release = mRelease;
  int32_t maxObjects = mMaxObjects;
  const int32_t header = RGSReadLibraryEntry(library, kTypeHeader, 0, [&](ibstream& in) {
    BLKHeaderEx chunk(in, kTypeHeader, 0, 0, 0);
    if (chunk.Read() != 0) return;
    in.ReadZVID(&release);
    in.ReadLONG(&maxObjects);
  });
  // A negative answer ends the load before any member or version ID has been touched.
  if (header < 0) return 0;
  if (header == 1) {
    mRelease = release;
    mMaxObjects = maxObjects;
  }
  bool whole = header == 1;
  // These must be set before the first pattern entry is read, because an earlier constant file may
  // have left older forms in the static IDs. Library entries are read in these forms, with no
  // choice by version as in Read.
  RGSDistributionPattern::versionID = RGC('7');
  RGSLayoutPattern::versionID = RGC('7');
  RGSLairData::versionID = RGC('2');
  RGSDistNode::versionID = RGC('3');
  RGSPatternValues::versionID = RGC('3');
  // The call stands to the left of && on purpose: with whole first, one failed part would
  // short-circuit and the later parts would never be read. Parts that were read stay in the set
  // even when the final answer is 0.
  whole = UnserializePatternValues(library) != 0 && whole;
  whole = mSurfaces.Unserialize(kTypeSurfaces, library) != 0 && whole;
  whole = mTerrains.Unserialize(kTypeTerrains, library) != 0 && whole;
  whole = mMobjects.Unserialize(kTypeMobjects, library) != 0 && whole;
  whole = mLandscapes.Unserialize(kTypeLandscapes, library) != 0 && whole;
  whole = mFractals.Unserialize(kTypeFractals, library) != 0 && whole;
  return whole ? 1 : 0;
}

int32_t RGSConstantSupport::UnserializeFromVRK(const char* path) {
  return RGSReadLibraryFile(path, [&](ZVLibHeader* library) { return Unserialize(library); });
}

// ---- the list ---------------------------------------------------------------------------

int32_t RGSConstantSupport::FillList(const ZVString& folder) {
  // One working set for the whole run: a file that lacks the release or
  // the object limit takes them from the file read before it.
  RGSConstantSupport working;
  // Counts only the sets this call appended, not the length of the shared list.
  int32_t added = 0;
  RGSForEachFolderFile("*.rgs", folder, [&](const ZVString& native) {
    ibstream in(native);
    // A file that does not open is reported and skipped; the run continues with the next one.
    if (!in.is_open()) {
      std::printf("%s [%s:%d]: ", "FillList", "rgscnstn", __LINE__);
      std::printf("RGSConstantSupport::FillText, Unable to open %s\r\n", native._trueDataPtr());
      WriteErrLog("RGSConstantSupport::FillText, Unable to open %s\r\n", native._trueDataPtr());
      return;
    }
    // A file that cannot be read whole is left out: a copy of the working
    // set in its place would stand for a release it does not hold.
    if (int32_t e = working.Read(in)) {
      WriteErrLog("RGSConstantSupport::FillList, cannot read %s (error %d)\r\n", native._trueDataPtr(),
                  static_cast<int>(e));
      return;
    }
    // The list stores sets by value, so later reads into the working set do not change this entry.
    _constantsList.append(working);
    ++added;
  });
  return added;
}

int32_t RGSConstantSupport::GetConstantsByRelease(uint32_t release) {
  for (size_t i = 0; i < _constantsList.entries(); ++i) {
    // The first match wins when two files hold the same release. The answer is an index into the
    // list, or -1 when no set has the release.
    if (_constantsList[i].mRelease == release) return static_cast<int32_t>(i);
  }
  return -1;
}

// ---- the current set --------------------------------------------------------------------

namespace {
RGSConstantSupport* sgCurrentConstants = nullptr;
}

RGSConstantSupport& RGSConstant() {
  // Created on the first call, and again on the first call after RGSConstant_DeleteInstance, then
  // as a default set without the earlier contents.
  if (!sgCurrentConstants) sgCurrentConstants = new RGSConstantSupport;
  return *sgCurrentConstants;
}

void RGSConstant_DeleteInstance() {
  // Any reference obtained from RGSConstant() dangles after this. Clearing the pointer makes a
  // second call harmless, since deleting null does nothing.
  delete sgCurrentConstants;
  sgCurrentConstants = nullptr;
}
