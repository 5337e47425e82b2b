#pragma once
// GE_GplHost: the engine's answer to what the script runtime asks of units
// (gplhost.h): agents through the unit's agent attribute, kinds,
// identifiers and description records of GenUnit, units by identifier on
// the server level, unit types by short name through gpUnitTypeList, unit
// attributes, and the root of the game-data tree (GetXMLGameDataTreeRoot).
// The engine installs it at start-up (GE_GplHost_Install). The server
// level is the run-time data's; without run-time data, the one given to
// SetServerLevel.
//
// Ownership: the installed host belongs to GplHost; the server level is
// not owned. The game's logic thread only.

#include "gplhost.h"

class GE_Level;

class GE_GplHost : public GplHost {
 public:
  int32_t GetAgentID(const GenUnit* unit) const override;
  void SetAgentID(GenUnit* unit, int32_t agentID) override;
  int32_t GetUnitKind(const GenUnit* unit) const override;
  uint32_t GetUnitID(const GenUnit* unit) const override;
  bool GetUnitDescription(const GenUnit* unit, GplUnitDescription& description) const override;
  GenUnit* FindUnitID(uint32_t unitID) const override;
  bool FindUnitType(const ZVString& shortName, uint32_t& identifier) const override;
  int32_t GetAttribDef(GenUnit* unit, uint32_t attribute, int32_t defaultValue) const override;
  void AlterAttribute(GenUnit* unit, uint32_t attribute, int32_t value) override;
  ZvXml::Element* GetGameDataTreeRoot() const override;

  // The level FindUnitID looks in (null: none).
  static void SetServerLevel(GE_Level* level) { sServerLevel = level; }
  static GE_Level* GetServerLevel() { return sServerLevel; }

 private:
  static inline GE_Level* sServerLevel = nullptr;
};

// Installs a new engine host (GplHost::SetInstance).
void GE_GplHost_Install();
