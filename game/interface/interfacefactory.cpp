// Stand-in until the interface lands: the name generators are real, each
// call is logged (GS_SeamCallLog) with the number of tables.
#include "interfacefactory.h"

#include "dialogview.h"
#include "gs_seamlog.h"
#include "keyboardcontroller.h"
#include "namegeneratorimp.h"
#include "zvfourcc.h"

InterfaceFactory* InterfaceFactory::Instance() {
  static InterfaceFactory factory;
  return &factory;
}

NameGeneratorIMP* InterfaceFactory::MakeNameGenerator(uint32_t table0, int32_t seed) {
  GS_LogSeamCall("MakeNameGenerator 1");
  return new NameGeneratorIMP(table0, seed);
}

NameGeneratorIMP* InterfaceFactory::MakeNameGenerator(uint32_t table0, uint32_t table1, int32_t seed) {
  GS_LogSeamCall("MakeNameGenerator 2");
  return new NameGeneratorIMP(table0, table1, seed);
}

NameGeneratorIMP* InterfaceFactory::MakeNameGenerator(uint32_t table0, uint32_t table1, uint32_t table2,
                                                      int32_t seed) {
  GS_LogSeamCall("MakeNameGenerator 3");
  return new NameGeneratorIMP(table0, table1, table2, seed);
}

NameGeneratorIMP* InterfaceFactory::MakeNameGenerator(uint32_t table0, uint32_t table1, uint32_t table2,
                                                      uint32_t table3, int32_t seed) {
  GS_LogSeamCall("MakeNameGenerator 4");
  return new NameGeneratorIMP(table0, table1, table2, table3, seed);
}

KeyboardControllerIMP* InterfaceFactory::MakeKeyboardController() { return new KeyboardControllerIMP; }

DialogController* InterfaceFactory::MakeDialogController(uint32_t dialogID, DialogView* view, GenUnit* unit,
                                                         uint32_t extra) {
  GS_LogSeamCall("MakeDialogController");
  if (mControllerMaker) return mControllerMaker(dialogID, view, unit, extra);
  if (dialogID == ZVMakeID("KQMK")) return new MainFrameController(view, unit, extra);
  return new DialogController(view, unit, extra);
}
