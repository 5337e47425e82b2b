// Constant sets: the constant file form and its older layouts, the list
// filled from a data folder, the library form and the accessors.

#include "rgscnstn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "log_capture.h"
#include "platform_folders.h"
#include "rgsdistnode.h"
#include "rgslairdata.h"
#include "rgslayoutpattern.h"
#include "rgsrecord_streams.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

using rgstest::Id;
using rgstest::Longs;

// Builds the version id of a constant file, such as RGC('7') for "RGC7". The nested records use
// ids of the same form for their own versions, so one file version can go with different record
// versions.
constexpr uint32_t RGC(char n) { return ZVMakeID('R', 'G', 'C', n); }
// The last byte of a release id is the number itself, not its digit: '\1' is the byte 1, not the
// character "1". A set that was never given a release has the base one, ending in 0.
constexpr uint32_t kBaseRelease = ZVMakeID('R', 'e', 'l', '\0');
constexpr uint32_t kRelease1 = ZVMakeID('R', 'e', 'l', '\1');
constexpr uint32_t kRelease2 = ZVMakeID('R', 'e', 'l', '\2');

// The read versions are static members that reading a set changes, so they outlive the set and the
// test. Without the reset, a record read on its own would be taken in the layout of the last file
// read.
void ResetReadVersions() {
  RGSPatternValues::ResetVersionID();
  RGSDistNode::ResetVersionID();
  RGSDistributionPattern::ResetVersionID();
  RGSLairData::ResetVersionID();
  RGSLayoutPattern::ResetVersionID();
}

// Nodes keep the order of nodeTypes, and a type listed twice gives two nodes. They differ in type
// alone, so the tests tell them apart by type and position.
RGSDistributionPattern Pattern(uint32_t id, const char* name, std::vector<uint32_t> nodeTypes) {
  RGSDistributionPattern p;
  p.SetID(id);
  p.SetName(name);
  for (uint32_t t : nodeTypes) p.AddNode(RGSDistNode(t, 1, 0, 10, false));
  return p;
}

// A set with something in every field, so a reader or writer that skips
// one shows.
RGSConstantSupport SampleSet(uint32_t release = kRelease1) {
  RGSConstantSupport set;
  set.SetRelease(release);
  set.SetMaxObjects(300);
  RGSPatternValues values;
  values.SetDistRange(5, 60);
  values.SetClumpRange(2, 9);
  // Only type 2 gets values of its own. The other types keep their defaults, which lets
  // ExpectSample notice a record stored under the wrong type.
  set.SetPatternValueByType(2, values);
  RGSDistributionPattern sand = Pattern(ZVMakeID("SAND"), "Sand", {ZVMakeID("TEX1")});
  set.AddSurfacePattern(0, sand);
  const uint32_t s = ZVMakeID("SAND");
  // SAND is there twice on purpose, at nodes 0 and 3: the dependents test expects one line for
  // each use, not one for each pattern.
  RGSDistributionPattern terrain = Pattern(ZVMakeID("TRN1"), "Hills", {s, ZVMakeID("ROCK"), ZVMakeID("GRAS"), s});
  set.AddTerrainPattern(0, terrain);
  // The keyed get adds an empty pattern when the id is absent and returns a reference to it, so
  // the assignment fills the new entry. The pattern assigned must carry the same id as the key.
  set.GetMobjectPattern(ZVMakeID("TREE")) = Pattern(ZVMakeID("TREE"), "Trees", {ZVMakeID("OAK1")});
  set.GetLandscapePattern(ZVMakeID("WOOD")) = Pattern(ZVMakeID("WOOD"), "Wood", {ZVMakeID("TREE")});
  RGSFractalSettings fractal;
  fractal.SetID(ZVMakeID("FRC1"));
  fractal.SetName("Rolling");
  set.AddFractalSettings(fractal);
  return set;
}

