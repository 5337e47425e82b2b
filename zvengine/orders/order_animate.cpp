// Animation, counter, wait, fade and physics orders, and the processor's
// operations that give them.

#include "order_animate.h"

#include <utility>

#include "gedraweffect.h"
#include "ge_unit.h"
#include "unitimg.h"
#include "zverror.h"
#include "zvimage.h"
#include "zvimageset.h"

namespace {

// One step of a frame or direction index: `cur` + `step` within 0..n-1.
// At an end the order either stays (complete stays true), or wraps to the
// other end. Returns the new index.
int32_t StepIndex(int32_t cur, int32_t step, int32_t n, uint32_t what, int32_t* counter, bool* complete) {
  // With n = 8, 7 + 1 gives 8, which is outside: without kLoop the index stays at 7, with it the
  // index wraps to 8 - 8 = 0. Going back, 0 - 1 = -1 wraps to 7. The flag is only ever cleared
  // here, so a caller can run several steps against one flag.
  int32_t d = cur + step;
  if (step == 0) return cur;
  const bool inside = step > 0 ? d < n : d >= 0;
  if (inside) {
    *complete = false;
    return d;
  }
  if ((what & OrderAnimate::kLoop) == 0) return cur;
  if (what & OrderAnimate::kCountedLoop) {
    // The counter drops only when an end would be passed: a count of 1 stops at the first end
    // reached, a count of 2 wraps once before that.
    --*counter;
    if (*counter <= 0) return cur;
  }
  *complete = false;
  if (step > 0) return d - n < n ? d - n : n;
  return d + n > 0 ? d + n : 0;
}

// A frame identifier with its top bit set carries a marker.
bool ShowsMarker(UnitIMGPartEntry* part) {
  // -1 has its top bit set as well, so it has to be ruled out separately.
  return part->GetIMAGSet() != nullptr && (static_cast<uint32_t>(part->GetIMAGFrameID()) & 0x80000000u) != 0 &&
         part->GetIMAGFrameID() != -1;
}

}  // namespace

// ---- OrderAnimate

bool OrderAnimate::MatchProc_Part(OrderEntry* order, int32_t part, int32_t) {
  // The type is checked before the cast, since only these two types hold a part index to compare.
  if (!order || (order->GetType() != kOrderAnimate && order->GetType() != kOrderAnimateExtended)) return false;
  return static_cast<OrderAnimate*>(order)->_part == part;
}

int32_t OrderAnimate::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  // This test comes before the one on the reason, so a negative frame makes the order ignore a
  // clear as well as a step.
  if (_frame < 0) return 1;  // inert
  if (reason != kOrderReasonStep) return OrderEntry::Process(unit, stack, reason);

  // Stays true unless a direction or frame step below moves on, so an order that does both ends
  // only on a step where neither moved. Without an image, or with a part index out of range,
  // nothing clears it and the order completes at once.
  bool complete = true;
  bool marker = false;
  UnitIMG* image = unit ? unit->GetIMG() : nullptr;
  if (image != nullptr && _part >= 0 && _part < image->GetPartCount()) {
    UnitIMGPartEntry* part = image->PartEntryIndexed(_part);
    if (part == nullptr) debugfail(__LINE__, "order_animate");
    image->InvalidatePart(part);
    if (_what & kSetDisplaySet) image->SetDisplaySet(_set, 1);

    if (_what & kSetDir) {
      if (_dir < part->GetMaxDirection()) part->SetFacingDir(_dir);
    } else if (_what & kRotate) {
      const int32_t n = part->GetMaxDirection();
      // A part without directions is left alone, as the mapping back divides by n.
      if (n != 0) {
        // The part's own directions, mapped onto the 32 of the engine.
        const int32_t cur = part->GetFacingDir() * n / 32;
        const int32_t d = StepIndex(cur, _dir, n, _what, &_counter, &complete);
        // With 8 directions a facing of 12 reads as 12 * 8 / 32 = 3; a step of 1 makes it 4,
        // stored as 4 * 32 / 8 = 16.
        part->SetFacingDir(d * 32 / n);
      }
    }

    // Here _frame is the frame to show, while under kStepFrames it is the distance to move. A
    // frame beyond the part's last one changes nothing and fires no marker.
    if (_what & kSetFrame) {
      const int32_t n = part->GetMaxFrame();
      if (_frame < n) {
        part->SetFrame(_frame);
        if (_frame == n - 1 || ShowsMarker(part)) marker = true;
      }
    } else if (_what & kStepFrames) {
      const int32_t n = part->GetMaxFrame();
      int32_t f = part->GetFrame();
      if (_frame != 0) {
        f = StepIndex(f, _frame, n, _what, &_counter, &complete);
        // The marker can fire twice at the end of a counted loop. With 4 frames, the step from 2
        // to 3 fires it, and the next step, on which the count runs out, stays on 3 and fires it
        // again. CreateActionEffect guards against this with kEffectCreated.
        if (f == n - 1) marker = true;
      }
      part->SetFrame(f);
      if (!marker && ShowsMarker(part)) marker = true;
    }

    if (_what == 0) marker = true;
    image->InvalidatePart(part);
    image->RecalcPartData(part);
    unit->RecalcRects(false);
    // Invalidated once more after the recalculation, because the new frame may cover a different
    // area from the old one.
    image->InvalidatePart(part);
    // Runs after the part shows its new frame and before the order completes, so on a final step
    // the marker procedure comes first.
    if (marker && stack) stack->DoOrderCallback(this, &_markerCallback, kOrderReasonMarker);
  }
  if (stack == nullptr) return 1;
  if (complete) stack->NormalComplete(this);
  else SetupTimer();
  return 1;
}

