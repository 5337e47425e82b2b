// The stored image: every version read, the writer's choices, round trips,
// refused versions and damaged blocks; set lookups, sprite ID ranges and
// the extra info of 3D frames.

#include <gtest/gtest.h>

#include <cstring>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "tempfolder_fixture.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvimage.h"
#include "zvimagebuilder.h"

namespace {

// Little-endian bytes written with the project's stream writer.
class Bytes {
 public:
  // Each writer returns the object itself, so a block can be built as one chain even on a
  // temporary: S(3), S(-4), L(5) gives 2 + 2 + 4 = 8 bytes. str() hands back a copy, which
  // outlives that temporary.
  Bytes& L(int32_t v) {
    mOut.WriteLONG(v);
    return *this;
  }
  Bytes& S(int16_t v) {
    mOut.WriteSHORT(v);
    return *this;
  }
  // Adds no length prefix or terminator, so a block built elsewhere can be nested as it stands.
  // The length comes from the string, so zero bytes inside it are kept.
  Bytes& Raw(const std::string& s) {
    mOut.Write(s.data(), static_cast<int32_t>(s.size()));
    return *this;
  }
  std::string str() const { return mText.str(); }

 private:
  // Must stay declared before mOut: members are constructed in declaration order, and mOut is
  // given this stream in its initializer.
  std::ostringstream mText;
  obstream mOut{mText};
};

// Passes on Unserialize's own result, which the tests expect to be 1 for a complete read and 0 for
// a refused or damaged block. The buffer spans exactly the given bytes, so a shortened string
// really ends the stream early.
int32_t Read(const std::string& bytes, ZVImage* image) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  return image->Unserialize(in);
}

// A failed Serialize is recorded but does not stop the test; the caller then compares whatever was
// written up to that point.
std::string Write(ZVImage& image) {
  std::ostringstream text;
  obstream out(text);
  EXPECT_EQ(image.Serialize(out), 1);
  return text.str();
}

// The position is a byte offset from the start of the block and is not range checked: at + 4 must
// not exceed the size.
int32_t LE32(const std::string& s, size_t at) { return static_cast<int32_t>(ZVGetLE32(reinterpret_cast<const uint8_t*>(s.data() + at))); }
// Overwrites four bytes in place, so the block keeps its length and the offsets stored in it still
// point where they did. The caller keeps at + 4 within the string.
void Patch(std::string& s, size_t at, uint32_t v) {
  uint8_t b[4];
  ZVPutLE32(b, v);
  std::memcpy(&s[at], b, 4);
}
// For fields stored as shorts. Patching such a field with the 32-bit form would also change its
// neighbour: the sub-frame count at 104 is directly followed by the frame count at 106.
void Patch16(std::string& s, size_t at, uint16_t v) {
  uint8_t b[2];
  ZVPutLE16(b, v);
  std::memcpy(&s[at], b, 2);
}

// An image of one set (ID 0x10, effector 77 in its header) holding one
// subset given as its stored bytes, in the given version.
std::string RawImage(int32_t version, const std::string& subset) {
  Bytes b;
  b.L(version).L(0).L(0).L(0).L(0x1234).L(1);  // header
  // A directory entry is the set ID and the set's byte offset from the start of the image: 24
  // header bytes + 8 for this one entry = 32.
  b.L(0x10).L(32);                              // directory
  b.L(1).L(0).L(77).L(0).L(0);                  // subsets, reserved, effector, flags, user value
  // These eleven longs complete the set header: 5 + 11 = 16 longs, or 64 bytes. That puts the
  // flags at 32 + 12 = 44 and the offset table at 96.
  for (int32_t i = 0; i < 5 + 1 + 4 + 1; ++i) b.L(0);  // animation, float, 3D link, depth
  // Subset offsets count from the start of their set, not of the image: 64 header bytes + 4 for
  // the table = 68, so the subset begins at 32 + 68 = 100. Tests that patch a RawImage block rely
  // on this position.
  b.L(68);                                      // the subset, behind the offset table
  return b.Raw(subset).str();
}

// One 1 × 1 grid cell: sprite 5 at (3, -4).
std::string Cell() { return Bytes().S(3).S(-4).L(5).str(); }

