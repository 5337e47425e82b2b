// The keyed pattern sets: key order, keyed and by-index access, fresh
// identifiers, and the stream and library forms with what each member
// drops or keeps.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "gs_recorderrors.h"
#include "log_capture.h"
#include "rgsrecord_streams.h"
#include "rgssetofdistpatterns.h"
#include "rgssetoffractalsettings.h"
#include "rgssetoflayoutpatterns.h"
#include "rgssetofregions.h"
#include "tempfolder_fixture.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

using rgstest::ReadInto;
using rgstest::Stored;

const uint32_t kNone = ZVMakeID("NONE");

// A four-character key from text of four characters.
uint32_t Key(const char* s) { return ZVMakeID(s[0], s[1], s[2], s[3]); }

std::string IdText(uint32_t id) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(id >> (8 * i));
  return s;
}

RGSDistributionPattern Dist(const char* id, int32_t nodes = 1) {
  RGSDistributionPattern p;
  p.SetID(Key(id));
  p.SetName(id);
  for (int32_t i = 0; i < nodes; ++i) p.AddNode(RGSDistNode(ZVMakeID("TREE"), 0, 0, 10 + i, true));
  return p;
}

RGSLayoutPattern Layout(const char* id) {
  RGSLayoutPattern p;
  p.SetID(Key(id));
  p.SetName(id);
  p.SetResolution(7);
  return p;
}

RGSFractalSettings Fractal(const char* id, int32_t offset) {
  return RGSFractalSettings(zvFixed::FromRaw(0), zvFixed::FromRaw(offset << 16), Key(id), ZVString(id));
}

RGSRegion Region(const char* id) {
  return RGSRegion(Key(id), ZVString(id), 3, 0, ZVMakeID("TERR"), ZVMakeID("LAND"), ZVMakeID("FRAC"));
}

template <class Set, class Get>
std::vector<std::string> Keys(Set& set, Get id) {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < set.GetSize(); ++i) keys.push_back(IdText(id(set, i)));
  return keys;
}

std::vector<std::string> DistKeys(RGSSetOfDistPatterns& s) {
  return Keys(s, [](RGSSetOfDistPatterns& set, int32_t i) { return set.GetPatternByIndex(i).GetID(); });
}

}  // namespace

// The fourth character weighs most: BEGI, ADVA and EXPE order by A, E, I
// in every member, also where the key is not a pattern's ID.
TEST(RGSKeyedSetsTest, KeysOrderByTheirUnsigned32BitValue) {
  const std::vector<std::string> want = {"ADVA", "EXPE", "BEGI"};
  RGSSetOfDistPatterns dist;
  RGSSetOfLayoutPatterns layout;
  RGSSetOfFractalSettings fractal;
  RGSSetOfRegions regions;
  for (const char* id : {"BEGI", "ADVA", "EXPE"}) {
    dist.AddPattern(Dist(id));
    layout.AddPattern(Layout(id));
    fractal.AddFractalSettings(Fractal(id, 1));
    regions.AddRegion(Region(id));
  }
  EXPECT_EQ(DistKeys(dist), want);
  EXPECT_EQ(Keys(layout, [](RGSSetOfLayoutPatterns& s, int32_t i) { return s.GetPatternByIndex(i).GetID(); }), want);
  EXPECT_EQ(Keys(fractal, [](RGSSetOfFractalSettings& s, int32_t i) { return s.GetFractalSettingsByIndex(i).GetID(); }),
            want);
  EXPECT_EQ(Keys(regions, [](RGSSetOfRegions& s, int32_t i) { return s.GetRegionByIndex(i).GetRegionType(); }), want);

  // Adding under a present key replaces; removing an absent one does nothing.
  dist.AddPattern(Dist("EXPE", 3));
  dist.RemovePattern(ZVMakeID("ZZZZ"));
  ASSERT_EQ(dist.GetSize(), 3);
  EXPECT_EQ(dist.GetPattern(ZVMakeID("EXPE")).GetSize(), 3);
}

