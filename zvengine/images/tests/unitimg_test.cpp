// Unit images: display sets built into parts, attachments, family bits,
// effectors, directions and the first set-up.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "unitimg_fixture.h"
#include "unitimgparticlesystem.h"
#include "zvlib.h"

namespace unitimg {
namespace {

// Builds small unit images in memory, gives them to real units and checks the parts that result.
// In each test AddSet describes the sets, OpenWithSprite then adds the sprite and opens the
// fixture, and after that units are made and already show a set when the checks begin. Besides the
// parts themselves, the tests read what the unit and the level's draw list recorded:
// invalidations, effectors added and removed, and draw list calls. Those records pile up from the
// unit's creation on, so a test notes a count before the step it measures, clears the record, or
// expects the whole history.
constexpr uint32_t kImage = ZVMakeID("UNIT");
constexpr uint32_t kAttached = ZVMakeID("ATTA");
constexpr uint32_t kSprite = 1;

// Frames of one sprite on the layers a mask names (0x100 layer 0, 0x200
// layer 1): the set's layer bits come from its frames.
std::vector<ZVImageFrame> FrameOn(uint32_t layers) {
  // The last argument of Sprite is the layer. The two bits are tested independently, so 0x300
  // gives one entry on each layer, and a mask with neither bit gives an empty frame.
  std::vector<ZVImageFrame> f;
  if (layers & ZVImageSet::kFlagLayer0) f.push_back(ZVImageBuilder::Sprite(kSprite, 0, 0, 0));
  if (layers & ZVImageSet::kFlagLayer1) f.push_back(ZVImageBuilder::Sprite(kSprite, 0, 0, 1));
  return f;
}

class UnitImgCoreTest : public UnitImgTest {
 protected:
  // Set id of image `image`: `subsets` subsets of `frames` frames on the
  // layers of `layers`; its part identifier and family bits.
  ZVImageSet* AddSet(uint32_t image, uint32_t id, int32_t subsets = 1, int32_t frames = 1,
                     uint32_t layers = ZVImageSet::kFlagLayer0, uint32_t partID = 0, uint32_t family = 0) {
    ZVImageBuilder& b = Image(image);
    b.Set(id);
    for (int32_t s = 0; s < subsets; ++s) {
      b.Subset();
      for (int32_t f = 0; f < frames; ++f) b.Frame(FrameOn(layers));
    }
    ZVImageSet* set = b.CurrentSet();
    set->SetUserValue(partID);
    // The shift binds tighter than the OR, so the family bits are added on top of the flags the
    // set already has. Assigning the family alone would lose the layer bits that came from its
    // frames.
    set->SetFlags(set->GetFlags() | family << ZVImageSet::kFamilyShift);
    return set;
  }
  void OpenWithSprite() {
    Tile(kSprite, 8, 8);
    Open();
  }
  TestIsoUnit* MakeUnit(uint32_t image = kImage, uint32_t engineFlags = 0, uint32_t set = 0) {
    return Unit(image, MapPos(5, 5, 0), engineFlags, set);
  }
  static UnitIMGPartEntry* Part(TestIsoUnit* u, int32_t i) { return u->GetIMG()->PartEntryIndexed(i); }
  // Counts over the whole draw list record, whichever unit a call was for. Callers compare it with
  // an earlier count rather than with a fixed number.
  size_t UpdatePartCalls() const {
    size_t n = 0;
    for (const DrawListCall& c : drawList->calls) n += c.function == "UpdatePart";
    return n;
  }
};

// ---------------------------------------------------------------- display sets

TEST_F(UnitImgCoreTest, ChildSetsMakeOnePartPerLayerUnderTheFirst) {
  // 64 is 0x40, and the top byte of an id numbers the child set, so 0x01000040 and 0x02000040 are
  // children 1 and 2 of set 64. Set 64 and child 2 use one layer each and child 1 uses two
  // (0x300), which makes 1 + 2 + 1 = 4 parts.
  AddSet(kImage, 64, 1, 1, 0x100, 0);
  AddSet(kImage, 0x01000040, 1, 1, 0x300, 7);
  AddSet(kImage, 0x02000040, 1, 1, 0x200, 9);
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  UnitIMG* img = u->GetIMG();
  ASSERT_EQ(img->GetPartCount(), 4);
  struct Want {
    uint32_t set;
    uint32_t partID;
    int32_t layer;
    int32_t parent;  // index, -1 none
  };
  // The two parts of child 1 share its set and part identifier and differ only in layer. Each
  // later part hangs on part 0, not on the part before it.
  const Want want[] = {{64, 0, 0, -1}, {0x01000040, 7, 0, 0}, {0x01000040, 7, 1, 0}, {0x02000040, 9, 1, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    UnitIMGPartEntry* p = Part(u, i);
    EXPECT_TRUE(p->IsValid());
    EXPECT_EQ(p->GetSet(), want[i].set);
    EXPECT_EQ(p->GetID(), want[i].partID);
    EXPECT_EQ(p->GetDrawLayer(), want[i].layer);
    EXPECT_EQ(p->GetParentPart(), want[i].parent < 0 ? nullptr : Part(u, want[i].parent));
    EXPECT_EQ(p->GetIMAG(), img->GetBaseIMAG());
  }
  std::vector<int32_t> updated;
  for (const DrawListCall& c : drawList->calls)
    if (c.function == "UpdatePart" && c.unit == u) updated.push_back(c.part);
  EXPECT_EQ(updated, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(UnitImgCoreTest, TheSetShownAgainChangesNothing) {
  AddSet(kImage, 64, 1, 3);
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  UnitIMG* img = u->GetIMG();
  // A frame other than 0 is the witness here: a rebuild could leave the same set and part count
  // behind, but the test also wants the frame, the invalidation count and the draw list record
  // untouched.
  img->SetFrame(0, 2);
  const int32_t invalidations = u->invalidations;
  const size_t calls = drawList->calls.size();
  EXPECT_TRUE(img->SetDisplaySet(64, 0));
  EXPECT_EQ(u->invalidations, invalidations);
  EXPECT_EQ(drawList->calls.size(), calls);
  EXPECT_EQ(img->GetFrame(0), 2);
}

TEST_F(UnitImgCoreTest, ANewTypeShowsItsOwnImageOfTheSameSet) {
  AddSet(kImage, 64);
  AddSet(kAttached, 64);
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  UnitIMG* img = u->GetIMG();
  // Only the image changes while the set id stays 64. A set-up that compared nothing but set ids
  // would take this for the set already shown and keep the old image.
  u->GetEngineDescPtr()->mImageID = kAttached;
  ASSERT_TRUE(img->Initialize(0));
  ASSERT_NE(img->GetBaseIMAG(), nullptr);
  EXPECT_EQ(img->GetBaseIMAG()->GetLibEntry()->ID(), kAttached);
  EXPECT_EQ(Part(u, 0)->GetIMAG(), img->GetBaseIMAG());
}

TEST_F(UnitImgCoreTest, RelatedFamiliesKeepTheFrames) {
  // Display sets 64 (family 0b010), 65 (0b110), 66 (0b001), each of two
  // child sets of three frames.
  const uint32_t families[] = {0b010, 0b110, 0b001};
  for (uint32_t s = 0; s < 3; ++s) {
    AddSet(kImage, 64 + s, 1, 3, 0x100, 0, families[s]);
    AddSet(kImage, 0x01000000 | (64 + s), 1, 3, 0x100, 0, families[s]);
  }
  OpenWithSprite();
  // Frames survive when the old and new family bits share a bit. From 64 (0b010) to 65 (0b110) the
  // AND is 0b010, so frame 2 stays; to 66 (0b001) it is 0, so both parts go back to frame 0. Each
  // case makes a new unit, so every change starts from set 64.
  const struct {
    uint32_t to;
    int32_t frame;
  } cases[] = {{64, 2}, {65, 2}, {66, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    TestIsoUnit* u = MakeUnit();
    UnitIMG* img = u->GetIMG();
    ASSERT_EQ(img->GetFamilyBits(), 0b010u);
    for (int32_t i = 0; i < 2; ++i) Part(u, i)->SetFrame(2);
    // 64 again through the current set, so that the set is rebuilt.
    ASSERT_TRUE(img->SetDisplaySet(c.to == 64 ? 0xFFFFFFFFu : c.to, 0));
    EXPECT_EQ(img->GetDisplaySet(0), c.to);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(Part(u, i)->GetFrame(), c.frame);
  }
}

TEST_F(UnitImgCoreTest, TheCurrentSetIsRebuiltAndResetTurnsFacingsTo0) {
  AddSet(kImage, 64, 8);
  AddSet(kImage, 0x01000040, 8);
  OpenWithSprite();
  for (int32_t reset = 0; reset < 2; ++reset) {
    SCOPED_TRACE(reset);
    TestIsoUnit* u = MakeUnit();
    UnitIMG* img = u->GetIMG();
    // With 8 subsets each one covers 4 of the 32 facings, so facing 8 shows subset (8 + 2) / 4 =
    // 2. The facing is given through index 0 only, yet after the rebuild the child's part must
    // have it too.
    img->SetFacingDir(0, 8);
    const int32_t invalidations = u->invalidations;
    const size_t updates = UpdatePartCalls();
    // 0xFFFFFFFF stands for the set now shown and forces a rebuild, where naming 64 itself would
    // return early. One rebuild costs a single invalidation for the unit and one UpdatePart for
    // each of its two parts.
    ASSERT_TRUE(img->SetDisplaySet(0xFFFFFFFFu, reset));
    EXPECT_EQ(u->invalidations, invalidations + 1);
    EXPECT_EQ(UpdatePartCalls(), updates + 2);
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(Part(u, i)->GetSet(), i == 0 ? 64u : 0x01000040u);
      EXPECT_EQ(Part(u, i)->GetFacingDir(), reset ? 0 : 8);
      EXPECT_EQ(Part(u, i)->GetDisplayDir(), reset ? 0 : 2);
    }
  }
}

TEST_F(UnitImgCoreTest, ASetWithoutChildSetsLeavesTheUnit) {
  AddSet(kImage, 64, 1, 2)->SetEffectorID(0x51);
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  UnitIMG* img = u->GetIMG();
  img->SetFrame(0, 1);
  const int32_t invalidations = u->invalidations;
  const size_t calls = drawList->calls.size(), added = u->added.size();
  // The unknown set has to be noticed before anything is torn down. If effector 0x51 were stopped
  // first, the removed list would not be empty; if the parts were rebuilt, frame 1 would be lost.
  EXPECT_FALSE(img->SetDisplaySet(99, 0));
  EXPECT_EQ(u->invalidations, invalidations);
  EXPECT_EQ(drawList->calls.size(), calls);
  EXPECT_EQ(u->added.size(), added);
  EXPECT_TRUE(u->removed.empty());
  EXPECT_EQ(img->GetDisplaySet(0), 64u);
  EXPECT_EQ(img->GetFrame(0), 1);
}

// The carrier (display set 64, two directions) hangs these on its frames;
// image kAttached has set 10 (part 0x10), set 11 (part 0x11, four
// directions) and set 12 (layer 1 only).
TEST_F(UnitImgCoreTest, AttachmentsComeFromTheCarriersCurrentFrameLastFirst) {
  AddSet(kImage, 64, 2);
  AddSet(kAttached, 10, 1, 1, 0x100, 0x10);
  AddSet(kAttached, 11, 4, 1, 0x100, 0x11);
  AddSet(kAttached, 12, 1, 1, 0x200, 0x12);
  auto entry = [](uint32_t flags, uint32_t image, uint32_t set, int32_t facing) {
    ZVImageAttachment a;
    a.SetFlags(flags);
    a.imageID = image;
    a.setID = set;
    a.facing = facing;
    return a;
  };
  constexpr uint32_t kImg = ZVImageAttachment::kFlagImage, kFixed = kImg | ZVImageAttachment::kFlagFixedFacing;
  ZVImageSet* carrier = Image(kImage).Image().FindSet(64);
  ZVImageAttachmentArray& first = carrier->GetFrameList(0)->GetAttachments();
  first.Append(entry(kImg, kAttached, 10, 0));                // 0: kept
  first.Append(entry(kImg, ZVMakeID("GONE"), 10, 0));         // 1: no image
  first.Append(entry(kImg, kAttached, 99, 0));                // 2: no set
  first.Append(entry(kFixed, kAttached, 11, 3));              // 3: kept, fixed
  first.Append(entry(0, kAttached, 10, 0));                   // 4: hangs no image
  first.Append(entry(kImg, kAttached, 12, 0));                // 5: nothing on layer 0
  ZVImageAttachmentArray& second = carrier->GetFrameList(1)->GetAttachments();
  second.Append(entry(kFixed, kAttached, 11, 2));
  second.Append(entry(kImg, kAttached, 10, 0));
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  UnitIMG* img = u->GetIMG();
  // The larger of the two attachment lists counts, not the entries that can be shown: 1 carrier +
  // max(6, 2) = 7. The second frame list can therefore be shown later with the same parts, and
  // unused ones are simply not valid.
  ASSERT_EQ(img->GetPartCount(), 7);  // the carrier and the most attachments of a frame
  UnitIMGPartEntry* main = Part(u, 0);
  struct Want {
    uint32_t set;
    uint32_t partID;
    int32_t link;
    int32_t facing;
    int32_t displayDir;
    bool followsMain;
  };
  // Attachments fill the parts from index 1 without gaps, whatever their place in the frame's
  // list; the link id remembers that place. A failing ASSERT in here leaves only the lambda, so
  // the test itself goes on.
  auto check = [&](const Want (&want)[2]) {
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      UnitIMGPartEntry* p = Part(u, i + 1);
      EXPECT_TRUE(p->IsValid());
      EXPECT_TRUE(p->IsZVImageAttachment());
      ASSERT_NE(p->GetIMAG(), nullptr);
      EXPECT_EQ(p->GetIMAG()->GetLibEntry()->ID(), kAttached);
      EXPECT_EQ(p->GetSet(), want[i].set);
      EXPECT_EQ(p->GetID(), want[i].partID);
      EXPECT_EQ(p->_GetAttachmentLinkID(), want[i].link);
      EXPECT_EQ(p->GetFacingDir(), want[i].facing);
      EXPECT_EQ(p->GetDisplayDir(), want[i].displayDir);
      EXPECT_EQ((p->GetFlags() & UnitIMGPartEntry::kFlagFollowMain) != 0, want[i].followsMain);
      EXPECT_EQ(p->GetParentPart(), main);
      EXPECT_EQ(p->GetDrawLayer(), 0);
    }
    for (int32_t i = 3; i < 7; ++i) EXPECT_FALSE(Part(u, i)->IsValid()) << i;
  };
  // Walking back from entry 5, entries 5 and 4 are passed over, 3 becomes part 1, 2 and 1 are
  // passed over, and 0 becomes part 2. The fixed facing 3 is used directly as the subset of the
  // four-direction set 11, and such a part does not follow the main part.
  check({{11, 0x11, 3, 3, 3, false}, {10, 0x10, 0, 0, 0, true}});

  // Turned to face down the carrier shows its second frame list: the
  // attachment parts follow its entries, again from the last (a part
  // without a fixed direction keeps its facing).
  img->SetFacingDir(0, 16);
  ASSERT_EQ(main->GetDisplayDir(), 1);
  img->UpdateAttachments();
  // The parts have swapped sets, so the follow flag must be set on part 1 and cleared on part 2.
  // Part 1 still holds facing 3 from its former entry, but set 10 has a single subset, so its
  // display direction is 0.
  check({{10, 0x10, 1, 3, 0, true}, {11, 0x11, 0, 2, 2, false}});
}

TEST_F(UnitImgCoreTest, ChangingSetsStopsTheOldEffectorsAndStartsTheNew) {
  AddSet(kImage, 64)->SetEffectorID(0x64);
  AddSet(kImage, 65)->SetEffectorID(0x65);
  AddSet(kImage, 0x01000041);
  AddSet(kImage, 0x02000041)->SetEffectorID(0x165);
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  EXPECT_EQ(u->added, (std::vector<EffectorCall>{{0x64, -1, 16, 0, 2, netVec3()}}));
  EXPECT_TRUE(u->removed.empty());
  ASSERT_TRUE(u->GetIMG()->SetDisplaySet(65, 0));
  EXPECT_EQ(u->removed, (std::vector<uint32_t>{0x64}));
  // One effector from the first set-up and two from the change. Child 0x01000041 has no effector
  // id and adds nothing, so the third call belongs to part 2 and carries that part's offset.
  ASSERT_EQ(u->added.size(), 3u);
  EXPECT_EQ(u->added[1], (EffectorCall{0x65, -1, 16, 0, 2, netVec3()}));
  EXPECT_EQ(u->added[2], (EffectorCall{0x165, -1, 16, 0, 2, Part(u, 2)->GetPosOffset()}));
}

// ---------------------------------------------------------------- directions

TEST_F(UnitImgCoreTest, FacingsShowTheSubsetOfTheirStep) {
  AddSet(kImage, 64, 8);
  AddSet(kImage, 65, 16);
  AddSet(kImage, 66, 4);
  OpenWithSprite();
  // The circle has 32 facings and each subset is centred on its own: shown = (facing + half a
  // step) / step, wrapped. With 8 subsets the step is 4, so 5 gives 7 / 4 = 1, 6 gives 8 / 4 = 2,
  // 30 gives 8 and wraps to 0, and -3 counts as 29 and gives 7. On the directionless unit facing 3
  // is itself the subset, and 5, past the 4 subsets, shows 0 rather than 5 mod 4 = 1.
  const struct {
    uint32_t set;
    bool directionless;
    int32_t facing;
    int32_t shown;
  } cases[] = {
      {64, false, 30, 0}, {64, false, 31, 0}, {64, false, 0, 0},  {64, false, 1, 0},
      {64, false, 2, 1},  {64, false, 5, 1},  {64, false, 6, 2},  {64, false, 32, 0},
      {64, false, -3, 7},  // below 0 counts round the circle
      {65, false, 31, 0}, {65, false, 1, 1},  {66, true, 5, 0},   {66, true, 3, 3},
  };
  TestIsoUnit* plain = MakeUnit();
  TestIsoUnit* directionless = MakeUnit(kImage, CommonUnitDesc_Engine::kDirectionless);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set << " facing " << c.facing);
    UnitIMG* img = (c.directionless ? directionless : plain)->GetIMG();
    ASSERT_TRUE(img->SetDisplaySet(c.set, 0));
    img->SetFacingDir(0, c.facing);
    EXPECT_EQ(img->GetDisplayDir(0), c.shown);
  }
}

TEST_F(UnitImgCoreTest, DisplayDirectionsTurnBackIntoFacings) {
  AddSet(kImage, 64, 8);
  AddSet(kImage, 65, 16);
  AddSet(kImage, 66, 4);
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  UnitIMGPartEntry* p = Part(u, 0);
  // Past 0 the facing is 4 * d - 1, one before the centre of the subset's range. It still maps
  // back to the same subset: for d = 7, 27 gives (27 + 2) / 4 = 7.
  const int32_t facings8[] = {0, 3, 7, 11, 15, 19, 23, 27};
  for (int32_t d = 0; d < 8; ++d) {
    p->mDisplayDir = static_cast<int16_t>(d);
    p->DisplayDirToFacingDir();
    EXPECT_EQ(p->GetFacingDir(), facings8[d]) << d;
    EXPECT_EQ(p->GetDisplayDir(), d) << d;
  }
  for (const uint32_t set : {65u, 66u}) {
    ASSERT_TRUE(u->GetIMG()->SetDisplaySet(set, 0));
    // The part is fetched again because changing the set may rebuild the part list. For 16 and 4
    // subsets only the round trip is checked, not the facing in between.
    p = Part(u, 0);
    for (int32_t d = 0; d < p->GetMaxDirection(); ++d) {
      p->mDisplayDir = static_cast<int16_t>(d);
      u->GetIMG()->DisplayDirToFacingDir();
      EXPECT_EQ(p->GetDisplayDir(), d) << set << " " << d;
    }
  }
}

// ---------------------------------------------------------------- first set-up

TEST_F(UnitImgCoreTest, InitializeShowsTheAskedSetElse64Else8ElseTheFirst) {
  // An asked set that the image lacks is treated like none asked: 99 falls through to 8. The set
  // order 30, 8, 64 shows that 64 and 8 win by their id and not by their place, and only the last
  // resort goes by position.
  const struct {
    uint32_t image;
    std::vector<uint32_t> sets;
    uint32_t asked;
    uint32_t shown;
  } cases[] = {
      {ZVMakeID("IMG1"), {30, 8, 64}, 0, 64},
      {ZVMakeID("IMG2"), {30, 8}, 0, 8},
      {ZVMakeID("IMG3"), {30, 40}, 0, 30},
      {ZVMakeID("IMG4"), {30, 40, 64}, 40, 40},
      {ZVMakeID("IMG5"), {30, 8}, 99, 8},
  };
  for (const auto& c : cases)
    for (uint32_t s : c.sets) AddSet(c.image, s);
  OpenWithSprite();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TestIsoUnit* u = MakeUnit(c.image, 0, c.asked);
    EXPECT_EQ(u->GetIMG()->GetDisplaySet(0), c.shown);
  }
  TestIsoUnit* lost = MakeUnit(ZVMakeID("GONE"));
  EXPECT_FALSE(lost->GetIMG()->Initialize(0));
  EXPECT_EQ(lost->GetIMG()->GetPartCount(), 0);
}

TEST_F(UnitImgCoreTest, AParticleSystemDescriptionMakesTheImagesSystem) {
  AddSet(kImage, 64);
  AddSet(kImage, 65);
  OpenWithSprite();
  GE_UnitDescManager_Init();
  auto* desc = new GameDescData(ZVMakeID("PSYS"), GEDESC_PARTICLE_SYSTEM, "sparks");
  auto* engine = new ParticleSystemDesc_Engine;
  engine->mImageID = kImage;
  engine->mMaxParticleCount = 4;
  desc->SetEnginePart(engine);
  desc->mpParticleSystemDesc = engine;
  gpUnitTypeList->Add(desc);
  GenUnit* u = level->AllocUnit(GEUNIT_KIND_VEHICLE, ZVMakeID("PSYS"), 0, 0, MapPos(5, 5, 0), 0, 0);
  ASSERT_NE(u, nullptr);
  UnitIMG* img = u->GetIMG();
  UnitIMGParticleSystem* system = img->GetParticleSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->GetUnitIMG(), img);
  EXPECT_EQ(system->GetDisplaySet(), 64u);
  // With a particle system, a change of set is passed on to the system, and an unknown set is
  // still refused. The image counts no parts of its own for the set.
  EXPECT_TRUE(img->SetDisplaySet(65, 0));
  EXPECT_EQ(system->GetDisplaySet(), 65u);
  EXPECT_FALSE(img->SetDisplaySet(99, 0));
  EXPECT_EQ(img->_CalculatePartCount(65), 0);
  img->DeallocData();
  EXPECT_EQ(img->GetParticleSystem(), nullptr);
}