// Must agree with SampleSet: a value changed there has to change here too. The count checks come
// before the gets by index, and a failed one leaves this helper but not the test that called it.
void ExpectSample(RGSConstantSupport& set, uint32_t release = kRelease1) {
  EXPECT_EQ(set.GetRelease(), release);
  EXPECT_EQ(set.GetMaxObjects(), 300);
  EXPECT_EQ(set.GetPatternValueByType(2).GetDistRange().GetHigh(), 60);
  EXPECT_EQ(set.GetPatternValueByType(2).GetClumpRange().GetLow(), 2);
  // Type 1 was never set, so this is the default high end.
  EXPECT_EQ(set.GetPatternValueByType(1).GetDistRange().GetHigh(), 100);
  ASSERT_EQ(set.GetNumberOfSurfaces(), 1);
  ASSERT_EQ(set.GetNumberOfTerrains(), 1);
  ASSERT_EQ(set.GetNumberOfMobjects(), 1);
  ASSERT_EQ(set.GetNumberOfLandscapes(), 1);
  ASSERT_EQ(set.GetNumberOfFractals(), 1);
  EXPECT_EQ(set.GetSurfacePatternByIndex(0).GetID(), ZVMakeID("SAND"));
  EXPECT_EQ(set.GetTerrainPatternByIndex(0).GetSize(), 4);
  EXPECT_EQ(set.GetTerrainPatternByIndex(0).GetNode(1).GetType(), ZVMakeID("ROCK"));
  EXPECT_EQ(set.GetMobjectPatternByIndex(0).GetID(), ZVMakeID("TREE"));
  EXPECT_EQ(set.GetLandscapePatternByIndex(0).GetNode(0).GetType(), ZVMakeID("TREE"));
  EXPECT_EQ(set.GetFractalSettingByIndex(0).GetID(), ZVMakeID("FRC1"));
}

std::string FileBytes(const RGSConstantSupport& set) {
  std::ostringstream os;
  os << set;
  return os.str();
}

