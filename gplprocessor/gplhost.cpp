#include "gplhost.h"

namespace {

// Answers as a runtime without an engine: no agents, no unit types, no
// level (so no units and no attributes).
class NoEngineHost final : public GplHost {
 public:
  int32_t GetAgentID(const GenUnit*) const override { return 0; }
  bool FindUnitType(const ZVString&, uint32_t&) const override { return false; }
  void SetAgentID(GenUnit*, int32_t) override {}
  int32_t GetUnitKind(const GenUnit*) const override { return 0; }
  uint32_t GetUnitID(const GenUnit*) const override { return 0; }
  bool GetUnitDescription(const GenUnit*, GplUnitDescription&) const override { return false; }
  GenUnit* FindUnitID(uint32_t) const override { return nullptr; }
  int32_t GetAttribDef(GenUnit*, uint32_t, int32_t defaultValue) const override { return defaultValue; }
  void AlterAttribute(GenUnit*, uint32_t, int32_t) override {}
};

NoEngineHost gNoEngine;
GplHost* gInstalled = nullptr;

}  // namespace

GplHost* GplHost::Instance() { return gInstalled ? gInstalled : &gNoEngine; }

void GplHost::SetInstance(GplHost* host) {
  if (host == gInstalled) return;
  delete gInstalled;
  gInstalled = host;
}