// ---- OrderCounter

int32_t OrderCounter::Process(GenUnit*, OrderStack* stack, int32_t reason) {
  if (reason != kOrderReasonStep || stack == nullptr) return 1;
  // The procedure sees the value before it advances. From 0 to 3 with a loop count of 1 it is
  // called at 0, 1, 2 and 3, and the order completes in that last call's step.
  stack->DoOrderCallback(this, GetCallback(), kOrderReasonStep);
  if (GetType() == 0) return 1;  // the procedure switched it off
  bool done = false;
  if (_counter == _end) {
    // Reset to 2 before the decrement, the count never gets below 1, so the order does not end by
    // itself.
    if (_what & kEndless) _loopCounter = 2;
    if (--_loopCounter <= 0) {
      done = true;
    } else if (_what & kPingPong) {
      // Each direction uses up one loop: 0 to 3 with a count of 2 gives 0, 1, 2, 3, 2, 1, 0. The
      // counter moves on at once so that the turning point is not reported twice; with equal ends
      // it must stay put or it would leave the range.
      std::swap(_start, _end);
      if (_start != _end) _counter += _end > _start ? 1 : -1;
    } else {
      _counter = _start;
    }
  } else {
    _counter += _start > _end ? -1 : 1;
  }
  if (done) stack->NormalComplete(this);
  else SetupTimer();
  return 1;
}

// ---- OrderWait

int32_t OrderWait::Process(GenUnit*, OrderStack* stack, int32_t reason) {
  if (reason == kOrderReasonStep && stack) {
    SetCompleteFlag();
    stack->NormalComplete(this);
  } else if (reason == kOrderReasonClear) {
    // A script that gave the wait sleeps until the order goes.
    ResumeGPL();
  }
  return 1;
}

// ---- OrderFade

int32_t OrderFade::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (unit == nullptr) return 1;
  GEDrawEffect effect(0xFFu);
  unit->GetDrawEffectOverride(&effect);
  // A unit whose override is of another kind starts fading from level 0.
  int32_t level = effect.GetKind() == kTransparencyEffect ? static_cast<int32_t>(effect.GetLevel()) : 0;
  if (reason == kOrderReasonStep) {
    // The level moves by one per step, so the rate is the time per level, not for the whole fade.
    // Going from 0 to 5 takes five steps, and a sixth finds the level reached and completes.
    if (level == _transparency) {
      if (stack) stack->NormalComplete(this);
      return 1;
    }
    level += level < _transparency ? 1 : -1;
    effect.SetKind(kTransparencyEffect);
    effect.SetLevel(static_cast<uint32_t>(level));
    unit->SetDrawEffectOverride(effect);
    unit->Invalidate();
    // A fade to 0 removes the override when it is cleared, even if it was cut short; a fade to
    // another level leaves the unit at the level it reached.
    SetupTimer();
  } else if (reason == kOrderReasonClear && _transparency == 0) {
    unit->ClearDrawEffectOverride();
  }
  return 1;
}

