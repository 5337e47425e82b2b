// "Z3SP" splines come from library files. The bytes become one "Z3SP"
// resource, read through the spline manager; whatever it gives must keep
// its float segment count equal to its segments, evaluate anywhere without
// a fault, and write a record that reads back to the same bytes.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz_home.h"
#include "bstream.h"
#include "zv3dspline.h"
#include "zv3dsplinemanager.h"
#include "zvfilesystem.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"

namespace {

void ShutDown() {
  ZVLibManager::SetInstance(nullptr);
}

// One scratch home folder for the whole run, removed when the fuzzer exits.
void SetUpOnce() {
  if (!FuzzMakeHome("fuzz_z3sp")) return;
  std::atexit(ShutDown);
}

std::string Bytes(const ZV3D_Spline& s) {
  std::ostringstream os;
  obstream out(os);
  if (s.Serialize(out) != 0) __builtin_trap();
  return os.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  SetUpOnce();
  ZVLibBuilder b;
  b.AddEntry(kZ3SPType, 1, "fuzz", data, size);
  b.AddEntry(kZ3SPType, 2, "next", std::string(32, '\x41'));  // bytes a short record could run into
  if (b.WriteFile("z3sp.vrk") != 0) return 0;
  ZVLibManager* m = ZVLibManager::Instance();
  ZVLibHeader* lib = m->AddLibrary("z3sp.vrk");
  if (!lib) return 0;
  std::unique_ptr<ZV3D_Spline> s(ZV3D_SplineManager::Instance()->GetSpline(1));
  m->RemoveLibrary(lib);

  const int32_t points = s->GetControlPointCount(), knots = s->GetKnotCount(), segments = s->GetSegmentCount();
  // Every list is weighed against the resource's own bytes, each on its
  // own: a knot or segment record whose version word is not 1 is read no
  // further, so the lists together may claim more than the record holds.
  const int64_t bytes = static_cast<int64_t>(size);
  if (int64_t{points} * 12 > bytes || int64_t{knots} * 20 > bytes || int64_t{segments} * 16 > bytes) __builtin_trap();
  if (s->GetSegmentCountF() != static_cast<float>(segments)) __builtin_trap();

  for (float t : {-1.0f, 0.0f, 0.3f, 0.5f, 0.999f, 1.0f, 2.0f, NAN}) {
    s->GetInterpolatedPoint(t);
    s->GetInterpolatedVelocity(t);
  }
  for (int32_t i = -1; i <= segments && i < 64; ++i) s->GetInterpolatedSegmentPoint(i, 0.5f);
  for (int32_t i = -1; i <= knots && i < 64; ++i) s->GetKnot(i);
  s->GetArcLength(0.0f, 1.0f);
  s->CalculateSplineLength();

  const std::string once = Bytes(*s);
  const int64_t expected = 12 + 64 + 4 + 12 * int64_t{points} + 4 + 20 * int64_t{knots} + 4 + 16 * int64_t{segments} + 4 +
                           12 + 128 + 20;
  if (static_cast<int64_t>(once.size()) != expected) __builtin_trap();
  ZVMemReadBuf buffer(once.data(), once.size());
  std::istream stream(&buffer);
  ibstream in(stream);
  ZV3D_Spline again;
  if (again.Unserialize(in) != 0) __builtin_trap();
  if (Bytes(again) != once) __builtin_trap();
  return 0;
}
