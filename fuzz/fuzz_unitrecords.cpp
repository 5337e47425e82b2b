// The units' save records over arbitrary data: the first byte picks the
// mobile unit's record (even) or the building's (odd), the rest is the
// record's sub-block, header and data, as its reader is handed it. A record
// read without error must write and read back the same bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "blkheader.h"
#include "bstream.h"
#include "gs_unitkinds.h"
#include "zvfourcc.h"

namespace {

// 0 when the sub-block was read into the unit.
template <class Unit>
int32_t ReadRecord(Unit& unit, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  BLKHeaderEx header(in, 0, 0, 0, 0);
  if (int32_t e = header.Read()) return e;
  return unit.Unserialize(&header);
}

template <class Unit>
std::string Stored(Unit& unit) {
  std::ostringstream os;
  obstream out(os);
  BLKHeaderEx parent(out, ZVMakeID("UNIT"), 0, 0, 0);
  if (unit.Serialize(&parent) != 0 || parent.GetSubBlockCount() != 1) __builtin_trap();
  return os.str();
}

// A unit without a level ends in the engine's removal, which deletes it.
struct Removal {
  void operator()(IsoGenUnit* unit) const { unit->IsoGenUnit::Dealloc(); }
};

template <class Unit>
void RoundTrip(const std::string& bytes) {
  std::unique_ptr<Unit, Removal> unit(new Unit(nullptr, Unit::kKind));
  if (ReadRecord(*unit, bytes) != 0) return;
  const std::string first = Stored(*unit);
  std::unique_ptr<Unit, Removal> again(new Unit(nullptr, Unit::kKind));
  if (ReadRecord(*again, first) != 0 || Stored(*again) != first) __builtin_trap();
}

struct Vehicle : VehicleRec {
  static constexpr int32_t kKind = GEUNIT_KIND_VEHICLE;
  using VehicleRec::VehicleRec;
};
struct Building : BuildingRec {
  static constexpr int32_t kKind = GEUNIT_KIND_BUILDING;
  using BuildingRec::BuildingRec;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0)
    RoundTrip<Vehicle>(bytes);
  else
    RoundTrip<Building>(bytes);
  return 0;
}