// A subset header of a version (hot spot (1, 2), R = F = 1, masks given)
// followed by the rest.
std::string Subset(int32_t version, uint32_t rectMask, const std::string& rest, uint32_t attachMask = 0) {
  // The header grows with the version: 16 bytes in 3, 20 in 4 and 24 in 5, while version 2 has a
  // 32-byte form of its own. From version 4 on, the rest must start each grid with a 4-byte tag
  // before its cells.
  Bytes b;
  // Version 2 has no masks: twelve shorts come first, then hot spot, R and F. Both mask arguments
  // are ignored here.
  if (version == 2) return b.S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(1).S(2).S(1).S(1).Raw(rest).str();
  b.S(1).S(2).S(1).S(1).L(static_cast<int32_t>(rectMask)).L(0);
  if (version >= 4) b.S(0).S(1);  // no animation, one grid
  if (version == 5) b.L(static_cast<int32_t>(attachMask));
  return b.Raw(rest).str();
}

// A rich image: two sets (a parent and a child), subsets with rectangles,
// polygons, animations, attachments, two grids, 3D and user frames, flags,
// float and depth values.
ZVImageBuilder Rich() {
  ZVImageBuilder b;
  b.Set(0x10).Subset(4, -6).Frame({ZVImageBuilder::Sprite(1, 2, 3), ZVImageBuilder::Sprite(2, 0, 0, 1, true)});
  // This frame has three parts and the one before it two, so the grid becomes 2 frames × 3 slots
  // and the third slot of frame 0 has to be filled with an empty one. The round trip test checks
  // that slot.
  b.Frame({ZVImageBuilder::Object3D(7), ZVImageBuilder::Empty(), ZVImageBuilder::UserPart(9, -1, -1)});
  ZVImageSet* set = b.CurrentSet();
  set->SetFlags(0x1 | (5u << ZVImageSet::kFamilyShift) | 0x80000000u);
  set->SetUserValue(0xCAFE);
  set->SetDepthOffset(-12);
  set->SetFloatValue(1.5f);
  set->SetEffectorID(33);
  set->SetAnimation(2, 1, 100, 0, 0);
  set->Set3DLink(1, 2, 3, 4);
  ZVImageFrameList* list = b.CurrentSubset();
  *list->GetRect(0) = ZVLRect{-1, -2, 3, 4};
  *list->GetRect(2) = ZVLRect{0, 0, 0, 9};
  list->GetPointArray(1)->Append({1, 2});
  list->GetPointArray(1)->Append({-3, 4});
  list->SetAnimation(4, 0, 50, 6, 7);
  ZVImageAttachment a;
  a.SetFlags(ZVImageAttachment::kFlagImage);
  a.userID = 3, a.imageID = 200, a.setID = 0x20, a.facing = 2, a.x = -5, a.y = 6, a.further = 8;
  list->GetAttachments().Append(a);
  list->GetFrameArray(0)->SetLayerValue(0xBEEF);
  // A frame without parts, so that the round trip also covers a subset with nothing to draw.
  b.Subset().Frame({});
  // The top byte of a set ID is the child index and the rest names the parent: this is child 1 of
  // set 0x10.
  b.Set(0x01000010).Subset(1, 1).Frame({ZVImageBuilder::Sprite(3)});
  return b;
}

}  // namespace

// ---- stored forms -------------------------------------------------------------------------

TEST(ZVImageFormat, AnImageWithoutSetsIs24Bytes) {
  ZVImage empty;
  empty.SetAttributes(0xA5);
  const std::string bytes = Write(empty);
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(LE32(bytes, 0), 4);
  ZVImage back;
  ASSERT_EQ(Read(bytes, &back), 1);
  EXPECT_EQ(back.GetSetCount(), 0);
  EXPECT_EQ(back.GetAttributes(), 0xA5u);
}