// Puts four bytes together with the lowest first, starting from the highest: 2C 01 00 00 gives
// 0x012C, which is 300. The caller makes sure that at + 4 does not go past the end.
uint32_t WordAt(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

// A file of the given version with empty pattern sets. `fields` are the
// words after the header (release, max objects as the version has them),
// `records` the number of pattern-value records and `words` their size.
std::string OldFile(uint32_t version, const std::string& fields, int records, int words) {
  // The first id is "RGCB" whatever the version; the third word is the one that names the layout.
  // With the two zero words the header takes 16 bytes, so the fields start at byte 16.
  std::string bytes = Id(ZVMakeID("RGCB")) + Longs({0}) + Id(version) + Longs({0}) + fields;
  for (int r = 0; r < records; ++r) {
    // Each word tells where it came from: record 8, word 0 holds 8 * 10 + 0 + 1 = 81. With at most
    // six words in a record no two words are equal.
    for (int w = 0; w < words; ++w) bytes += Longs({r * 10 + w + 1});
  }
  // One zero word for each of the five collections: surfaces, terrains, map objects, landscapes
  // and fractal settings.
  return bytes + Longs({0, 0, 0, 0, 0});
}

// Returns the error of Read, where 0 means success. If asked for, left receives the bytes not yet
// consumed, also after a failed read; 0 shows that the reader took the layout's exact length.
int32_t ReadSet(RGSConstantSupport& set, const std::string& bytes, int32_t* left = nullptr) {
  ZVMemReadBuf memory(bytes.data(), bytes.size());
  std::istream is(&memory);
  ibstream in(is);
  const int32_t error = set.Read(in);
  if (left) *left = in.size() - in.tellg();
  return error;
}

// Resets on both sides: before, because an earlier test may have read an old layout, and after, so
// that the versions set here do not reach later tests.
class RGSConstantFileTest : public testing::Test {
 protected:
  void SetUp() override { ResetReadVersions(); }
  void TearDown() override { ResetReadVersions(); }
};

TEST_F(RGSConstantFileTest, WritesTheNewestHeaderAndReadsBack) {
  RGSConstantSupport written = SampleSet();
  const std::string bytes = FileBytes(written);
  // The last word checked starts at byte 20 and ends at 24, so the checks below stay inside the
  // string.
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(WordAt(bytes, 0), ZVMakeID("RGCB"));
  EXPECT_EQ(WordAt(bytes, 4), 0u);  // never rewritten
  EXPECT_EQ(WordAt(bytes, 8), ZVMakeID("RGCB"));
  EXPECT_EQ(WordAt(bytes, 12), 0u);
  EXPECT_EQ(WordAt(bytes, 16), kRelease1);
  EXPECT_EQ(WordAt(bytes, 20), 300u);

  RGSConstantSupport read;
  std::istringstream is(bytes);
  is >> read;
  EXPECT_FALSE(is.fail());
  ExpectSample(read);
  // Writing the set again and comparing bytes also covers stored fields that ExpectSample does not
  // look at.
  EXPECT_EQ(FileBytes(read), bytes);
}

// Each layout: which fields it stores, how many pattern-value records, and
// the read versions it sets for the nested records (0: left as they were).
struct LayoutCase {
  // The last character of the file's version id, as passed to RGC.
  char version;
  bool hasRelease, hasMax;
  // Words are counted per record: five records of four words take 80 bytes, nine of six take 216.
  int records, words;
  uint32_t patternValues, distNode, distPattern, lair, layout;
};

TEST_F(RGSConstantFileTest, EveryVersionReadsItsOwnLayout) {
  const uint32_t R1 = RGC('1'), R2 = RGC('2'), R3 = RGC('3'), R7 = RGC('7');
  // Rows run from the newest layout to the oldest. The max objects come in with 'A' and the
  // release with 'B'. 'Z' is no known version and is expected to read just as '1' does.
  const LayoutCase cases[] = {
      {'B', true, true, 5, 4, R3, R3, R7, R2, R7},    {'A', false, true, 5, 4, R3, R3, R7, R2, R7},
      {'9', false, true, 5, 4, R3, R2, R7, R2, R7},   {'8', false, false, 5, 4, R3, R2, R7, R2, R7},
      {'7', false, false, 5, 4, R3, R1, R7, R2, R7},  {'6', false, false, 5, 4, R3, R1, 0, R2, RGC('6')},
      {'5', false, false, 5, 4, R3, R1, 0, R2, RGC('5')}, {'4', false, false, 5, 4, R3, R1, 0, R2, 0},
      {'3', false, false, 5, 4, R3, R1, 0, R2, 0},    {'2', false, false, 9, 6, R2, R1, 0, R2, 0},
      {'1', false, false, 9, 6, R1, R1, 0, RGC('1'), 0}, {'Z', false, false, 9, 6, R1, R1, 0, RGC('1'), 0},
  };
  // Values that no row sets, to see which versions are left alone.
  const uint32_t untouched = ZVMakeID("XXXX");
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::string("version RGC") + c.version);
    // Set again for each row, since the row before may have changed them. These two are the only
    // versions that some rows leave alone; the other three are set by every row.
    RGSDistributionPattern::versionID = untouched;
    RGSLayoutPattern::versionID = untouched;
    std::string fields;
    if (c.hasRelease) fields += Id(kRelease2);
    if (c.hasMax) fields += Longs({77});
    RGSConstantSupport set;
    // Starting values that differ from those in the file, so a kept field can be told from a read
    // one. Version 'A' must end with kRelease1 kept and the max objects changed from 5 to 77.
    set.SetRelease(kRelease1);
    set.SetMaxObjects(5);
    int32_t left = -1;
    ASSERT_EQ(ReadSet(set, OldFile(RGC(c.version), fields, c.records, c.words), &left), 0);
    EXPECT_EQ(left, 0);  // the whole layout, nothing more
    EXPECT_EQ(set.GetRelease(), c.hasRelease ? kRelease2 : kRelease1);
    EXPECT_EQ(set.GetMaxObjects(), c.hasMax ? 77 : 5);
    EXPECT_EQ(RGSPatternValues::versionID, c.patternValues);
    EXPECT_EQ(RGSDistNode::versionID, c.distNode);
    EXPECT_EQ(RGSDistributionPattern::versionID, c.distPattern ? c.distPattern : untouched);
    EXPECT_EQ(RGSLairData::versionID, c.lair);
    EXPECT_EQ(RGSLayoutPattern::versionID, c.layout ? c.layout : untouched);
  }
}

