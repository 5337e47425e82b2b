#pragma once
// GE_PathFinder: the path finder's settings, the expansion budget of one
// search (its horizon) and the path length after which a unit plans again.
// The INI keywords "PathHorizon" and "RepathLength" set them at start-up.
// The values are kept as given; the search applies its own limits where it
// uses them.
//
// One process-wide instance, made on first use (Instance) and deleted by
// SetInstance(nullptr). Game thread only.

#include <cstdint>

class GE_PathFinder {
 public:
  static constexpr int32_t kDefaultPathHorizon = 1024;
  static constexpr int32_t kDefaultPathLength = 10;

  static GE_PathFinder* Instance();
  // Deletes the current instance (if another) and installs this one.
  static void SetInstance(GE_PathFinder* finder);

  GE_PathFinder() = default;
  GE_PathFinder(const GE_PathFinder&) = delete;
  GE_PathFinder& operator=(const GE_PathFinder&) = delete;

  void SetPathHorizon(int32_t horizon) { mPathHorizon = horizon; }
  int32_t GetPathHorizon() const { return mPathHorizon; }
  void SetPathLength(int32_t length) { mPathLength = length; }
  int32_t GetPathLength() const { return mPathLength; }

 private:
  int32_t mPathHorizon = kDefaultPathHorizon;
  int32_t mPathLength = kDefaultPathLength;
};
