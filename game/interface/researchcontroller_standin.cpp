/*
 * Answers research queries from two function-local containers that start empty and are filled
 * through the references their accessors return.
 */
#include <string>

#include "ge_unit.h"
#include "gs_seamlog.h"
#include "researchcontroller.h"

std::set<uint32_t>& ResearchController::OpenResearchTypes() {
  static std::set<uint32_t> types;
  return types;
}

bool ResearchController::IsResearchCompleted(GenUnit* building, int32_t level) {
  GS_LogSeamCall("ResearchController::IsResearchCompleted " + std::to_string(level));
  // A type missing from the set counts as finished. The level is logged but does not affect the
  // answer.
  return building == nullptr || OpenResearchTypes().count(building->GetDescID()) == 0;
}

std::map<uint32_t, RESEARCH_ENTRY>& ResearchController::ResearchTable() {
  static std::map<uint32_t, RESEARCH_ENTRY> table;
  return table;
}

RESEARCH_ENTRY* ResearchController::GetResearchEntry(uint32_t item) {
  auto found = ResearchTable().find(item);
  return found != ResearchTable().end() ? &found->second : nullptr;
}

int32_t FigureResearchCost(int32_t cost, GenUnit*) { return cost; }
