// The order processor: the singleton, the completion-procedure registry,
// creating orders by type and the built-in unit scripts.

#include <cstdio>
#include <utility>

#include "ge_managers.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "order_missile.h"
#include "unitimg.h"
#include "zvidstr.h"
#include "zvimage.h"
#include "zvimageset.h"

namespace {

// Holds the single order processor and what it offers to the order stacks and units: a table from
// numbers to completion procedures, the creation of orders by type, and the built-in unit scripts.
// Orders name a procedure by number, and OrderStack::DoOrderCallback looks it up here when an
// order completes or is cleared. The processor is made on first use and registers the engine's
// procedures in its constructor; its destructor also releases the buffer shared by the order
// stacks.
GE_OrderProcessor* gpOrderProcessor = nullptr;

// The engine's completion procedures.
const OrderCProcEntry kEngineCProcs[] = {
    {kCProcCreateActionEffect, CreateActionEffect},
    {kCProcCompleteAction, CompleteAction},
    {kCProcFollowUnitAction, FollowUnitActionCallback},
    {kCProcEnterBuildingReached, EnterBuildingReachedCallback},
    {kCProcBeginDie, BeginDie},
    {kCProcFinishDie, FinishDie},
    {kCProcTurnWithMove, TurnWithMoveCallback},
    {kCProcTurnWithInitAction, TurnWithInitActionCallback},
    {kCProcCheckMissile, CheckMissileCallback},
    {kCProcExplodeMissile, ExplodeMissileCallback},
    {kCProcPhysicsMissile, PhysicsMissileCallback},
    {kCProcStandToWalk, StandToWalkCallback},
    {kCProcStartEffectorIdle, GE_OrderCallback_StartEffectorIdleAnimation},
    {kCProcEffectorTimer, GE_OrderCallback_EffectorTimerCompletion},
    {kCProcKillEffector, GE_OrderCallback_KillEffector},
    {0, nullptr},
};

// Built-in unit scripts: entry 0 names nothing, entry 1 the part idle
// animation. They live as long as the program.
ScriptCallEntry sgBuiltInScripts[2] = {ScriptCallEntry(0, 0, nullptr), ScriptCallEntry(1, 0, nullptr)};
// Indexed by an entry's cProcID. Slot 0 is null because the number 0 means no procedure.
const OrderCProc kBuiltInScriptCProcList[2] = {nullptr, BuiltInScript_AnimateParts};

constexpr uint32_t kIdleDisplaySet = 0x40;
constexpr int32_t kRotationAnimation = 3;

}  // namespace

// ---- the singleton

GE_OrderProcessor* GE_OrderProcessor::Instance() {
  // Also makes a fresh processor after DeleteInstance. That one knows the engine's procedures
  // only, so others have to be added again.
  if (gpOrderProcessor == nullptr) {
    GE_LogManagerCall("GE_OrderProcessor made");
    gpOrderProcessor = new GE_OrderProcessor;
  }
  return gpOrderProcessor;
}

// Takes ownership: the processor passed in is deleted by the next SetInstance with a different
// pointer, or by DeleteInstance.
void GE_OrderProcessor::SetInstance(GE_OrderProcessor* processor) {
  // Setting the current processor again must do nothing, or the delete below would destroy the one
  // still in use.
  if (processor == gpOrderProcessor) return;
  // Swapped out before the delete, so a destructor asking for the
  // singleton never sees a dying one.
  GE_OrderProcessor* old = std::exchange(gpOrderProcessor, processor);
  delete old;
}

void GE_OrderProcessor::DeleteInstance() {
  GE_LogManagerCall("GE_OrderProcessor::DeleteInstance");
  SetInstance(nullptr);
}

// The singleton pointer is not set yet while this runs, so nothing called from here may use
// Instance(): it would start making another processor.
GE_OrderProcessor::GE_OrderProcessor() { AddCProc(kEngineCProcs); }

// The stacks can go on afterwards: the released buffer has size 0 and ProcessAllOrders allocates
// it again when needed.
GE_OrderProcessor::~GE_OrderProcessor() { OrderStack_ReleaseProcessList(); }

// ---- completion procedures

OrderCProc GE_OrderProcessor::FindCProc(uint32_t number) {
  // An unknown number gives null. DoOrderCallback then returns 0, and the order is completed or
  // cleared as if it had no procedure.
  for (size_t i = 0; i < mCProcs.entries(); ++i)
    if (mCProcs[i].number == number) return mCProcs[i].proc;
  return nullptr;
}

// Reads up to the entry with number 0, so a table without that end mark would be overrun. A null
// table adds nothing.
int32_t GE_OrderProcessor::AddCProc(const OrderCProcEntry* table) {
  for (const OrderCProcEntry* e = table; e && e->number != 0; ++e) {
    bool replaced = false;
    // A number already known is overwritten in place, which lets a later table replace an engine
    // procedure and keeps each number unique for FindCProc.
    for (size_t i = 0; i < mCProcs.entries() && !replaced; ++i)
      if (mCProcs[i].number == e->number) mCProcs[i] = *e, replaced = true;
    if (!replaced) mCProcs.append(*e);
  }
  return 1;
}