// An image whose part array can be refused.
class RefusingIMG : public IsoUnitIMG {
 public:
  explicit RefusingIMG(GenUnit* unit) : IsoUnitIMG(unit) {}
  // A refusal is decided before the base class is called, so the existing part list is left
  // exactly as it was, as when memory runs out.
  bool AllocPartList(int32_t count) override { return !refuse && IsoUnitIMG::AllocPartList(count); }
  bool refuse = false;
};

TEST_F(UnitImgCoreTest, ARefusedPartListRestartsTheEffectorsAndAnswersFalse) {
  AddSet(kImage, 64, 1, 2)->SetEffectorID(0x64);
  AddSet(kImage, 65)->SetEffectorID(0x65);
  AddSet(kImage, 0x01000041);
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  u->GetIMG()->DeallocData();
  delete u->mpUnitIMG;
  auto* img = new RefusingIMG(u);
  u->mpUnitIMG = img;
  ASSERT_TRUE(img->Initialize(0));
  img->SetFrame(0, 1);
  // Both set-ups, the unit's own and that of the replacement image, recorded effector 0x64, so the
  // list is emptied here. The removed list is not: it must hold a single 0x64 at the end, which
  // also means that DeallocData above records no removal.
  u->added.clear();
  img->refuse = true;
  // Set 65 with its child needs two parts where the unit has one, so a new list is asked for after
  // 0x64 has been stopped. On refusal 0x64 starts again, 0x65 never does, and the old part keeps
  // its set and frame.
  EXPECT_FALSE(img->SetDisplaySet(65, 0));
  EXPECT_EQ(u->removed, (std::vector<uint32_t>{0x64}));
  EXPECT_EQ(u->added, (std::vector<EffectorCall>{{0x64, -1, 16, 0, 2, netVec3()}}));
  ASSERT_EQ(img->GetPartCount(), 1);
  EXPECT_TRUE(Part(u, 0)->IsValid());
  EXPECT_EQ(img->GetDisplaySet(0), 64u);
  EXPECT_EQ(img->GetFrame(0), 1);
  img->refuse = false;
  EXPECT_TRUE(img->SetDisplaySet(65, 0));
  EXPECT_EQ(img->GetPartCount(), 2);
}

