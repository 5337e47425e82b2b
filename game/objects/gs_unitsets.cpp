// Building display sets, speed-trail clone fades, the name label and the
// map reveal.

#include "gs_unit.h"
#include "gs_unitimg.h"

int32_t Bldg_UpdateImage(GenUnit*, bool) { return 0; }

bool RegiveAnimateOrder(GenUnit*, uint32_t) { return false; }

void GS_RevealMapCallbackProc(GenUnit*) {}

void GSUnit::ActionComplete(OrderEntry* order) { IsoGenUnit::ActionComplete(order); }

void GSUnit::SetCloneDrawEffect(GSUnit*, int32_t, int32_t) {}
void GSUnit::SetCloneDrawEffect() {}

void GSUnit::UpdateNameTextBox() {}