TEST(ZVImageFormat, OldVersionsRead) {
  // Version 3, rectangle mask 9: rectangle 0 kept, 3 read and dropped.
  const std::string rects = Bytes().S(1).S(2).S(3).S(4).S(9).S(9).S(9).S(9).str();
  ZVImage v3;
  ASSERT_EQ(Read(RawImage(3, Subset(3, 9, rects + Cell())), &v3), 1);
  ZVLRect r;
  ASSERT_EQ(v3.GetRect(0x10, 0, 0, &r), 1);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 4);
  for (int32_t kind : {1, 2}) {
    v3.GetRect(0x10, 0, kind, &r);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) << kind;
  }
  int32_t x = 0, y = 0;
  // Had rectangle 3 been skipped without consuming its 8 bytes, the cell would be read from the 9s
  // and the ID would not be 5.
  EXPECT_EQ(v3.GetFrameID(0x10, 0, 0, 0, &x, &y), 5u);  // the cell behind the dropped rectangle
  EXPECT_EQ(y, -4);

  // Version 2 and 3 read effector ID 0 whatever the header holds; 4 and 5 keep it.
  const struct {
    int32_t version;
    std::string subset;
    int32_t effector;
  } cases[] = {
      {2, Subset(2, 0, Cell()), 0},
      {3, Subset(3, 0, Cell()), 0},
      {4, Subset(4, 0, Bytes().L(0).str() + Cell()), 77},
      {5, Subset(5, 0, Bytes().L(0).str() + Cell()), 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ZVImage image;
    ASSERT_EQ(Read(RawImage(c.version, c.subset), &image), 1);
    ASSERT_NE(image.FindSet(0x10), nullptr);
    EXPECT_EQ(image.FindSet(0x10)->GetEffectorID(), c.effector);
    EXPECT_EQ(image.GetFrameID(0x10, 0, 0, 0, &x, &y), 5u);
    EXPECT_EQ(image.GetAttributes(), 0x1234u);
    EXPECT_EQ(image.GetFrameList(0x10, 0)->GetHotSpotY(), 2);
  }
}

TEST(ZVImageFormat, SeveralAttachmentArraysLastCounts) {
  // Eight longs, the 32 bytes one stored attachment takes.
  const std::string record = Bytes().L(0x05000001).L(1).L(0).L(0).L(0).L(0).L(0).L(0).str();
  const std::string grid = Bytes().L(0).str() + Cell();
  const struct {
    std::string arrays;
    int32_t count;
  } cases[] = {
      {Bytes().L(2).Raw(record).Raw(record).L(1).Raw(record).str(), 1},
      {Bytes().L(2).Raw(record).Raw(record).L(0).str(), 0},
  };
  for (const auto& c : cases) {
    ZVImage image;
    // Mask 0x3 announces two arrays, each a count followed by its records. The second replaces the
    // first instead of adding to it: 2 then 1 gives 1, not 3, and 2 then 0 gives 0.
    ASSERT_EQ(Read(RawImage(5, Subset(5, 0, grid + c.arrays, 0x3)), &image), 1);
    ZVImageAttachmentArray* a = nullptr;
    ASSERT_EQ(image.GetAttachmentArray(0x10, 0, &a), 1);
    EXPECT_EQ(a->GetCount(), c.count);
  }
}

TEST(ZVImageFormat, WriterChoosesVersionAndHeaderSize) {
  ZVImageBuilder b;
  b.Set(1).Subset().Frame({ZVImageBuilder::Sprite(1)});
  b.Subset().Frame({ZVImageBuilder::Sprite(2)});
  // 24 + 8 (directory) + 64 + 2 × 4 (offsets), then per subset a header,
  // one tagged grid of one cell.
  const std::string v4 = b.ToBytes();
  EXPECT_EQ(LE32(v4, 0), 4);
  EXPECT_EQ(v4.size(), 104u + 2 * (20 + 4 + 8));
  // The second offset table entry, at 96 + 4. The first subset lies behind the 64-byte header and
  // two offsets, at 72, and takes 20 + 4 + 8 = 32 bytes.
  EXPECT_EQ(LE32(v4, 100), 72 + 32);  // the second subset starts one 32-byte subset later

  // One attachment anywhere raises the whole image to version 5. It goes to the second subset, the
  // current one, so the first shows what a subset without attachments costs: 4 more header bytes.
  b.CurrentSubset()->GetAttachments().Append(ZVImageAttachment());
  const std::string v5 = b.ToBytes();
  EXPECT_EQ(LE32(v5, 0), 5);
  // Both headers grow to 24 bytes; only the second carries an array.
  EXPECT_EQ(v5.size(), 104u + 2 * (24 + 4 + 8) + 4 + 32);
  EXPECT_EQ(LE32(v5, 100), 72 + 36);
  // Set start 32 + subset offset 72 + 20 bytes of older header fields = 124.
  EXPECT_EQ(LE32(v5, 32 + 72 + 20), 0);  // attachment mask of the first subset
  EXPECT_EQ(LE32(v5, 32 + 108 + 20), 1);
}

