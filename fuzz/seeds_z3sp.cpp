// Writes seeds for fuzz_z3sp: spline records of every version, from
// splines of no, one and several segments, open and closed, of each type,
// and a few cut short.
#include <cstdio>
#include <fstream>
#include <string>

#include "z3sp_writer.h"
#include "zv3dspline.h"

namespace {

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The segment count comes first because both loops take their bounds from the spline's own counts.
// Control point i is (i, i % 3, 0.1 * i * i), so point 4 is (4, 1, 1.6), which keeps neighbouring
// points distinct.
void Shape(ZV3D_Spline& s, int32_t segments, int32_t type, bool closed) {
  s.SetNumSegments(segments);
  s.SetSplineType(type);
  s.SetClosed(closed);
  for (int32_t i = 0; i < s.GetControlPointCount(); ++i)
    s.SetControlPoint(i, gmVector3(static_cast<float>(i), static_cast<float>(i % 3), static_cast<float>(i * i) * 0.1f));
  for (int32_t i = 0; i < s.GetKnotCount(); ++i) s.SetKnot(i, gmVector3(1, 1, 1));
  s.SetDuration(1.5f);
  s.CalculateSplineLength();
  s.GetInterpolatedPoint(0.6f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  const struct {
    int32_t segments, type;
    bool closed;
  } shapes[] = {{0, 4, false}, {1, 4, false}, {3, 4, true}, {2, 8, false}, {2, 16, true}, {1, 2, false}};
  int n = 0;
  for (const auto& c : shapes) {
    ZV3D_Spline s;
    Shape(s, c.segments, c.type, c.closed);
    ZVTestSplineExtras x;
    x.firstOffset = gmVector3(1, 2, 3);
    x.secondOffset = gmVector3(-4, 5, 6);
    for (int32_t version = 5; version <= 9; ++version) {
      const std::string bytes = ZVTestSplineRecord(s, version, x);
      Write(folder + "/v" + std::to_string(version) + "_" + std::to_string(n), bytes);
      // Shapes 1 and 5 have one segment, so this yields cut_1 and cut_5. A record of 150 bytes or
      // fewer would be written whole, since substr clamps the length.
      if (version == 9 && c.segments == 1) Write(folder + "/cut_" + std::to_string(n), bytes.substr(0, 150));
    }
    // Set after the version loop, so the v5 to v9 records are built without the flag; x is made
    // afresh for the next shape.
    x.trailingTransforms = true;
    Write(folder + "/trailing_" + std::to_string(n), ZVTestSplineRecord(s, 9, x));
    ++n;
  }
  return 0;
}