TEST_F(RGSConstantFileTest, TheFirstFormMapsNineRecordsOntoFiveTypes) {
  // Record r (from 0) holds distribution low r * 10 + 1.
  RGSConstantSupport set;
  ASSERT_EQ(ReadSet(set, OldFile(RGC('2'), "", 9, 6)), 0);
  // Indexed by type: type 0 comes from record 8 and so has low 81, type 1 from record 2 with low
  // 21. Records 0, 1, 6 and 7 supply none of the five ranges.
  const int32_t expectedRecord[] = {8, 2, 3, 4, 5};
  for (int type = 0; type < 5; ++type) {
    EXPECT_EQ(set.GetPatternValueByType(type).GetDistRange().GetLow(), expectedRecord[type] * 10 + 1) << type;
  }
}

TEST_F(RGSConstantFileTest, AnUnreadableFileLeavesTheSetAsItWas) {
  // The file has another release than the set it is read into. If Read stored fields as it went,
  // the cuts after byte 24 would leave kRelease2 behind and ExpectSample would fail.
  const std::string whole = FileBytes(SampleSet(kRelease2));
  const std::string cases[] = {
      whole.substr(0, 10),                 // the header cut short
      whole.substr(0, whole.size() - 3),   // the fractal settings cut short
      whole.substr(0, 24) + Longs({-1}),   // a pattern-value record cut short
  };
  for (const std::string& bytes : cases) {
    RGSConstantSupport set = SampleSet();
    EXPECT_NE(ReadSet(set, bytes), 0);
    ExpectSample(set);
  }
}

TEST_F(RGSConstantFileTest, AccessorsAndDependents) {
  RGSConstantSupport set = SampleSet();
  // Type 5 is not a pattern-value type.
  EXPECT_EQ(&set.GetPatternValueByType(5), &set.GetPatternValueByType(0));
  RGSPatternValues other;
  other.SetDistRange(1, 2);
  // The setter refuses a type outside 0 to 4 and returns 0, while the getter answers with type 0.
  // The loop below looks for the high end 2 in all five types, to show that the refused values did
  // not land in type 0 either.
  EXPECT_EQ(set.SetPatternValueByType(5, other), 0);
  EXPECT_EQ(set.SetPatternValueByType(-1, other), 0);
  for (int type = 0; type < 5; ++type) EXPECT_NE(set.GetPatternValueByType(type).GetDistRange().GetHigh(), 2);

  // A keyed get of an absent surface adds an empty pattern.
  EXPECT_TRUE(set.GetSurfacePattern(ZVMakeID("MUD ")).IsEmpty());
  // The get alone raised the count from 1 to 2, so a keyed get is no way to test whether a surface
  // exists.
  EXPECT_EQ(set.GetNumberOfSurfaces(), 2);

  const RWTValOrderedVector<ZVString> users = set.GetDepSurfaces(ZVMakeID("SAND"));
  ASSERT_EQ(users.entries(), 2u);
  EXPECT_TRUE(users[0] == "Terrain Pattern: Hills Node # 0");
  EXPECT_TRUE(users[1] == "Terrain Pattern: Hills Node # 3");
  // TREE is used by a node of the landscape "Wood". OAK1 is only a node inside a map-object
  // pattern, and that does not count as a use.
  EXPECT_EQ(set.GetDepMobjects(ZVMakeID("TREE")).entries(), 1u);
  EXPECT_EQ(set.GetDepMobjects(ZVMakeID("OAK1")).entries(), 0u);

  // Unlike the keyed get, the search gives null for an absent id and adds nothing, so the count
  // stays at 1.
  EXPECT_EQ(set.GetLandscapePatternIDSearch(ZVMakeID("WOOD")), &set.GetLandscapePatternByIndex(0));
  EXPECT_EQ(set.GetLandscapePatternIDSearch(ZVMakeID("NONE")), nullptr);
  EXPECT_EQ(set.GetNumberOfLandscapes(), 1);
}

