// String tables: the binary form both ways, bounds on damaged resources,
// the "LABEL=" text form, table operations and the "STRT" resources.

#include "zvstrtbl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "tempfolder_fixture.h"
#include "zvbufferblock.h"
#include "zvlibmanager.h"
#include "zvtoken.h"

namespace {

const uint32_t kSTRT = ZVMakeID("STRT");
const uint32_t kTILE = ZVMakeID("TILE");

// The inner block ends the obstream before the string is taken, so nothing it still has to write
// can be missed.
std::string Bytes(const ZVStrTbl& t) {
  std::ostringstream os;
  {
    obstream out(os);
    EXPECT_TRUE(t.Serialize(out));
  }
  return os.str();
}

std::string Str(const ZVString* s) { return s ? std::string(s->data(), s->length()) : std::string("<none>"); }

std::string Text(const ZVStrTbl& t) {
  std::ostringstream os;
  {
    obstream out(os);
    EXPECT_TRUE(t.SerializeAsText(out));
  }
  return os.str();
}

}  // namespace

TEST(ZVStrTblBinary, KindZeroResource) {
  // Little-endian layout: count 2, language 7, kind 0, then one 16-bit offset per string, counted
  // from the start of the resource. The first string starts at 4 + 2 * 2 = 8, and "AB" with its
  // NUL takes three bytes, which puts the second at 0x0B.
  const uint8_t image[] = {0x02, 0x00, 0x07, 0x00, 0x08, 0x00, 0x0B, 0x00, 'A', 'B', 0, 'C', 'D', 0};
  ZVStringStrTbl t(image, sizeof(image));
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.GetLanguage(), 7);
  EXPECT_FALSE(t.HasIDs());
  EXPECT_EQ(Str(t.GetIndexed(0)), "AB");
  EXPECT_EQ(Str(t.GetIndexed(1)), "CD");
  EXPECT_EQ(t.GetIndexedID(0), 0u);
  // A table without IDs reports ID 0 for its entries, yet a search for 0 must not match them.
  EXPECT_EQ(t.FindID(0), nullptr);
  EXPECT_EQ(Bytes(t), std::string(reinterpret_cast<const char*>(image), sizeof(image)));
}

TEST(ZVStrTblBinary, KindTwoWithIDsRoundTrips) {
  ZVStringStrTbl t;
  t.HasIDs(true);
  ZVString tile("tile text"), five("five");
  t.Append(&tile, kTILE);
  t.Append(&five, 5);
  const std::string image = Bytes(t);
  EXPECT_EQ(image[3], 2);
  ZVStringStrTbl back(image.data(), static_cast<int32_t>(image.size()));
  EXPECT_TRUE(back.HasIDs());
  // The number is "TILE" with its first letter in the lowest byte, the same value as kTILE.
  EXPECT_EQ(Str(back.FindID(0x454C4954)), "tile text");
  EXPECT_EQ(back.GetIndexedID(1), 5u);
  EXPECT_EQ(Str(back.FindID(6)), "<none>");
}

TEST(ZVStrTblBinary, WriterPicksOffsetWidthAtTheBoundary) {
  // Header, one 16-bit offset and the string with its NUL: 7 + length.
  for (int32_t total : {65279, 65280}) {
    ZVStringStrTbl t;
    std::string text(static_cast<size_t>(total - 7), 'x');
    ZVString s(text.c_str());
    t.Append(&s);
    const std::string image = Bytes(t);
    EXPECT_EQ(image[3], total == 65279 ? 0 : 1) << total;
    ZVStringStrTbl back(image.data(), static_cast<int32_t>(image.size()));
    EXPECT_EQ(back.GetIndexed(0)->length(), total - 7);
  }
}