// ---- OrderPhysics

void OrderPhysics::UpdatePhysicalData() {
  // The position moves by the old velocity, before the acceleration is added. On one axis,
  // position 0, velocity 10 and acceleration -2 give 10, then 18; swapping the lines would change
  // the path.
  _pos = _pos + _vel;
  _vel = _vel + _acc;
}

// ---- giving the orders

int32_t GE_OrderProcessor::GiveOrder_Animate(GenUnit* unit, int32_t partIndex, uint32_t stack,
                                             uint32_t completionProc, uint32_t markerProc, bool allowSingleFrame,
                                             bool extended, int32_t param1, int32_t param2, uint32_t subType,
                                             int32_t startFrame, uint32_t extraBits) {
  UnitIMG* image = unit ? unit->GetIMG() : nullptr;
  UnitIMGPartEntry* part =
      image && partIndex >= 0 && partIndex < image->GetPartCount() ? image->PartEntryIndexed(partIndex) : nullptr;
  ZVImage* img = part ? part->GetIMAG() : nullptr;
  ZVImageSet* set = img ? img->FindSet(part->GetSet()) : nullptr;
  if (set == nullptr) return 0;
  // A set with one frame has nothing to step through, so it gets no order unless the caller allows
  // it.
  if (!allowSingleFrame && set->GetFrameCount(part->GetDisplayDir()) <= 1) return 0;

  auto* order = static_cast<OrderAnimate*>(unit->CreateOrder(extended ? kOrderAnimateExtended : kOrderAnimate));
  if (order == nullptr) return 0;
  order->SetCallbackCProc(completionProc);
  order->SetRate(static_cast<uint32_t>(unit->GetAnimationRate(partIndex, part->GetSet())));
  order->SetSubType(subType);
  uint32_t what = extraBits | OrderAnimate::kStepFrames | OrderAnimate::kLoop;
  // Without a completion procedure the animation loops until it is cleared; with one the loop is
  // counted, so that the procedure has an end to be called at.
  if (completionProc != 0) what |= OrderAnimate::kCountedLoop;
  order->SetWhat(what);
  order->SetFrame(1);
  order->SetPartIndex(partIndex);
  order->SetMarkerCallback(markerProc);
  // A negative start keeps the part's current frame. Others wrap into range, so 11 with 8 frames
  // starts at 3; the test for 0 keeps the modulo from dividing by zero.
  if (startFrame >= 0) {
    const int32_t n = part->GetMaxFrame();
    part->SetFrame(n != 0 && startFrame >= n ? startFrame % n : startFrame);
  }
  if (extended) {
    auto* ext = static_cast<OrderAnimateExtended*>(order);
    ext->SetParam1(param1);
    ext->SetParam2(param2);
  }
  unit->AddOrder(static_cast<int32_t>(stack), order);
  return 1;
}

int32_t GiveAnimatePartOrder(GenUnit* unit, uint32_t familyBits, uint32_t familyMask, bool allowSingleFrame,
                             int32_t completionProc, int32_t markerProc, bool extended, int32_t param1,
                             int32_t param2, uint32_t subtype, int32_t startFrame) {
  UnitIMG* image = unit ? unit->GetIMG() : nullptr;
  if (image == nullptr) return 0;
  GE_OrderProcessor* processor = GE_OrderProcessor::Instance();
  int32_t given = 0;
  for (int32_t i = 0; i < image->GetPartCount(); ++i) {
    UnitIMGPartEntry* part = image->PartEntryIndexed(i);
    const ZVImageSet* set = part ? part->GetIMAGSet() : nullptr;
    const uint32_t bits = set ? (set->GetFlags() & ZVImageSet::kFlagFamilyMask) >> ZVImageSet::kFamilyShift : 0;
    // Only the bits in the mask are compared, so a mask of 0 matches every part. The result is 1
    // if at least one part took an order.
    if ((bits & familyMask) != (familyBits & familyMask)) continue;
    if (processor->GiveOrder_Animate(unit, i, 1, static_cast<uint32_t>(completionProc),
                                     static_cast<uint32_t>(markerProc), allowSingleFrame, extended, param1, param2,
                                     subtype, startFrame, 0))
      given = 1;
  }
  return given;
}

