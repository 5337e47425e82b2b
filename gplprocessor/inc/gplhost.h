#pragma once
// GplHost: what the script runtime asks of the engine. The runtime links
// the core library only and never includes the engine; the engine installs
// its own host at start-up (SetInstance) and tests install fakes. Until one
// is installed, a host without an engine answers: no unit has an agent, no
// unit type is known, there is no game-data tree.
//
// Asked here: a unit's script (agent) identifier, for call arguments that
// name a unit; the unit types by short name, for named constants of
// compiled scripts; an agent's unit and a unit's attributes, for the
// interpreter's inline attribute kinds; the root of the engine's XML
// game-data tree, for the profiler's clearing. Units are the engine's GenUnit
// objects; the runtime only passes their addresses back to the host.
//
// Ownership: the installed host belongs to this singleton; SetInstance
// deletes the host it replaces. The game's logic thread only.

#include <cstdint>

#include "zvstring.h"

class GenUnit;  // the engine's unit
namespace ZvXml {
class Element;
}

// What the runtime reads of a unit's description record.
struct GplUnitDescription {
  uint32_t identifier = 0;   // the description's four-character identifier
  int32_t subtype = 0;
  uint32_t engineFlags = 0;  // the flag word of its engine part
  ZVString shortName;        // empty when it has none
};

class GplHost {
 public:
  GplHost() = default;
  virtual ~GplHost() = default;
  GplHost(const GplHost&) = delete;
  GplHost& operator=(const GplHost&) = delete;

  // The script identifier of the unit's agent; 0 when it has none. The unit
  // is not null.
  virtual int32_t GetAgentID(const GenUnit* unit) const = 0;
  // Stores the agent identifier in the unit (GenUnit::SetAgentID).
  virtual void SetAgentID(GenUnit* unit, int32_t agentID) = 0;
  // The unit's kind (0 building, 1 vehicle, ...) and its identifier.
  virtual int32_t GetUnitKind(const GenUnit* unit) const = 0;
  virtual uint32_t GetUnitID(const GenUnit* unit) const = 0;
  // The unit's description record; false when none is attached.
  virtual bool GetUnitDescription(const GenUnit* unit, GplUnitDescription& description) const = 0;
  // The unit of that identifier in the run-time data's server level
  // (GE_Level::FindUnitID); null when there is no run-time data or level,
  // for 0, or when the level does not hold it.
  virtual GenUnit* FindUnitID(uint32_t unitID) const = 0;
  // While the unit type descriptions are loaded: the identifier of the
  // first unit type whose short name equals the name, compared without
  // case. False when there is none or no descriptions are loaded.
  virtual bool FindUnitType(const ZVString& shortName, uint32_t& identifier) const = 0;
  // A unit attribute: its value, or the default when the unit has none
  // (GenUnit::GetAttribDef); and storing a value under the identifier
  // (GenUnit::AlterAttribute). The unit is not null.
  virtual int32_t GetAttribDef(GenUnit* unit, uint32_t attribute, int32_t defaultValue) const = 0;
  virtual void AlterAttribute(GenUnit* unit, uint32_t attribute, int32_t value) = 0;
  // The root of the XML game-data tree (the host keeps it); null when
  // there is none, as for a host without an engine.
  virtual ZvXml::Element* GetGameDataTreeRoot() const { return nullptr; }

  // The installed host, or the host without an engine.
  static GplHost* Instance();
  // Deletes the installed host and installs the given one (nullptr: back to
  // the host without an engine).
  static void SetInstance(GplHost* host);
};
