#pragma once
// The main frame's game views over a level, for tests: the level as server
// and client level of a runtime data of its own, a main frame
// (gMainFrameDialogView) with the items given (2001 to 2003 hold the view
// rectangles), and Make lets the main frame's controller make the view
// controller (gGameviewControllerInstance). Everything goes again with the
// object, the cursor and the tooltip manager the views made too; the level
// stays the caller's. Needs memory offports (EngineResourceEnv).

#include <initializer_list>
#include <memory>
#include <utility>

#include "blank_dialogs.h"
#include "dialogview.h"
#include "gameviewcontroller.h"
#include "ge_cursor.h"
#include "ge_globaldata.h"
#include "zvfourcc.h"
#include "zvttipmanager.h"

class MainFrameViews {
 public:
  using Item = std::pair<int32_t, ZVLRect>;

  MainFrameViews(GE_Level* level, std::initializer_list<Item> items) : mFrame(Blank(ZVMakeID("KQ01"))) {
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetServerLevel(level);
    gpRuntimeData->SetClientLevel(level);
    for (const Item& item : items) AddTestItem(mFrame.ZVDialog_Linux(), item.first, item.second);
    gMainFrameDialogView = &mFrame;
  }
  ~MainFrameViews() {
    delete gGameviewControllerInstance;
    gGameviewControllerInstance = nullptr;
    gMainFrameDialogView = nullptr;
    // The caller owns the level.
    gpRuntimeData->SetServerLevel(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GE_Cursor::DeleteInstance();
    ZVTTipManager::SetInstance(static_cast<ZVTTipManager*>(nullptr));
  }
  MainFrameViews(const MainFrameViews&) = delete;
  MainFrameViews& operator=(const MainFrameViews&) = delete;

  GameviewController* Make() {
    MainFrameController(&mFrame, nullptr, 0).InitGameViewControls();
    gMainFrameDialogView = &mFrame;  // the frame outlives the controller that made the views
    return gGameviewControllerInstance;
  }
  DialogView& Frame() { return mFrame; }

 private:
  // The engine's interface, made on first use, puts a manager of its own
  // over the current one and so deletes every dialog: made before the
  // frame, with blank dialogs over it.
  static uint32_t Blank(uint32_t id) {
    GE_GlobalData::Instance();
    if (BlankDialogs::Current() == nullptr) BlankDialogsOverInterface();
    return id;
  }

  DialogView mFrame;
};
