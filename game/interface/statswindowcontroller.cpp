#include "statswindowcontroller.h"

#include "dialogview.h"
#include "interfacefactory.h"

int32_t StatsWindowController::_ControllerRefCount = 0;

StatsWindowController::StatsWindowController(DialogView* view, GenUnit* unit, uint32_t extra)
    : DialogController(view, unit, extra) {}

StatsWindowController::~StatsWindowController() { TitleActivated(false); }

void StatsWindowController::Init() {}

int32_t StatsWindowController::ButtonPressed(int32_t) { return 0; }

int32_t StatsWindowController::UnitSelected(GenUnit*) { return 1; }

int32_t StatsWindowController::UnitDeselected(GenUnit*) { return 0; }

void StatsWindowController::ObjectChanged(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  DialogController::ObjectChanged(id, type, code, value);
}

void StatsWindowController::UpdateInterface(uint32_t, int32_t, uint32_t, uint32_t) {}
void StatsWindowController::RefreshRevenueField() {}
void StatsWindowController::RefreshTitleBar() {}
bool StatsWindowController::HasMembers() { return false; }
int32_t StatsWindowController::NumVisitors() { return 0; }
bool StatsWindowController::HasVisitors() { return false; }
void StatsWindowController::TitleActivated(bool) {}
void StatsWindowController::RefreshHPBar() {}
void StatsWindowController::RefreshPortrait() {}
void StatsWindowController::RefreshPlayerColorOverlay() {}

int32_t StatsWindowController::TitleBar_ProcessWindowEvent(ZVDialogItem*, int32_t, int32_t, uintptr_t) { return 0; }
int32_t StatsWindowController::Portrait_ProcessWindowEvent(ZVDialogItem*, int32_t, int32_t, uintptr_t) { return 0; }

bool StatsWindowController::IsRenaming() { return false; }
StatsWindowController* StatsWindowController::RenamingController() { return nullptr; }
uint32_t StatsWindowController::PortraitTarget() { return 0; }
void StatsWindowController::ResetSharedState() {}

CoverController::CoverController(DialogView* view, GenUnit* unit, uint32_t extra)
    : DialogController(view, unit, extra) {
  gpTheCoverDialog = view;
}

CoverController::~CoverController() { gpTheCoverDialog = nullptr; }

void CoverController::Init() {}