TEST(RGSKeyedSetsTest, ByIndexCopyOutAnswersZeroOutsideTheSet) {
  RGSSetOfDistPatterns dist;
  RGSSetOfLayoutPatterns layout;
  for (const char* id : {"BEGI", "ADVA"}) {
    dist.AddPattern(Dist(id));
    layout.AddPattern(Layout(id));
  }
  RGSDistributionPattern d = Dist("KEEP");
  RGSLayoutPattern l = Layout("KEEP");
  for (int32_t index : {-1, 2}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(dist.GetPatternByIndexConst(index, d), 0);
    EXPECT_EQ(layout.GetPatternByIndexConst(index, l), 0);
    EXPECT_EQ(d.GetID(), ZVMakeID("KEEP"));
    EXPECT_EQ(l.GetID(), ZVMakeID("KEEP"));
  }
  EXPECT_EQ(dist.GetPatternByIndexConst(1, d), 1);
  EXPECT_EQ(d.GetID(), ZVMakeID("BEGI"));
  EXPECT_THROW(dist.GetPatternByIndex(2), std::out_of_range);
}

// The distribution set stores a default pattern for an absent key; the
// layout set answers its shared fallback and stays as it was.
TEST(RGSKeyedSetsTest, KeyedGetOfAnAbsentKey) {
  RGSSetOfDistPatterns dist;
  RGSDistributionPattern& added = dist.GetPattern(ZVMakeID("ABSE"));
  EXPECT_EQ(added.GetID(), kNone);
  EXPECT_EQ(dist.GetSize(), 1);
  EXPECT_EQ(dist.Contains(ZVMakeID("ABSE")), 1);

  RGSSetOfLayoutPatterns layout;
  layout.AddPattern(Layout("HERE"));
  RGSLayoutPattern& fallback = layout.GetPattern(ZVMakeID("ABSE"));
  EXPECT_EQ(fallback.GetName(), ZVString("NoNameFound"));
  EXPECT_EQ(layout.GetSize(), 1);
  EXPECT_EQ(layout.Contains(ZVMakeID("ABSE")), 0);
  // Renamed again on every look-up, found or not.
  fallback.SetName("changed");
  EXPECT_EQ(layout.GetPattern(ZVMakeID("HERE")).GetName(), ZVString("HERE"));
  EXPECT_EQ(fallback.GetName(), ZVString("NoNameFound"));

  RGSLayoutPattern copy;
  EXPECT_EQ(layout.GetPatternConst(ZVMakeID("ABSE"), copy), 0);
  EXPECT_EQ(layout.GetPatternConst(ZVMakeID("HERE"), copy), 1);
  EXPECT_EQ(copy.GetResolution(), 7);
}

