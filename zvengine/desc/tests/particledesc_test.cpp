// Particle system descriptions: the stored record in every version, its
// block layout against hand-made records, cut records and new parts.

#include "particledesc.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "desc_fixture.h"

namespace {

// Compares particle system records with blocks put together by hand. Fill gives the stored fields
// recognisable numbers, and Leading, the Emission and Particle helpers and Tail give the same
// numbers as bytes, so joining one of each forms the "PRIM" data of a chosen version. The tests
// write or read such records through the global unit list and look at single fields. Fill and the
// helpers must be changed together, because a field's number is its only link to its place in the
// data.
constexpr uint32_t kID = ZVMakeID("SMOK");
constexpr uint32_t kNextID = ZVMakeID("NEXT");

// Keeps the bits instead of converting the value: 1.0 becomes 0x3F800000, not 1.
uint32_t F(float v) { return std::bit_cast<uint32_t>(v); }

// The numbers first..last as floats.
std::string Floats(uint32_t first, uint32_t last) {
  std::string s;
  for (uint32_t v = first; v <= last; ++v) s += DescWords({F(static_cast<float>(v))});
  return s;
}

// Every stored field gets its own value, numbered in the stored order:
// emission 201-220 (version 3 order), particle 101-137.
void Fill(ParticleSystemDesc_Engine* e) {
  // Differs from the flags of a new description, so a test can tell read data from defaults.
  e->mEngineFlags = 0x45;
  e->mValues[0] = 1;
  e->mValues[1] = 2;
  e->mValues[2] = -3;
  e->mImageID = ZVMakeID("IMAG");
  e->mDefaultHotSpot = ZVMakeID("HOT1");
  e->mInitialParticleCount = 7;
  e->mMaxParticleCount = 50;
  e->mProperties.boundingBox.min.assign(-1, -2, -3);
  e->mProperties.boundingBox.max.assign(4, 5, 6);
  ZV3D_PS_EmissionProperties_t& m = e->mProperties.emission;
  // The numbers follow the stored order, not necessarily that of the structure. Shape flags,
  // lifespan, kept images and system flags are stored as whole numbers, the fields between them as
  // floats.
  m.shapeFlags = 201;
  m.emitterVelocity.assign(202, 203, 204);
  m.emitterAcceleration.assign(205, 206, 207);
  m.emitterPosition.assign(208, 209, 210);
  m.emissionDirection.assign(211, 212, 213);
  m.radius = 214;
  m.radiusVariance = 215;
  m.spread = 216;
  m.rate = 217;
  m.lifespan = 218;
  m.keepImages = 219;
  m.systemFlags = 220;
  ZV3D_PS_ParticleProperties_Data_t& p = e->mProperties.particle;
  p.lifetime = 101;
  p.lifetimeVariance = 102;
  p.speed = 103;
  p.speedVariance = 104;
  p.acceleration.assign(105, 106, 107);
  p.startColour.assign(108, 109, 110, 111);
  p.middleColour.assign(112, 113, 114, 115);
  p.endColour.assign(116, 117, 118, 119);
  p.startSize = 120;
  p.middleSize = 121;
  p.endSize = 122;
  p.sizeRampIn = 123;
  p.sizeRampOut = 124;
  p.alphaRampIn = 125;
  p.alphaRampOut = 126;
  p.directionJitter.assign(127, 128, 129);
  p.positionJitter.assign(130, 131, 132);
  // These last five numbers, 133 to 137, are the ones missing from the first particle form.
  p.reserved1 = 133;
  p.spin = 134;
  p.reserved2 = 135;
  p.spinRampIn = 136;
  p.spinRampOut = 137;
  // The stored form has the two numbers the other way round: Tail begins with 0, then 0x1002, then
  // the name with its terminator.
  e->mCleanup = ScriptCallEntry(0x1002, 0, "Fade");
  e->mSoundOverrides.Insert(ZVMakeID("ACT1"), static_cast<int32_t>(ZVMakeID("SND2")));
  e->mDefaultSoundID = ZVMakeID("SND1");
  e->ShadowType(0x41);
  e->ShadowOptions(0x22);
}

// The pieces of Fill's record in their stored layout, by hand.
std::string Leading() {
  // Fourteen words, 56 bytes: eight whole numbers or identifiers, then the two corners of the box
  // as floats. The offsets in the tests below build on this size.
  return DescWords({0x45, 1, 2, static_cast<uint32_t>(-3), ZVMakeID("IMAG"), ZVMakeID("HOT1"), 7, 50, F(-1), F(-2),
                    F(-3), F(4), F(5), F(6)});
}
// Twelve words: without velocity and acceleration the numbers jump from 201 to 208.
std::string EmissionVer1() { return DescWords({201}) + Floats(208, 217) + DescWords({218}); }
std::string EmissionVer2() { return EmissionVer1() + DescWords({219, 220}); }
// Twenty words, 80 bytes. The two new vectors stand before the position rather than at the end, so
// this form is not the older one with an addition.
std::string EmissionVer3() { return DescWords({201}) + Floats(202, 217) + DescWords({218, 219, 220}); }
std::string ParticleVer1() { return DescWords({101}) + Floats(102, 132); }
// Thirty-seven words, 148 bytes; the first form has 32.
std::string ParticleVer2() { return DescWords({101}) + Floats(102, 137); }
std::string Tail(bool shadows) {
  std::string s = DescWords({0, 0x1002}) + std::string("Fade", 5) +
                  DescWords({1, 1, ZVMakeID("ACT1"), ZVMakeID("SND2"), ZVMakeID("SND1")});
  // The shadow words close the record, so older forms simply end 8 bytes earlier.
  return shadows ? s + DescWords({0x41, 0x22}) : s;
}

// The "PRIM" of a stored record: its version, length field and data.
struct Prim {
  // The -1 stays if a header cannot be read, and then fails the version check in the test.
  int32_t version = -1;
  int32_t length = -1;
  std::string data;
};
Prim PrimOf(const std::string& stored) {
  ZVMemReadBuf buffer(stored.data(), stored.size());
  std::istream is(&buffer);
  ibstream in(is);
  BLKHeaderEx block(in, 0, 0, 0, 0), data(in, 0, 0, 0, 0), head(in, 0, 0, 0, 0), prim(in, 0, 0, 0, 0);
  Prim p;
  // Goes into the outer block and "DATA", steps over the contents of "HEAD" and stops behind the
  // header of "PRIM". The order matters, as each read starts where the last one ended.
  if (block.Read() || data.Read() || head.Read() || head.Skip() || prim.Read()) return p;
  p.version = prim.GetVersion();
  p.length = prim.GetDataSize();
  // Takes everything up to the end of the record, which is the data of "PRIM" only while no
  // further part follows it. Comparing its size with the length field checks this.
  p.data = stored.substr(static_cast<size_t>(in.tellg()));
  return p;
}

class ParticleDescTest : public DescTest {
 protected:
  void SetUp() override {
    DescTest::SetUp();
    // Comes after the base set-up, which throws away the manager that was there before.
    GE_UnitDescManager_Init();
  }
  void ReleaseLists() override { GE_DescManagers_Release(); }

