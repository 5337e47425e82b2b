// The stored forms of the string dictionary and the point.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bstream.h"
#include "zvattriblist.h"
#include "zvpoint.h"

namespace {

template <typename T>
std::string StoredForm(const T& value) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_EQ(value.Write(out), 0);
  return os.str();
}

template <typename T>
int32_t ReadForm(T& value, const std::string& bytes) {
  std::istringstream is(bytes);
  ibstream in(is);
  return value.Read(in);
}

TEST(StringDictionaryFormTest, KeysInOrderEachBeforeItsValue) {
  ZVStringDictionary d;
  d.Set("b", "2");
  d.Set("A", "1");
  EXPECT_EQ(StoredForm(d), std::string("\x02\0\0\0" "A\0" "1\0" "b\0" "2\0", 12));
  EXPECT_EQ(StoredForm(ZVStringDictionary()), std::string(4, '\0'));
}

TEST(StringDictionaryFormTest, ReadingAddsToWhatTheDictionaryHolds) {
  ZVStringDictionary stream;
  stream.Set("Name", "new");
  stream.Set("name", "lower");
  stream.Set("Extra", "x");
  ZVStringDictionary d;
  d.Set("Name", "old");
  d.Set("Kept", "k");
  EXPECT_EQ(ReadForm(d, StoredForm(stream)), 0);
  EXPECT_EQ(d.Count(), 4);
  EXPECT_TRUE(*d.Find("Name") == ZVString("new"));
  EXPECT_TRUE(*d.Find("name") == ZVString("lower"));  // keys differing in case are two keys
  EXPECT_TRUE(*d.Find("Kept") == ZVString("k"));
  EXPECT_TRUE(*d.Find("Extra") == ZVString("x"));

  // A key read twice takes the later value; a cut entry is not added.
  ZVStringDictionary twice;
  EXPECT_EQ(ReadForm(twice, std::string("\x03\0\0\0" "k\0" "1\0" "k\0" "2\0" "cut", 15)), 0x2000000a);
  EXPECT_EQ(twice.Count(), 1);
  EXPECT_TRUE(*twice.Find("k") == ZVString("2"));
  // A count far beyond the data stops at the data's end.
  ZVStringDictionary huge;
  EXPECT_NE(ReadForm(huge, std::string("\xFF\xFF\xFF\x7F" "k\0" "v\0", 8)), 0);
  EXPECT_EQ(huge.Count(), 1);
}

TEST(PointFormTest, XThenYAndYOnlyWhenXWasRead) {
  EXPECT_EQ(StoredForm(ZVPoint{1, -2}), std::string("\x01\0\0\0\xFE\xFF\xFF\xFF", 8));
  ZVPoint p{5, 6};
  EXPECT_EQ(ReadForm(p, std::string("\x07\0\0\0\x08\0\0\0", 8)), 0);
  EXPECT_EQ(p, (ZVPoint{7, 8}));
  ZVPoint half{5, 6};
  EXPECT_EQ(ReadForm(half, std::string("\x07\0\0\0\x08\0", 6)), 0x2000000a);
  EXPECT_EQ(half, (ZVPoint{7, 6}));
  ZVPoint none{5, 6};
  EXPECT_EQ(ReadForm(none, std::string("\x07\0", 2)), 0x2000000a);
  EXPECT_EQ(none, (ZVPoint{5, 6}));
}

}  // namespace
