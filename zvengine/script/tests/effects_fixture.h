#pragma once
// The world of the effector, missile, action and sound built-in tests:
// UnitScriptTest's level with units that note the effector, missile,
// action and sound calls they get (FxUnit; effectors are real, missiles
// and actions only noted), the descriptions the scripts name ("glow" an
// overlay, "sparks" a particle system, "arrow" a missile, "chop" an
// action, sound sets and phases), and a direct call of a built-in with cells as the interpreter
// hands them over: a cleared result of the registered type, then the
// arguments.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "actiondesc.h"
#include "ge_orders.h"
#include "ge_soundmanager.h"
#include "sounddesc.h"
#include "gplagentref.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gplfloat.h"
#include "gplstring.h"
#include "gplboolean.h"
#include "gplinteger.h"
#include "unit_fixture.h"

// One argument of a direct call. U takes the unit's agent now, so the
// argument still names it after the unit has gone.
struct Arg {
  GplTypeID type = NULLTYPE;
  int32_t a = 0, b = 0;
  std::string text;

  static Arg I(int32_t v) { return {INTEGER, v, 0, {}}; }
  static Arg F(int32_t raw) { return {FLOAT, raw, 0, {}}; }  // 22.10
  static Arg S(const char* s) { return {STRING, 0, 0, s}; }
  static Arg B(bool v) { return {BOOLEAN, v, 0, {}}; }
  static Arg C(int32_t x, int32_t y) { return {COORD, x, y, {}}; }
  static Arg A(int32_t agentID) { return {AGENTREF, agentID, 0, {}}; }
  static Arg U(GenUnit* unit) { return A(unit->GetAgentID()); }

  // A fresh value of the cache holding the argument.
  GplType* Make(GplTypeCache& cache) const {
    GplType* v = cache.NewGplType(type);
    switch (type) {
      case INTEGER: v->asINT() = a; break;
      case FLOAT: v->asFLOAT() = zvFixedLP::FromRaw(a); break;
      case STRING: v->asSTRING() = ZVString(text.c_str()); break;
      case BOOLEAN: v->asBOOL() = a != 0; break;
      case COORD: v->asCOORD() = {a, b}; break;
      case AGENTREF: v->asGplAgentRef() = GplAgentRef(a); break;
      default: break;
    }
    return v;
  }
};

// A unit that notes what the effector, missile, action and sound built-ins
// ask of it.
class FxUnit : public TestUnit {
 public:
  using TestUnit::TestUnit;

  struct EffectorCall {
    uint32_t descID;
    int32_t time, flags;
    bool numbered;
    int32_t number;
  };
  struct MissileCall {
    uint32_t descID;
    GenUnit* target;
    ZVPoint point;
    bool operator==(const MissileCall&) const = default;
  };
  struct ActionCall {
    uint32_t agentID;
    int32_t actionID;
    GenUnit* target;
    ZVPoint point;
    bool operator==(const ActionCall&) const = default;
  };
  struct SoundCall {
    uint32_t phase, set;
    float range;
    bool operator==(const SoundCall&) const = default;
  };

  GenUnit* AddEffector(uint32_t descID, int32_t time, int32_t flags, uint32_t hotSpot, YNDEFAULT agent,
                       netVec3* relative) override {
    if (!mNumbering) effectorCalls.push_back({descID, time, flags, false, 0});
    return TestUnit::AddEffector(descID, time, flags, hotSpot, agent, relative);
  }
  GenUnit* AddEffectorWithNumber(uint32_t descID, int32_t time, int32_t flags, uint32_t hotSpot, int32_t number,
                                 YNDEFAULT agent, netVec3* relative) override {
    effectorCalls.push_back({descID, time, flags, true, number});
    mNumbering = true;
    GenUnit* fx = TestUnit::AddEffectorWithNumber(descID, time, flags, hotSpot, number, agent, relative);
    mNumbering = false;
    return fx;
  }
  GenUnit* FireMissile(uint32_t descID, GenUnit* target, ZVPoint point) override {
    missiles.push_back({descID, target, point});
    return nullptr;
  }
  void Action(uint32_t agentID, int32_t actionID, GenUnit* target, ZVPoint point, int32_t) override {
    actions.push_back({agentID, actionID, target, point});
  }
  // Played sounds report their range as the sound manager does; with
  // `refuse` the unit plays nothing.
  bool PlaySnd(uint32_t phase, uint32_t set, float range) override {
    sounds.push_back({phase, set, range});
    if (refuse) return false;
    GE_SoundManager::Instance()->SetLastSoundDistance(range);
    return true;
  }