TEST(RGSKeyedSetsTest, MakeIDFromNames) {
  std::vector<const char*> hilaToHily;
  static const char* const kLetters[] = {"Hila", "Hilb", "Hilc", "Hild", "Hile", "Hilf", "Hilg", "Hilh", "Hili",
                                         "Hilj", "Hilk", "Hill", "Hilm", "Hiln", "Hilo", "Hilp", "Hilq", "Hilr",
                                         "Hils", "Hilt", "Hilu", "Hilv", "Hilw", "Hilx", "Hily"};
  for (const char* k : kLetters) hilaToHily.push_back(k);
  struct Case {
    const char* name;
    std::vector<const char*> taken;
    const char* want;
  };
  const Case cases[] = {
      {"Forest 1", {}, "Fore"},
      {"Ab", {}, "Abxx"},
      {"12-4", {}, "xxxx"},
      {"a-b", {}, "axbx"},
      {"Hills", {"Hill"}, "Hila"},
      {"Hill", {"Hill", "Hila"}, "Hilb"},
      {"Hill", hilaToHily, "Hial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGSSetOfDistPatterns dist;
    for (const char* t : c.taken) dist.AddPattern(Dist(t));
    EXPECT_EQ(IdText(dist.MakeID(c.name)), c.want);
  }

  // The region set takes the characters as they are.
  RGSSetOfRegions regions;
  EXPECT_EQ(IdText(regions.MakeID("a-b")), "a-bx");
  regions.AddRegion(Region("a-bx"));
  EXPECT_EQ(IdText(regions.MakeID("a-b")), "a-ba");

  // Every one of the 100 candidates taken.
  RGSSetOfLayoutPatterns full;
  for (int pos = 0; pos < 4; ++pos)
    for (char letter = 'a'; letter <= 'y'; ++letter) {
      char id[5] = {'H', 'i', 'l', 'l', 0};
      id[pos] = letter;
      full.AddPattern(Layout(id));
    }
  full.AddPattern(Layout("Hill"));
  EXPECT_EQ(IdText(full.MakeID("Hill")), "ERR ");
}

// The distribution set's stream form leaves out what sits under "NONE" or
// holds a pattern of nothing; the library form keeps every entry.
TEST(RGSKeyedSetsTest, DistributionStreamDropsNoneEntries) {
  RGSSetOfDistPatterns set;
  set.AddPattern(Dist("AAAA", 2));
  set.AddPattern(Dist("ZZZZ", 3));  // sorts after "NONE"
  set.GetPattern(kNone);            // an entry under "NONE"
  set.GetPattern(ZVMakeID("ABSE"));  // a pattern of nothing under a real key
  ASSERT_EQ(set.GetSize(), 4);

  std::ostringstream os;
  os << set;
  const std::string bytes = os.str();
  EXPECT_EQ(bytes.substr(0, 4), rgstest::Longs({3}));

  RGSSetOfDistPatterns back;
  back.AddPattern(Dist("OLDE"));  // the reader replaces the whole content
  std::istringstream is(bytes);
  is >> back;
  ASSERT_FALSE(is.fail());
  EXPECT_EQ(DistKeys(back), (std::vector<std::string>{"AAAA", "ZZZZ"}));
  EXPECT_EQ(Stored(back.GetPattern(ZVMakeID("ZZZZ"))), Stored(set.GetPattern(ZVMakeID("ZZZZ"))));
}

TEST(RGSKeyedSetsTest, FractalStreamReadsPastANoneEntry) {
  RGSSetOfFractalSettings set;
  set.AddFractalSettings(Fractal("AAAA", 5));
  set.AddFractalSettings(Fractal("NONE", 6));
  set.AddFractalSettings(Fractal("ZZZZ", 7));
  RGSSetOfFractalSettings back;
  ASSERT_EQ(ReadInto(back, Stored(set)), 0);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back.GetFractalSettingsByIndex(0).GetMaxOffset(), zvFixed::FromRaw(5 << 16));
  EXPECT_EQ(back.GetFractalSettingsByIndex(1).GetMaxOffset(), zvFixed::FromRaw(7 << 16));
  EXPECT_EQ(back.GetFractalSettingsByIndex(1).GetName(), ZVString("ZZZZ"));
}

TEST(RGSKeyedSetsTest, LayoutAndRegionStreamsKeepEveryEntry) {
  RGSSetOfLayoutPatterns layout;
  layout.AddPattern(Layout("UNIT"));
  layout.AddPattern(Layout("FORC"));
  layout.GetPattern(ZVMakeID("UNIT")).SetID(ZVMakeID("RENA"));  // renamed in place
  RGSSetOfLayoutPatterns layoutBack;
  ASSERT_EQ(ReadInto(layoutBack, Stored(layout)), 0);
  EXPECT_EQ(layoutBack.Contains(ZVMakeID("RENA")), 1);
  EXPECT_EQ(layoutBack.Contains(ZVMakeID("UNIT")), 0);
  EXPECT_EQ(layoutBack.GetSize(), 2);

  RGSSetOfRegions regions;
  regions.AddRegion(Region("FORE"));
  regions.GetRegion(kNone);
  RGSSetOfRegions regionsBack;
  ASSERT_EQ(ReadInto(regionsBack, Stored(regions)), 0);
  ASSERT_EQ(regionsBack.GetSize(), 2);
  EXPECT_EQ(Stored(regionsBack), Stored(regions));
}