TEST(ZVImageFormat, CoordinatesKeepTheirLow16Bits) {
  // For example 70000 comes back as 4464 and -40000 as 25536: the upper half is dropped and the
  // rest read as a signed short, with no clamping to the 16-bit range.
  const struct {
    int32_t stored, read;
  } cases[] = {{70000, 70000 - 65536}, {-40000, -40000 + 65536}, {32767, 32767}, {-32768, -32768}, {65536, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ZVImageBuilder b;
    b.Set(1).Subset().Frame({});
    *b.CurrentSubset()->GetRect(1) = ZVLRect{c.stored, 1, 1, 1};
    ZVImage back;
    ASSERT_EQ(Read(b.ToBytes(), &back), 1);
    ZVLRect r;
    back.GetRect(1, 0, 1, &r);
    EXPECT_EQ(r.left, c.read);
  }
}

TEST(ZVImageFormat, WriteThenReadGivesTheSameImage) {
  ZVImageBuilder b = Rich();
  ZVImageFrameList* first = b.Image().GetFrameList(0x10, 0);
  const std::string bytes = b.ToBytes();
  EXPECT_EQ(LE32(bytes, 0), 5);
  ZVImage back;
  ASSERT_EQ(Read(bytes, &back), 1);
  // Comparing the bytes also covers stored fields that have no check of their own below.
  EXPECT_EQ(Write(back), bytes);
  ZVImage copy(back);
  EXPECT_EQ(Write(copy), bytes);

  ASSERT_EQ(back.GetSetCount(), 2);
  const ZVImageSet* set = back.FindSet(0x10);
  // The mask leaves out the layer bits, which are checked separately. Family 5 (binary 101) shows
  // up as 0x000A0000 within the 0x000E0000 field, next to bits 0 and 31.
  EXPECT_EQ(set->GetFlags() & 0x800E0001u, 0x800A0001u);
  EXPECT_EQ(set->GetFlags() & (ZVImageSet::kFlagLayer0 | ZVImageSet::kFlagLayer1),
            ZVImageSet::kFlagLayer0 | ZVImageSet::kFlagLayer1);
  EXPECT_EQ(set->GetUserValue(), 0xCAFEu);
  EXPECT_EQ(set->GetDepthOffset(), -12);
  EXPECT_EQ(set->GetFloatValue(), 1.5f);
  EXPECT_EQ(set->GetEffectorID(), 33);
  EXPECT_EQ(set->GetAnimation()->delay, 100);
  EXPECT_EQ(set->Get3D_RotZ(), 4);
  const ZVImageFrameList* list = back.GetFrameList(0x10, 0);
  EXPECT_EQ(list->GetFrameCount(), first->GetFrameCount());
  EXPECT_EQ(list->GetSubFrameCount(), 3);
  EXPECT_EQ(list->GetFrameArray(0)->GetLayerValue(), 0xBEEFu);
  EXPECT_EQ(list->GetRect(2)->bottom, 9);
  EXPECT_EQ(list->GetPointArray(1)->Get(1)->x, -3);
  EXPECT_EQ(list->GetPointArray(0)->GetCount(), 0);
  EXPECT_EQ(list->GetAnimation()->fifth, 7);
  EXPECT_EQ(list->GetAttachments().Get(0)->imageID, 200u);
  EXPECT_EQ(list->GetAttachments().Get(0)->GetFlags(), ZVImageAttachment::kFlagImage);
  EXPECT_EQ(back.GetFrameID(0x10, 0, 1, 2), ZVMakeImageFrameID(9, kZVImageFrameUser));
  EXPECT_EQ(back.GetFrameID(0x10, 0, 0, 2), kZVImageFrameEmpty);
  // Slot 3 lies outside the three slots of a frame. All ones means no such slot, unlike the empty
  // ID of the padded slot 2.
  EXPECT_EQ(back.GetFrameID(0x10, 0, 0, 3), 0xFFFFFFFFu);
}

// A subset may hold several grids: lookups read the first, and all are
// written back.
TEST(ZVImageFormat, SeveralGrids) {
  // Two tagged grids of one cell each, with tags 1 and 2 and sprites 5 and 6.
  const std::string grids = Bytes().L(1).Raw(Cell()).L(2).S(0).S(0).L(6).str();
  std::string bytes = RawImage(4, Subset(4, 0, grids));
  Patch16(bytes, 100 + 18, 2);  // grid count 2
  // RawImage stores flags 0, but reading adds the layer bit of the frames, so without this patch
  // the final byte comparison would fail.
  Patch(bytes, 44, ZVImageSet::kFlagLayer0);  // as the writer sets it
  ZVImage image;
  ASSERT_EQ(Read(bytes, &image), 1);
  const ZVImageFrameList* list = image.GetFrameList(0x10, 0);
  ASSERT_EQ(list->GetFrameArrayCount(), 2);
  EXPECT_EQ(image.GetFrameID(0x10, 0, 0, 0), 5u);
  EXPECT_EQ(list->GetFrame(0, 0, 1)->frameID, 6u);
  EXPECT_EQ(Write(image), bytes);
}

// Layer bits come from the frames after every read: a set of empty slots
// gets bit 8, bit 9 stays as stored.
TEST(ZVImageFormat, LayerBitsAfterReading) {
  ZVImageBuilder b;
  b.Set(1).Subset().Frame({ZVImageBuilder::Empty(), ZVImageBuilder::Empty()});
  std::string bytes = b.ToBytes();
  const size_t flags = 24 + 8 + 12;
  ASSERT_EQ(LE32(bytes, flags), static_cast<int32_t>(ZVImageSet::kFlagLayer0));
  for (uint32_t stored : {0u, 0x200u}) {
    // Stored 0 reads back as 0x100 and stored 0x200 as 0x300: reading adds the bit the frames call
    // for and clears none.
    Patch(bytes, flags, stored);
    ZVImage back;
    ASSERT_EQ(Read(bytes, &back), 1);
    EXPECT_EQ(back.FindSet(1)->GetFlags(), stored | ZVImageSet::kFlagLayer0);
  }
}

class ZVImageVersionTest : public TempHomeTest {};

TEST_F(ZVImageVersionTest, OldAndUnknownVersionsAreRefused) {
  // Static because the log callback is a plain function pointer: its lambda can capture nothing,
  // yet may use a static. It outlives a run of the test, hence the clearing.
  static std::string logged;
  logged.clear();
  SetExternalErrLog([](const char* text) { logged += text; });
  const uint32_t savedLevel = GLErrLogLevel;
  GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL;
  const std::string good = RawImage(4, Subset(4, 0, Bytes().L(0).str() + Cell()));
  const struct {
    int32_t version;
    bool logs;
  } cases[] = {{1, true}, {0, true}, {-1, false}, {6, false}};
  // Versions 0 and 1 log the same text, which names version 1 in both cases; -1 and 6 fail without
  // it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    logged.clear();
    std::string bytes = good;
    Patch(bytes, 0, static_cast<uint32_t>(c.version));
    ZVImage image;
    EXPECT_EQ(Read(bytes, &image), 0);
    EXPECT_EQ(image.GetSetCount(), 0);
    EXPECT_EQ(logged.find("Unable to convert ZVImage version 1\r\n") != std::string::npos, c.logs);
  }
  // The level and callback are global, so they are put back for later tests. The checks above are
  // all EXPECTs, so a failing one still gets here.
  GLErrLogLevel = savedLevel;
  SetExternalErrLog(nullptr);
}