// ---------------------------------------------------------------- copies

TEST_F(UnitImgCoreTest, ACopyHoldsItsOwnReferences) {
  AddSet(kImage, 64, 8, 3);
  AddSet(kImage, 0x01000040, 8, 3, 0x100, 5);
  OpenWithSprite();
  TestIsoUnit* u = MakeUnit();
  UnitIMG* img = u->GetIMG();
  img->SetFacingDir(0, 12);
  Part(u, 1)->SetFrame(2);
  ZVLibDataEntry* entry = img->GetBaseIMAG()->GetLibEntry();
  const int32_t refs = entry->GetRefCount();
  {
    IsoUnitIMG copy(u);
    ASSERT_TRUE(copy.CopyFrom(*img));
    EXPECT_EQ(copy.GetID(), kImage);
    ASSERT_EQ(copy.GetPartCount(), 2);
    // The copy takes one reference for each of its two parts. It is never installed in the unit,
    // so the source image stays in use beside it.
    EXPECT_EQ(entry->GetRefCount(), refs + 2);
    for (int32_t i = 0; i < 2; ++i) {
      UnitIMGPartEntry* from = img->PartEntryIndexed(i);
      UnitIMGPartEntry* to = copy.PartEntryIndexed(i);
      EXPECT_EQ(to->GetIMAG(), from->GetIMAG());
      EXPECT_EQ(to->GetSet(), from->GetSet());
      EXPECT_EQ(to->GetFlags(), from->GetFlags());
      EXPECT_EQ(to->GetFacingDir(), from->GetFacingDir());
      EXPECT_EQ(to->GetFrame(), from->GetFrame());
      EXPECT_EQ(to->GetID(), from->GetID());
      // Parents are pointers into the source's part array. Copied as they are, they would tie the
      // copy to parts it does not own, so they are left empty.
      EXPECT_EQ(to->GetParentPart(), nullptr);
    }
    // Copying again over the copy neither leaks nor drops references.
    ASSERT_TRUE(copy.CopyFrom(*img));
    EXPECT_EQ(entry->GetRefCount(), refs + 2);
  }
  // The copy has gone out of scope and its destructor must have given back both references,
  // leaving the source's own.
  EXPECT_EQ(entry->GetRefCount(), refs);
}

}  // namespace
}  // namespace unitimg
