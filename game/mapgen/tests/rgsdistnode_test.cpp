// Distribution nodes: their defaults and the stored form under each read
// version.

#include "rgsdistnode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bstream.h"
#include "rgsrecord_streams.h"
#include "zvfourcc.h"

namespace {

class RGSDistNodeTest : public testing::Test {
 protected:
  void TearDown() override { RGSDistNode::ResetVersionID(); }
};

// The first `fields` LONG fields of a node's stored form (type, weight,
// fragmentation, frequency, overlay, artifice), as an older writer left it.
std::string OlderForm(uint32_t type, const int32_t (&values)[5], int fields) {
  std::ostringstream os;
  obstream out(os);
  out.WriteZVID(type);
  for (int i = 0; i < fields - 1; ++i) out.WriteLONG(values[i]);
  return os.str();
}

using rgstest::ReadInto;

TEST_F(RGSDistNodeTest, DefaultsAndTheVersionAtStartUp) {
  const RGSDistNode node;
  EXPECT_EQ(node.GetType(), ZVMakeID("NONE"));
  EXPECT_EQ(node.GetDistribution(), 0);
  EXPECT_EQ(node.GetFragmentation(), 0);
  EXPECT_EQ(node.GetFrequency(), 0);
  EXPECT_TRUE(node.GetOverlayFlag());
  EXPECT_EQ(node.GetArtificeOverride(), 0);
  EXPECT_EQ(RGSDistNode::versionID, ZVMakeID("RGC3"));

  // The five-value constructor takes frequency before fragmentation.
  const RGSDistNode built(ZVMakeID("TREE"), 4, 6, 9, false);
  EXPECT_EQ(built.GetFrequency(), 4);
  EXPECT_EQ(built.GetFragmentation(), 6);
  EXPECT_EQ(built.GetDistribution(), 9);
}

TEST_F(RGSDistNodeTest, NewestFormRoundTripsAllSixFields) {
  RGSDistNode node(ZVMakeID("ROCK"), -3, 7, 12, false);
  node.SetArtificeOverride(5);
  std::ostringstream os;
  {
    obstream out(os);
    out << node;
  }
  EXPECT_EQ(os.str().size(), 24u);
  EXPECT_EQ(os.str().substr(0, 4), "ROCK");
  RGSDistNode back;
  EXPECT_EQ(ReadInto(back, os.str()), 0);
  EXPECT_TRUE(back == node);
}

TEST_F(RGSDistNodeTest, OlderVersionsReadFewerFieldsAndKeepTheRest) {
  const int32_t values[5] = {12, 7, -3, 0, 5};  // weight, frag, freq, overlay false, artifice
  struct Case {
    const char* version;
    int fields;
    bool overlay;
  } cases[] = {
      {"RGC3", 6, false},
      {"RGC2", 5, false},  // overlay read, artifice stays 0
      {"RGC1", 4, true},   // neither read: overlay stays true
      {"RGC0", 4, true},   // any other version reads the first four too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    RGSDistNode::versionID = ZVMakeID(c.version[0], c.version[1], c.version[2], c.version[3]);
    const std::string bytes = OlderForm(ZVMakeID("SAND"), values, c.fields);
    RGSDistNode node;
    ASSERT_EQ(ReadInto(node, bytes), 0);
    EXPECT_EQ(node.GetType(), ZVMakeID("SAND"));
    EXPECT_EQ(node.GetDistribution(), 12);
    EXPECT_EQ(node.GetFragmentation(), 7);
    EXPECT_EQ(node.GetFrequency(), -3);
    EXPECT_EQ(node.GetOverlayFlag(), c.overlay);
    EXPECT_EQ(node.GetArtificeOverride(), c.fields == 6 ? 5 : 0);
    EXPECT_EQ(RGSDistNode::StoredSize(), static_cast<int32_t>(bytes.size()));
  }
}

TEST_F(RGSDistNodeTest, AnyNonzeroOverlayReadsTrue) {
  const int32_t values[5] = {1, 0, 0, 2, 0};
  RGSDistNode node(ZVMakeID("A"), 0, 0, 0, false);
  ASSERT_EQ(ReadInto(node, OlderForm(ZVMakeID("A"), values, 6)), 0);
  EXPECT_TRUE(node.GetOverlayFlag());
}

}  // namespace
