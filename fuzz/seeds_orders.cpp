// Writes seeds for fuzz_orders: unit order blocks ("UORD") written by
// Order_Stacks_Serialize from a level holding units 1 to 4 as the target's
// level does: one seed per order kind (on stack 1) and one with every kind
// spread over the three stacks of several units.
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bareunit.h"
#include "bstream.h"
#include "ge_iotranslator.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "order_missile.h"
#include "levelblock_fuzz_common.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kTag = ZVMakeID("UORD");

void Save(const std::string& path, GE_Level& level) {
  SaveLevelBlock(path, kTag, Order_Stacks_Serialize, Unit_Orders_Engine_Serialize, level);
}

// Creates an order of the given kind, sets the fields shared by all kinds, then lets the dynamic
// casts find which further fields exist. The tests are not exclusive: an order whose class derives
// from another tested class passes through both blocks, and the later one overwrites what they
// share. An order that matches no test keeps just the common fields.
OrderEntry* Make(uint32_t type) {
  OrderEntry* o = GE_OrderProcessor::Instance()->CreateOrder(type);
  o->SetType(type);
  o->SetRate(100);
  o->SetCallbackCProc(0x1005);
  o->GetCallback()->SetGPLProc("Finished");
  // The assignments are joined by commas so that the one unbraced if guards them all. As separate
  // statements, the later ones would fall outside the test.
  if (auto* a = dynamic_cast<OrderAnimate*>(o)) a->_what = 0x150, a->_frame = 1, a->_counter = 1;
  if (auto* a = dynamic_cast<OrderAction*>(o)) a->_actionID = ZVMakeID("ATCK"), a->_targetID = 2;
  if (auto* a = dynamic_cast<OrderInitAction*>(o)) a->_actionID = ZVMakeID("ATCK"), a->_loc = {40, 80};
  if (auto* c = dynamic_cast<OrderCounter*>(o)) c->_start = 1, c->_end = 5, c->_loopCounter = 2;
  if (auto* f = dynamic_cast<OrderFade*>(o)) f->_transparency = 4;
  if (auto* m = dynamic_cast<OrderMovePath*>(o)) {
    // The maximum of 10 is set before _path is indexed. Four points, (2, 3) to (5, 6), are then
    // filled in, and _length must agree with that number. The current _index, 1, lies within them.
    m->SetMaxPathLength(10);
    m->_dst = {300, 200};
    m->_targetID = 3;
    m->_index = 1;
    for (int32_t i = 0; i < 4; ++i) m->_path[static_cast<size_t>(i)] = {2 + i, 3 + i};
    m->_length = 4;
  }
  if (auto* f = dynamic_cast<OrderFollowPath*>(o)) {
    // The way points are (0, 64), (32, 96) and (64, 128), and _index 1 selects the middle one.
    for (int32_t i = 0; i < 3; ++i) f->AddWayPt({32 * i, 64 + 32 * i});
    f->_index = 1;
    f->_info = OrderFollowPath::kLoop;
  }
  if (auto* f = dynamic_cast<OrderFollowUnit*>(o)) {
    f->_targetID = 4;
    f->_maxDistance = 4;
    f->_actionID = ZVMakeID("ATCK");
    f->_followCallback.cProcID = kCProcFollowUnitAction;
  }
  if (auto* m = dynamic_cast<OrderMove*>(o)) {
    m->_info = 0x4000, m->_targetID = 3, m->_dst.x.v = 0x38000, m->_dst.y.v = 0x50000, m->_move_step.v = 0x7800;
  }
  if (auto* m = dynamic_cast<OrderMoveMissile*>(o)) {
    m->_info = OrderMoveMissile::kCheckEveryStep, m->_missileCallback.cProcID = kCProcCheckMissile;
    m->_actorID = 1, m->_targetOffset.z.v = 0x18000;
  }
  if (auto* p = dynamic_cast<OrderPhysicsMissile*>(o)) {
    p->_pos.x.v = 0x20000, p->_vel.x.v = 0x9000, p->_vel.z.v = 0x20000, p->_acc.z.v = -0x4000;
    p->_info = 1, p->_dst.x.v = 0xA0000, p->_actorID = 1;
  }
  if (auto* t = dynamic_cast<OrderTurn*>(o)) t->_final_dir = 30, t->_turn_step = 2, t->_actionID = ZVMakeID("ATCK");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  GE_Level level(16 * 16, 16 * 16, 0, nullptr);
  level.InitObjectLists();
  // Four units are enough for the target ids 2, 3 and 4 that Make puts into orders.
  const std::vector<GenUnit*> units = AttachBareUnits(level, 4);
  const std::pair<const char*, uint32_t> kinds[] = {
      {"wait", kOrderWait},       {"action", kOrderAction},     {"animate", kOrderAnimate},
      {"die", kOrderDie},         {"initaction", kOrderInitAction}, {"counter", kOrderCounter},
      {"extended", kOrderAnimateExtended}, {"fade", kOrderFade},
      {"movepath", kOrderMovePath},     {"followpath", kOrderFollowPath}, {"followunit", kOrderFollowUnit},
      {"move", kOrderMove},       {"turn", kOrderTurn},
      {"movemissile", kOrderMoveMissile}, {"physicsmissile", kOrderPhysicsMissile},
  };
  for (const auto& [name, type] : kinds) {
    units[1]->AddOrder(1, Make(type));
    Save(folder + "/" + name + ".uord", level);
    // Clearing the stack after each save keeps the next file to a single kind. It also leaves the
    // level without these orders before the mixed seed is built.
    units[1]->RemoveOrderStack(1);
  }
  int32_t n = 0;
  for (const auto& [name, type] : kinds) {
    (void)name;
    // Since 4 and 3 share no factor, the first twelve orders each get a different pair of unit and
    // stack: n = 5 goes to units[1], stack 2. The last three of the fifteen kinds start the cycle
    // again, so n = 13 joins n = 1 on units[1], stack 1.
    units[n % 4]->AddOrder(n % 3, Make(type));
    ++n;
  }
  Save(folder + "/all.uord", level);
  return 0;
}