// ---- creating orders

OrderEntry* GE_OrderProcessor::CreateOrder(uint32_t type) {
  // The new order belongs to the caller until it is added to a stack, which then deletes it. A
  // null result has to be handled, as the order givers do.
  switch (type) {
    case kOrderTurn:
      return new OrderTurn;
    case kOrderMove:
      return new OrderMove;
    case kOrderMoveMissile:
      return new OrderMoveMissile;
    case kOrderPhysicsMissile:
      return new OrderPhysicsMissile;
    case kOrderAnimate:
    case kOrderDie:
      return new OrderAnimate;
    case kOrderMovePath:
      return new OrderMovePath;
    case kOrderFollowUnit:
      return new OrderFollowUnit;
    case kOrderFollowPath:
      return new OrderFollowPath;
    case kOrderWait:
      return new OrderWait;
    case kOrderAction:
      return new OrderAction;
    case kOrderInitAction:
      return new OrderInitAction;
    case kOrderCounter:
      return new OrderCounter;
    case kOrderAnimateExtended:
      return new OrderAnimateExtended;
    case kOrderFade:
      return new OrderFade;
    default:
      break;
  }
  // Type 0 and unknown types come from damaged saved stacks: the reader
  // passes the entry over instead of stopping the program.
  char text[16];
  std::printf("%s [%s:%d]: ", "CreateOrder", "order_processor", __LINE__);
  std::printf("Unable to create order of type '%s'\n", ZVIDToStr(type, text));
  return nullptr;
}

// ---- built-in unit scripts

ScriptCallEntry* GE_OrderProcessor::GetBuiltInUnitScript(int32_t index) {
  // Index 0 and numbers out of range give null, which CallUnitScript answers with 0.
  return index == 1 ? &sgBuiltInScripts[1] : nullptr;
}

int32_t GE_OrderProcessor::CallUnitScript(GE_Level* level, GenUnit* unit, ScriptCallEntry* entry, int32_t reason) {
  if (entry == nullptr) return 0;
  const uint32_t n = entry->cProcID;
  // The range is tested before the table is read, as the number comes from the entry. The result
  // is 1 even when no procedure ran; 0 means there was no entry.
  if (n != 0 && n < std::size(kBuiltInScriptCProcList) && kBuiltInScriptCProcList[n])
    kBuiltInScriptCProcList[n](level, unit, nullptr, nullptr, reason);
  return 1;
}

int32_t BuiltInScript_AnimateParts(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry*, int32_t) {
  // Removes the animations of an earlier call first; without this, repeated calls would pile up
  // orders for the same parts.
  unit->ClearOrderType(1, kOrderAnimate);
  unit->Invalidate();
  UnitIMG* image = unit->GetIMG();
  if (image == nullptr) return 1;
  image->SetDisplaySet(kIdleDisplaySet, 0);
  image->Update();
  unit->Invalidate();
  for (int32_t i = 0; i < image->GetPartCount(); ++i) {
    UnitIMGPartEntry* part = image->PartEntryIndexed(i);
    ZVImage* img = part ? part->GetIMAG() : nullptr;
    ZVImageSet* set = img ? img->FindSet(part->GetSet()) : nullptr;
    const ZVImageAnimation* animation = set ? set->GetAnimation() : nullptr;
    if (animation == nullptr) continue;
    const ZVImageSetInfo* extra = set->GetExtraInfo();
    const bool loops = extra && (extra->flags & 1) != 0;
    const bool rotation = animation->kind == kRotationAnimation;
    // With a single frame and neither rotation nor looping, there is nothing to animate, so no
    // order is spent on the part.
    if (!rotation && !loops && set->GetFrameCount(part->GetDisplayDir()) <= 1) continue;
    if ((set->GetFlags() & ZVImageSet::kFlagFamilyMask) != 0) continue;
    auto* order = static_cast<OrderAnimate*>(unit->CreateOrder(kOrderAnimate));
    if (order == nullptr) continue;
    // Set before AddOrder, because the stack copies the rate into the timer at that moment.
    order->SetRate(static_cast<uint32_t>(unit->GetAnimationRate(i, part->GetSet())));
    if (rotation) {
      order->SetWhat(OrderAnimate::kRotate | OrderAnimate::kLoop);
      // Rotating parts are driven by a direction step of 1, the others below by a frame step of 1;
      // both loop until cleared.
      order->SetDir(1);
    } else {
      order->SetWhat(OrderAnimate::kStepFrames | OrderAnimate::kLoop);
      order->SetFrame(1);
    }
    order->SetPartIndex(i);
    unit->AddOrder(1, order);
  }
  return 1;
}

// Clears the move-path orders only; orders of other types stay. A null unit is ignored.
void StopUnit(GenUnit* unit) {
  if (unit) unit->ClearOrderType(0, kOrderMovePath);
}
