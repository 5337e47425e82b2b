// The library file form (writer then reader), directory lookups, the LRU
// links and the refusal of damaged directories.

#include "zvlib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bstream.h"
#include "tempfolder_fixture.h"
#include "zverror.h"
#include "zvlibmanager.h"

namespace {

const uint32_t kTILE = ZVMakeID("TILE");
const uint32_t kPALT = ZVMakeID("PALT");

// Reads four bytes from the highest address down, so the byte at the lowest address ends up
// lowest, whatever the host's byte order. The cast to uint8_t keeps a char of 0x80 or more from
// being sign-extended over the upper bytes. The caller must keep at + 3 inside the string.
uint32_t LE32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The inverse of LE32: it overwrites four bytes in place and never grows the string, so the
// position must already exist in the image.
void PutLE32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// The base image that the layout and damage tests patch by fixed offsets. Changing its entries, or
// the lengths of their data, moves those offsets and the expected sizes.
std::string TwoEntryImage() {
  ZVLibBuilder b;
  b.AddEntry(kTILE, 7, "first", "AAAA");
  b.AddEntry(kTILE, 9, "second", "BB");
  return b.ToBytes();
}

}  // namespace

TEST(ZVLibFormat, OneTypeTwoEntriesLayout) {
  const std::string image = TwoEntryImage();
  // 20 bytes of header, 8 for the one type record, 8 for its directory header and two entries of
  // 28 make 92; the data adds 4 + 2.
  ASSERT_EQ(image.size(), 92u + 6u);
  EXPECT_EQ(image.substr(0, 8), std::string("ZVLBPC  "));
  EXPECT_EQ(LE32(image, 8), 0x00010001u);
  EXPECT_EQ(LE32(image, 12), 1u);
  // With one type and two entries this is 8 + 56 = 64, although the directory really ends 72 bytes
  // after the header.
  EXPECT_EQ(LE32(image, 16), 64u);  // 8*T + 28*E, directory headers not counted
  EXPECT_EQ(LE32(image, 20), kTILE);
  EXPECT_EQ(LE32(image, 24), 28u);  // the type's directory offset
  EXPECT_EQ(LE32(image, 28), 2u);   // entry count
  // The entries point into the data area right after the directory.
  EXPECT_EQ(LE32(image, 36 + 20), 92u);
  // An entry starts with its ID, then 16 bytes of name from +4, the data offset at +20 and the
  // data size at +24. The second entry starts at 36 + 28 = 64, and its data at 92 + 4 = 96.
  EXPECT_EQ(LE32(image, 36 + 24), 4u);
  EXPECT_EQ(LE32(image, 64 + 20), 96u);
  EXPECT_EQ(image.substr(92), "AAAABB");

  ZVLibHeader lib;
  ASSERT_EQ(lib.UnserializeMemory(image.data(), image.size()), 0);
  ZVLibDataEntry* e = lib.FindDataEntry(kTILE, 9u, ZVLIB_BY_ID);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Name(), "second");
  EXPECT_EQ(e->GetDataOffset(), 96);
  EXPECT_EQ(e->GetDataSize(), 2);
}

// Without types only the fixed header remains, and reading it back must succeed: an empty library
// is valid, not damaged.
TEST(ZVLibFormat, EmptyLibraryIsTwentyBytes) {
  const std::string image = ZVLibBuilder().ToBytes();
  ASSERT_EQ(image.size(), 20u);
  EXPECT_EQ(LE32(image, 16), 0u);
  ZVLibHeader lib;
  EXPECT_EQ(lib.UnserializeMemory(image.data(), image.size()), 0);
  EXPECT_EQ(lib.GetTypeCount(), 0);
}

