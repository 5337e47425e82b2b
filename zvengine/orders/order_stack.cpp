// Orders and order stacks: scheduling on the game tick, the completion
// protocol and the clearing walks.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gamesynctick.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "gplai_imp.h"

namespace {

// The process list of ProcessAllOrders: one buffer for every stack, grown
// to the largest stack seen and kept, so a frame's passes allocate nothing.
OrderEntry** sgProcessList = nullptr;
// Capacity in entries, not bytes. It is 0 whenever there is no buffer.
size_t sgProcessListSize = 0;

}  // namespace

// The processor's destructor gives the buffer back.
void OrderStack_ReleaseProcessList() {
  std::free(sgProcessList);
  sgProcessList = nullptr;
  sgProcessListSize = 0;
}

// ---- OrderEntry

int32_t OrderEntry::Process(GenUnit*, OrderStack*, int32_t reason) {
  // Clearing an order wakes the script that was suspended for it, so that script does not sleep on
  // after the order is gone.
  if (reason == kOrderReasonClear) ResumeGPL();
  return 1;
}

int32_t OrderEntry::SetCallback(const ScriptCallEntry* entry) {
  if (entry) _header._callback = *entry;
  else _header._callback.Clear();
  return 1;
}

// Hands the waiting script to the caller. The id is zeroed here, so clearing this order no longer
// resumes the script; the caller now has to see to that.
uint32_t OrderEntry::PassGPLScriptResponsibility() {
  const uint32_t id = _header._callback.scriptID;
  _header._callback.scriptID = 0;
  return id;
}

void OrderEntry::SuspendGPL(uint32_t agentID) {
  if (agentID == 0) return;
  _header._callback.scriptID = agentID;
  GetGplAI_Imp()->SuspendAIActivity(static_cast<int32_t>(agentID));
}

void OrderEntry::ResumeGPL() {
  if (_header._callback.scriptID != 0) GetGplAI_Imp()->ResumeAIActivity(static_cast<int32_t>(_header._callback.scriptID));
}

// Starts a full new period from the current tick. A repeating order calls this at the end of a
// step, as OrderMove does.
void OrderEntry::SetupTimer() {
  _header._when = gGameSyncTick;
  _header._delta = _header._rate;
}

void OrderEntry::DelayTimer(uint32_t ticks) {
  _header._when = gGameSyncTick;
  _header._delta = ticks;
}

// Lengthens the running period without restarting it: started at tick 100 with a delta of 50, an
// extension of 20 makes the order due at 170 instead of 150.
void OrderEntry::ExtendTimer(uint32_t ticks) {
  _header._delta += ticks;
  ClearCompleteFlag();
}

// Stops at 0, since the unsigned difference would otherwise wrap to a huge delay.
void OrderEntry::ReduceTimer(uint32_t ticks) { _header._delta = _header._delta > ticks ? _header._delta - ticks : 0; }

// Compares the ticks passed since the start with the delta, so with a delta of 0 the order is
// ready at once unless it is suspended.
bool OrderEntry::IsReady() const {
  return gGameSyncTick - _header._when >= _header._delta && (_header._info & kOrderSuspended) == 0;
}

// ---- OrderStack

OrderStack::~OrderStack() {
  // Deletes the orders without callbacks or clear processing. Where suspended scripts must be
  // resumed, ClearAllOrders has to run first.
  for (size_t i = 0; i < mOrders.entries(); ++i) delete mOrders[i];
}

// The stack owns the order from here on. New orders go to the front, so when a wait is added above
// a path order, ProcessFirstOrder runs the wait until it is gone and then the path order again.
void OrderStack::AddOrder(OrderEntry* order) {
  order->_header._when = gGameSyncTick;
  order->_header._delta = (order->_header._info & kOrderRunAtOnce) ? 0 : order->_header._rate;
  mOrders.std().insert(mOrders.std().begin(), order);
}

OrderEntry* OrderStack::GetFirstOrder() { return mOrders.isEmpty() ? nullptr : mOrders[0]; }

bool OrderStack::IsEmpty() { return mOrders.isEmpty(); }

// Compares addresses and never looks into the order, so it can be asked about a pointer whose
// order may already be deleted.
bool OrderStack::CheckOrder(OrderEntry* order) const {
  for (size_t i = 0; i < mOrders.entries(); ++i)
    if (mOrders[i] == order) return true;
  return false;
}

// Searches from the front, so the newest order of the type is found.
OrderEntry* OrderStack::FindOrderType(uint32_t type) {
  for (size_t i = 0; i < mOrders.entries(); ++i)
    if (mOrders[i]->GetType() == type) return mOrders[i];
  return nullptr;
}

OrderEntry* OrderStack::FindOrderType(uint32_t type, uint32_t subType) {
  for (size_t i = 0; i < mOrders.entries(); ++i)
    if (mOrders[i]->GetType() == type && mOrders[i]->GetSubType() == subType) return mOrders[i];
  return nullptr;
}

OrderEntry* OrderStack::FindOrderSubType(uint32_t subType) {
  for (size_t i = 0; i < mOrders.entries(); ++i)
    if (mOrders[i]->GetSubType() == subType) return mOrders[i];
  return nullptr;
}

OrderEntry* OrderStack::FindOrder(OrderMatchProc match, int32_t a, int32_t b) {
  for (size_t i = 0; i < mOrders.entries(); ++i)
    if (match(mOrders[i], a, b)) return mOrders[i];
  return nullptr;
}

