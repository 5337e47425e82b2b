#pragma once
// Writes "Z3SP" spline records of every version a reader meets, from a
// spline's own values: version 9 through ZV3D_Spline::Serialize (with the
// two trailing transforms that writer leaves out, when asked), versions 5
// to 8 field by field in their own layouts. Header only, for tests and
// seed writers alike.

#include <cstdint>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gm/gmMat3.h"
#include "zv3dspline.h"

// What the older layouts carry besides the spline's values.
struct ZVTestSplineExtras {
  gmVector3 firstOffset;   // version 8
  gmVector3 secondOffset;  // versions 5 to 8
  float tolerance = 0.25f; // version 5
  bool trailingTransforms = false;  // version 9
};

inline std::string ZVTestSplineRecord(const ZV3D_Spline& s, int32_t version, const ZVTestSplineExtras& x = {}) {
  std::ostringstream os;
  obstream out(os);
  if (version == 9) {
    s.Serialize(out);
    if (x.trailingTransforms) {
      for (int i = 0; i < 2; ++i) {
        (gmMatrix3::identity() * 3.0f).Serialize(out);
        gmVector3(7, 7, 7).Serialize(out);
      }
    }
    return os.str();
  }
  out.WriteLONG(ZV3D_Spline::kRecordTag);
  out.WriteLONG(version);
  out.WriteLONG(s.GetFlags());
  s.GetBasis().Serialize(out);
  s.SerializeControlPoints(out);
  s.SerializeKnots(out);
  s.SerializeSegments(out);
  if (version == 6) out.WriteFLOAT(12345.0f);  // a float nobody reads
  if (version == 5) out.WriteFLOAT(x.tolerance);
  out.WriteFLOAT(s.GetTotalLength());
  out.WriteFLOAT(s.GetDuration());
  out.WriteLONG(s.GetCachedSegment());
  if (version == 8) x.firstOffset.Serialize(out);
  if (version == 7 || version == 8) x.secondOffset.Serialize(out);
  s.GetGeometry().Serialize(out);
  s.GetCoefficients().Serialize(out);
  if (version == 6)
    for (int i = 0; i < 3; ++i) gmVector3(99, 99, 99).Serialize(out);  // ignored
  if (version != 5)
    for (int i = 0; i < 5; ++i) out.WriteFLOAT(s.GetIntegrand()[i]);
  if (version == 5 || version == 6) x.secondOffset.Serialize(out);
  return os.str();
}
