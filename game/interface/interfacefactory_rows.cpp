// The controller table: every dialog identifier with the controller class
// behind it. A new panel adds its row here; the order does not matter.
#include "dialogview.h"
#include "interfacefactory.h"
#include "optionmenucontrollers.h"
#include "zvfourcc.h"

std::span<const InterfaceFactory::DialogControllerRow> GS_DialogControllerRows() {
  static const InterfaceFactory::DialogControllerRow rows[] = {
      {ZVMakeID("KQMK"), GS_MakeUnitController<MainFrameController>},
      {ZVMakeID("KQ36"), GS_MakeUnitController<OptionMenuController>},
      {ZVMakeID("KQ37"), GS_MakeUnitController<Option2MenuController>},
      {ZVMakeID("KQ88"), GS_MakeUnitController<Option3MenuController>},
      {ZVMakeID("KQd5"), GS_MakeUnitController<Option4MenuController>},
  };
  return rows;
}
