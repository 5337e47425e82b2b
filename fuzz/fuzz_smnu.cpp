// Binary dialog templates ("SMNU") come from library files: the input is
// wrapped as one "SMNU" resource and handed to the dialog manager's
// CreateFromTemplate. A faulty template must answer null and leave the
// stack empty; an accepted one is counted, walked, polled through a press,
// a release and a key, drawn and deleted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dclip.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfilesystem.h"
#include "zvfontstate.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvpixformat.h"

namespace {

const uint32_t kSMNU = ZVMakeID("SMNU");

std::string& Home() {
  static std::string home;
  return home;
}

void RemoveHome() {
  ZVDialogManager::SetInstance(nullptr);
  ZVLibManager::SetInstance(nullptr);
  std::error_code ec;
  if (!Home().empty()) std::filesystem::remove_all(Home(), ec);
}

// One scratch home folder for the whole run, removed when the fuzzer exits.
void SetUpOnce() {
  if (!Home().empty()) return;
  char pattern[] = "/tmp/fuzz_smnuXXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  Home() = std::string(pattern) + "/";
  pLinuxHomeDirectory = Home().c_str();
  pLinuxSavePath = Home().c_str();
  pLinuxDataDirectory = nullptr;
  ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  glUsePixFormat = 3, glUsePixDepth = 16;
  ZVBlitter_Init(0, 0);
  ZVLibManager_InitCommonProcessing();
  ZVFontState::InitManager(16, 16, 1);
  glProcessSystemEvents = 0;  // the queues are fed here, not by SDL
  std::atexit(RemoveHome);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  SetUpOnce();
  ZVLibBuilder b;
  b.AddEntry(kSMNU, 1, "fuzz", std::string(reinterpret_cast<const char*>(data), size));
  if (b.WriteFile("smnu.vrk") != 0) return 0;
  ZVLibManager* m = ZVLibManager::Instance();
  ZVLibHeader* lib = m->AddLibrary("smnu.vrk");
  if (!lib) return 0;
  ZVDialogManager* manager = ZVDialogManager::Instance();
  ZVDialog* d = manager->CreateFromTemplate(lib, 1, true, true);
  if (!d) {
    if (manager->Count() != 0) __builtin_trap();
  } else {
    if (manager->Count() != 1) __builtin_trap();
    for (ZVDialogItem* item = d->FirstItem(); item; item = d->NextItem(item))
      if (item->GetType() < 0 || item->GetType() > 12) __builtin_trap();
    // A press and release in the middle, then Return and TAB.
    ZVLRect r;
    d->GetRect(&r);
    const auto x = static_cast<int32_t>((int64_t{r.left} + r.right) / 2);
    const auto y = static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2);
    ZVInputTestState pointer;
    pointer.x = x, pointer.y = y;
    ZVInput_SetTestState(&pointer);
    gZVDialogNoTABToItems = 0;
    ZVMouse_AddToBuffer(kZVMouseLeftPress, 0, x, y);
    ZVMouse_AddToBuffer(kZVMouseLeftRelease, 0, x, y);
    KAdd(13, 0);
    KAdd(9, 0);
    int32_t result = 0;
    for (int i = 0; i < 4; ++i) d->Poll(&result);
    ZVInput_SetTestState(nullptr);
    KFlush();
    MSFlush();
    // Drawn whole onto a memory screen.
    static ZVOffport screen(640, 480, 3);
    if (ZVOffportManager::Push(&screen)) {
      const ZVLRect all{0, 0, 640, 480};
      SetDClip(&all);
      manager->Invalidate();
      manager->Update();
      ZVOffportManager::Pop();
    }
    ZVDialog other(0, 0, 0, 0, 0, 0, 0, nullptr);
    other.AddItemList(lib, 1);
    manager->DeallocAll();
  }
  m->RemoveLibrary(lib);
  return 0;
}
