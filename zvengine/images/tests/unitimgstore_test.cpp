// The stored form of unit image parts: the bytes of both versions, and
// what a load computes again (images, parents, part identifiers, image
// attachments found by their link identifier).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "log_capture.h"
#include "unitimg_fixture.h"

namespace unitimg {
namespace {

constexpr uint32_t kBody = 1;      // the unit's image
constexpr uint32_t kCarried = 2;   // the image its frames carry
constexpr uint32_t kChild = 0x01000040u;  // display set 64's second child set
constexpr uint32_t kCarriedSet = 500;     // part identifier 7
constexpr uint32_t kFixedSet = 501;       // part identifier 8, fixed direction 3
constexpr uint32_t kPartFlagsImage = UnitIMGPartEntry::kAttachImage;

// One stored part of either version, written as a file holds it.
struct Stored {
  uint32_t set;
  uint32_t flags;
  int32_t facing;
  int32_t frame;
  int32_t parent;  // version 2 only: index + 1, 0 for none
};

std::string Records(const std::vector<Stored>& parts, int32_t version) {
  std::ostringstream os;
  obstream out(os);
  for (const Stored& p : parts) {
    out.WriteDWORD(p.set);
    if (version == 2) {
      out.WriteDWORD(p.flags);
      out.WriteSHORT(static_cast<int16_t>(p.facing));
      out.WriteSHORT(static_cast<int16_t>(p.frame));
      out.WriteSHORT(static_cast<int16_t>(p.parent));
    } else {
      out.WriteDWORD(static_cast<uint32_t>(p.facing));
      out.WriteDWORD(static_cast<uint32_t>(p.frame));
      out.WriteDWORD(p.flags);
    }
  }
  return os.str();
}

uint32_t Link(uint32_t id) { return id << UnitIMGPartEntry::kLinkShift; }

class UnitImgStoreTest : public UnitImgTest {
 protected:
  // Display set 64: part 0 on layer 0 in 8 directions, its child set on
  // layer 1. The frame of direction 0 carries one attachment (link 0: set
  // 500 of image 2); the other directions carry a second one (link 1: set
  // 501, fixed direction).
  void SetUp() override {
    UnitImgTest::SetUp();
    ZVImageBuilder& body = Image(kBody);
    body.Set(64);
    for (int32_t d = 0; d < 8; ++d) {
      body.Subset().Frame({ZVImageBuilder::Sprite(10)});
      ZVImageAttachmentArray& a = body.CurrentSubset()->GetAttachments();
      a.Append(Attachment(ZVImageAttachment::kFlagImage, kCarriedSet));
      if (d > 0) a.Append(Attachment(ZVImageAttachment::kFlagImage | ZVImageAttachment::kFlagFixedFacing, kFixedSet));
    }
    body.Set(kChild);
    body.CurrentSet()->SetUserValue(1);
    for (int32_t d = 0; d < 8; ++d) body.Subset().Frame({ZVImageBuilder::Sprite(11, 0, 0, 1)});
    ZVImageBuilder& carried = Image(kCarried);
    carried.Set(kCarriedSet).Subset().Frame({ZVImageBuilder::Sprite(12)});
    carried.CurrentSet()->SetUserValue(7);
    carried.Set(kFixedSet);
    carried.CurrentSet()->SetUserValue(8);
    for (int32_t d = 0; d < 4; ++d) carried.Subset().Frame({ZVImageBuilder::Sprite(12)});
    for (uint32_t tile : {10u, 11u, 12u}) Tile(tile, 8, 8);
    Open();
    unit = Unit(kBody, MapPos(5, 5, 0));
    ASSERT_NE(unit, nullptr);
    img = unit->GetIMG();
  }

  static ZVImageAttachment Attachment(uint32_t flags, uint32_t set) {
    ZVImageAttachment a;
    a.SetFlags(flags);
    a.imageID = kCarried;
    a.setID = set;
    a.facing = 3;
    return a;
  }

