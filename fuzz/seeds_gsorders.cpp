// Writes seeds for fuzz_gsorders with the orders' own writers: one stack
// per game order kind, with its fields set, and one stack of every kind.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gs_clonesignal.h"
#include "gs_delayedorders.h"
#include "gsorders_fuzz_common.h"
#include "zvfourcc.h"

namespace {

// Creates a new order on each call and hands it to the caller. The common fields are set for every
// kind; the casts then fill the fields of the kinds that have them and give null for the rest, so
// a kind matching none keeps only the common ones.
OrderEntry* Make(uint32_t type) {
  OrderEntry* o = GS_OrderProcessor::Instance()->CreateOrder(type);
  o->SetType(type);
  o->SetRate(200);
  o->SetCallbackCProc(kCProcEndCombatSignal);
  o->GetCallback()->SetGPLProc("Gamble");
  if (auto* c = dynamic_cast<OrderFollowClone*>(o)) {
    c->SetTargetID(7);
    netVec3 at;
    at.x.v = 0x38000, at.y.v = 0x50000;
    c->SetPos(at);
    c->SetImgType(0x40), c->SetDir(12), c->SetFrame(3);
  }
  if (auto* s = dynamic_cast<GSOrderCombatSignal*>(o)) s->SetStart(0), s->SetEnd(20), s->SetCounter(5);
  if (auto* m = dynamic_cast<OrderMove*>(o)) m->_targetID = 3, m->_dst.x.v = 0x38000;
  if (auto* m = dynamic_cast<OrderMoveMissile*>(o)) m->_actorID = 1, m->_targetOffset.z.v = 0x18000;
  return o;
}

void Save(const std::string& path, GSOrderStack& stack) {
  std::ostringstream bytes;
  {
    obstream out(bytes);  // flushed when it goes
    stack.Write(out);
  }
  std::ofstream(path, std::ios::binary) << bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  // Must come before the first Make, which asks GS_OrderProcessor::Instance() for its orders.
  GSFuzzInstallProcessor();
  GSOrderStack all(nullptr);
  for (uint32_t type : kGSFuzzOrderTypes) {
    GSOrderStack one(nullptr);
    one.AddOrder(Make(type));
    Save(folder + "/" + std::to_string(type) + ".gsord", one);
    // A second order is made because the first already belongs to the stack named one, which ends
    // with this round while all lives on until after the loop.
    all.AddOrder(Make(type));
  }
  Save(folder + "/all.gsord", all);
  return 0;
}
