#pragma once
// ZV3D_SplineManager: makes splines from the "Z3SP" resources of the open
// resource libraries. Stateless; one instance, made on first use.
//
// Ownership: every spline it answers is new and belongs to the caller. The
// instance belongs to the class (SetInstance, Release). Game thread only.

#include <cstdint>

class ZV3D_Spline;

class ZV3D_SplineManager {
 public:
  ZV3D_SplineManager() = default;
  virtual ~ZV3D_SplineManager() = default;
  ZV3D_SplineManager(const ZV3D_SplineManager&) = delete;
  ZV3D_SplineManager& operator=(const ZV3D_SplineManager&) = delete;

  static ZV3D_SplineManager* Instance();
  // Deletes the current instance and installs the given one (or none).
  static void SetInstance(ZV3D_SplineManager* manager);
  static void Release() { SetInstance(nullptr); }

  // Always a new spline: empty for identifier 0 or a resource that no open
  // library has, else read from the resource (as far as it could be read).
  // The stream the resource manager gives is closed before answering.
  virtual ZV3D_Spline* GetSpline(uint32_t id);
};
