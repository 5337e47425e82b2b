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
  return building == nullptr || OpenResearchTypes().count(building->GetDescID()) == 0;
}