TEST(RGSConstantSingletonTest, MadeOnFirstUseAndDeleted) {
  // Another test may have left an instance, so it is deleted to make the next call a first use.
  // The last delete is needed too, because asking for the terrains made yet another instance.
  RGSConstant_DeleteInstance();
  EXPECT_EQ(RGSConstant().GetRelease(), kBaseRelease);
  RGSConstant() = SampleSet();
  EXPECT_EQ(RGSConstant().GetRelease(), kRelease1);
  RGSConstant_DeleteInstance();
  EXPECT_EQ(RGSConstant().GetNumberOfTerrains(), 0);
  RGSConstant_DeleteInstance();
}

// ---- files in a data folder --------------------------------------------------------------

// The search lists the home folder's matches before the data folder's, so
// a file in each gives a known order.
class RGSConstantListTest : public PlatformFolders {
 protected:
  // The base class comes first because it provides the folders. The list is static, so sets from
  // an earlier test would otherwise be counted here.
  void SetUp() override {
    PlatformFolders::SetUp();
    ResetReadVersions();
    RGSConstantSupport::_constantsList.clear();
  }
  // Undoes the shared state before the base class takes the folders down, the reverse of the order
  // in SetUp.
  void TearDown() override {
    RGSConstantSupport::_constantsList.clear();
    ZVLibManager::SetInstance(nullptr);
    ResetReadVersions();
    PlatformFolders::TearDown();
  }
  // mHome ends in a slash and mData does not, hence the different joins.
  std::string HomeData(const std::string& name) const { return mHome + "data/" + name; }
  std::string DataData(const std::string& name) const { return mData + "/data/" + name; }
};

TEST_F(RGSConstantListTest, AnEmptyFolderGivesNoSets) {
  std::filesystem::create_directories(HomeData(""));
  Put(HomeData("readme.txt"), "not a constant file");
  EXPECT_EQ(RGSConstantSupport::FillList(ZVString("data")), 0);
  EXPECT_EQ(RGSConstantSupport::_constantsList.entries(), 0u);
  EXPECT_EQ(RGSConstantSupport::GetConstantsByRelease(kBaseRelease), -1);
}

TEST_F(RGSConstantListTest, TheFirstFileOfAReleaseIsChosen) {
  RGSConstantSupport first = SampleSet(kRelease2);
  first.SetMaxObjects(1);
  RGSConstantSupport second = SampleSet(kRelease2);
  second.SetMaxObjects(2);
  Put(HomeData("one.rgs"), FileBytes(first));
  Put(DataData("two.rgs"), FileBytes(second));
  // Both files are listed although they share a release; the lookup by release then gives the
  // lowest index. The max objects, 1 and 2, tell which file that was.
  EXPECT_EQ(RGSConstantSupport::FillList(ZVString("data")), 2);
  ASSERT_EQ(RGSConstantSupport::GetConstantsByRelease(kRelease2), 0);
  EXPECT_EQ(RGSConstantSupport::_constantsList[0].GetMaxObjects(), 1);
  EXPECT_EQ(RGSConstantSupport::GetConstantsByRelease(kRelease1), -1);
}

TEST_F(RGSConstantListTest, AnOlderFileTakesTheReleaseOfTheFileBefore) {
  // "RGCA" stores the max objects but no release.
  const std::string older = OldFile(RGC('A'), Longs({42}), 5, 4);
  // The new file must lie in the home folder to be read first, since the older one takes over
  // whatever release the read before it left.
  Put(HomeData("new.rgs"), FileBytes(SampleSet(kRelease2)));
  Put(DataData("old.rgs"), older);
  ASSERT_EQ(RGSConstantSupport::FillList(ZVString("data")), 2);
  EXPECT_EQ(RGSConstantSupport::_constantsList[1].GetRelease(), kRelease2);
  EXPECT_EQ(RGSConstantSupport::_constantsList[1].GetMaxObjects(), 42);

  // As the first file it has the new set's release.
  RGSConstantSupport::_constantsList.clear();
  std::filesystem::remove(HomeData("new.rgs"));
  ASSERT_EQ(RGSConstantSupport::FillList(ZVString("data")), 1);
  EXPECT_EQ(RGSConstantSupport::_constantsList[0].GetRelease(), kBaseRelease);
}

