// Each call of a maker is logged (GS_SeamCallLog): the name generators with
// their number of tables.
#include "interfacefactory.h"

#include "dialogview.h"
#include "dialogviewmanager.h"
#include "gs_seamlog.h"
#include "keyboardcontroller.h"
#include "namegeneratorimp.h"
#include "zverror.h"

// The MainFrameController constructor stores its view here, and its destructor clears the pointer
// only if it still names that same view. It can be null.
DialogView* gMainFrameDialogView = nullptr;
DialogView* gpTheCoverDialog = nullptr;

// The factory is built on the first call, and its constructor fills the controller table, so the
// table is complete before a caller gets the pointer.
InterfaceFactory* InterfaceFactory::Instance() {
  static InterfaceFactory factory;
  return &factory;
}

InterfaceFactory::InterfaceFactory() { RegisterDialogControllers(GS_DialogControllerRows()); }

// Each identifier may be registered once: emplace refuses a second row with the same key and the
// check then fails. The insertion is itself the checked expression.
void InterfaceFactory::RegisterDialogControllers(std::span<const DialogControllerRow> rows) {
  for (const DialogControllerRow& row : rows) ZV_CHECK(mControllerTable.emplace(row.dialogID, row.make).second);
}

// The number of arguments picks the overload, and the last one is the seed in each: three numbers
// mean two tables and a seed.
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

DialogViewManagerIMP* InterfaceFactory::MakeDialogViewManager() { return new SMenuManager; }

// An installed mControllerMaker answers yes for any identifier, matching its precedence over the
// table in MakeDialogController.
bool InterfaceFactory::HasDialogController(uint32_t dialogID) const {
  return mControllerMaker || mControllerTable.count(dialogID) != 0;
}

// Without mControllerMaker, an identifier that has no row fails the check, so HasDialogController
// is the way to ask beforehand.
DialogController* InterfaceFactory::MakeDialogController(uint32_t dialogID, DialogView* view, GenUnit* unit,
                                                         uint32_t extra) {
  GS_LogSeamCall("MakeDialogController");
  if (mControllerMaker) return mControllerMaker(dialogID, view, unit, extra);
  auto row = mControllerTable.find(dialogID);
  ZV_CHECK(row != mControllerTable.end());
  return row->second(view, unit, extra);
}