  // Reads the parts into the unit's image (as the level reader will) and
  // restores them; false when reading or restoring fails.
  bool Load(const std::vector<Stored>& parts, int32_t version) {
    const std::string bytes = Records(parts, version);
    ZVMemReadBuf buffer(bytes.data(), bytes.size());
    std::istream stream(&buffer);
    ibstream in(stream);
    if (!img->ResizePartList(static_cast<int32_t>(parts.size()))) return false;
    for (int32_t i = 0; i < img->GetPartCount(); ++i) {
      UnitIMGPartEntry* p = img->PartEntryIndexed(i);
      if (!(version == 2 ? p->Unserialize_Ver2(in) : p->Unserialize_Ver1(in))) return false;
    }
    return img->_RestoreCalculatedData();
  }

  UnitIMGPartEntry* Part(int32_t i) { return img->PartEntryIndexed(i); }
  int32_t ParentIndex(int32_t i) {
    int32_t index = -1;
    UnitIMGPartEntry* parent = Part(i)->GetParentPart();
    return parent && img->GetPartIndex(parent, &index) ? index : -1;
  }
  ZVImageAttachment* Entry(uint32_t set, int32_t direction, int32_t index) {
    return ZVImage::LoadNoRef(kBody)->GetFrameList(set, direction)->GetAttachments().Get(index);
  }