// Counts and offsets are checked against the block: a bad one fails the
// read, allocates nothing it cannot fill and reads nothing outside.
TEST(ZVImageFormat, DamagedBlocksFailTheRead) {
  // One set, one subset (version 5): polygon 0 of 3 points, a 1 × 1 grid,
  // one attachment.
  ZVImageBuilder b;
  b.Set(1).Subset().Frame({ZVImageBuilder::Sprite(4)});
  for (int32_t i = 0; i < 3; ++i) b.CurrentSubset()->GetPointArray(0)->Append({i, i});
  b.CurrentSubset()->GetAttachments().Append(ZVImageAttachment());
  const std::string good = b.ToBytes();
  // Guards the offsets in the table below: 100 bytes up to the subset, 24 of header, 4 + 3 × 8 for
  // the polygon from 124, 4 + 8 for the grid, 4 + 32 for the attachments from 164. A change to the
  // sample image moves them.
  ASSERT_EQ(good.size(), 200u);
  ASSERT_EQ(LE32(good, 96), 68);  // the subset at 100
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
    bool word;
  } cases[] = {
      {"set count", 20, 0x7FFFFFFF, false},
      {"negative set count", 20, 0xFFFFFFFF, false},
      {"set offset beyond", 28, 190, false},
      {"negative set offset", 28, 0xFFFFFFF8, false},
      {"subset count", 32, 0x10000000, false},
      {"negative subset count", 32, 0xFFFFFFFF, false},
      {"subset offset beyond", 96, 170, false},
      {"subset offset before the image", 96, 0xFFFFFF00, false},
      {"sub-frame count", 104, 0x7FFF, true},
      {"frame count", 106, 0xFFFF, true},
      {"grid count", 118, 0x7FFF, true},
      {"point count", 124, 0x01000000, false},
      {"negative point count", 124, 0xFFFFFFFF, false},
      {"attachment count", 164, 0x00100000, false},
      {"negative attachment count", 164, 0xFFFFFFFF, false},
  };
  // The offsets are chosen near the limit: a set at 190 has no room for its 64-byte header in 200
  // bytes, and a subset offset of 170 lands at 32 + 170 = 202. Large counts would need far more
  // data than the block holds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    if (c.word) {
      Patch16(bytes, c.at, static_cast<uint16_t>(c.value));
    } else {
      Patch(bytes, c.at, c.value);
    }
    ZVImage image;
    EXPECT_EQ(Read(bytes, &image), 0);
  }
  // Shows that the undamaged block does read, so the failures above come from the patches alone.
  ZVImage image;
  ASSERT_EQ(Read(good, &image), 1);
  // Every shorter block fails without reading past its end.
  for (size_t n = 0; n < good.size(); ++n) {
    ZVImage part;
    EXPECT_EQ(Read(good.substr(0, n), &part), 0) << n;
  }
}

