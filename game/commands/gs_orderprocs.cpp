// The game's completion procedures for dying, spell casting and the
// mini-map animation, and the routines that give their orders.

#include "gs_orderprocs.h"

#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "gs_orderstack.h"
#include "gs_unit.h"
#include "unitimg.h"
#include "unitimgparticlesystem.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvimageset.h"

// ---- dying

int32_t GS_BeginDie(GE_Level* level, GenUnit* unit, OrderStack* stack, OrderEntry* order, int32_t reason) {
  // Completion procedures are called for several reasons; only a completed order starts the death.
  if (reason != kOrderReasonComplete || unit == nullptr) return 0;
  // The engine's step runs first, and its result is returned unchanged after the game's additions.
  const int32_t result = BeginDie(level, unit, stack, order, kOrderReasonComplete);
  if (unit->IsBuilding(false)) {
    GameController::Instance()->UnitDeselected(unit);
    // Invalidated on both sides of the selection change, so that the old and the new appearance
    // are both redrawn.
    unit->Invalidate();
    unit->Select(false, true);
    unit->Invalidate();
    unit->Attributes().Insert(ATTRIB_CurrentStageBuilt, 0);
    // A dead building leaves rubble, and this order takes care of clearing it.
    GS_OrderProcessor::Instance()->GiveOrder_RubbleRemoval(unit);
  }
  // Reported for every unit that gets here, not just for buildings.
  GameController::Instance()->ObjectChanged(unit->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_BECAME_GRAVESTONE, 0);
  return result;
}

// ---- spells

void GiveBeginSpellOrder(GenUnit* unit) {
  if (unit == nullptr) return;
  unit->PlaySnd(ZVMakeID("EEB0"), 0, 0.0f);
  // GS_BeginSpell takes over when the start set has played through. A unit that cannot be given
  // that animation goes straight to the loop set, which needs no completion procedure.
  if (!GiveAnimateOrder(unit, kSetSpellStart, static_cast<int32_t>(kCProcBeginSpell), 0, 0, 0))
    GiveAnimateOrder(unit, kSetSpellLoop, 0, 0, 0, 0);
  unit->PlayAmbientSnd(0);
}

int32_t GS_BeginSpell(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry* order, int32_t reason) {
  auto* animate = dynamic_cast<OrderAnimate*>(order);
  if (reason != kOrderReasonComplete || unit == nullptr || animate == nullptr) return 0;
  // The image is switched by hand because the running order is reused rather than replaced by a
  // new one.
  if (UnitIMG* image = unit->GetIMG()) image->SetDisplaySet(kSetSpellLoop, 1);
  // The wind-up's order carries on as the loop of the casting set.
  animate->SetCallbackCProc(0);
  // Looping keeps the order alive. Its callback was cleared first, so it does not come back to
  // this procedure.
  animate->SetWhat(OrderAnimate::kStepFrames | OrderAnimate::kLoop);
  animate->SetFrame(1);
  unit->PlayAmbientSnd(0);
  return 1;
}

int32_t GiveEndSpellOrder(GenUnit* unit, int32_t time) {
  // When the wait of `time` runs out, its completion calls GS_EndSpell.
  return GS_OrderProcessor::Instance()->GiveOrder_Wait(unit, time, kCProcEndSpell, 1, 0, 0);
}