TEST_F(RGSConstantListTest, UnreadableFilesAreLeftOut) {
  const std::string whole = FileBytes(SampleSet(kRelease2));
  Put(HomeData("header.rgs"), whole.substr(0, 10));
  Put(HomeData("body.rgs"), whole.substr(0, whole.size() - 3));
  Put(DataData("good.rgs"), whole);
  // Counts the sets that were read, not the files found: three files match, and two are dropped
  // without ending the search.
  EXPECT_EQ(RGSConstantSupport::FillList(ZVString("data")), 1);
  ASSERT_EQ(RGSConstantSupport::_constantsList.entries(), 1u);
  ExpectSample(RGSConstantSupport::_constantsList[0], kRelease2);
  // No set of the new-set release stands in for the bad files.
  EXPECT_EQ(RGSConstantSupport::GetConstantsByRelease(kBaseRelease), -1);
}

TEST_F(RGSConstantListTest, AFileThatDoesNotOpenIsReported) {
  std::filesystem::create_directories(HomeData(""));
  // A link to a missing target is found by the search but cannot be opened. Taking away read
  // permission would not do, as it does not stop a test run by root. Symlink makes no folders, so
  // the folder has to exist first.
  ASSERT_EQ(symlink("nowhere", HomeData("gone.rgs").c_str()), 0);
  Put(DataData("good.rgs"), FileBytes(SampleSet()));
  LogCapture log;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RGSConstantSupport::FillList(ZVString("data")), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // The message gives the name as the search returned it, relative to the game's folders, and must
  // reach both standard output and the log.
  const std::string message = "RGSConstantSupport::FillText, Unable to open data/gone.rgs\r\n";
  EXPECT_NE(out.find("FillList [rgscnstn:"), std::string::npos) << out;
  EXPECT_NE(out.find(message), std::string::npos) << out;
  EXPECT_NE(LogCapture::Text().find(message), std::string::npos) << LogCapture::Text();
  EXPECT_EQ(RGSConstantSupport::_constantsList.entries(), 1u);
}

TEST_F(RGSConstantListTest, NamedFileForms) {
  RGSConstantSupport set = SampleSet();
  // The named forms return 1 for success and 0 for failure, the opposite of Read, which returns an
  // error code.
  EXPECT_EQ(set.Unserialize("missing.rgs"), 0);
  const std::string whole = FileBytes(SampleSet(kRelease2));
  Put(mHome + "cut.rgs", whole.substr(0, whole.size() - 3));
  EXPECT_EQ(set.Unserialize("cut.rgs"), 0);
  ExpectSample(set);
  Put(mHome + "whole.rgs", whole);
  EXPECT_EQ(set.Unserialize("whole.rgs"), 1);
  EXPECT_EQ(set.GetRelease(), kRelease2);

  EXPECT_EQ(set.Serialize(ZVString((mRoot + "/no/such/folder/x.rgs").c_str())), 0);
  ASSERT_EQ(set.Serialize(ZVString((mHome + "made.rgs").c_str())), 1);
  struct stat st {};
  ASSERT_EQ(stat((mHome + "made.rgs").c_str(), &st), 0);
  // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the expected mode is 0664 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0664u & ~mask);
}

// Start-up as the data kit's output meets it: the kit writes the file, the
// game lists it.
TEST_F(RGSConstantListTest, AWrittenFileIsListedAtStartUp) {
  // Serialize does not create missing folders, so the data folder must exist before the file is
  // written.
  std::filesystem::create_directories(HomeData(""));
  RGSConstantSupport written = SampleSet(kRelease2);
  ASSERT_EQ(written.Serialize(ZVString((mHome + "data/test.rgs").c_str())), 1);
  RGSConstantSupport::_directory = ZVString("data");
  ASSERT_EQ(RGSConstantSupport::FillList(RGSConstantSupport::_directory), 1);
  const int32_t index = RGSConstantSupport::GetConstantsByRelease(kRelease2);
  ASSERT_EQ(index, 0);
  // The index is valid only while the list stays as it is, so the set is copied into the shared
  // instance, and the checks run on that copy.
  RGSConstant() = RGSConstantSupport::_constantsList[static_cast<size_t>(index)];
  ExpectSample(RGSConstant(), kRelease2);
  EXPECT_EQ(FileBytes(RGSConstant()), FileBytes(written));
  RGSConstant_DeleteInstance();
}

