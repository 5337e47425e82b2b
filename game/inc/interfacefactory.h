#pragma once
// The one place that knows which concrete class stands behind each of the
// interface's abstractions. For now it makes the name generators; the
// dialog controllers, the dialog view manager and the keyboard controller
// join it with the interface.
//
// One static instance without fields; game logic thread only.

#include <cstdint>
#include <functional>
#include <utility>

class DialogController;
class DialogView;
class GenUnit;
class KeyboardControllerIMP;
class NameGeneratorIMP;

class InterfaceFactory {
 public:
  static InterfaceFactory* Instance();

  // A new generator over one to four string tables and a start value, the
  // arguments passed on unchanged; the caller owns it.
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, uint32_t table3,
                                      int32_t seed);

  // The controller for a dialog identifier over its view; the caller owns
  // it. Until the interface's controllers land, the maker tests install
  // decides (none installed: a plain DialogController for any identifier).
  // A keyboard controller with an empty hot-key map; the caller owns it.
  KeyboardControllerIMP* MakeKeyboardController();

  DialogController* MakeDialogController(uint32_t dialogID, DialogView* view, GenUnit* unit, uint32_t extra);
  using DialogControllerMaker = std::function<DialogController*(uint32_t, DialogView*, GenUnit*, uint32_t)>;
  void SetDialogControllerMaker(DialogControllerMaker maker) { mControllerMaker = std::move(maker); }

 private:
  InterfaceFactory() = default;
  DialogControllerMaker mControllerMaker;
};
