#pragma once
// A script-runtime host for tests: units are made-up addresses that are
// never followed, each with the agent identifier a test gives it (or
// SetAgentID stores), a table of attributes and, for units a test puts in
// the server level (units), a kind, an identifier and a description; unit
// types are a list of short names with their identifiers. Without a level
// (hasLevel false) no unit is found by identifier. The game-data tree is
// the one a test hands in (gameDataTree, not owned), none by default. Install it with
// GplHost::SetInstance (which then owns it).

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gplhost.h"
#include "zvstring.h"

class FakeGplHost : public GplHost {
 public:
  // The address of made-up unit n; only compared, never followed.
  static const GenUnit* Unit(int n) {
    return reinterpret_cast<const GenUnit*>(static_cast<uintptr_t>(0x1000 + 16 * n));
  }

  int32_t GetAgentID(const GenUnit* unit) const override {
    const auto it = agents.find(unit);
    return it == agents.end() ? 0 : it->second;
  }
  bool FindUnitType(const ZVString& shortName, uint32_t& identifier) const override {
    for (const auto& type : unitTypes) {
      if (ZVString(type.first.c_str()).compareTo(shortName, ZVString::ignoreCase) == 0) {
        identifier = type.second;
        return true;
      }
    }
    return false;
  }

  void SetAgentID(GenUnit* unit, int32_t agentID) override { agents[unit] = agentID; }
  int32_t GetUnitKind(const GenUnit* unit) const override {
    const auto it = units.find(unit);
    return it == units.end() ? 0 : it->second.kind;
  }
  uint32_t GetUnitID(const GenUnit* unit) const override {
    const auto it = units.find(unit);
    return it == units.end() ? 0 : it->second.id;
  }
  bool GetUnitDescription(const GenUnit* unit, GplUnitDescription& description) const override {
    const auto it = units.find(unit);
    if (it == units.end()) return false;
    description = it->second.description;
    return true;
  }
  GenUnit* FindUnitID(uint32_t unitID) const override {
    if (!hasLevel || unitID == 0) return nullptr;
    for (const auto& entry : units)
      if (entry.second.id == unitID) return const_cast<GenUnit*>(entry.first);
    return nullptr;
  }

  struct FakeUnit {
    int32_t kind = 1;
    uint32_t id = 0;
    GplUnitDescription description;
  };
  // Puts made-up unit n in the level: identifier n, the kind, a description
  // of the short name, subtype and engine flags.
  GenUnit* AddUnit(int n, const char* shortName, int32_t subtype = 2, int32_t kind = 1, uint32_t engineFlags = 0) {
    FakeUnit& u = units[Unit(n)];
    u.kind = kind;
    u.id = static_cast<uint32_t>(n);
    u.description.identifier = 0x54534554;  // "TEST"
    u.description.subtype = subtype;
    u.description.engineFlags = engineFlags;
    u.description.shortName = ZVString(shortName);
    return const_cast<GenUnit*>(Unit(n));
  }
  int32_t GetAttribDef(GenUnit* unit, uint32_t attribute, int32_t defaultValue) const override {
    const auto it = attributes.find({unit, attribute});
    return it == attributes.end() ? defaultValue : it->second;
  }
  void AlterAttribute(GenUnit* unit, uint32_t attribute, int32_t value) override {
    attributes[{unit, attribute}] = value;
  }
  ZvXml::Element* GetGameDataTreeRoot() const override { return gameDataTree; }

  std::map<const GenUnit*, int32_t> agents;  // units with an agent
  std::map<const GenUnit*, FakeUnit> units;  // units of the level
  bool hasLevel = true;                      // the run-time data has a server level
  std::map<std::pair<const GenUnit*, uint32_t>, int32_t> attributes;  // units' attributes
  std::vector<std::pair<std::string, uint32_t>> unitTypes;
  ZvXml::Element* gameDataTree = nullptr;  // the test's
};