TEST(ZVStrTblBinary, DamagedResourcesStayInside) {
  // The count in the header is not believed: reading stops at the first string that does not lie
  // wholly inside the resource, and the strings before it are kept. In the cut kind 2 record, for
  // example, the second offset is 0x12 = 18 in a resource of 20 bytes, which leaves two bytes for
  // a four-byte ID, so one string remains.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t count;
  } cases[] = {
      {"too short", {0x01, 0x00}, 0},
      {"offset past the end", {0x02, 0x00, 0x00, 0x00, 0x08, 0x00, 0x40, 0x00, 'A', 0}, 1},
      {"text without NUL", {0x02, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0A, 0x00, 'A', 0, 'B', 'C'}, 1},
      {"offset table past the end", {0xFF, 0xFF, 0x00, 0x00, 0x06, 0x00, 'A', 0}, 1},
      {"32-bit offset past the end", {0x01, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x7F}, 0},
      {"kind 2 record cut short", {0x02, 0x00, 0x00, 0x02, 0x0C, 0, 0, 0, 0x12, 0, 0, 0, 5, 0, 0, 0, 'A', 0, 6, 0}, 1},
      {"kind 2 first offset past the end", {0x01, 0x00, 0x00, 0x02, 0x00, 0x10, 0, 0}, 0},
      {"unknown kind", {0x01, 0x00, 0x03, 0x07, 0x06, 0x00, 'A', 0}, 0},
  };
  for (const Case& c : cases) {
    ZVStringStrTbl t(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(t.GetCount(), c.count) << c.what;
  }
}

TEST(ZVStrTblBinary, WideStringsWithoutIDsTravelAsUTF8) {
  ZVStringStrTbl t;
  // 0x20AC is the euro sign, three bytes in UTF-8. The string comes back as narrow text holding
  // those bytes, not as a wide string.
  const unsigned short wide[] = {0x41, 0x20AC, 0};
  ZVString s(wide);
  t.Append(&s);
  const std::string image = Bytes(t);
  ZVStringStrTbl back(image.data(), static_cast<int32_t>(image.size()));
  EXPECT_EQ(Str(back.GetIndexed(0)), "A\xE2\x82\xAC");
}

TEST(ZVStrTblText, WriteAndReadLabels) {
  ZVStringStrTbl t;
  t.HasIDs(true);
  ZVString s("a\tb");
  t.Append(&s, 5);
  const std::string text = Text(t);
  // The tab is written as a backslash and a "t", so a control character in a string cannot upset
  // the line format.
  EXPECT_EQ(text, "LABEL=5, a\\tb\r\n");

  {
    ZVToken tok(text.c_str(), static_cast<int32_t>(text.size()));
    ZVBufferBlock* labels = nullptr;
    // Passing a place for the label block is what makes the reader split off the label and ID. The
    // block then belongs to the caller, who deletes it.
    ZVStringStrTbl back(tok, 3, &labels, false);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetLanguage(), 3);
    EXPECT_EQ(Str(back.GetIndexed(0)), "a\tb");
    EXPECT_EQ(back.GetIndexedID(0), 5u);
    // One label record is the name with its NUL and a four-byte ID: 6 + 4 = 10. The ID starts at
    // offset 6 and may be unaligned, hence the memcpy.
    ASSERT_EQ(labels->GetLength(), 10);
    EXPECT_STREQ(labels->GetData(), "LABEL");
    uint32_t id;
    std::memcpy(&id, labels->GetData() + 6, 4);
    EXPECT_EQ(id, 5u);
    delete labels;
  }
  {
    ZVToken tok(text.c_str(), static_cast<int32_t>(text.size()));
    // With no label block asked for, the whole line is the string. The label stays part of the
    // text and no ID is read from it.
    ZVStringStrTbl back(tok, 0, nullptr, false);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(Str(back.GetIndexed(0)), "LABEL=5, a\tb");
    EXPECT_EQ(back.GetIndexedID(0), 0u);
  }
  {
    // Without an equals sign the ID is the entry's index.
    const std::string lines = "FIRST=TILE, one\r\nSECOND two\r\n";
    ZVToken tok(lines.c_str(), static_cast<int32_t>(lines.size()));
    ZVBufferBlock* labels = nullptr;
    ZVStringStrTbl back(tok, 0, &labels, false);
    delete labels;
    ASSERT_EQ(back.GetCount(), 2);
    // An ID may be given as four letters as well as a number.
    EXPECT_EQ(back.GetIndexedID(0), kTILE);
    EXPECT_EQ(Str(back.GetIndexed(1)), "two");
    EXPECT_EQ(back.GetIndexedID(1), 1u);
  }
}

