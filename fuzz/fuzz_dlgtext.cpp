// Dialog text templates come from files: the input goes to the dialog
// manager's text reader. A faulty dialog block must answer null and leave
// the stack empty; an accepted dialog is drawn, written back and read
// again (whatever the writer writes must read, item for item), and
// deleted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "dclip.h"
#include "fuzz_home.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvfontstate.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpixformat.h"
#include "zvttipmanager.h"

namespace {

void SetUpOnce() {
  if (!FuzzMakeHome("fuzz_dlgtext")) return;
  glUsePixFormat = 3, glUsePixDepth = 16;
  ZVBlitter_Init(0, 0);
  ZVLibManager_InitCommonProcessing();
  ZVFontState::InitManager(16, 16, 1);
  std::atexit([] {
    ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
    ZVDialogManager::SetInstance(nullptr);
    ZVLibManager::SetInstance(nullptr);
  });
}

std::unique_ptr<ZVDialog> ReadText(const std::string& text) {
  std::istringstream in(text);
  ibstream stream(in);
  return std::unique_ptr<ZVDialog>(ZVDialogManager::Instance()->UnserializeFromText(stream));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  SetUpOnce();
  ZVDialogManager* manager = ZVDialogManager::Instance();
  std::unique_ptr<ZVDialog> d = ReadText(std::string(reinterpret_cast<const char*>(data), size));
  if (manager->Count() != 0) __builtin_trap();
  if (!d) return 0;
  for (ZVDialogItem* item = d->FirstItem(); item; item = d->NextItem(item))
    if (item->GetType() < 0 || item->GetType() > 12) __builtin_trap();

  static ZVOffport screen(640, 480, 3);
  if (ZVOffportManager::Push(&screen)) {
    const ZVLRect all{0, 0, 640, 480};
    SetDClip(&all);
    manager->Add(d.get());
    manager->Invalidate();
    manager->Update();
    manager->Remove(d.get());
    ZVOffportManager::Pop();
  }
  // A tooltip the update showed is a dialog of the stack of its own.
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Close();
  manager->DeallocAll();

  std::ostringstream bytes;
  {
    obstream out(bytes);
    if (d->SerializeToText(out) != 0) __builtin_trap();
  }
  std::unique_ptr<ZVDialog> copy = ReadText(bytes.str());
  if (!copy || copy->CountItems() != d->CountItems()) __builtin_trap();
  return 0;
}
