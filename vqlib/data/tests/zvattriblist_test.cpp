/*
 * Pins down the stored bytes and the container behaviour of the ID-keyed lists, the string
 * dictionary and the point. Containers are filled in memory, written through an obstream into a
 * string, and compared with literal bytes or read back through an ibstream. Truncated and altered
 * copies of those strings then show how much a failed read leaves behind. Reading adds to what a
 * container already holds, so several tests fill the target first. The order of IDs is part of the
 * stored form and also decides what an index or an argumentless Remove refers to.
 */
#include "zvattriblist.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bstream.h"
#include "zvfourcc.h"
#include "zvpoint.h"

namespace {

// Taking ints lets character literals and values such as 0xFF share one braced list; a list of
// char could reject 0xFF as a narrowing conversion.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

template <typename List>
std::string Stored(const List& list) {
  std::ostringstream os;
  {
    // The inner block destroys the obstream before the string is taken from os.
    obstream out(os);
    EXPECT_EQ(list.Write(out), 0);
  }
  return os.str();
}

template <typename List>
int32_t ReadFrom(List& list, const std::string& bytes) {
  std::istringstream is(bytes);
  ibstream in(is);
  return list.Read(in);
}

const uint32_t PRIM = ZVMakeID("PRIM");
const uint32_t SECD = ZVMakeID("SECD");

// The last character of an ID is its most significant byte, so SECD sorts before PRIM because 'D'
// is below 'M'. Numbers are little-endian: 500 is 0x1F4, stored as F4 01 00 00.
TEST(ZVAttribListTest, StoredFormIsInUnsignedIDOrder) {
  ZVAttribList list;
  list.Insert(PRIM, 500);
  list.Insert(SECD, -1);
  EXPECT_EQ(Stored(list), Bytes({1, 0, 0, 0, 2, 0, 0, 0, 'S', 'E', 'C', 'D', 0xFF, 0xFF, 0xFF, 0xFF,
                                 'P', 'R', 'I', 'M', 0xF4, 0x01, 0, 0}));
  EXPECT_EQ(list.GetIndexed(0)->first, SECD);
  EXPECT_EQ(list.GetIndexed(1)->first, PRIM);
  EXPECT_EQ(list.GetIndexed(2), list.End());
  EXPECT_EQ(Stored(ZVAttribList()), Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ZVAttribListTest, AddToClamping) {
  const uint32_t GOLD = ZVMakeID("GOLD");
  // The rows fix the flag bits: 1 applies the minimum, 2 the maximum, and 4 inserts the delta when
  // the ID is absent. With flag 1 alone, 95 + 10 stays 105 despite the maximum of 100. In the row
  // with minimum 80 and maximum 60, 50 is raised to 80 and then lowered to 60.
  struct Case {
    bool present;
    int32_t start, delta, flags, min, max;
    bool result;
    bool holds;
    int32_t value;
  };
  const Case cases[] = {
      {true, 95, 10, 3, 0, 100, true, true, 100},
      {true, 95, -200, 3, 0, 100, true, true, 0},
      {true, 95, 10, 1, 0, 100, true, true, 105},
      {true, 95, -200, 2, 0, 100, true, true, -105},
      {true, 50, 0, 3, 80, 60, true, true, 60},  // the maximum wins
      {true, INT32_MAX, 1, 0, 0, 0, true, true, INT32_MIN},  // wraps
      {false, 0, 10, 3, 0, 100, false, false, 0},
      {false, 0, 10, 7, 20, 100, true, true, 10},  // inserted unclamped
  };
  for (const auto& c : cases) {
    ZVAttribList list;
    if (c.present) list.Insert(GOLD, c.start);
    EXPECT_EQ(list.AddTo(GOLD, c.delta, c.flags, c.min, c.max), c.result);
    int32_t v = 0;
    EXPECT_EQ(list.Find(GOLD, &v), c.holds);
    if (c.holds) {
      EXPECT_EQ(v, c.value) << c.start << "+" << c.delta;
    }
  }
}

TEST(ZVAttribListTest, InsertionFormsAndFind) {
  // The zero ID ends the array, so LOST is never inserted. The second PRIM replaces the first,
  // which leaves two entries.
  const ZVAttrib zt[] = {{PRIM, 1}, {SECD, 2}, {PRIM, 3}, {0, 9}, {ZVMakeID("LOST"), 4}};
  ZVAttribList list;
  list.InsertZT(zt);
  EXPECT_EQ(list.Count(), 2);
  int32_t v = 77;
  EXPECT_TRUE(list.Find(PRIM, &v));
  EXPECT_EQ(v, 3);
  // Resetting v shows that a failed Find leaves the output argument untouched.
  v = 77;
  EXPECT_FALSE(list.Find(ZVMakeID("LOST"), &v));
  EXPECT_EQ(v, 77);

  ZVAttribList other;
  other.Insert(SECD, 20);
  other.Insert(ZVMakeID("NEW"), 5);
  // Merging overwrites SECD (2 becomes 20) and adds NEW, hence three entries.
  list.Insert(other);
  EXPECT_EQ(list.Count(), 3);
  list.Find(SECD, &v);
  EXPECT_EQ(v, 20);
  ZVAttribList copy(list);
  EXPECT_EQ(Stored(copy), Stored(list));
}

TEST(ZVAttribListTest, ReadMergesAndKeepsWhatArrived) {
  ZVAttribList source;
  for (int i = 1; i <= 5; ++i) source.Insert(ZVMakeID('A', 'B', 'C', static_cast<char>('0' + i)), i);
  std::string bytes = Stored(source);
  bytes[0] = 7;  // the version is not checked

  ZVAttribList whole;
  // The stored value 1 must replace this 100 for the two forms to match.
  whole.Insert(ZVMakeID('A', 'B', 'C', '1'), 100);
  EXPECT_EQ(ReadFrom(whole, bytes), 0);
  EXPECT_EQ(Stored(whole), Stored(source));

  // Cut in the middle of the third pair: two pairs in, the end reported.
  ZVAttribList cut;
  // The five extra bytes hold the third ID whole and one byte of its value; a pair is inserted
  // only once both parts are read.
  EXPECT_EQ(ReadFrom(cut, bytes.substr(0, 8 + 2 * 8 + 5)), 0x2000000a);
  EXPECT_EQ(cut.Count(), 2);
}

TEST(ZVAttribListTest, BadCountsAreRefused) {
  // One complete pair follows each bad count, so an empty list afterwards shows that the count is
  // refused before any entry is taken.
  const std::string tail = Bytes({'A', 'B', 'C', 'D', 1, 0, 0, 0});
  const std::string counts[] = {Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
                                Bytes({1, 0, 0, 0, 0, 0, 0, 0x80}),
                                Bytes({1, 0, 0, 0, 0, 0, 0, 0x40})};
  for (const auto& head : counts) {
    ZVAttribList list;
    EXPECT_NE(ReadFrom(list, head + tail), 0);
    EXPECT_EQ(list.Count(), 0);
    ZVIDList ids;
    EXPECT_NE(ReadFrom(ids, head + tail), 0);
    EXPECT_EQ(ids.Count(), 0);
  }
}

TEST(ZVIDListTest, SetAndStoredForm) {
  ZVIDList ids;
  ids.Insert(PRIM);
  ids.Insert(SECD);
  ids.Insert(PRIM);
  EXPECT_EQ(ids.Count(), 2);
  const uint32_t none[] = {0, PRIM};
  ids.InsertZT(none);
  EXPECT_EQ(ids.Count(), 2);
  EXPECT_EQ(Stored(ids), Bytes({1, 0, 0, 0, 2, 0, 0, 0, 'S', 'E', 'C', 'D', 'P', 'R', 'I', 'M'}));
  EXPECT_EQ(*ids.GetIndexed(1), PRIM);
  EXPECT_EQ(ids.GetIndexed(2), ids.End());

  ZVIDList back;
  back.Insert(ZVMakeID("KEEP"));
  EXPECT_EQ(ReadFrom(back, Stored(ids)), 0);
  EXPECT_EQ(back.Count(), 3);
  ZVIDList cut;
  // Fourteen bytes are the 8-byte header, one whole ID and half of the second.
  EXPECT_EQ(ReadFrom(cut, Stored(ids).substr(0, 14)), 0x2000000a);
  EXPECT_EQ(cut.Count(), 1);
}

TEST(ZVDataListTest, PointersByID) {
  int a = 1, b = 2, c = 3;
  ZVDataList list;
  EXPECT_EQ(list.Remove(), nullptr);
  EXPECT_TRUE(list.Add(PRIM, &a));
  // Unlike Insert on the attribute list, Add refuses an ID already present and keeps the first
  // pointer.
  EXPECT_FALSE(list.Add(PRIM, &b));
  EXPECT_EQ(list.Find(PRIM), &a);
  EXPECT_TRUE(list.Add(SECD, &b));
  EXPECT_TRUE(list.Add(ZVMakeID("ZZZZ"), &c));

  uint32_t id = 0;
  void* data = nullptr;
  EXPECT_TRUE(list.GetIndexed(1, &id, &data));
  EXPECT_EQ(id, PRIM);  // second smallest: SECD < PRIM < ZZZZ
  EXPECT_EQ(data, &a);
  EXPECT_FALSE(list.GetIndexed(3, &id, &data));
  EXPECT_FALSE(list.GetIndexed(-1, &id, &data));

  EXPECT_TRUE(list.Exists(SECD));
  EXPECT_EQ(list.Remove(SECD), &b);
  EXPECT_FALSE(list.Exists(SECD));
  EXPECT_EQ(list.Remove(SECD), nullptr);
  EXPECT_EQ(list.Find(SECD), nullptr);
  EXPECT_EQ(list.Remove(), &a);  // smallest ID first
  EXPECT_EQ(list.Remove(), &c);
  EXPECT_EQ(list.Count(), 0);
}

// ---- the string dictionary and the point, stored

TEST(StringDictionaryFormTest, KeysInOrderEachBeforeItsValue) {
  ZVStringDictionary d;
  d.Set("b", "2");
  d.Set("A", "1");
  // The literals are split because \0 directly followed by 1 or 2 would be read as a single octal
  // escape. The explicit length keeps the embedded zeros.
  EXPECT_EQ(Stored(d), std::string("\x02\0\0\0" "A\0" "1\0" "b\0" "2\0", 12));
  EXPECT_EQ(Stored(ZVStringDictionary()), std::string(4, '\0'));
}

TEST(StringDictionaryFormTest, ReadingAddsToWhatTheDictionaryHolds) {
  ZVStringDictionary stream;
  stream.Set("Name", "new");
  stream.Set("name", "lower");
  stream.Set("Extra", "x");
  ZVStringDictionary d;
  d.Set("Name", "old");
  d.Set("Kept", "k");
  EXPECT_EQ(ReadFrom(d, Stored(stream)), 0);
  EXPECT_EQ(d.Count(), 4);
  EXPECT_TRUE(*d.Find("Name") == ZVString("new"));
  EXPECT_TRUE(*d.Find("name") == ZVString("lower"));  // keys differing in case are two keys
  EXPECT_TRUE(*d.Find("Kept") == ZVString("k"));
  EXPECT_TRUE(*d.Find("Extra") == ZVString("x"));

  // A key read twice takes the later value; a cut entry is not added.
  ZVStringDictionary twice;
  EXPECT_EQ(ReadFrom(twice, std::string("\x03\0\0\0" "k\0" "1\0" "k\0" "2\0" "cut", 15)), 0x2000000a);
  EXPECT_EQ(twice.Count(), 1);
  EXPECT_TRUE(*twice.Find("k") == ZVString("2"));
  // A count far beyond the data stops at the data's end.
  ZVStringDictionary huge;
  // The count is 0x7FFFFFFF with one entry behind it. That entry is kept although the read fails,
  // whereas the ID lists refuse such counts outright.
  EXPECT_NE(ReadFrom(huge, std::string("\xFF\xFF\xFF\x7F" "k\0" "v\0", 8)), 0);
  EXPECT_EQ(huge.Count(), 1);
}

TEST(PointFormTest, XThenYAndYOnlyWhenXWasRead) {
  EXPECT_EQ(Stored(ZVPoint{1, -2}), std::string("\x01\0\0\0\xFE\xFF\xFF\xFF", 8));
  ZVPoint p{5, 6};
  EXPECT_EQ(ReadFrom(p, std::string("\x07\0\0\0\x08\0\0\0", 8)), 0);
  EXPECT_EQ(p, (ZVPoint{7, 8}));
  ZVPoint half{5, 6};
  // Only two of y's four bytes arrive, so y keeps its old 6 while x is already replaced.
  EXPECT_EQ(ReadFrom(half, std::string("\x07\0\0\0\x08\0", 6)), 0x2000000a);
  EXPECT_EQ(half, (ZVPoint{7, 6}));
  ZVPoint none{5, 6};
  EXPECT_EQ(ReadFrom(none, std::string("\x07\0", 2)), 0x2000000a);
  EXPECT_EQ(none, (ZVPoint{5, 6}));
}

}  // namespace
