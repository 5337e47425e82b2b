// Name generators: codes and their text, the shuffled sequence and its
// record, and the bounds on what the syllable tables may ask for.

#include "namegeneratorimp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bstream.h"
#include "glrandom.h"
#include "log_capture.h"
#include "namegen_fixture.h"
#include "packedchar.h"

namespace {

const uint32_t kT2 = ZVMakeID("TA02"), kT3 = ZVMakeID("TB03"), kT1 = ZVMakeID("TC01"), kT1b = ZVMakeID("TD01");
const uint32_t kMissing = ZVMakeID("NONE");

std::vector<std::string> Numbered(const char* prefix, int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

int32_t Code(int c0, int c1, int c2 = 0, int c3 = 0) {
  return PackedChar(static_cast<uint8_t>(c0), static_cast<uint8_t>(c1), static_cast<uint8_t>(c2),
                    static_cast<uint8_t>(c3))
      .GetLong();
}

// The shuffle as defined: position i swapped with a draw over the whole
// list, in order; returns the list and leaves the stream after the draws.
std::vector<int32_t> Shuffled(std::vector<int32_t> v, GLRandom& r) {
  for (size_t i = 0; i < v.size(); ++i) std::swap(v[i], v[r.RandomN(static_cast<int32_t>(v.size()))]);
  return v;
}

TEST(PackedChar, BothFormsStayInStep) {
  PackedChar p(1, 2, 3, 4);
  EXPECT_EQ(p.GetLong(), 0x01020304);
  p.SetLong(static_cast<int32_t>(0xFE7F0180u));  // the top byte keeps its sign bit
  EXPECT_EQ(p.GetChar(0), 0xFE);
  EXPECT_EQ(p.GetChar(1), 0x7F);
  EXPECT_EQ(p.GetChar(2), 0x01);
  EXPECT_EQ(p.GetChar(3), 0x80);
  p.SetChars(9, 8, 7, 6);
  EXPECT_EQ(PackedChar(p).GetLong(), 0x09080706);
  EXPECT_EQ(PackedChar().GetLong(), 0);
  EXPECT_DEATH(p.GetChar(4), "file .*packedchar");
}

class NameGeneratorTest : public NameTablesTest {
 protected:
  void SetUp() override {
    NameTablesTest::SetUp();
    OpenTables({{kT2, {"Ka", "Lo"}}, {kT3, {"rin", "dal", "mar"}}, {kT1, {"-"}}, {kT1b, {"!"}}});
  }
};

TEST_F(NameGeneratorTest, EveryCombinationOnceInTheDefinedShuffle) {
  const uint32_t sharedBefore = GLRnd().mState;
  NameGeneratorIMP g(kT2, kT3, kT1, kT1b, 77);
  EXPECT_EQ(g.GetNameCount(), 6);
  EXPECT_EQ(g.GetTableCount(), 4);

  // c0 varies fastest.
  const std::vector<int32_t> unshuffled = {Code(0, 0), Code(1, 0), Code(0, 1), Code(1, 1), Code(0, 2), Code(1, 2)};
  GLRandom r;
  r.Seed(77);
  const std::vector<int32_t> first = Shuffled(unshuffled, r);
  const int32_t nextSeed = r.RandomN(268435455);  // exactly six draws came before
  r.Seed(static_cast<uint32_t>(nextSeed));
  const std::vector<int32_t> second = Shuffled(unshuffled, r);

  std::vector<int32_t> got;
  for (int i = 0; i < 6; ++i) got.push_back(g.GetName());
  EXPECT_EQ(got, first);
  // The call that handed out the last code started the next list.
  EXPECT_EQ(g.GetSeed(), nextSeed);
  EXPECT_EQ(g.GetNextName(), 0);
  EXPECT_EQ(g.GetName(), second[0]);
  EXPECT_EQ(GLRnd().mState, sharedBefore);
}

TEST_F(NameGeneratorTest, DecodingJoinsSyllablesAndSkipsWhatIsMissing) {
  NameGeneratorIMP g(kT2, kT3, kT1, kT1b, 5);
  EXPECT_EQ(NameText(g.DecodeName(Code(1, 2))), "Lomar-!");
  EXPECT_EQ(NameText(g.DecodeName(Code(0, 0))), "Karin-!");
  // A stored code beyond the tables adds nothing for those places.
  EXPECT_EQ(NameText(g.DecodeName(Code(200, 1, 3, 0))), "dal!");

  // A missing table is one empty syllable; only the given tables count.
  NameGeneratorIMP gap(kT2, kMissing, kT3, 5);
  EXPECT_EQ(gap.GetNameCount(), 6);
  EXPECT_EQ(gap.GetTableCount(), 3);
  EXPECT_EQ(NameText(gap.DecodeName(Code(1, 0, 1))), "Lodal");
  NameGeneratorIMP one(kT3, 5);
  EXPECT_EQ(one.GetNameCount(), 3);
  EXPECT_EQ(NameText(one.DecodeName(Code(2, 0, 0, 0))), "mar");
}

TEST_F(NameGeneratorTest, EqualSeedsGiveEqualSequencesAndTheRecordResumesThem) {
  NameGeneratorIMP a(kT2, kT3, 1234), b(kT2, kT3, 1234);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(a.GetName(), b.GetName()) << i;  // across three new lists

  for (int k : {0, 1, 4, 5, 9}) {
    NameGeneratorIMP g(kT2, kT3, 99);
    for (int i = 0; i < k; ++i) g.GetName();
    std::ostringstream os;
    {
      obstream out(os);
      ASSERT_EQ(g.Serialize(out), 0);
    }
    ASSERT_EQ(os.str().size(), 8u);
    NameGeneratorIMP fresh(kT2, kT3, 5);
    std::istringstream is(os.str());
    ibstream in(is);
    ASSERT_EQ(fresh.Unserialize(in), 0);
    EXPECT_EQ(fresh.GetSeed(), g.GetSeed());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(fresh.GetName(), g.GetName()) << "after " << k << ", call " << i;
  }
}

TEST_F(NameGeneratorTest, StoredPositionIsClampedIntoTheList) {
  LogCapture log;
  const struct {
    int32_t stored, expected;
  } cases[] = {{1000000, 5}, {6, 5}, {-3, 0}, {3, 3}};
  for (const auto& c : cases) {
    std::ostringstream os;
    {
      obstream out(os);
      out.WriteLONG(42);
      out.WriteLONG(c.stored);
    }
    NameGeneratorIMP g(kT2, kT3, 1);
    std::istringstream is(os.str());
    ibstream in(is);
    EXPECT_EQ(g.Unserialize(in), 0);
    EXPECT_EQ(g.GetSeed(), 42);
    EXPECT_EQ(g.GetNextName(), c.expected) << c.stored;
    g.GetName();  // never reads past the list
  }
  EXPECT_NE(log.Text().find("position 1000000"), std::string::npos) << log.Text();

  // A record cut short reads what is there and reports the stream error.
  std::istringstream is(std::string("\x07\0\0\0", 4));
  ibstream in(is);
  NameGeneratorIMP g(kT2, kT3, 1);
  EXPECT_NE(g.Unserialize(in), 0);
  EXPECT_EQ(g.GetSeed(), 7);
}

class NameTableBoundsTest : public NameTablesTest {};

TEST_F(NameTableBoundsTest, LargeTablesAreCutToWhatACodeAndMemoryHold) {
  const uint32_t k300 = ZVMakeID("B300"), k100 = ZVMakeID("B100"), k5 = ZVMakeID("B005");
  OpenTables({{k300, Numbered("s", 300)}, {k100, Numbered("h", 100)}, {k5, Numbered("f", 5)}});
  LogCapture log;

  // 300 strings count as 255; four of them would make 255^4 codes, so the
  // last two tables count as one string each.
  NameGeneratorIMP big(k300, k300, k300, k300, 3);
  EXPECT_EQ(big.GetNameCount(), 255 * 255);
  EXPECT_NE(log.Text().find("300 strings"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("table 3 counts as one"), std::string::npos);
  EXPECT_NE(log.Text().find("table 2 counts as one"), std::string::npos);
  for (int i = 0; i < 1000; ++i) {
    const PackedChar c(big.GetName());
    ASSERT_LT(c.GetChar(0), 255);
    ASSERT_EQ(c.GetChar(2), 0);
    ASSERT_EQ(c.GetChar(3), 0);
  }
  EXPECT_EQ(NameText(big.DecodeName(Code(254, 1))), "s254s1s0s0");

  // 100 x 100 x 100 x 5 is above 2^22: only the last table gives way.
  log.Text().clear();
  NameGeneratorIMP over(k100, k100, k100, k5, 3);
  EXPECT_EQ(over.GetNameCount(), 1000000);
  EXPECT_NE(log.Text().find("table 3 counts as one"), std::string::npos);
  EXPECT_EQ(log.Text().find("table 2"), std::string::npos);
}

}  // namespace