// Applies the same timing test as IsReady, and passes over orders of type 0.
void OrderStack::CheckProcessOrder(OrderEntry* order) {
  if (order == nullptr) {
    std::printf("%s [%s:%d]: ", "CheckProcessOrder", "order_stack", __LINE__);
    std::printf("***ERROR*** pOrder == NULL\n");
    return;
  }
  const OrderHeader& h = order->_header;
  if (h._type == 0) return;
  if (gGameSyncTick - h._when < h._delta) return;
  if (h._info & kOrderSuspended) return;
  // The step may delete the order, so neither it nor h may be touched after this call.
  order->Process(mpUnit, this, kOrderReasonStep);
}

void OrderStack::ProcessFirstOrder() {
  if (mOrders.isEmpty()) return;
  if (mOrders[0] == nullptr) {
    std::printf("%s [%s:%d]: ", "ProcessFirstOrder", "order_stack", __LINE__);
    std::printf("***ERROR*** orderlist reports not empty but returned a NULL order\n");
    std::fflush(stdout);
    return;
  }
  CheckProcessOrder(mOrders[0]);
}

void OrderStack::ProcessAllOrders() {
  const size_t count = mOrders.entries();
  if (count == 0) return;
  // A lone order has nothing to skip: no snapshot needed.
  if (count == 1) return CheckProcessOrder(mOrders[0]);
  if (sgProcessListSize < count) {
    // Freed and allocated anew instead of resized, because the old contents are not needed: the
    // copy below fills the list again.
    std::free(sgProcessList);
    sgProcessList = static_cast<OrderEntry**>(std::malloc(count * sizeof(OrderEntry*)));
    if (sgProcessList == nullptr) {
      sgProcessListSize = 0;
      // Without memory the pass is skipped; the orders stay due and are tried again on the next
      // one.
      return;
    }
    sgProcessListSize = count;
  }
  // The steps can add and remove orders, which shifts the list, so the loop goes over a copy.
  // Orders added meanwhile wait for the next pass.
  std::memcpy(sgProcessList, mOrders.std().data(), count * sizeof(OrderEntry*));
  for (size_t i = 0; i < count; ++i) {
    // An earlier step may have cleared this one: only orders still here run.
    OrderEntry* order = sgProcessList[i];
    if (CheckOrder(order)) CheckProcessOrder(order);
  }
}

// A result other than 0 means the procedure has taken over the order's end. With no callback or an
// unknown number the result is 0 and the usual handling goes on.
int32_t OrderStack::DoOrderCallback(OrderEntry* order, ScriptCallEntry* callback, int32_t reason) {
  if (callback == nullptr || callback->cProcID == 0) return 0;
  OrderCProc proc = GE_OrderProcessor::Instance()->FindCProc(callback->cProcID);
  if (proc == nullptr) return 0;
  return proc(mpUnit ? mpUnit->GetLevel() : nullptr, mpUnit, this, order, reason);
}

// Three stages: the callback may take over, then the order does its own clean-up, then it is
// removed and deleted. If the callback takes over, the other two do not happen here.
void OrderStack::ClearOrder(OrderEntry* order) {
  if (order == nullptr) return;
  if (DoOrderCallback(order, order->GetCallback(), kOrderReasonClear) != 0) return;
  if (order->GetType() != 0) order->Process(mpUnit, this, kOrderReasonClear);
  RemoveOrder(order);
}

// A procedure that returns 0 here is called a second time by ClearOrder, with the clear reason, so
// it has to tell the two reasons apart. The order is normally deleted when this returns.
void OrderStack::NormalComplete(OrderEntry* order) {
  if (order == nullptr) return;
  if (DoOrderCallback(order, order->GetCallback(), kOrderReasonComplete) != 0) return;
  ClearOrder(order);
}

// Closes the gap and keeps the sequence: removing B from A, B, C leaves A, C. The order is deleted
// even if it was not in the list, so the pointer must still be valid.
void OrderStack::RemoveOrder(OrderEntry* order) {
  if (order == nullptr) return;
  auto& v = mOrders.std();
  size_t kept = 0;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] != order) v[kept++] = v[i];
  v.resize(kept);
  delete order;
}

template <class Pred>
void OrderStack::ClearMatching(Pred pred) {
  // A completion procedure may clear other orders of this stack: the walk
  // goes over a copy and skips what has gone meanwhile.
  const std::vector<OrderEntry*> snapshot(mOrders.std().begin(), mOrders.std().end());
  // CheckOrder has to come before pred, which reads the order and must not be given a deleted one.
  for (OrderEntry* order : snapshot)
    if (CheckOrder(order) && pred(order)) ClearOrder(order);
}

void OrderStack::ClearAllOrders() {
  // Selects each order, but one whose callback takes over can still be on the stack afterwards.
  ClearMatching([](OrderEntry*) { return true; });
}

void OrderStack::ClearOrderType(uint32_t type) {
  ClearMatching([type](OrderEntry* o) {
    // Clearing plain animations takes the extended ones along; asking for the extended type leaves
    // the plain ones.
    return o->GetType() == type || (type == kOrderAnimate && o->GetType() == kOrderAnimateExtended);
  });
}

void OrderStack::ClearOrderType(OrderMatchProc match, int32_t a, int32_t b) {
  ClearMatching([=](OrderEntry* o) { return match(o, a, b); });
}