int32_t GS_EndSpell(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) {
  // The spell ends in one of three ways: a particle system dies out by itself, other units play
  // their end set, and those without one fall back to set 0 or plain removal.
  if (reason != kOrderReasonComplete || unit == nullptr) return 0;
  GameDescData* desc = unit->GetDescPtr();
  UnitIMG* image = unit->GetIMG();
  if (desc != nullptr && desc->GetSubType() == GEDESC_PARTICLE_SYSTEM) {
    // Not removed here: the system dies out and its end removes the unit.
    unit->MarkAsDead();
    UnitIMGParticleSystem* system = image != nullptr ? image->GetParticleSystem() : nullptr;
    // An infinite system would never die out by itself, so it has to be released for the unit to
    // go.
    if (system != nullptr && system->IsInfinite()) system->Release();
    return 0;
  }
  const int32_t finish = static_cast<int32_t>(kCProcFinishDie);
  if (GiveAnimateOrder(unit, kSetSpellEnd, finish, 0, 0, 0)) return 0;
  // Without an end set, set 0 is played from the frame the first part is showing, so the image
  // does not jump back to its start. With no parts it starts at frame 0.
  UnitIMGPartEntry* part = image != nullptr && image->GetPartCount() > 0 ? image->PartEntryIndexed(0) : nullptr;
  const int32_t frame = part != nullptr ? part->GetFrame() : 0;
  // If this animation cannot be given either, nothing would later finish the unit, so it is
  // removed now.
  if (!GiveAnimateOrder(unit, 0, finish, 0, 0, frame)) unit->MarkForRemoval();
  return 0;
}

// ---- the mini-map animator

int32_t GiveMinimapAnimateOrder(GenUnit* unit, bool loop) {
  UnitIMG* image = unit != nullptr ? unit->GetIMG() : nullptr;
  if (image == nullptr) return 0;
  // The image may not be loaded yet, and its sets can be searched only once it is.
  if (image->GetBaseIMAG() == nullptr) image->LoadIMAG();
  ZVImage* base = image->GetBaseIMAG();
  ZVImageSet* set = base != nullptr ? base->FindSet(kSetMiniMap) : nullptr;
  const int32_t frames = set != nullptr ? set->GetFrameCount(0) : 0;
  // Returning here keeps the counter from getting an end value of -1.
  if (frames <= 0) return 0;
  // The set's information record keeps a frame time in its first word.
  const ZVImageSetInfo* info = set->GetExtraInfo();
  const int32_t frameTime = info != nullptr ? static_cast<int32_t>(info->reserved) : 0;
  const int32_t rate = frameTime != 0 ? frameTime : kMiniMapDefaultRate;
  const int32_t what = loop ? static_cast<int32_t>(OrderCounter::kEndless) : 0;
  // One pass for a one-shot: a loop count of 2 would play it twice before
  // its unit goes. A looping counter keeps its count up by itself.
  const int32_t passes = loop ? 2 : 1;
  // The counter runs over the frame indexes, so a set of 8 frames counts from 0 to 7.
  // GS_UnitMinimapAnimatorProcess shows the frame at each step and removes the unit when a
  // one-shot completes.
  return GS_OrderProcessor::Instance()->GiveOrder_Counter(unit, 0, frames - 1, what, passes, rate,
                                                          static_cast<int32_t>(kCProcMinimapAnimatorProcess), 1);
}

int32_t GS_UnitMinimapAnimatorProcess(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry* order, int32_t reason) {
  if (unit == nullptr) return 0;
  if (reason == kOrderReasonStep) {
    auto* counter = dynamic_cast<OrderCounter*>(order);
    auto* gsUnit = dynamic_cast<GSUnit*>(unit);
    if (counter == nullptr || gsUnit == nullptr) return 0;
    // Invalidated before and after the change, so that both the old and the new frame's areas are
    // redrawn.
    unit->Invalidate();
    gsUnit->MiniMap_SetImageFrame(counter->GetCounter());
    unit->Invalidate();
    return 1;
  }
  // Reached by one-shot animations; a looping counter is endless and does not complete by itself.
  if (reason == kOrderReasonComplete) unit->MarkForRemoval();
  return 0;
}

int32_t GS_UnitMinimapAnimatorStartup(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) {
  if (reason == kOrderReasonComplete && unit != nullptr)
    GiveMinimapAnimateOrder(unit->FindEffector(ZVMakeID("ARE1")), true);
  return 0;
}
