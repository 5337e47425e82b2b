/*
 * Keeps the one process-wide unit access: an installed object, which this code owns, or a static
 * fallback that finds nothing.
 */
#include "zvunitaccess.h"

namespace {

// Answers as a library without an engine: no levels, no units.
class NoEngineUnitAccess final : public ZVUnitAccess {
 public:
  GE_Level* GetLevel(const GenUnit*) const override { return nullptr; }
  uint32_t GetUniqueID(const GenUnit*) const override { return 0; }
  netVec3 GetPos(const GenUnit*) const override { return netVec3(); }
  GenUnit* FindUnitID(GE_Level*, uint32_t) const override { return nullptr; }
};

NoEngineUnitAccess gNoEngine;
ZVUnitAccess* gInstalled = nullptr;

}  // namespace

ZVUnitAccess* ZVUnitAccess::Instance() { return gInstalled ? gInstalled : &gNoEngine; }

void ZVUnitAccess::SetInstance(ZVUnitAccess* access) {
  // Reinstalling the current object must return here, or the delete below would leave gInstalled
  // dangling.
  if (access == gInstalled) return;
  delete gInstalled;
  gInstalled = access;
}