int32_t GiveAnimateOrder(GenUnit* unit, uint32_t displaySet, int32_t completionProc, int32_t markerProc,
                         uint32_t subtype, int32_t startFrame) {
  if (unit == nullptr) return 0;
  // Old animations go first so they do not step the same parts as the new ones. They stay cleared
  // even if the display set then cannot be shown and 0 is returned.
  unit->ClearOrderType(1, kOrderAnimate);
  if (displaySet != 0) {
    UnitIMG* image = unit->GetIMG();
    unit->Invalidate();
    if (image == nullptr || !image->SetDisplaySet(displaySet, 0)) return 0;
    image->Update();
    unit->Invalidate();
  }
  const int32_t result = GiveAnimatePartOrder(unit, 0, 0xFFFFFFFFu, false, completionProc, markerProc, false, 0, 0,
                                              subtype, startFrame);
  unit->PlayAmbientSnd(0);
  return result;
}

int32_t GiveAnimateOrder(GenUnit* unit, uint32_t displaySet, int32_t completionProc, int32_t markerProc, bool,
                         int32_t, int32_t, int32_t startFrame) {
  // The three unnamed arguments are dropped, and the 0 passed as subtype selects the six-argument
  // overload.
  return GiveAnimateOrder(unit, displaySet, completionProc, markerProc, 0, startFrame);
}

int32_t GE_OrderProcessor::GiveOrder_Counter(GenUnit* unit, int32_t start, int32_t end, int32_t counterBits,
                                             int32_t loopCount, int32_t rate, int32_t completionProc,
                                             int32_t stack) {
  if (unit == nullptr) return 0;
  auto* order = static_cast<OrderCounter*>(unit->CreateOrder(kOrderCounter));
  if (order == nullptr) return 0;
  order->AddInfoBits(kOrderRunAtOnce);
  order->SetRate(static_cast<uint32_t>(rate));
  order->SetCallbackCProc(static_cast<uint32_t>(completionProc));
  order->SetWhat(static_cast<uint32_t>(counterBits));
  order->SetCounter(start);
  order->SetStart(start);
  order->SetEnd(end);
  // A count of 0 acts like 1, since the first arrival at the end already brings it to 0 or below.
  order->SetLoopCounter(loopCount);
  unit->AddOrder(stack, order);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_Wait(GenUnit* unit, int32_t duration, uint32_t completionProc, uint32_t stack,
                                          uint32_t agentID, uint32_t infoBits) {
  if (unit == nullptr) return 0;
  OrderEntry* order = unit->CreateOrder(kOrderWait);
  if (order == nullptr) return 0;
  // A wait of 0 is flagged to run at once.
  order->SetInfoBits(duration == 0 ? infoBits | kOrderRunAtOnce : infoBits);
  order->SetCallbackCProc(completionProc);
  order->SetRate(static_cast<uint32_t>(duration));
  // Pairs with the ResumeGPL in OrderWait::Process, which runs on a clear, so a cancelled wait
  // wakes the script too. The early returns above come before this and suspend nothing.
  order->SuspendGPL(agentID);
  unit->AddOrder(static_cast<int32_t>(stack), order);
  return 1;
}

int32_t GE_OrderProcessor::GiveOrder_Fade(GenUnit* unit, int32_t transparency, int32_t rate,
                                          uint32_t completionProc, uint32_t fadeFlags) {
  // A null unit and a failed creation both end up as a null order, so one test covers them.
  auto* order = static_cast<OrderFade*>(unit ? unit->CreateOrder(kOrderFade) : nullptr);
  if (order == nullptr) return 0;
  order->SetCallbackCProc(completionProc);
  order->SetRate(static_cast<uint32_t>(rate));
  order->SetTransparency(transparency);
  order->SetFlags(fadeFlags);
  unit->AddOrder(1, order);
  return 1;
}
