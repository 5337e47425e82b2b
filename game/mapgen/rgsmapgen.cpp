// Generation of a level from a mission template: the charts in order, then
// the filling (players, off-map lairs, textures, map objects, units).

#include "rgsmissiontemplate.h"

GS_Level* RGSMissionTemplate::GenerateRandomMap() { return nullptr; }
void RGSMissionTemplate::FillLevel() {}
void RGSMissionTemplate::ProcessPlayers() {}
void RGSMissionTemplate::ProcessOffMapLairs() {}
void RGSMissionTemplate::ProcessMap() {}
void RGSMissionTemplate::ProcessSurfaceAndMapObjects() {}
void RGSMissionTemplate::ProcessUnits() {}
ZVPoint RGSMissionTemplate::TweakPos(const ZVPoint& p) { return p; }
void RGSMissionTemplate::SetupGeneratedUnit(GenUnit*, uint32_t, int32_t) {}