// ---- lookups ------------------------------------------------------------------------------

TEST(ZVImageLookup, ChildSets) {
  ZVImage image;
  image.AddSet(0x02000007);  // a child stored before its parent
  image.AddSet(0x7);
  for (uint32_t c : {1u, 3u}) image.AddSet(0x7 | c << 24);
  image.AddSet(0x8);
  EXPECT_EQ(image.AddSet(0x7), 1);  // present: nothing added
  EXPECT_EQ(image.GetSetCount(), 5);
  // Children 1, 2 and 3 exist, whatever their storage order, so 4 is the lowest free index.
  EXPECT_EQ(image.GetFreeChildIndex(0x7), 4);
  uint32_t id = 0;
  EXPECT_EQ(image.GetChildSet(0x7, 0, &id), image.GetSetIndexed(0));
  EXPECT_EQ(id, 0x02000007u);
  // Any ID of the family selects it, and the parent counts as a member in storage order: member 1
  // is 0x7 itself. The count for 0x05000007, which is not stored, is likewise 4.
  EXPECT_EQ(image.GetChildSet(0x03000007, 1, &id), image.GetSetIndexed(1));
  EXPECT_EQ(image.GetChildSet(0x7, 4), nullptr);
  EXPECT_EQ(image.GetChildSetCount(0x05000007), 4);
  EXPECT_EQ(image.GetIndexOfSetID(0x8), 4);
  EXPECT_EQ(image.GetSetIDIndexed(5), 0xFFFFFFFFu);
  for (uint32_t c = 4; c <= 255; ++c) image.AddSet(0x7 | c << 24);
  // Indices 1 to 255 are now taken. 0 means none is free, which is unambiguous because index 0 is
  // the parent.
  EXPECT_EQ(image.GetFreeChildIndex(0x7), 0);
  EXPECT_EQ(image.GetFreeChildIndex(0x8), 1);

  EXPECT_EQ(image.RemoveSet(0x9), 0);
  ASSERT_EQ(image.RemoveSet(0x7), 1);
  EXPECT_EQ(image.FindSet(0x7), nullptr);
  // Removing the parent leaves its children in place and closes the gap without reordering:
  // 0x01000007 moves from index 2 to 1.
  EXPECT_EQ(image.GetSetIDIndexed(0), 0x02000007u);
  EXPECT_EQ(image.GetSetIDIndexed(1), 0x01000007u);
}