// A count is not trusted: one that cannot be read means no entries, one
// the bytes left cannot hold reads nothing, and reading stops at the first
// error with the entries before it kept.
TEST(RGSKeyedSetsTest, StreamReaderStopsAtBadCountsAndErrors) {
  RGSSetOfDistPatterns two;
  two.AddPattern(Dist("AAAA"));
  two.AddPattern(Dist("BBBB"));
  const std::string full = Stored(two);
  struct Case {
    const char* what;
    std::string bytes;
    bool seekable;
    int32_t error;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"no count", "", true, kBStreamErrEOF, {}},
      {"negative count", rgstest::Longs({-1}), true, kGSRecordBadValue, {}},
      {"count beyond the bytes", rgstest::Longs({0x7FFFFFFF}) + full.substr(4), true, kBStreamErrEOF, {}},
      {"count beyond the bytes, unseekable", rgstest::Longs({0x7FFFFFFF}) + full.substr(4), false, kBStreamErrEOF,
       {"AAAA", "BBBB"}},
      {"second entry cut short", full.substr(0, full.size() - 3), false, kBStreamErrEOF, {"AAAA"}},
      {"whole", full, true, 0, {"AAAA", "BBBB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RGSSetOfDistPatterns set;
    set.AddPattern(Dist("OLDE"));
    EXPECT_EQ(ReadInto(set, c.bytes, c.seekable), c.error);
    EXPECT_EQ(DistKeys(set), c.keys);
  }

  // The standard-stream form reports the error on the stream it was given.
  RGSSetOfRegions regions;
  std::istringstream cut(rgstest::Longs({1}) + rgstest::Id(ZVMakeID("FORE")));
  cut >> regions;
  EXPECT_TRUE(cut.fail());
  EXPECT_EQ(regions.GetSize(), 0);
}

class RGSKeyedSetsLibraryTest : public TempHomeTest {
 protected:
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }

  // Writes the sets as the owners do: types added first, header, data,
  // header again with the sizes and offsets.
  template <class WriteSets>
  ZVLibHeader* WriteAndOpen(const char* name, WriteSets write, std::vector<std::pair<uint32_t, int32_t>> types) {
    {
      ZVLibHeader header;
      for (const auto& [type, count] : types) header.AddData(type, count);
      obstream out{ZVString(name)};
      header.Serialize(out);
      ZVLibOutputHelper helper(out, header);
      EXPECT_TRUE(write(helper));
      out.seekp(0);
      header.Serialize(out);
      EXPECT_EQ(out.GetError(), 0);
    }
    return ZVLibManager::Instance()->AddLibrary(ZVString(name));
  }
};