TEST(ZVStrTblOps, InsertRemoveAndForms) {
  ZVStringStrTbl t;
  ZVString a("a"), b("b"), c("c");
  t.Append(&a);
  t.Append(&b);
  // An insert position may run from 0 to the count. With two strings, 2 appends and 3 is refused.
  EXPECT_FALSE(t.Insert(3, &c));
  EXPECT_FALSE(t.Insert(-1, &c));
  EXPECT_TRUE(t.Insert(2, &c));
  // A null string is stored as an empty one and takes up an index like the others.
  EXPECT_TRUE(t.Insert(0, nullptr));
  EXPECT_EQ(Str(t.GetIndexed(0)), "");
  EXPECT_TRUE(t.Remove(0));
  EXPECT_FALSE(t.Remove(3));
  EXPECT_FALSE(t.RemoveID(0));  // no IDs
  // Switching IDs on or off converts the table in place: the strings keep their order, and entries
  // that had no ID get 0.
  t.HasIDs(true);
  EXPECT_EQ(t.GetIndexedID(0), 0u);
  EXPECT_EQ(t.GetIndexedID(2), 0u);
  EXPECT_EQ(Str(t.GetIndexed(2)), "c");
  t.Append(&a, 9);
  EXPECT_TRUE(t.RemoveID(9));
  EXPECT_EQ(t.GetCount(), 3);
  t.HasIDs(false);
  EXPECT_EQ(Str(t.GetIndexed(1)), "b");
  EXPECT_GT(t.GetSize(), 3 * 6);
  EXPECT_EQ(Text(ZVStringStrTbl()), "");
  // An empty table is just the four header bytes. The length is passed because the literal
  // consists of NULs.
  EXPECT_EQ(Bytes(ZVStringStrTbl()), std::string("\0\0\0\0", 4));
}

class ZVStrTblResourceTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVStringStrTbl t;
    for (const char* s : {"zero", "one", "two"}) {
      ZVString z(s);
      t.Append(&z);
    }
    ZVLibBuilder b;
    b.AddEntry(kSTRT, 100, "menu", Bytes(t));
    // The image is written and added as a real library file, so the tests go through the manager's
    // own lookup and loading.
    ASSERT_EQ(b.WriteFile("text.vrk"), 0);
    ZVLibManager_InitCommonProcessing();
    lib = ZVLibManager::Instance()->AddLibrary("text.vrk");
    ASSERT_NE(lib, nullptr);
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
  ZVLibHeader* lib = nullptr;
};

TEST_F(ZVStrTblResourceTest, FetchReferenceAndRelease) {
  EXPECT_EQ(Str(GetZVStrPtr(nullptr, 100, 1)), "one");
  EXPECT_EQ(Str(GetZVStrPtr(lib, 100, 2)), "two");
  // A missing index and a missing table both give null, so callers have to check before using the
  // string.
  EXPECT_EQ(GetZVStrPtr(nullptr, 100, 99), nullptr);
  EXPECT_EQ(GetZVStrPtr(nullptr, 101, 0), nullptr);
  EXPECT_EQ(Str(ZVStrManager::GetIndexed(nullptr, 100, 0)), "zero");

  ZVLibDataEntry* e = lib->FindDataEntry(kSTRT, 100u, 0);
  // Fetched without a reference above; a referenced load is now the only one.
  ZVStrTbl* t = LoadZVStrTbl(nullptr, 100);
  ASSERT_NE(t, nullptr);
  // A count of 1 shows that the string fetches above loaded the table without leaving references
  // behind. Had they left one, UnloadZVStrTbl would not free it.
  EXPECT_EQ(e->GetRefCount(), 1);
  EXPECT_EQ(Str(GetZVStrPtr(t, 0, 1)), "one");  // a table as the first argument
  UnloadZVStrTbl(t);
  EXPECT_EQ(e->GetData(), nullptr);  // the last reference disposed of it

  ZVExID key;
  // This ID value selects the search by name, which ignores case: "MENU" finds the entry stored as
  // "menu".
  key.id = kZVExIDByName;
  std::strcpy(key.name, "MENU");
  t = LoadZVStrTblEx(nullptr, &key, ZVLIB_BY_EXID);
  ASSERT_NE(t, nullptr);
  ZVStrTbl* again = ZVStrManager::LoadTable(nullptr, 100);
  // Both loads return the same object and each adds a reference, so it takes two releases to free
  // it. After the second, neither pointer may be used.
  EXPECT_EQ(again, t);
  EXPECT_EQ(e->GetRefCount(), 2);
  t->Release();
  again->Release();
  EXPECT_EQ(e->GetData(), nullptr);
}
