// The engine's host of the script runtime.

#include "ge_gplhost.h"

#include "gamedesc.h"
#include "ge_datapaths.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "zvxml.h"

// Answers the script runtime's questions about units, unit types and the level by forwarding them
// to the engine's own objects. Calls that take a unit dereference it unchecked, so the caller must
// pass a real one; the lookups report a miss through null or false. GE_GplHost_Install makes an
// instance the runtime's host.
int32_t GE_GplHost::GetAgentID(const GenUnit* unit) const { return unit->GetAgentID(); }

void GE_GplHost::SetAgentID(GenUnit* unit, int32_t agentID) { unit->SetAgentID(agentID); }

int32_t GE_GplHost::GetUnitKind(const GenUnit* unit) const { return unit->GetType(); }

uint32_t GE_GplHost::GetUnitID(const GenUnit* unit) const { return unit->GetID(); }

bool GE_GplHost::GetUnitDescription(const GenUnit* unit, GplUnitDescription& description) const {
  const GameDescData* desc = unit->GetDescPtr();
  // Leaves before the first write, so on false the caller's description is as it was.
  if (desc == nullptr) return false;
  description.identifier = desc->GetID();
  description.subtype = desc->GetSubType();
  const CommonUnitDesc_Engine* e = unit->GetEngineDescPtr();
  // A description without an engine part still counts as described; its flags read as 0.
  description.engineFlags = e ? e->mEngineFlags : 0;
  description.shortName = desc->GetShortNameString();
  return true;
}

GenUnit* GE_GplHost::FindUnitID(uint32_t unitID) const {
  // The static level serves only while there is no runtime data. Runtime data whose server level
  // is null gives null, with no second try.
  GE_Level* level = gpRuntimeData ? gpRuntimeData->GetServerLevel() : sServerLevel;
  return level ? level->FindUnitID(unitID) : nullptr;
}

bool GE_GplHost::FindUnitType(const ZVString& shortName, uint32_t& identifier) const {
  // Short names of unit types are 8-bit text; a wide name matches none.
  if (gpUnitTypeList == nullptr || shortName.isWide()) return false;
  const GameDescData* desc = gpUnitTypeList->FindName(shortName.data());
  if (desc == nullptr) return false;
  // Written on a match only; a failed lookup leaves the caller's identifier alone.
  identifier = desc->GetID();
  return true;
}

int32_t GE_GplHost::GetAttribDef(GenUnit* unit, uint32_t attribute, int32_t defaultValue) const {
  return unit->GetAttribDef(attribute, defaultValue);
}

void GE_GplHost::AlterAttribute(GenUnit* unit, uint32_t attribute, int32_t value) {
  unit->AlterAttribute(attribute, value);
}

ZvXml::Element* GE_GplHost::GetGameDataTreeRoot() const { return GetXMLGameDataTreeRoot(); }

void GE_GplHost_Install() { GplHost::SetInstance(new GE_GplHost); }
