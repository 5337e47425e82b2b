#pragma once
// What the view manager's tests share: the presses the game controller
// hands on to the dialogs' controllers, and a pixel as the darkening
// behind a modal view leaves it; a held press on a button.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "dclip.h"
#include "dialogcontroller.h"
#include "dialogview.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"

namespace viewtest {

// One press as a controller heard it: its view and the item.
struct Pressed {
  DialogView* view;
  int32_t item;
  bool operator==(const Pressed&) const = default;
  friend void PrintTo(const Pressed& p, std::ostream* out) { *out << "(view " << p.view << ", item " << p.item << ")"; }
};
// Where the controllers below record; null: nowhere.
inline std::vector<Pressed>* gPresses = nullptr;

// Records every press and keeps its dialog open.
class RecordingController : public DialogController {
 public:
  using DialogController::DialogController;
  int32_t ButtonPressed(int32_t item) override {
    if (gPresses != nullptr) gPresses->push_back({GetView(), item});
    return 0;
  }
};

// A 5-6-5 pixel darkened at the level with the rectangle effect, on a
// surface of its own (the blitters must be set up).
inline uint16_t Darkened(uint16_t pixel, uint32_t level) {
  ZVOffport one(1, 1, 3);
  std::memcpy(one.GetSurfacePtr(0, 0), &pixel, 2);
  ZVOffportManager::Push(&one);
  const ZVLRect r{0, 0, 1, 1};
  PushDClip();
  SetDClip(&r);
  DEffectRect(0, 0, 1, 1, level, 0, 1);  // kind 1: darken
  PopDClip();
  ZVOffportManager::Pop();
  uint16_t out = 0;
  std::memcpy(&out, one.GetSurfacePtr(0, 0), 2);
  return out;
}

// A held press on the view's button, as the toolkit repeats it.
inline void HoldOn(DialogView* v, int32_t item) {
  ZVDialogItem* button = v->FindID(item);
  ASSERT_NE(button, nullptr);
  ZVDialogPressInfo press;
  press.buttons = 1 | ZVDialogPressInfo::kHeld;
  press.hoverItem = button;
  button->SendMessage(DLGMSG_HIT, 0, reinterpret_cast<uintptr_t>(&press));
}

}  // namespace viewtest
