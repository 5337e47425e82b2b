// The clone order of speed trails and its give operation.

#include <fstream>

#include "bstream.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "gs_clonesignal.h"
#include "gs_orderstack.h"
#include "gs_unit.h"
#include "unitimg.h"
#include "zvcrc32.h"
#include "zverror.h"

namespace {

// Written ahead of the base order's data and mixed into the checksum, so changing it alters both.
constexpr int32_t kVersion = 1;
constexpr uint32_t kImagePart = 0;
constexpr int32_t kCloneStack = 1;

// Coordinates are 16.16 fixed point. The division truncates toward zero, so a raw -98304 (-1.5)
// gives -1, where a right shift would give -2.
int32_t Whole(zvFixed f) { return f.v / 65536; }
double Real(zvFixed f) { return f.v / 65536.0; }

}  // namespace

int32_t GS_OrderProcessor::GiveOrder_FollowClone(GenUnit* clone, GenUnit* target, int32_t rate, int32_t script) {
  if (clone == nullptr) return 0;
  auto* order = dynamic_cast<OrderFollowClone*>(clone->CreateOrder(kOrderFollowClone));
  if (order == nullptr) return 0;
  clone->ClearEventBodyOrders();
  order->SetType(kOrderFollowClone);
  order->AddInfoBits(kOrderRunAtOnce);
  order->GetCallback()->scriptID = static_cast<uint32_t>(script);
  order->SetRate(static_cast<uint32_t>(rate));
  // Recorded before the order is queued, so the first step already has a place and a picture to
  // apply.
  if (target != nullptr) order->TakeTargetState(target);
  clone->AddOrder(kCloneStack, order);
  return 1;
}

// Records where the target stands and how it is drawn at this moment. Process applies these values
// one step later, which is what makes the clone trail behind. A target without an image records
// zeros.
void OrderFollowClone::TakeTargetState(GenUnit* target) {
  _targetID = target->GetID();
  _oldPos = target->GetPos();
  UnitIMG* img = target->GetIMG();
  _oldSet = img ? img->GetDisplaySet(kImagePart) : 0;
  _oldDir = img ? img->GetFacingDir(kImagePart) : 0;
  _oldFrame = img ? img->GetFrame(kImagePart) : 0;
}

// Each step applies the state recorded by the step before, then records the target anew. Given at
// x 10 with the target at 14 and then 18 on the next steps, the clone is put at 10 and then at 14.
int32_t OrderFollowClone::Process(GenUnit* unit, OrderStack* stack, int32_t reason) {
  if (reason != kOrderReasonStep || unit == nullptr || stack == nullptr) return 1;
  GE_Level* level = unit->GetLevel();
  GenUnit* target = level ? level->FindUnitID(_targetID) : nullptr;
  auto* clone = dynamic_cast<GSUnit*>(unit);
  if (target != nullptr && clone != nullptr && target->GetDescID() != unit->GetDescID())
    clone->ChangeType(target->GetDescID(), false);
  if (clone != nullptr) clone->SetCloneDrawEffect();
  if (target == nullptr) {
    // No member may be touched after this call, hence the immediate return.
    stack->ClearOrder(this);  // deletes this order
    return 1;
  }
  unit->SetPos(_oldPos);
  if (UnitIMG* img = unit->GetIMG()) {
    img->SetDisplaySet(_oldSet, 0);
    img->SetFacingDir(kImagePart, _oldDir);
    img->SetFrame(kImagePart, _oldFrame);
    img->RecalcDisplayDir();
  }
  // Must follow the block above, because it overwrites the fields just applied. From here _oldPos
  // is the target's current position, so the comparison below finds a target that has not moved
  // since the last step.
  TakeTargetState(target);
  // Standing where its target stands it would only cover it.
  unit->Show(unit->GetPos() == _oldPos ? 0 : 1);
  SetupTimer();
  return 1;
}

// ---- stored form

int32_t OrderFollowClone::Read(ibstream& in) {
  // The fields must be read in exactly the order Write puts them out, version first and then the
  // base order.
  int32_t version = 0;
  if (int32_t e = in.ReadLONG(&version)) return e;
  if (int32_t e = OrderEntry::Read(in)) return e;
  in.ReadDWORD(&_info);
  in.ReadZVID(&_targetID);
  _oldPos.Unserialize(in);
  in.ReadZVID(&_oldSet);
  in.ReadLONG(&_oldDir);
  return in.ReadLONG(&_oldFrame);
}

int32_t OrderFollowClone::Write(obstream& out) {
  out.WriteLONG(kVersion);
  if (int32_t e = OrderEntry::Write(out)) return e;
  out.WriteDWORD(_info);
  out.WriteZVID(_targetID);
  _oldPos.Serialize(out);
  out.WriteZVID(_oldSet);
  out.WriteLONG(_oldDir);
  return out.WriteLONG(_oldFrame);
}

// Covers the same fields as the stored form. The position goes in as raw fixed-point words, so
// even a difference of 1/65536 changes the sum.
void OrderFollowClone::Checksum(ZVCRC32* crc) {
  OrderChecksumDWORD(crc, static_cast<uint32_t>(kVersion));
  OrderEntry::Checksum(crc);
  for (uint32_t w : {_info, _targetID, static_cast<uint32_t>(_oldPos.x.v), static_cast<uint32_t>(_oldPos.y.v),
                     static_cast<uint32_t>(_oldPos.z.v), _oldSet, static_cast<uint32_t>(_oldDir),
                     static_cast<uint32_t>(_oldFrame)})
    OrderChecksumDWORD(crc, w);
}

void OrderFollowClone::DumpData(uint32_t log) {
  const int l = static_cast<int>(log);
  OrderEntry::DumpData(log);
  WriteErrLog(l, "\r\nOrder Follow Clone");
  WriteErrLog(l, "\r\n _info: %d", static_cast<int32_t>(_info));
  WriteErrLog(l, "\r\n _targetID: %d", static_cast<int32_t>(_targetID));
  WriteErrLog(l, "\r\n _oldPos: (%f,%f,%f)", Real(_oldPos.x), Real(_oldPos.y), Real(_oldPos.z));
  WriteErrLog(l, "\r\n _oldSet: %d", static_cast<int32_t>(_oldSet));
  WriteErrLog(l, "\r\n _oldDir: %d", _oldDir);
  WriteErrLog(l, "\r\n _oldFrame: %d", _oldFrame);
}

// Positions lose their fraction here, while DumpData keeps it: a raw 98304 prints as 1 here and as
// 1.500000 there.
void OrderFollowClone::DebugOut(std::ofstream& out) {
  OrderEntry::DebugOut(out);
  out << "Order Follow Clone:\n"
      << "_info: " << _info << "\n"
      << "_targetID: " << _targetID << "\n"
      << "_oldPos: (" << Whole(_oldPos.x) << "," << Whole(_oldPos.y) << "," << Whole(_oldPos.z) << ")\n"
      << "_oldSet: " << _oldSet << "\n"
      << "_oldDir: " << _oldDir << "\n"
      << "_oldFrame: " << _oldFrame << "\n";
}
