#pragma once
// A script-runtime host for tests: units are made-up addresses that are
// never followed, each with the agent identifier a test gives it and a
// table of attributes; unit types are a list of short names with their
// identifiers. Install it with GplHost::SetInstance (which then owns it).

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

  GenUnit* GetAgentUnit(int32_t agentID) const override {
    for (const auto& entry : agents)
      if (entry.second == agentID) return const_cast<GenUnit*>(entry.first);
    return nullptr;
  }
  int32_t GetAttribDef(GenUnit* unit, uint32_t attribute, int32_t defaultValue) const override {
    const auto it = attributes.find({unit, attribute});
    return it == attributes.end() ? defaultValue : it->second;
  }
  void AlterAttribute(GenUnit* unit, uint32_t attribute, int32_t value) override {
    attributes[{unit, attribute}] = value;
  }

  std::map<const GenUnit*, int32_t> agents;  // units with an agent
  std::map<std::pair<const GenUnit*, uint32_t>, int32_t> attributes;  // units' attributes
  std::vector<std::pair<std::string, uint32_t>> unitTypes;
};