TEST(ZVLibFormat, NamesKeepAtMostFifteenCharacters) {
  ZVLibBuilder b;
  b.AddEntry(kTILE, 1, "ABCDEFGHIJKLMNO", "x");   // 15
  b.AddEntry(kTILE, 2, "ABCDEFGHIJKLMNOP", "x");  // 16
  b.AddEntry(kTILE, 3, nullptr, "x");
  // Not const, because the name field of the first entry is overwritten further down.
  std::string image = b.ToBytes();
  ZVLibHeader lib;
  ASSERT_EQ(lib.UnserializeMemory(image.data(), image.size()), 0);
  EXPECT_STREQ(lib.FindDataEntry(kTILE, 1u, 0)->Name(), "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(lib.FindDataEntry(kTILE, 2u, 0)->Name(), "ABCDEFGHIJKLMNO");
  // An entry added without a name reads back as a null pointer, not as an empty string, so callers
  // must test Name() before using it as text.
  EXPECT_EQ(lib.FindDataEntry(kTILE, 3u, 0)->Name(), nullptr);

  // A name field of 16 characters without a NUL is read as 15.
  std::memcpy(&image[36 + 4], "QRSTUVWXYZABCDEF", 16);
  ZVLibHeader again;
  ASSERT_EQ(again.UnserializeMemory(image.data(), image.size()), 0);
  EXPECT_STREQ(again.FindDataEntry(kTILE, 1u, 0)->Name(), "QRSTUVWXYZABCDE");
}

TEST(ZVLibFormat, HeaderValidation) {
  struct Case {
    size_t at;
    // Each case replaces a single 32-bit word of a valid image, so a refusal can come only from
    // that word.
    uint32_t value;
    bool accepted;
  } cases[] = {
      {8, 0x00010000u, true},           // only the major half of the version counts
      {8, 0x0000FFFFu, false},
      {8, 0x80000000u, false},          // negative as a signed value
      {4, ZVMakeID("MAC "), false},     // platform tag
      {0, ZVMakeID("ZVLC"), false},     // magic
  };
  for (const Case& c : cases) {
    std::string image = TwoEntryImage();
    PutLE32(image, c.at, c.value);
    ZVLibHeader lib;
    int32_t err = lib.UnserializeMemory(image.data(), image.size());
    EXPECT_EQ(err == 0, c.accepted) << c.at << " " << std::hex << c.value;
    EXPECT_EQ(lib.GetTypeCount(), c.accepted ? 1 : 0);
    if (!c.accepted) {
      // The top two bits of the stored error are masked off before the comparison. A bad magic,
      // platform or version is reported with the same code as an early end of data.
      EXPECT_EQ(GetLastGLError() & 0x3FFFFFFF, kBStreamErrEOF);
    }
  }
}

TEST(ZVLibFormat, DamagedDirectoriesAreRefused) {
  const std::string good = TwoEntryImage();
  struct Case {
    const char* what;
    // The cuts fall inside the 20-byte header (12), inside the type record at 20 to 28 (24) and
    // inside the first entry at 36 to 64 (60).
    size_t cut;      // keep this many bytes (0: all)
    size_t at;       // patch position (0: none)
    // Some values miss by very little: three entries need 36 + 3 * 28 = 120 bytes of the 98 there
    // are, and a size of 3 at offset 96 ends at 99, one byte too far.
    uint32_t value;
  } cases[] = {
      {"truncated header", 12, 0, 0},
      {"truncated type table", 24, 0, 0},
      {"truncated directory", 60, 0, 0},
      {"huge type count", 0, 12, 0x7FFFFFFF},
      {"type count past the file", 0, 12, 4},
      {"huge entry count", 0, 28, 0x7FFFFFFF},
      {"entry count one too many", 0, 28, 3},
      {"data offset past the end", 0, 36 + 20, 1000},
      {"data size past the end", 0, 64 + 24, 3},
      {"negative data offset", 0, 36 + 20, 0xFFFFFFF0u},
      {"negative data size", 0, 36 + 24, 0x80000000u},
  };
  for (const Case& c : cases) {
    std::string image = c.cut ? good.substr(0, c.cut) : good;
    if (c.at) PutLE32(image, c.at, c.value);
    ZVLibHeader lib;
    EXPECT_NE(lib.UnserializeMemory(image.data(), image.size()), 0) << c.what;
    // A refusal must also leave no types behind, so that a caller who ignores the error cannot
    // reach half-read entries.
    EXPECT_EQ(lib.GetTypeCount(), 0) << c.what;
  }
}

TEST(ZVLibLookup, DuplicatesIndexFlagAndNames) {
  ZVLibBuilder b;
  b.AddEntry(kPALT, 7, "one", "1");
  b.AddEntry(kPALT, 7, "two", "2");
  b.AddType(kTILE, kZVLibIndexFlag);
  // The stored IDs 100 to 104 differ from the positions 0 to 4, so each lookup below shows which
  // of the two it matched.
  for (uint32_t i = 0; i < 5; ++i) b.AddEntry(kTILE, 100 + i, ("Tile" + std::to_string(i)).c_str(), "t");
  b.AddEntry(kTILE, ZVMakeID("BIG!"), "big", "b");  // index 5, but a four-character ID
  const std::string image = b.ToBytes();
  ZVLibHeader lib;
  ASSERT_EQ(lib.UnserializeMemory(image.data(), image.size()), 0);

  // Index flag clear: the later of two equal IDs wins.
  EXPECT_STREQ(lib.FindDataEntry(kPALT, 7u, ZVLIB_BY_ID)->Name(), "two");
  // Index flag set: small IDs are positions, stored IDs are not compared.
  EXPECT_STREQ(lib.FindDataEntry(kTILE, 3u, ZVLIB_BY_ID)->Name(), "Tile3");
  EXPECT_STREQ(lib.FindDataEntry(kTILE, ZVMakeID("BIG!"), ZVLIB_BY_ID)->Name(), "big");
  // 103 is the stored ID of position 3, but with the flag set it counts as a position, and the
  // type has only six entries.
  EXPECT_EQ(lib.FindDataEntry(kTILE, 103u, ZVLIB_BY_ID), nullptr);
  EXPECT_EQ(lib.FindDataEntry(kTILE, 6u, ZVLIB_BY_ID), nullptr);
  // Names ignore case; an extended ID needs ID and name.
  EXPECT_EQ(lib.FindDataEntry(kTILE, "TILE2", ZVLIB_BY_NAME), lib.GetIndexedDataEntry(kTILE, 2));
  ZVExID x;
  // The index flag applies to extended IDs too: 2 is the position here, while the entry's stored
  // ID is 102.
  x.id = 2;
  std::strcpy(x.name, "tile2");
  EXPECT_EQ(lib.FindDataEntry(kTILE, &x, ZVLIB_BY_EXID), lib.GetIndexedDataEntry(kTILE, 2));
  std::strcpy(x.name, "tile1");
  EXPECT_EQ(lib.FindDataEntry(kTILE, &x, ZVLIB_BY_EXID), nullptr);
  // Keys of the wrong kind, other modes and missing types find nothing.
  EXPECT_EQ(lib.FindDataEntry(kTILE, 2u, ZVLIB_BY_NAME), nullptr);
  // 3 is a mode outside the three lookup kinds used here; the key itself would have matched by ID.
  EXPECT_EQ(lib.FindDataEntry(kTILE, 2u, 3), nullptr);
  EXPECT_EQ(lib.FindDataEntry(ZVMakeID("NONE"), 2u, 0), nullptr);
  EXPECT_EQ(lib.GetIndexedDataEntry(kTILE, 6), nullptr);
  EXPECT_EQ(lib.GetIndexedDataEntry(kTILE, -1), nullptr);

  // Changing an ID is seen by the next lookup.
  lib.FindDataEntry(kPALT, 7u, 0)->SetID(8);
  EXPECT_STREQ(lib.FindDataEntry(kPALT, 7u, 0)->Name(), "one");
  // Clearing the names must also reach the name lookup, which found this entry a few lines above.
  lib.ClearDataEntryNames(kTILE);
  EXPECT_EQ(lib.FindDataEntry(kTILE, "tile2", ZVLIB_BY_NAME), nullptr);
}

// The lookups as the directory defines them: scan from the last entry.
ZVLibDataEntry* ScanByID(const ZVLibTypeEntry* t, uint32_t id) {
  // Going down from the end makes the first hit the last holder of the ID, the rule for duplicates
  // that the indexes must reproduce. An empty type starts at -1 and yields null.
  for (int32_t i = t->GetEntryCount() - 1; i >= 0; --i)
    if (t->GetEntry(i)->ID() == id) return t->GetEntry(i);
  return nullptr;
}
ZVLibDataEntry* ScanByName(const ZVLibTypeEntry* t, const char* name) {
  for (int32_t i = t->GetEntryCount() - 1; i >= 0; --i)
    if (t->GetEntry(i)->IsNameEQU(name)) return t->GetEntry(i);
  return nullptr;
}
// Both tests must hold for the same entry. An entry nearer the end that shares only the ID is
// passed over rather than ending the search.
ZVLibDataEntry* ScanByExID(const ZVLibTypeEntry* t, uint32_t id, const char* name) {
  for (int32_t i = t->GetEntryCount() - 1; i >= 0; --i)
    if (t->GetEntry(i)->ID() == id && t->GetEntry(i)->IsNameEQU(name)) return t->GetEntry(i);
  return nullptr;
}

TEST(ZVLibLookup, EqualNamesAndChangedIDs) {
  ZVLibBuilder b;
  b.AddEntry(kPALT, 1, "sky", "1");
  b.AddEntry(kPALT, 2, "SKY", "2");
  b.AddEntry(kPALT, 3, "sea", "3");
  // Shares ID 2 with "SKY" but has no name, so a lookup by ID stops here while one by extended ID
  // must go on down to entry 1.
  b.AddEntry(kPALT, 2, nullptr, "4");
  const std::string image = b.ToBytes();
  ZVLibHeader lib;
  ASSERT_EQ(lib.UnserializeMemory(image.data(), image.size()), 0);
  ZVLibTypeEntry* t = lib.FindType(kPALT);
  ZVLibDataEntry* second = t->GetEntry(1);

  // Equal names (ignoring case): the one nearest the end.
  EXPECT_EQ(lib.FindDataEntry(kPALT, "Sky", ZVLIB_BY_NAME), second);
  EXPECT_EQ(lib.FindDataEntry(kPALT, "", ZVLIB_BY_NAME), t->GetEntry(3));  // the unnamed one
  // A null key finds nothing, unlike the empty string, which matches the unnamed entry.
  EXPECT_EQ(lib.FindDataEntry(kPALT, static_cast<const char*>(nullptr), ZVLIB_BY_NAME), nullptr);
  ZVExID x;
  x.id = 2;
  std::strcpy(x.name, "sky");
  EXPECT_EQ(lib.FindDataEntry(kPALT, &x, ZVLIB_BY_EXID), second);

  // A new ID: the old one finds nothing (or the next holder down), the new one the entry.
  second->SetID(9);
  EXPECT_EQ(lib.FindDataEntry(kPALT, 2u, ZVLIB_BY_ID), t->GetEntry(3));
  // x still asks for ID 2 with "sky". Entry 3 has the ID without the name and entry 0 the name
  // with ID 1, so nothing matches both.
  EXPECT_EQ(lib.FindDataEntry(kPALT, &x, ZVLIB_BY_EXID), nullptr);
  EXPECT_EQ(lib.FindDataEntry(kPALT, 9u, ZVLIB_BY_ID), second);
  t->GetEntry(3)->SetID(8);
  // Entry 3 was the last holder of ID 2, so the key must now disappear instead of returning a
  // stale entry.
  EXPECT_EQ(lib.FindDataEntry(kPALT, 2u, ZVLIB_BY_ID), nullptr);
  // A new name moves the entry in the name index the same way.
  second->SetName("cloud");
  EXPECT_EQ(lib.FindDataEntry(kPALT, "sky", ZVLIB_BY_NAME), t->GetEntry(0));
  EXPECT_EQ(lib.FindDataEntry(kPALT, "CLOUD", ZVLIB_BY_NAME), second);
}

// Lookups through the indexes against the scan, while IDs and names change
// under them: every kind of change, keys held once and many times.
TEST(ZVLibLookup, IndexesAgreeWithTheScanThroughChanges) {
  ZVLibHeader lib;
  ZVLibTypeEntry* t = lib.AddType(kPALT, 0);
  lib.AddData(kPALT, 60);
  uint32_t seed = 7;
  // A small generator with a fixed seed, so a failing round repeats exactly. The low 8 bits are
  // dropped because in a generator modulo a power of two they have short periods.
  auto next = [&seed](uint32_t n) { return ((seed = seed * 1103515245u + 12345u) >> 8) % n; };
  // "B" and "b" are the same key when case is ignored, and both "" and null leave an entry that
  // the empty key should find.
  const char* names[] = {"a", "B", "b", "cc", "", nullptr};
  auto randomName = [&] { return names[next(6)]; };
  for (int32_t i = 0; i < t->GetEntryCount(); ++i) {
    // 60 entries share 12 IDs, about five each, so most lookups have to choose among duplicates.
    t->GetEntry(i)->SetID(next(12));
    t->GetEntry(i)->SetName(randomName());
  }
  for (int round = 0; round < 1000; ++round) {
    ZVLibDataEntry* e = t->GetEntry(static_cast<int32_t>(next(60)));
    // Out of 100, 0 clears all names, 1 to 4 clear one entry, 5 to 49 rename it and 50 to 99 give
    // it a new ID. The rare clears leave time for varied states to build up between them.
    const uint32_t what = next(100);
    if (what == 0)
      lib.ClearDataEntryNames(kPALT);
    else if (what < 5)
      e->ClearID();
    else if (what < 50)
      e->SetName(randomName());
    else
      e->SetID(next(12));
    // Runs to 12 although SetID is given only 0 to 11, so a key that no SetID call assigned is
    // looked up as well.
    for (uint32_t id = 0; id < 13; ++id) ASSERT_EQ(t->FindDataEntryID(id), ScanByID(t, id)) << round;
    for (const char* name : names) {
      // Null serves only as a name to store; as a key it has its own check in the test above.
      if (!name) continue;
      ASSERT_EQ(t->FindDataEntryByName(name), ScanByName(t, name)) << round << " " << name;
      for (uint32_t id = 0; id < 13; ++id) {
        ZVExID x;
        x.id = id;
        std::strcpy(x.name, name);
        ASSERT_EQ(t->FindDataEntryByExID(x), ScanByExID(t, id, name)) << round << " " << id << " " << name;
      }
    }
  }
}

TEST(ZVLibEntry, IdentityAndReleaseRules) {
  ZVLibDataEntry e;
  e.SetName("LongerThanFifteenChars");
  e.SetID(42);
  ZVExID x;
  e.GetID(&x);
  EXPECT_EQ(x.id, 42u);
  // The extended ID holds 15 characters and a NUL, so the name is cut there, while the entry
  // itself still compares with its full name.
  EXPECT_STREQ(x.name, "LongerThanFifte");
  EXPECT_TRUE(e.IsNameEQU("longerthanfifteenchars"));
  // Clears the name along with the ID: afterwards the entry matches the empty name.
  e.ClearID();
  EXPECT_TRUE(e.IsNameEQU(""));
  EXPECT_FALSE(e.IsNameEQU("a"));
  for (int refs : {0, 1, 2}) {
    ZVLibDataEntry r;
    r.AddRef(refs);
    // An entry with one reference left, or none, would be released; a second holder prevents it.
    EXPECT_EQ(r.WillRelease(), refs < 2);
  }
  EXPECT_DEATH(e.Release(), "");  // no data
}

TEST(ZVLibEntry, LRUListOrderAndCorruption) {
  ZVLibLRUList list;
  ZVLibDataEntry a, b, c;
  a.AddToLRU(&list, 30);
  b.AddToLRU(&list, 10);
  c.AddToLRU(&list, 20);
  // Added with 30, 10 and 20, the entries stand in ascending order b, c, a, whatever the order of
  // the calls.
  EXPECT_EQ(list.first, &b);
  EXPECT_EQ(b.LRUNext(), &c);
  EXPECT_EQ(list.last, &a);
  c.RemoveFromLRU(&list);
  EXPECT_EQ(b.LRUNext(), &a);
  c.RemoveFromLRU(&list);  // not in the list: nothing happens
  EXPECT_EQ(list.first, &b);

  ZVLibLRUList other;
  // The death test runs its statement in a child process, so a stays linked in the first list and
  // can be removed normally below.
  EXPECT_DEATH(a.RemoveFromLRU(&other), "");  // a's links contradict this list
  b.RemoveFromLRU(&list);
  a.RemoveFromLRU(&list);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
}

class ZVLibFileTest : public TempHomeTest {
 protected:
  // The manager is reset before the base fixture tears down, so libraries added by one test do not
  // show up in the next.
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
};

TEST_F(ZVLibFileTest, AddLibraryRefusesDamagedFilesAndLogs) {
  std::string image = TwoEntryImage();
  // At 28 bytes an entry this count needs 0x1C0000000 bytes, more than 32 bits can hold, so a size
  // check in 32-bit arithmetic would see a wrapped value.
  PutLE32(image, 28, 0x10000000);  // entry count far beyond the file
  WriteBytes("bad.vrk", std::vector<uint8_t>(image.begin(), image.end()));
  WriteBytes("short.vrk", {'Z', 'V', 'L', 'B'});
  // Static, so that the lambda can use it without a capture and still convert to a plain function
  // pointer. It outlives the test, hence the clear.
  static std::string logged;
  logged.clear();
  SetExternalErrLog([](const char* text) { logged += text; });
  const uint32_t savedLevel = GLErrLogLevel;
  GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL;
  ZVLibManager* m = ZVLibManager::Instance();
  EXPECT_EQ(m->AddLibrary("bad.vrk"), nullptr);
  EXPECT_EQ(m->AddLibrary("short.vrk"), nullptr);
  EXPECT_EQ(m->AddLibrary("missing.vrk"), nullptr);
  // Level and callback are global and must be put back before the checks, or later tests would
  // keep logging into this string.
  GLErrLogLevel = savedLevel;
  SetExternalErrLog(nullptr);
  EXPECT_EQ(m->GetLibraryCount(), 0);
  EXPECT_NE(logged.find("bad.vrk"), std::string::npos);
  EXPECT_NE(logged.find("short.vrk"), std::string::npos);
}

TEST_F(ZVLibFileTest, LoadDataToPtrReadsAndReportsShortReads) {
  ZVLibBuilder b;
  b.AddEntry(kTILE, 1, "a", "HELLO");
  ASSERT_EQ(b.WriteFile("lib.vrk"), 0);
  ZVLibHeader* lib = ZVLibManager::Instance()->AddLibrary("lib.vrk");
  ASSERT_NE(lib, nullptr);
  ZVLibDataEntry* e = lib->FindDataEntry(kTILE, 1u, 0);
  // Zero-filled and longer than the data, so the five bytes read are followed by a NUL for the
  // string comparison.
  char buf[8] = {};
  EXPECT_EQ(lib->LoadDataToPtr(e->GetDataOffset(), e->GetDataSize(), buf), 0);
  EXPECT_STREQ(buf, "HELLO");
  // The data is the last thing in the file: from its third byte only three bytes remain, so asking
  // for five must report the end.
  EXPECT_EQ(lib->LoadDataToPtr(e->GetDataOffset() + 2, 5, buf), kBStreamErrEOF);
  ZVLibHeader unopened;
  // A library that was never opened has no file to read from and answers 1, distinct from the
  // short-read code.
  EXPECT_EQ(unopened.LoadDataToPtr(0, 1, buf), 1);
}
