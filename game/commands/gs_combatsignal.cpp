// The combat signal: the counter behind a fighting unit's blinking on the
// mini-map, its give operation and its completion procedure.

#include <fstream>

#include "bstream.h"
#include "ge_unit.h"
#include "gs_clonesignal.h"
#include "gs_orderstack.h"
#include "zvcrc32.h"
#include "zverror.h"

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kSignalStack = 1;
// The blinking a fight starts: 21 counter values, a step every 200 ticks
// (four frames), so about four seconds of game time.
constexpr int32_t kSignalStart = 0;
// Inclusive: Process runs the callback before it tests for the end, so the value 20 is still
// shown. That makes 21 callbacks with 20 timer waits between them.
constexpr int32_t kSignalEnd = 20;
constexpr int32_t kSignalRate = 200;

}  // namespace

// Returns 1 once the order is on the unit's stack, and 0 without a unit or when CreateOrder yields
// no order of this class. A procedure of 0 selects kCProcEndCombatSignal.
int32_t GS_OrderProcessor::GiveOrder_CombatSignal(GenUnit* unit, int32_t start, int32_t end, int32_t rate,
                                                  uint32_t procedure, uint32_t stack, uint32_t what) {
  if (unit == nullptr) return 0;
  auto* order = dynamic_cast<GSOrderCombatSignal*>(unit->CreateOrder(kOrderCombatSignal));
  if (order == nullptr) return 0;
  order->AddInfoBits(kOrderRunAtOnce);
  order->SetRate(static_cast<uint32_t>(rate));
  order->SetCallbackCProc(procedure != 0 ? procedure : kCProcEndCombatSignal);
  order->SetWhat(what);
  // Counter and end are filled in before AddOrder hands the order over; it is not touched after
  // that.
  order->SetStart(start);
  order->SetCounter(start);
  order->SetEnd(end);
  unit->AddOrder(static_cast<int32_t>(stack), order);
  return 1;
}

int32_t GSOrderCombatSignal::Process(GenUnit*, OrderStack* stack, int32_t reason) {
  if (reason != kOrderReasonStep || stack == nullptr) return 1;
  stack->DoOrderCallback(this, GetCallback(), kOrderReasonStep);
  // Leaves before the counter or the stack is used again.
  if (GetType() == 0) return 1;  // the procedure switched it off
  // Equality is enough because the counter moves by one towards the end: start 5 and end 3 give 5,
  // 4, 3. With start equal to end there is one callback, then completion.
  if (_counter == _end) {
    stack->NormalComplete(this);  // deletes this order
    return 1;
  }
  _counter += _start > _end ? -1 : 1;
  SetupTimer();
  return 1;
}

// Redraws the unit for reasons from step through complete, both included; other reasons do
// nothing.
int32_t GS_EndCombatSignal(GE_Level*, GenUnit* unit, OrderStack*, OrderEntry*, int32_t reason) {
  if (unit != nullptr && reason >= kOrderReasonStep && reason <= kOrderReasonComplete) unit->Invalidate();
  return 0;
}

// Looks on the same stack it gives to, so a unit already signalling has its counter reset instead
// of receiving a second order.
int32_t ResetOrGiveGSCombatSignalOrder(GenUnit* unit) {
  if (unit == nullptr) return 0;
  if (auto* running = dynamic_cast<GSOrderCombatSignal*>(unit->FindOrderType(kSignalStack, kOrderCombatSignal))) {
    running->ResetCounter();
    return 1;
  }
  return GS_OrderProcessor::Instance()->GiveOrder_CombatSignal(unit, kSignalStart, kSignalEnd, kSignalRate, 0,
                                                               kSignalStack, 0);
}

// ---- stored form

int32_t GSOrderCombatSignal::Read(ibstream& in) {
  // The fields must be read in the order Write puts them: version, base entry, then the four
  // values.
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadDWORD(&_what);
  in.ReadLONG(&_start);
  in.ReadLONG(&_end);
  return in.ReadLONG(&_counter);
}

int32_t GSOrderCombatSignal::Write(obstream& out) {
  out.WriteLONG(kVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_what);
  out.WriteLONG(_start);
  out.WriteLONG(_end);
  return out.WriteLONG(_counter);
}

// The CRC depends on the order of the words, so changing the fields or kVersion makes sums differ
// from those in an existing recording.
void GSOrderCombatSignal::Checksum(ZVCRC32* crc) {
  OrderChecksumDWORD(crc, static_cast<uint32_t>(kVersion));
  OrderEntry::Checksum(crc);
  for (uint32_t w : {_what, static_cast<uint32_t>(_start), static_cast<uint32_t>(_end),
                     static_cast<uint32_t>(_counter)})
    OrderChecksumDWORD(crc, w);
}

void GSOrderCombatSignal::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Counter");
  WriteErrLog(l, "\r\n _what: %d", static_cast<int32_t>(_what));
  WriteErrLog(l, "\r\n _start: %d", _start);
  WriteErrLog(l, "\r\n _end: %d", _end);
  WriteErrLog(l, "\r\n _counter: %d", _counter);
}

void GSOrderCombatSignal::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order GSOrderCombatSignal:\n"
      << "_what: " << _what << "\n"
      << "_start: " << _start << "\n"
      << "_end: " << _end << "\n"
      << "_counter: " << _counter << "\n";
}