  TestIsoUnit* unit = nullptr;
  UnitIMG* img = nullptr;
};

// The version-2 bytes, member by member, and a part read back from them.
TEST_F(UnitImgStoreTest, Version2BytesAndReadBack) {
  ASSERT_TRUE(img->ResizePartList(2));
  UnitIMGPartEntry* p = Part(1);
  p->mSet = kChild;
  p->mFlags = 0x00012104u;
  p->mFacingDir = -3;
  p->mFrame = 7;
  p->mpParentPart = Part(0);
  std::ostringstream os;
  obstream out(os);
  ASSERT_TRUE(p->Serialize(out));
  const std::string bytes = os.str();
  const std::string expected("\x40\x00\x00\x01"
                             "\x04\x21\x01\x00"
                             "\xFD\xFF"
                             "\x07\x00"
                             "\x01\x00",
                             UnitIMGPartEntry::kStoredSizeVer2);
  EXPECT_EQ(bytes, expected);

  UnitIMGPartEntry* q = Part(0);
  for (size_t size : {bytes.size() - 1, bytes.size()}) {
    ZVMemReadBuf buffer(bytes.data(), size);
    std::istream stream(&buffer);
    ibstream in(stream);
    const bool whole = size == bytes.size();
    EXPECT_EQ(q->Unserialize_Ver2(in), whole);
    EXPECT_EQ(q->GetSet(), whole ? kChild : 64u) << size;  // a short record changes nothing
  }
  EXPECT_EQ(q->GetFlags(), 0x00012104u);
  EXPECT_EQ(q->GetFacingDir(), -3);
  EXPECT_EQ(q->GetFrame(), 7);
  EXPECT_EQ(q->mStoredParent, 1);
}

// A part without a parent, or whose parent is not in its image, stores 0.
TEST_F(UnitImgStoreTest, Version2ParentOutsideTheImageIsNone) {
  ASSERT_TRUE(img->ResizePartList(1));
  for (bool stranger : {false, true}) {
    IsoUnitIMGPartEntry other;
    Part(0)->mpParentPart = stranger ? &other : nullptr;
    std::ostringstream os;
    obstream out(os);
    ASSERT_TRUE(Part(0)->Serialize(out));
    EXPECT_EQ(os.str().substr(12), std::string(2, '\0'));
  }
  Part(0)->mpParentPart = nullptr;
}

// Version 1: facing and frame from the low 16 bits, flags last, and the
// parent taken from the set's top byte.
TEST_F(UnitImgStoreTest, Version1PartsHangChildSetsOnPartZero) {
  ASSERT_TRUE(Load({{64, 0x000, 0x7FFF0005, 0x00030001, 0}, {kChild, 0x100, 8, 0, 0}}, 1));
  EXPECT_EQ(Part(0)->GetFacingDir(), 5);
  EXPECT_EQ(Part(0)->GetFrame(), 1);
  EXPECT_EQ(Part(0)->GetDrawLayer(), 0);
  EXPECT_EQ(Part(1)->GetDrawLayer(), 1);
  EXPECT_EQ(ParentIndex(0), -1);
  EXPECT_EQ(ParentIndex(1), 0);
  EXPECT_EQ(Part(1)->GetID(), 1u);
  EXPECT_EQ(Part(1)->GetIMAG(), img->GetBaseIMAG());
  // A part 0 of a child set would name itself: it gets no parent.
  ASSERT_TRUE(Load({{kChild, 0x100, 0, 0, 0}}, 1));
  EXPECT_EQ(ParentIndex(0), -1);
}

// A stored parent must name an earlier part: later ones, the part itself
// and indexes past the part count give none, so chains of parents end.
TEST_F(UnitImgStoreTest, StoredParentsOutsideTheEarlierPartsAreNone) {
  ASSERT_TRUE(Load({{64, 0, 0, 0, 2}, {kChild, 0x100, 0, 0, 2}, {kChild, 0x100, 0, 0, 1}, {kChild, 0x100, 0, 0, 9},
                    {kChild, 0x100, 0, 0, -1}},
                   2));
  const int32_t expected[] = {-1, -1, 0, -1, -1};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(ParentIndex(i), expected[i]) << i;
}

// Attachments are found again by link identifier in the frame the
// carrier shows in its direction (direction 0 has only link 0); a link
// that is gone leaves a plain part on the unit's image.
TEST_F(UnitImgStoreTest, RestoreFindsAttachmentsByLink) {
  const uint32_t follow = UnitIMGPartEntry::kFlagFollowMain;
  ASSERT_TRUE(Load({{64, 0x000, 8, 0, 0},
                    {kChild, 0x100, 8, 0, 1},
                    {kCarriedSet, kPartFlagsImage | Link(0), 0, 0, 1},
                    {kFixedSet, kPartFlagsImage | Link(1) | follow, 0, 0, 1},
                    {kCarriedSet, kPartFlagsImage | Link(5), 0, 0, 1},
                    {kCarriedSet, UnitIMGPartEntry::kFlagInvalid | kPartFlagsImage | Link(1), 0, 0, 1}},
                   2));
  ZVImage* carried = ZVImage::LoadNoRef(kCarried);
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(Part(0)->GetDisplayDir(), 2);
  EXPECT_EQ(Part(2)->GetZVImageAttachment(), Entry(64, 2, 0));
  EXPECT_EQ(Part(2)->GetIMAG(), carried);
  EXPECT_EQ(Part(2)->GetID(), 7u);
  EXPECT_EQ(Part(3)->GetZVImageAttachment(), Entry(64, 2, 1));
  EXPECT_EQ(Part(3)->GetIMAG(), carried);
  EXPECT_EQ(Part(3)->GetID(), 8u);
  EXPECT_EQ(Part(3)->GetFlags() & follow, 0u);  // a fixed direction does not follow
  EXPECT_FALSE(Part(4)->IsZVImageAttachment());
  EXPECT_EQ(Part(4)->GetZVImageAttachment(), nullptr);
  EXPECT_TRUE(Part(4)->IsValid());
  EXPECT_EQ(Part(4)->GetIMAG(), img->GetBaseIMAG());
  EXPECT_EQ(ParentIndex(4), 0);
  // An invalid part is left as it was read.
  EXPECT_TRUE(Part(5)->IsZVImageAttachment());
  EXPECT_EQ(Part(5)->GetParentPart(), nullptr);
}

// A stored particle part has lost its particle: it is no attachment until
// the particle system attaches one again.
TEST_F(UnitImgStoreTest, RestoreDropsParticlesWithoutTheirSystem) {
  ASSERT_TRUE(Load({{64, UnitIMGPartEntry::kAttachParticle, 0, 0, 0}}, 2));
  EXPECT_FALSE(Part(0)->IsParticleAttachment());
  EXPECT_EQ(Part(0)->GetPosOffset().x.v, 0);
}

// The unit's image has gone from the data: a log line, and the load is
// refused rather than stopped.
TEST_F(UnitImgStoreTest, VanishedImageIsReportedAndRefused) {
  unit->GetEngineDescPtr()->mImageID = ZVMakeID("GONE");
  LogCapture log;
  EXPECT_FALSE(img->_RestoreCalculatedData());
  EXPECT_EQ(LogCapture::Text(), "Unit " + std::to_string(unit->GetID()) + " references a non-existant IMAG GONE\r\n");
  EXPECT_EQ(unit->_RestoreCalculatedData(), 0);
}

}  // namespace
}  // namespace unitimg
