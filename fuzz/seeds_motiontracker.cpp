// Writes seeds for fuzz_motiontracker: tracker records written by the
// tracker itself (following a spline, a location, looking at a unit and a
// spline, half-way and finished) and the old one-word record.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gamesynctick.h"
#include "zv3dmotiontracker.h"
#include "zv3dspline.h"

namespace {

// Builds a spline on the heap and leaves it to the caller, which passes it straight to the tracker
// and never deletes it. The segment count must be set first, because the loop takes its bound from
// GetControlPointCount. The points zigzag: x is 0, 1, 2 and so on, while y alternates between 0
// and 1.
ZV3D_Spline* Path(int32_t segments, float seconds) {
  auto* s = new ZV3D_Spline;
  s->SetNumSegments(segments);
  for (int32_t i = 0; i < s->GetControlPointCount(); ++i)
    s->SetControlPoint(i, gmVector3(static_cast<float>(i), static_cast<float>(i % 2), 0.5f));
  s->SetBasePosition(gmVector3(10, 10, 0));
  s->SetTranslation(gmVector3(-1, 0, 0));
  s->SetDuration(seconds);
  return s;
}

void Write(const std::string& path, const ZV3D_MotionTracker& t) {
  std::ostringstream os;
  obstream out(os);
  t.Serialize(out);
  std::ofstream(path, std::ios::binary) << os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  using MT = ZV3D_MotionTracker;
  // Trackers here run against this global clock, so it is set before the first Start. Adding 750
  // reaches half of the 1.5 second path, and a further 1000 makes 1750, past its end.
  gGameSyncTick = 1000;
  {
    MT t;
    t.SetTargetSplinePath(MT::kFollow, Path(2, 1.5f));
    t.SetTargetLocation(MT::kLookAt, gmVector3(3, 3, 3));
    t.Start();
    Write(folder + "/spline_start", t);
    gGameSyncTick += 750;
    t.Update(nullptr);
    Write(folder + "/spline_half", t);
    gGameSyncTick += 1000;
    t.Update(nullptr);
    Write(folder + "/spline_done", t);
  }
  {
    MT t;
    t.SetTargetLocation(MT::kFollow, gmVector3(1, 2, 3));
    t.SetTracking(MT::kLookAt, MT::kTargetUnit);
    t.GetTarget(MT::kLookAt)->unitID = 42;
    t.Start();
    Write(folder + "/location_unit", t);
  }
  {
    MT t;
    t.SetTargetSplinePath(MT::kLookAt, Path(1, 0.5f));
    t.Start();
    Write(folder + "/look_spline", t);
  }
  // The length 4 is needed: without it the string would end at the first zero byte and hold one
  // byte, not four.
  std::ofstream(folder + "/version1", std::ios::binary) << std::string("\1\0\0\0", 4);
  return 0;
}