  // Gives null both for an unknown identifier and for an engine part of another type.
  static ParticleSystemDesc_Engine* Part(uint32_t id) {
    GameDescData* r = gpUnitTypeList->FindID(id);
    return r ? dynamic_cast<ParticleSystemDesc_Engine*>(r->GetEnginePart()) : nullptr;
  }
  // The list owns the record, so the pointer is dead after RemoveAll.
  static GameDescData* NewRecord(uint32_t id) {
    GameDescData* r = gpUnitTypeList->AllocData(GEDESC_PARTICLE_SYSTEM);
    gpUnitTypeList->Add(id, r, true);
    return r;
  }
  // A record the reader must still find after the one under test.
  static std::string Next() {
    // Placed directly behind the record under test, it is found only if the reader ended exactly
    // at that record's end.
    return DescRecord(kDUNT, kNextID, GEDESC_PARTICLE_SYSTEM, 5,
                      Leading() + EmissionVer3() + ParticleVer2() + Tail(true), -1);
  }
};

TEST_F(ParticleDescTest, WriterLaysOutTheNewestRecordAndReadsItBackUnchanged) {
  GameDescData* record = NewRecord(kID);
  Fill(Part(kID));
  const std::string stored = Stored(kDUNT, record);
  const Prim prim = PrimOf(stored);
  EXPECT_EQ(prim.version, 5);
  EXPECT_EQ(prim.length, static_cast<int32_t>(prim.data.size()));
  EXPECT_EQ(prim.data, Leading() + EmissionVer3() + ParticleVer2() + Tail(true));
  // The emission vectors in their stored order: 2, 3, 1, 4.
  ASSERT_GE(prim.data.size(), 100u);
  // The 56 leading bytes and the word of shape flags put the first vector at 60. Each vector takes
  // 12 bytes, hence 72, 84 and 96.
  EXPECT_EQ(prim.data.substr(60, 4), DescWords({F(202)}));  // velocity
  EXPECT_EQ(prim.data.substr(72, 4), DescWords({F(205)}));  // acceleration
  EXPECT_EQ(prim.data.substr(84, 4), DescWords({F(208)}));  // position
  EXPECT_EQ(prim.data.substr(96, 4), DescWords({F(211)}));  // direction

  // Deletes the written record, so what is found afterwards can only come from the stored bytes.
  gpUnitTypeList->RemoveAll();
  ASSERT_EQ(DescReadInto(gpUnitTypeList, stored), 0);
  ASSERT_NE(Part(kID), nullptr);
  EXPECT_EQ(Stored(kDUNT, gpUnitTypeList->FindID(kID)), stored);
}

TEST_F(ParticleDescTest, OlderVersionsReadTheirFormsAndLeaveTheRestAtDefaults) {
  // The record version selects the forms of its pieces: 2 brings the longer particle block, 3 the
  // longer emission block, 4 the shadow words and 5 the emission vectors.
  const struct Case {
    int32_t version;
    std::string emission, particle;
    bool shadows;
  } cases[] = {
      {1, EmissionVer1(), ParticleVer1(), false}, {2, EmissionVer1(), ParticleVer2(), false},
      {3, EmissionVer2(), ParticleVer2(), false}, {4, EmissionVer2(), ParticleVer2(), true},
      {5, EmissionVer3(), ParticleVer2(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string prim = Leading() + c.emission + c.particle + Tail(c.shadows);
    ASSERT_EQ(DescReadInto(gpUnitTypeList, DescRecord(kDUNT, kID, GEDESC_PARTICLE_SYSTEM, c.version, prim, -1) + Next()),
              0);
    const ParticleSystemDesc_Engine* e = Part(kID);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(Part(kNextID), nullptr);
    EXPECT_EQ(Part(kNextID)->mDefaultSoundID, ZVMakeID("SND1"));
    // Taken as stored: no blocking bits added to the first version.
    EXPECT_EQ(e->mEngineFlags, 0x45u);
    EXPECT_EQ(e->mDefaultHotSpot, ZVMakeID("HOT1"));
    EXPECT_EQ(e->mMaxParticleCount, 50);
    EXPECT_EQ(e->mProperties.boundingBox.max, gmVector3(4, 5, 6));

    const ZV3D_PS_EmissionProperties_t& m = e->mProperties.emission;
    EXPECT_EQ(m.shapeFlags, 201u);
    EXPECT_EQ(m.emitterPosition, gmVector3(208, 209, 210));
    EXPECT_EQ(m.emissionDirection, gmVector3(211, 212, 213));
    EXPECT_EQ(m.rate, 217);
    EXPECT_EQ(m.lifespan, 218);
    // Fields that a version does not store must keep the value of a new description, here 0.
    EXPECT_EQ(m.keepImages, c.version >= 3 ? 219 : 0);
    EXPECT_EQ(m.systemFlags, c.version >= 3 ? 220u : 0u);
    EXPECT_EQ(m.emitterVelocity, c.version == 5 ? gmVector3(202, 203, 204) : gmVector3());
    EXPECT_EQ(m.emitterAcceleration, c.version == 5 ? gmVector3(205, 206, 207) : gmVector3());

    const ZV3D_PS_ParticleProperties_Data_t& p = e->mProperties.particle;
    EXPECT_EQ(p.lifetime, 101);
    EXPECT_EQ(p.endColour, gmVector4(116, 117, 118, 119));
    EXPECT_EQ(p.positionJitter, gmVector3(130, 131, 132));
    // In the order of storing, so that element i must hold 133 + i from version 2 on.
    const float tail[] = {p.reserved1, p.spin, p.reserved2, p.spinRampIn, p.spinRampOut};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tail[i], c.version >= 2 ? 133.0f + static_cast<float>(i) : 0.0f) << i;

    EXPECT_STREQ(e->mCleanup.GetGPLProc(), "Fade");
    int32_t sound = 0;
    EXPECT_TRUE(e->mSoundOverrides.Find(ZVMakeID("ACT1"), &sound));
    EXPECT_EQ(e->mDefaultSoundID, ZVMakeID("SND1"));
    EXPECT_EQ(e->ShadowType(), c.shadows ? 0x41u : 0u);
    EXPECT_EQ(e->ShadowOptions(), c.shadows ? 0x22u : 0u);
    gpUnitTypeList->RemoveAll();
  }
}

TEST_F(ParticleDescTest, OtherVersionsAreLeftUnread) {
  // One below the oldest and one above the newest known version.
  for (int32_t version : {0, 6}) {
    SCOPED_TRACE(version);
    const std::string prim = Leading() + EmissionVer3() + ParticleVer2() + Tail(true);
    ASSERT_EQ(DescReadInto(gpUnitTypeList, DescRecord(kDUNT, kID, GEDESC_PARTICLE_SYSTEM, version, prim, -1) + Next()),
              0);
    // The record itself is still made and added; only its part keeps the defaults, and the call
    // reports success.
    ASSERT_NE(Part(kID), nullptr);
    EXPECT_EQ(Part(kID)->mEngineFlags, CommonUnitDesc_Engine::kNoGPLAgent);
    EXPECT_EQ(Part(kID)->mImageID, 0u);
    ASSERT_NE(Part(kNextID), nullptr);
    EXPECT_EQ(Part(kNextID)->mDefaultSoundID, ZVMakeID("SND1"));
    gpUnitTypeList->RemoveAll();
  }
}

TEST_F(ParticleDescTest, NewDescriptionHasTheRuntimeDefaultsAndNoScriptAgent) {
  const ParticleSystemDesc_Engine* e = Part(NewRecord(kID)->GetID());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->mProperties.emission.shapeFlags, 5u);
  EXPECT_EQ(e->mProperties.emission.emissionDirection, gmVector3(0, 0, 1));
  EXPECT_EQ(e->mProperties.boundingBox.min, gmVector3(-10, -10, 0));
  EXPECT_EQ(e->mProperties.boundingBox.max, gmVector3(10, 10, 10));
  // The same value as kNoGPLAgent, which the test above finds in an unread description.
  EXPECT_EQ(e->mEngineFlags, 0x10000u);
  EXPECT_FALSE(e->WantsGPLAgent());
  EXPECT_EQ(e->mMaxParticleCount, 0);
}

TEST_F(ParticleDescTest, CutRecordKeepsWhatWasRead) {
  const std::string whole = Leading() + EmissionVer3() + ParticleVer2() + Tail(true);
  // Cut after the box (56), inside the emission block, inside the particle
  // block (five of its words), inside the script call.
  const struct {
    // The emission block starts at 56 and the particle block at 56 + 80 = 136. A cut at 70 leaves
    // 14 bytes of emission, which is three whole words and half of the fourth.
    size_t cut;
    int32_t result;
    int32_t emissionWords, particleWords;
  } cases[] = {
      {56, kBStreamErrEOF, 0, 0},
      {70, kBStreamErrEOF, 3, 0},
      {136 + 20, static_cast<int32_t>(0xC000000Eu), 20, 5},
      {136 + 148 + 6, kBStreamErrEOF, 20, 37},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    // All length fields are made to fit the shortened data, so the blocks agree with each other
    // and only the contents end too early.
    EXPECT_EQ(DescReadInto(gpUnitTypeList,
                           DescRecord(kDUNT, kID, GEDESC_PARTICLE_SYSTEM, 5, whole.substr(0, c.cut), -1)),
              c.result);
    const ParticleSystemDesc_Engine* e = Part(kID);
    // A failed read does not take the record out of the list.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mMaxParticleCount, 50);
    EXPECT_EQ(e->mProperties.boundingBox.min, gmVector3(-1, -2, -3));
    const ZV3D_PS_EmissionProperties_t& m = e->mProperties.emission;
    EXPECT_EQ(m.shapeFlags, c.emissionWords > 0 ? 201u : 5u);
    EXPECT_EQ(m.emitterVelocity[1], c.emissionWords > 2 ? 203 : 0);
    // The half word at cut 70 belongs to this component, which must stay at 0 instead of receiving
    // two stray bytes.
    EXPECT_EQ(m.emitterVelocity[2], c.emissionWords > 3 ? 204 : 0);
    EXPECT_EQ(m.systemFlags, c.emissionWords > 19 ? 220u : 0u);
    const ZV3D_PS_ParticleProperties_Data_t& p = e->mProperties.particle;
    EXPECT_EQ(p.lifetime, c.particleWords > 0 ? 101 : 0);
    // The fifth word of the particle block is 105, the last one that the cut at 156 lets through;
    // 106 is already missing.
    EXPECT_EQ(p.acceleration[0], c.particleWords > 4 ? 105 : 0);
    EXPECT_EQ(p.acceleration[1], c.particleWords > 5 ? 106 : 0);
    // The default here is 1 and not 0, so a block wrongly cleared to zero would show.
    EXPECT_EQ(p.middleColour[3], c.particleWords > 5 ? 115 : 1);
    // Even the longest cut ends 6 bytes into the script call, before its name, and the default
    // sound comes later still.
    EXPECT_EQ(e->mCleanup.GetGPLProc(), nullptr);
    EXPECT_EQ(e->mDefaultSoundID, 0u);
    gpUnitTypeList->RemoveAll();
  }
}

}  // namespace