TEST_F(RGSKeyedSetsLibraryTest, EveryEntryComesBackUnderItsWrittenIdentifier) {
  const uint32_t kDistType = ZVMakeID("RgDS");
  const uint32_t kLayoutType = ZVMakeID("RgLU");
  RGSSetOfDistPatterns dist;
  dist.AddPattern(Dist("AAAA", 2));
  dist.AddPattern(Dist("ZZZZ", 1));
  dist.GetPattern(kNone);
  dist.GetPattern(ZVMakeID("ABSE"));
  RGSSetOfLayoutPatterns layout;
  layout.AddPattern(Layout("UNIT"));
  layout.GetPattern(ZVMakeID("UNIT")).SetID(ZVMakeID("RENA"));

  ZVLibHeader* lib = WriteAndOpen(
      "sets.vrk",
      [&](ZVLibOutputHelper& helper) {
        return dist.Serialize(kDistType, helper) == 1 && layout.Serialize(kLayoutType, helper) == 1;
      },
      {{kDistType, dist.GetSize()}, {kLayoutType, layout.GetSize()}});
  ASSERT_NE(lib, nullptr);

  RGSSetOfDistPatterns distBack;
  distBack.AddPattern(Dist("OLDE"));
  EXPECT_EQ(distBack.Unserialize(kDistType, lib), 1);
  // By key: AAAA, NONE, ABSE, ZZZZ; the two under NONE and ABSE hold
  // patterns of nothing.
  EXPECT_EQ(DistKeys(distBack), (std::vector<std::string>{"AAAA", "NONE", "NONE", "ZZZZ"}));
  EXPECT_EQ(distBack.Contains(ZVMakeID("ABSE")), 1);
  for (const char* id : {"AAAA", "ZZZZ"})
    EXPECT_EQ(Stored(distBack.GetPattern(Key(id))), Stored(dist.GetPattern(Key(id))));

  RGSSetOfLayoutPatterns layoutBack;
  EXPECT_EQ(layoutBack.Unserialize(kLayoutType, lib), 1);
  EXPECT_EQ(layoutBack.Contains(ZVMakeID("RENA")), 1);
  EXPECT_EQ(layoutBack.GetSize(), 1);

  // A type the library does not hold leaves an empty set.
  EXPECT_EQ(layoutBack.Unserialize(ZVMakeID("RgLF"), lib), 1);
  EXPECT_EQ(layoutBack.GetSize(), 0);
}

// An entry whose data cannot be read stops the reader: the file is
// unreadable, and the counts inside are bounded by the entry, not the file.
TEST_F(RGSKeyedSetsLibraryTest, AnEntryCutShortStopsTheReader) {
  const uint32_t kType = ZVMakeID("RgFS");
  const std::string good = Stored(Fractal("AAAA", 1));
  ZVLibBuilder b;
  b.AddEntry(kType, ZVMakeID("AAAA"), nullptr, good);
  b.AddEntry(kType, ZVMakeID("BBBB"), nullptr, good.substr(0, good.size() - 2));
  b.AddEntry(kType, ZVMakeID("CCCC"), nullptr, good);
  ASSERT_EQ(b.WriteFile("cut.vrk"), 0);
  ZVLibHeader* lib = ZVLibManager::Instance()->AddLibrary("cut.vrk");
  ASSERT_NE(lib, nullptr);

  LogCapture log;
  RGSSetOfFractalSettings set;
  EXPECT_EQ(set.Unserialize(kType, lib), 0);
  ASSERT_EQ(set.GetSize(), 1);
  EXPECT_EQ(set.GetFractalSettingsByIndex(0).GetID(), ZVMakeID("AAAA"));
  EXPECT_NE(log.Text().find("cannot be read"), std::string::npos);
}

// Only the distribution set ends its log with its patterns.
TEST(RGSKeyedSetsTest, LogEndings) {
  RGSSetOfDistPatterns dist;
  RGSSetOfFractalSettings fractal;
  fractal.AddFractalSettings(Fractal("AAAA", 1));  // its settings log nothing
  RGSSetOfLayoutPatterns layout;
  RGSSetOfRegions regions;
  struct Case {
    const char* what;
    std::function<void()> log;
    const char* want;
  };
  const Case cases[] = {
      {"distribution", [&] { dist.LogIt(); }, " num nodes: 0"},
      {"fractal", [&] { fractal.LogIt(); }, " num nodes: 1\n\n"},
      {"layout", [&] { layout.LogIt(); }, " num nodes: 0\n\n"},
      {"regions", [&] { regions.LogIt(); }, " num nodes: 0\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    c.log();
    EXPECT_EQ(log.Text(), c.want);
  }
}
