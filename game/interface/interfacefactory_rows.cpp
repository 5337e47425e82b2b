// The controller table: every dialog identifier with the controller class
// behind it. A new panel adds its row here; the order does not matter.
#include "dialogview.h"
#include "gs_messagefeed.h"
#include "interfacefactory.h"
#include "zvfourcc.h"

std::span<const InterfaceFactory::DialogControllerRow> GS_DialogControllerRows() {
  static const InterfaceFactory::DialogControllerRow rows[] = {
      {ZVMakeID("KQMK"), GS_MakeUnitController<MainFrameController>},
      {ZVMakeID("KQ75"), GS_MakeUnitController<MessageDisplayController>},
  };
  return rows;
}