  std::vector<EffectorCall> effectorCalls;
  std::vector<MissileCall> missiles;
  std::vector<ActionCall> actions;
  std::vector<SoundCall> sounds;
  bool refuse = false;

 private:
  bool mNumbering = false;  // AddEffectorWithNumber's own AddEffector is not a second call
};

class FxLevel : public TestLevel {
 public:
  GenUnit* AllocEmptyUnit(int32_t kind, uint32_t) override { return new FxUnit(this, kind); }
};

class BuiltinUnitTest : public UnitScriptTest {
 protected:
  static constexpr uint32_t kPeasant = ZVMakeID("PEAS");
  static inline const uint32_t kGlow = ZVMakeID("GLOW");
  static inline const uint32_t kSparks = ZVMakeID("SPRK");
  static inline const uint32_t kArrow = ZVMakeID("ARRW");
  static inline const uint32_t kChop = ZVMakeID("CHOP");
  // Sound sets "bell" and "voice" (the peasant's own), phases "ring" and "hum".
  static inline const uint32_t kBell = ZVMakeID("BELL");
  static inline const uint32_t kVoice = ZVMakeID("VOIC");
  static inline const uint32_t kRing = ZVMakeID("RING");
  static inline const uint32_t kHum = ZVMakeID("HUM0");

  void SetUp() override {
    UnitScriptTest::SetUp();
    world.level = std::make_unique<FxLevel>();
    GE_GplHost::SetServerLevel(level.get());
    DescBuilder::Unit(kPeasant, "Peasant").mDefaultSoundID = kVoice;
    DescBuilder::Unit(kGlow, "glow", GEDESC_OVERLAY);
    DescBuilder::Unit(kSparks, "sparks", GEDESC_PARTICLE_SYSTEM);
    DescBuilder::Unit(kArrow, "arrow", GEDESC_PROJECTILE);
    GE_ActionDescManager_Init();
    GameDescData* chop = gpActionTypeList->AllocData(1);
    chop->SetShortName("chop");
    gpActionTypeList->Add(kChop, chop, true);
    GE_SoundDescManager_Init();
    gpSoundTypeList->Add(new SoundDesc(kBell, 1, "bell"));
    gpSoundTypeList->Add(new SoundDesc(kVoice, 1, "voice"));
    gpSoundPhaseIDList->Add(new GameDescData(kRing, 0, "ring"));
    gpSoundPhaseIDList->Add(new GameDescData(kHum, 0, "hum"));
  }

 public:
  FxUnit* Peasant(int32_t player = 0) {
    auto* unit = static_cast<FxUnit*>(Alloc(kPeasant, GEUNIT_KIND_VEHICLE, 0, {48, 48}, player));
    EXPECT_NE(unit, nullptr);
    EXPECT_NE(unit->GetAgentID(), 0);
    return unit;
  }
  // The unit leaves its level, and its agent loses it.
  void Gone(GenUnit* unit) {
    level->AddToRemoveList(unit);
    level->DeallocRemoveList();
  }
  static int32_t Carried(GenUnit* unit) {
    UnitContainer* c = unit->UnitContainers().FindListPtr(1);
    return c ? c->Count() : 0;
  }
  // The argument's text as the runtime formats it.
  static std::string Text(const Arg& arg) {
    GplType* v = arg.Make(Cache());
    std::string text = v->FormattedValue().data();
    Cache().DeleteGplType(v);
    return text;
  }

  // Calls the built-in; gives the text of its result (cell 0).
  static std::string Call(GplNativeFunction f, GplTypeID result, std::initializer_list<Arg> args) {
    return Call(f, result, std::vector<Arg>(args));
  }
  static std::string Call(GplNativeFunction f, GplTypeID result, const std::vector<Arg>& args) {
    std::vector<GplType*> values{Cache().NewGplType(result)};
    for (const Arg& arg : args) values.push_back(arg.Make(Cache()));
    GTMArgumentReference cells;
    for (GplType*& v : values) cells.append(&v);
    std::string text;
    try {
      f(cells, nullptr, nullptr);
      text = values[0]->FormattedValue().data();
    } catch (...) {
      for (GplType* v : values) Cache().DeleteGplType(v);
      throw;
    }
    for (GplType* v : values) Cache().DeleteGplType(v);
    return text;
  }
  // "line: message" of the script error the call raises; "none" without.
  static std::string ErrorOf(GplNativeFunction f, GplTypeID result, const std::vector<Arg>& args) {
    try {
      Call(f, result, args);
    } catch (const GplException& e) {
      return std::to_string(e.GetLine()) + ": " + e.GetMessage().data();
    }
    return "none";
  }
};
