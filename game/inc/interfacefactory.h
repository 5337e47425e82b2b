#pragma once
// The one place that knows which concrete class stands behind each of the
// interface's abstractions: the controller of every dialog identifier (the
// controller table), the keyboard controller and the name generators.
//
// The controller table is made of rows, each a dialog identifier and how its
// controller is made; every panel adds its row to GS_DialogControllerRows.
// The factory registers the rows when it is first used.
//
// One static instance; game logic thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>

class DialogController;
class DialogView;
class DialogViewManagerIMP;
class GenUnit;
class KeyboardControllerIMP;
class NameGeneratorIMP;

class InterfaceFactory {
 public:
  // How a row makes its controller from the view, the unit (may be null)
  // and the extra value.
  using DialogControllerMake = DialogController* (*)(DialogView* view, GenUnit* unit, uint32_t extra);
  struct DialogControllerRow {
    uint32_t dialogID;
    DialogControllerMake make;
  };

  static InterfaceFactory* Instance();

  // A new generator over one to four string tables and a start value, the
  // arguments passed on unchanged; the caller owns it.
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, uint32_t table3,
                                      int32_t seed);

  // A keyboard controller with an empty hot-key map; the caller owns it.
  KeyboardControllerIMP* MakeKeyboardController();
  // The dialog view manager's implementation; the caller owns it.
  DialogViewManagerIMP* MakeDialogViewManager();

  // Whether the identifier has a row (any identifier while a test maker is
  // installed). Asked before a dialog is opened: a dialog without a
  // controller is never made.
  bool HasDialogController(uint32_t dialogID) const;
  // The controller of the identifier's row over its view; the caller owns
  // it. An identifier without a row is a fatal internal check.
  DialogController* MakeDialogController(uint32_t dialogID, DialogView* view, GenUnit* unit, uint32_t extra);

  // Tests: a maker that answers every identifier instead of the table
  // (null: the table again).
  using DialogControllerMaker = std::function<DialogController*(uint32_t, DialogView*, GenUnit*, uint32_t)>;
  void SetDialogControllerMaker(DialogControllerMaker maker) { mControllerMaker = std::move(maker); }

 private:
  InterfaceFactory();
  // Two rows for one identifier are a fatal internal check.
  void RegisterDialogControllers(std::span<const DialogControllerRow> rows);

  std::map<uint32_t, DialogControllerMake> mControllerTable;
  DialogControllerMaker mControllerMaker;
};

// The open cover dialog, or null; dialogs under it take no input.
extern DialogView* gpTheCoverDialog;

// The rows of the controller table (interfacefactory_rows.cpp).
std::span<const InterfaceFactory::DialogControllerRow> GS_DialogControllerRows();

// Row makers by the controller's constructor: the view only (the panel has
// no unit even when one is given), the view and the unit, or the view, the
// unit and the extra value.
template <class Controller>
DialogController* GS_MakeViewController(DialogView* view, GenUnit*, uint32_t) {
  return new Controller(view);
}
template <class Controller>
DialogController* GS_MakeUnitController(DialogView* view, GenUnit* unit, uint32_t) {
  return new Controller(view, unit);
}
template <class Controller>
DialogController* GS_MakeExtraController(DialogView* view, GenUnit* unit, uint32_t extra) {
  return new Controller(view, unit, extra);
}