TEST(ZVImageLookup, LowHighSpriteTILEID) {
  const struct {
    std::vector<ZVImageFrame> frames;
    uint32_t low, high;
  } cases[] = {
      {{ZVImageBuilder::Empty(), ZVImageBuilder::Empty()}, 0xFFFFFFFF, 0xFFFFFFFF},
      {{ZVImageBuilder::Object3D(3), ZVImageBuilder::Object3D(1)}, 0xFFFFFFFF, 0xFFFFFFFF},
      {{ZVImageBuilder::Sprite(9), ZVImageBuilder::Object3D(1), ZVImageBuilder::Sprite(4, 0, 0, 1),
        ZVImageBuilder::Sprite(2, 0, 0, 0, true)},
       9, ZVMakeImageFrameID(2, 0, 0, true)},
  };
  for (const auto& c : cases) {
    ZVImageBuilder b;
    b.Set(1).Frame(c.frames);
    ZVImageFrameID low = 0, high = 0;
    // The packed frame IDs are compared, not the bare sprite numbers: in the last case sprite 2 is
    // the highest because of its flag, and 9 the lowest although 4 and 2 are smaller numbers. 3D
    // and empty slots are passed over, and all ones means no sprite was found.
    b.Image().LowHighSpriteTILEID(&low, &high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
}

TEST(ZVImageLookup, ExtraInfoOf3DFrames) {
  ZVImageBuilder b;
  b.Set(1).Subset().Frame({ZVImageBuilder::Sprite(1), ZVImageBuilder::Object3D(44)});
  b.CurrentSubset()->GetAttachments().Append(ZVImageAttachment());
  b.Subset().Frame({ZVImageBuilder::Object3D(45)});
  // Set 2 uses object 44 as well, which the callback installed later does know. Its info is asked
  // for before that, so the stale answer at the end can show the caching.
  b.Set(2).Frame({ZVImageBuilder::Object3D(44)});
  // The default answers no description.
  const ZVImageSetInfo* none = b.Image().GetSetExtraInfo(2);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->flags, 0u);
  EXPECT_EQ(none->maxVertices, 0);

  static std::vector<uint32_t> asked;
  asked.clear();
  // The lambda must not capture, since it is passed as a plain callback; the static list records
  // its calls. It refuses object 45, so the maxima asserted below come from 44 alone.
  const ZVImage3DCountsProc old = ZVImage_Set3DCountsProc([](ZVLibHeader*, uint32_t id, int32_t* v, int32_t* p) {
    asked.push_back(id);
    if (id != 44) return false;
    *v = 8;
    *p = 12;
    return true;
  });
  const ZVImageSetInfo* info = b.Image().GetSetExtraInfo(1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->flags, ZVImageSetInfo::kHas3D);
  EXPECT_EQ(info->maxVertices, 8);
  EXPECT_EQ(info->maxPolygons, 12);
  EXPECT_EQ(info->maxAttachments, 1);
  EXPECT_EQ(asked, (std::vector<uint32_t>{45, 44}));  // last subset first
  EXPECT_EQ(b.Image().GetSetExtraInfoBits(1), ZVImageSetInfo::kHas3D);
  EXPECT_EQ(b.Image().GetSetExtraInfoBits(2), 0u);  // built before: not rebuilt
  EXPECT_EQ(b.Image().GetSetExtraInfo(3), nullptr);
  // The callback is global; the previous one goes back so that later tests see the default again.
  ZVImage_Set3DCountsProc(old);
}
