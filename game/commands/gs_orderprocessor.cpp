// The game's order processor: the shared singleton, the game's order kinds
// and completion procedures, the missile sight rule and the mirror rule of
// missile explosions.

#include <strings.h>

#include "ge_level.h"
#include "ge_unit.h"
#include "game_misc_globals.h"
#include "gamedesc.h"
#include "gs_clonesignal.h"
#include "gs_delayedorders.h"
#include "gs_orderprocs.h"
#include "gs_orderstack.h"
#include "unitimg.h"
#include "utility_direction.h"
#include "zvfixedlp.h"
#include "zvfourcc.h"

namespace {

// The game's completion procedures, registered after the engine's.
const OrderCProcEntry kGameCProcs[] = {
    {kCProcGSBeginDie, GS_BeginDie},
    {kCProcMinimapAnimatorStartup, GS_UnitMinimapAnimatorStartup},
    {kCProcMinimapAnimatorProcess, GS_UnitMinimapAnimatorProcess},
    {kCProcBeginSpell, GS_BeginSpell},
    {kCProcEndSpell, GS_EndSpell},
    {kCProcEndCombatSignal, GS_EndCombatSignal},
    {kCProcEndDelayedRecruit, GS_EndDelayedRecruit},
    {kCProcEndRubbleRemoval, GS_EndRubbleRemoval},
    {kCProcEndMarketDay, GS_EndMarketDay},
    {kCProcEndWizTowerEnchant, GS_EndWizTowerEnchant},
    {kCProcEndResearch, GS_EndResearch},
    {kCProcEndGamble, GS_EndGamble},
    {0, nullptr},
};

// Health states below this value count as alive in the sight rule.
constexpr int32_t kHealthDying = 3;
// The image set a mirrored missile plays when it has no source to fly back to.
constexpr uint32_t kExplosionSet = 96;

}  // namespace

// ---- the singleton: the engine's pointer, so both Instance calls agree

GS_OrderProcessor::GS_OrderProcessor() { AddCProc(kGameCProcs); }

GS_OrderProcessor* GS_OrderProcessor::Instance() {
  // The cast fails both when no processor is installed and when a plain engine one is. In either
  // case a game processor takes its place, so callers get the game's order kinds from here on.
  auto* processor = dynamic_cast<GS_OrderProcessor*>(GE_OrderProcessor::Instance());
  if (processor == nullptr) {
    processor = new GS_OrderProcessor;
    GE_OrderProcessor::SetInstance(processor);
  }
  return processor;
}

void GS_OrderProcessor::SetInstance(GS_OrderProcessor* processor) { GE_OrderProcessor::SetInstance(processor); }

void GS_OrderProcessor::DeleteInstance() { GE_OrderProcessor::DeleteInstance(); }

// Installs a new processor unconditionally, whereas Instance() keeps a game processor that is
// already there.
void GS_OrderProcessor::InstallInstance() { GE_OrderProcessor::SetInstance(new GS_OrderProcessor); }

// Maps an order type to a new object of the class that carries it out. A game order kind without a
// case here falls through to the engine, which does not know the game's classes.
OrderEntry* GS_OrderProcessor::CreateOrder(uint32_t type) {
  switch (type) {
    case kOrderMove:
      return new GS_OrderMove;
    case kOrderMoveMissile:
      return new GS_OrderMoveMissile;
    case kOrderFollowClone:
      return new OrderFollowClone;
    case kOrderCombatSignal:
      return new GSOrderCombatSignal;
    case kOrderDelayedRecruit:
      return new GS_DelayedRecruitOrder;
    case kOrderRubbleRemoval:
      return new GS_RubbleRemovalOrder;
    case kOrderMarketDay:
      return new GS_MarketDayOrder;
    case kOrderResearch:
      return new GS_ResearchOrder;
    case kOrderWizTowerEnchant:
      return new GS_WizTowerEnchantOrder;
    case kOrderGamble:
      return new GS_GambleOrder;
    default:
      return GE_OrderProcessor::CreateOrder(type);
  }
}

// ---- the missile's sight rule

int32_t GS_OrderMoveMissile::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  // The rule needs both a target and a firing unit in the level. If either is gone or dying the
  // check is skipped and the missile flies on.
  if (_targetID != 0 && _actorID != 0 && unit->GetLevel() != nullptr) {
    GenUnit* target = unit->GetLevel()->FindUnitID(_targetID);
    GenUnit* source = unit->GetLevel()->FindUnitID(_actorID);
    if (target != nullptr && target->GetHealthState() < kHealthDying && source != nullptr &&
        source->GetHealthState() < kHealthDying) {
      // This is the distance from the firing unit to the target, not from the missile. The missile
      // is lost once the sight range is less than eight times this value: a range of 400 still
      // holds at 50 (800 against 800) and fails at 51 (800 against 816). One description ID is
      // exempt.
      const int32_t d = FixedSqrt(static_cast<uint32_t>(source->Get2DSqrDistanceToUnit(target)), 0);
      const int64_t r = source->GetAttribDef(ATTRIB_SightRange, 0);
      // Widened: a sight range near the top of 32 bits must not wrap into
      // a removal.
      if (2 * r < 16 * int64_t{d} && unit->GetDescID() != ZVMakeID("NPh4")) {
        // Cleared because the base move below still runs once after the removal is marked, and it
        // should not find the lost target.
        _targetID = 0;
        unit->MarkForRemoval();
      }
    }
  }
  return OrderMove::Process(unit, stack, reason);
}

// ---- the mirror rule

void GS_ExplodeMissileCallbackProc(GenUnit* missile, GenUnit* source, GenUnit* target, ZVPoint point) {
  CommonUnitDesc_Engine* desc = missile->GetEngineDescPtr();
  // A missile whose description names no cleanup script has no effect on impact.
  if (desc == nullptr || !desc->mCleanup.HasGPLProc()) return;
  const ScriptCallEntry& call = desc->mCleanup;
  // A mirror works only on a script that is not passed a point and is not make_attack, compared
  // without regard to case. Anything else takes the default explosion.
  const bool reflected = target != nullptr && (call.flags & ScriptCallEntry::kPassPoint) == 0 &&
                         strcasecmp(call.GetGPLProc(), "make_attack") != 0 &&
                         target->GetAttribDef(ATTRIB_HasEffectMagicMirror, 0) != 0;
  if (!reflected) {
    DefaultExplodeMissileCallback(missile, source, target, point);
    return;
  }
  // The missile is sent back instead of running its script, so the mirrored target is not
  // affected. A source that is also the target is excluded, since the missile would be returned to
  // the unit that mirrored it.
  if (source != nullptr && (call.flags & ScriptCallEntry::kLeaveOutActor) == 0 && source != target) {
    if (UnitIMG* img = missile->GetIMG()) img->SetFacingDir(0, GetDirectionAngleFromUnitToUnit(missile, source));
    // The source fills both unit arguments, so the returning missile no longer refers to the unit
    // that reflected it.
    GS_OrderProcessor::Instance()->GiveOrder_MoveMissile(missile, source, source, 0, 0);
    return;
  }
  // Without a source to return to, the missile explodes without running its script. If the
  // animation cannot be given, no completion would ever finish it, so it is removed at once.
  if (!GiveAnimateOrder(missile, kExplosionSet, static_cast<int32_t>(kCProcFinishDie), 0, 0, 0))
    missile->MarkForRemoval();
}
