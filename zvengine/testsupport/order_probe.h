#pragma once
// Probes for the order tests: an order kind that notes each Process call
// and can be told what to do at a step, and completion procedures that
// note their calls. Notes go to one log as text ("P1:0@1150" order 1
// processed with reason 0 at tick 1150, "C1:2" the procedure called for
// order 1 with reason 2, "~1" order 1 deleted); an order's tag is its
// _userData.

#include <functional>
#include <string>
#include <vector>

#include "gamesynctick.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"

namespace orderprobe {

inline std::vector<std::string> gLog;
// The answer of the noting procedure, by reason (index 0 to 3).
inline int32_t gAnswer[4] = {0, 0, 0, 0};

constexpr uint32_t kNoteProc = 0x3000;

inline std::string Tag(OrderEntry* o) { return std::to_string(o->GetUserData()); }

inline int32_t NoteProc(GE_Level*, GenUnit*, OrderStack*, OrderEntry* order, int32_t reason) {
  gLog.push_back("C" + Tag(order) + ":" + std::to_string(reason));
  return gAnswer[reason & 3];
}

// Steps are noted; `onStep` (when set) runs at each step with the order
// and its stack, and by default a step reschedules the order.
class ProbeOrder : public OrderEntry {
 public:
  explicit ProbeOrder(int32_t tag, uint32_t rate = 0, uint32_t cproc = 0) {
    SetType(100);
    SetUserData(tag);
    SetRate(rate);
    SetCallbackCProc(cproc);
  }
  ~ProbeOrder() override { gLog.push_back("~" + std::to_string(GetUserData())); }
  int32_t Process(GenUnit* unit, OrderStack* stack, int32_t reason) override {
    gLog.push_back("P" + std::to_string(GetUserData()) + ":" + std::to_string(reason) + "@" +
                   std::to_string(gGameSyncTick));
    if (reason != 0) return OrderEntry::Process(unit, stack, reason);
    if (onStep) onStep(this, stack);
    else SetupTimer();
    return 1;
  }
  std::function<void(ProbeOrder*, OrderStack*)> onStep;
};

// A new unit of the level's unit class U, attached with a new identifier.
template <class U>
U* AttachNewUnit(GE_Level* level) {
  auto* u = new U(level, GEUNIT_KIND_VEHICLE);
  level->AttachUnit(u, GE_Level::GLOBAL_ID, 0);
  return u;
}

inline bool OnOrdr(GE_Level* level, GenUnit* u) {
  return level->UnitList(HasOrdersList::kID)->FindID(u->GetID()) != nullptr;
}

// Registers the noting procedure with the current processor and clears
// the log and the answers.
inline void Reset() {
  static const OrderCProcEntry table[] = {{kNoteProc, NoteProc}, {0, nullptr}};
  GE_OrderProcessor::Instance()->AddCProc(table);
  gLog.clear();
  for (int32_t& a : gAnswer) a = 0;
}

}  // namespace orderprobe