// ---- library form ------------------------------------------------------------------------

std::vector<uint32_t> EntryIDs(ZVLibHeader* library, uint32_t type) {
  std::vector<uint32_t> ids;
  ZVExID id;
  // Ends at the first index without an entry. The ids come back in the order of the library, so
  // the tests that compare them check the order as well.
  for (int32_t i = 0; ZVLibManager::Instance()->GetIndexedDataID(library, type, i, &id); ++i) {
    ids.push_back(id.id);
  }
  return ids;
}

TEST_F(RGSConstantListTest, TheLibraryFormHoldsOneEntryPerPart) {
  RGSConstantSupport written = SampleSet(kRelease2);
  written.GetMobjectPattern(ZVMakeID("BUSH"));  // a second map-object entry
  {
    // The inner scope destroys the stream, and so finishes the file, before the library manager
    // opens it. Given a stream, Serialize writes the library form; given a name, it writes the
    // constant file.
    obstream out(ZVString("set.vrk"));
    ASSERT_EQ(written.Serialize(out), 1);
  }
  ZVLibHeader* library = ZVLibManager::Instance()->AddLibrary(ZVString("set.vrk"));
  ASSERT_NE(library, nullptr);
  const uint32_t types[] = {ZVMakeID("RgCN"), ZVMakeID("RgPV"), ZVMakeID("RgDS"), ZVMakeID("RgDT"),
                           ZVMakeID("RgDO"), ZVMakeID("RgDL"), ZVMakeID("RgFS")};
  for (int i = 0; i < 7; ++i) {
    uint32_t type = 0;
    ASSERT_TRUE(library->GetIndexedTypeID(i, &type));
    EXPECT_EQ(type, types[i]);
  }
  // The header is a single entry with id 0, the pattern values use their type as id, and the
  // patterns and fractal settings use their own ids.
  EXPECT_EQ(EntryIDs(library, ZVMakeID("RgCN")), (std::vector<uint32_t>{0}));
  EXPECT_EQ(EntryIDs(library, ZVMakeID("RgPV")), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(EntryIDs(library, ZVMakeID("RgDS")), (std::vector<uint32_t>{ZVMakeID("SAND")}));
  EXPECT_EQ(EntryIDs(library, ZVMakeID("RgDT")), (std::vector<uint32_t>{ZVMakeID("TRN1")}));
  EXPECT_EQ(EntryIDs(library, ZVMakeID("RgDO")), (std::vector<uint32_t>{ZVMakeID("TREE"), ZVMakeID("BUSH")}));
  EXPECT_EQ(EntryIDs(library, ZVMakeID("RgFS")), (std::vector<uint32_t>{ZVMakeID("FRC1")}));
  ZVLibManager::Instance()->RemoveLibrary(library);

  ResetReadVersions();
  RGSConstantSupport read;
  ASSERT_EQ(read.UnserializeFromVRK("set.vrk"), 1);
  EXPECT_EQ(read.GetNumberOfMobjects(), 2);
  // ExpectSample wants exactly one map-object pattern, so the extra one is taken out first.
  read.GetMobjectPatterns().RemovePattern(ZVMakeID("BUSH"));
  ExpectSample(read, kRelease2);
  EXPECT_EQ(RGSDistNode::versionID, RGC('3'));
  EXPECT_EQ(read.UnserializeFromVRK("missing.vrk"), 0);
}

TEST_F(RGSConstantListTest, TheLibraryReaderKeepsWhatAnEntryLacks) {
  RGSPatternValues values;
  values.SetDistRange(7, 8);
  std::ostringstream os;
  obstream out(os);
  out << values;
  ZVLibBuilder withHeader;
  std::ostringstream hs;
  {
    obstream h(hs);
    // The same six words as at the start of a constant file, except that the first is the entry's
    // type instead of "RGCB". The last one, 9, is the max objects.
    h.WriteZVID(ZVMakeID("RgCN"));
    h.WriteLONG(0);
    h.WriteZVID(ZVMakeID("RGCB"));
    h.WriteLONG(0);
    h.WriteZVID(kRelease2);
    h.WriteLONG(9);
  }
  withHeader.AddEntry(ZVMakeID("RgCN"), 0, nullptr, hs.str());
  withHeader.AddEntry(ZVMakeID("RgPV"), 3, nullptr, os.str());
  ZVLibBuilder withoutHeader;
  withoutHeader.AddEntry(ZVMakeID("RgPV"), 3, nullptr, os.str());
  ASSERT_EQ(withHeader.WriteFile(ZVString("with.vrk")), 0);
  ASSERT_EQ(withoutHeader.WriteFile(ZVString("without.vrk")), 0);

  RGSConstantSupport set = SampleSet();
  // Without the "RgCN" entry nothing is taken over: type 3 keeps its low end of 0 although the
  // library has an entry with 7 for it.
  EXPECT_EQ(set.UnserializeFromVRK("without.vrk"), 0);
  ExpectSample(set);
  EXPECT_EQ(set.GetPatternValueByType(3).GetDistRange().GetLow(), 0);

  // Absent parts are treated in two ways. Pattern values without an entry keep what the set had,
  // while the pattern collections are replaced, so a library without terrains leaves none.
  ASSERT_EQ(set.UnserializeFromVRK("with.vrk"), 1);
  EXPECT_EQ(set.GetRelease(), kRelease2);
  EXPECT_EQ(set.GetMaxObjects(), 9);
  EXPECT_EQ(set.GetPatternValueByType(3).GetDistRange().GetLow(), 7);
  EXPECT_EQ(set.GetPatternValueByType(2).GetDistRange().GetHigh(), 60);  // no entry: kept
  EXPECT_EQ(set.GetNumberOfTerrains(), 0);  // the library has none

  // A part cut short: the library does not count as read.
  ZVLibBuilder cut;
  cut.AddEntry(ZVMakeID("RgCN"), 0, nullptr, hs.str());
  // The entry holds the pattern's id and nothing after it.
  cut.AddEntry(ZVMakeID("RgDT"), ZVMakeID("TRN1"), nullptr, Id(ZVMakeID("TRN1")));
  ASSERT_EQ(cut.WriteFile(ZVString("cut.vrk")), 0);
  EXPECT_EQ(set.UnserializeFromVRK("cut.vrk"), 0);
  EXPECT_EQ(set.GetRelease(), kRelease2);

  // A pattern-value entry cut short does not read on into the next one.
  ZVLibBuilder cutValues;
  cutValues.AddEntry(ZVMakeID("RgCN"), 0, nullptr, hs.str());
  // Two words where a record needs four. Read without a limit at the entry's end, it would take
  // its missing words from the entry for type 2.
  cutValues.AddEntry(ZVMakeID("RgPV"), 1, nullptr, Longs({1, 2}));
  cutValues.AddEntry(ZVMakeID("RgPV"), 2, nullptr, os.str());
  ASSERT_EQ(cutValues.WriteFile(ZVString("values.vrk")), 0);
  RGSConstantSupport fresh;
  // A failed library read does not put the set back, unlike a failed file read: the cut entry
  // leaves type 1 at its default, but type 2 is still read and gets its low end of 7.
  EXPECT_EQ(fresh.UnserializeFromVRK("values.vrk"), 0);
  EXPECT_EQ(fresh.GetPatternValueByType(1).GetDistRange().GetLow(), 0);
  EXPECT_EQ(fresh.GetPatternValueByType(2).GetDistRange().GetLow(), 7);
}

}  // namespace
