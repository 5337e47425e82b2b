#pragma once
// A concrete terrain map for the tests (the view-dependent smoothing is the
// isometric map's) and the level's default light.

#include "map_support.h"
#include "zv3dview.h"

class TestMap : public Map {
 public:
  using Map::Map;
  using Map::SmoothMap;
  void SmoothMap(const LongPoint&, ZVLRect*, bool) override {}
};

inline zvFixed Fixed(double v) {
  zvFixed f;
  f = v;
  return f;
}

// As the level sets it up: vector (0.9, 0.9, 1.0), contrast 1.5, ambient 0.4.
inline GLLight DefaultLight() {
  GLLight light{};
  const point3d v{0.9f, 0.9f, 1.0f};
  GLLight_Init(&light, &v, 1.5f, 0.4f);
  return light;
}
