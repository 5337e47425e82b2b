#include "unitlistcontrollers.h"

#include "dialogview.h"

int32_t Base_UnitListController::_displayFlags = 0;
int32_t Base_UnitListController::_heroSortType = 0;
int32_t Base_UnitListController::_henchmenSortType = 0;
int32_t Base_UnitListController::_buildingsSortType = 0;
int32_t GraveyardListController::_displayFlags = 0;
Base_UnitListController* sgUnitListController = nullptr;
int32_t sgUnitListRefreshing = 0;

int32_t UnitListData::GetListType() const { return 0; }
int32_t UnitListData::GetListClass() const { return 0; }
bool UnitListData::operator<(const UnitListData&) const { return false; }

void Base_UnitListController::SetDisplayFlags(int32_t bits, bool on) {
  _displayFlags = on ? _displayFlags | bits : _displayFlags & ~bits;
}
void GraveyardListController::SetDisplayFlags(int32_t bits, bool on) {
  _displayFlags = on ? _displayFlags | bits : _displayFlags & ~bits;
}

Base_UnitListController::Base_UnitListController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {}
Base_UnitListController::~Base_UnitListController() = default;
void Base_UnitListController::Init() {}
int32_t Base_UnitListController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  return StatsWindowController::GetTooltip(item, subItem, text);
}
int32_t Base_UnitListController::ButtonPressed(int32_t) { return 0; }
void Base_UnitListController::UpdateInterface(uint32_t, int32_t, uint32_t, uint32_t) {}
void Base_UnitListController::RefreshUnitList() {}
void Base_UnitListController::RefreshListButtons() {}
int32_t Base_UnitListController::DrawSubItem(int32_t, const ZVLRect&) { return 1; }
void Base_UnitListController::Insert(GenUnit*) {}
int32_t Base_UnitListController::UnitList_ProcessWindowEvent(ZVDialogItem*, int32_t, int32_t, uintptr_t) { return 0; }
GenUnit* Base_UnitListController::SelectedUnit() { return nullptr; }

HenchmenListController::HenchmenListController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra) {}
HenchmenListController::~HenchmenListController() = default;
void HenchmenListController::Init() {}
int32_t HenchmenListController::ButtonPressed(int32_t) { return 0; }
void HenchmenListController::ObjectChanged(uint32_t, int32_t, uint32_t, uint32_t) {}
void HenchmenListController::UpdateInterface(uint32_t, int32_t, uint32_t, uint32_t) {}
void HenchmenListController::RefreshChildList() {}

GraveyardListController::GraveyardListController(DialogView* view, GenUnit* unit, uint32_t extra)
    : Base_UnitListController(view, unit, extra) {}
GraveyardListController::~GraveyardListController() = default;
void GraveyardListController::Init() {}
int32_t GraveyardListController::ButtonPressed(int32_t) { return 0; }
void GraveyardListController::RefreshUnitList() {}
