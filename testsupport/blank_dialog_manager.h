#pragma once
// Dialogs by identifier without templates, for tests and benchmarks of the
// game: a BlankDialogManager answers every identifier with a blank 640 ×
// 480 dialog, or with the template words it was given, or with none for an
// identifier marked missing. BlankDialogsOverInterface installs one in
// place of the manager a GE_Interface made, set up the same way.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ge_interface.h"
#include "ge_playdata.h"
#include "smnu_writer.h"
#include "urectlist.h"
#include "zvdialog.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvdialogstream.h"

// The blank dialogs over any manager class.
class BlankDialogs {
 public:
  virtual ~BlankDialogs() = default;
  // The blank dialogs of the manager installed now, or null when a test
  // put another kind there.
  static BlankDialogs* Current() { return dynamic_cast<BlankDialogs*>(ZVDialogManager::Instance()); }


  static std::vector<int32_t> Blank() {
    SmnuWriter w;
    w.Record(SMNU_DIALOG).Rect(0, 0, 640, 480).Part(SMNU_STYLE, {0});
    return w.ToWords();
  }

  std::map<uint32_t, std::vector<int32_t>> templates;
  std::set<uint32_t> missing;
};

template <class Base>
class BlankDialogManager : public Base, public BlankDialogs {
 public:
  BlankDialogManager(uint32_t options, ZVOffport* offport) : Base(options, offport) {}

  ZVDialog* CreateFromTemplate(ZVLibHeader* lib, uint32_t id, bool visible, bool acceptsInput) override {
    if (missing.count(id) != 0) return nullptr;
    auto it = templates.find(id);
    ZVDialogStream stream(it != templates.end() ? it->second : Blank());
    ZVDialog* dialog = Base::CreateFromTemplate(stream, lib, 0xFFFFFFFFu, visible, acceptsInput);
    if (dialog != nullptr) dialog->SetID(id);
    return dialog;
  }
  using Base::CreateFromTemplate;
};

// After a GE_Interface was made: its kind of manager, set up as it sets it
// up, with blank dialogs.
inline void BlankDialogsOverInterface() {
  const uint32_t options = ZVDialogManager::Instance()->GetOptions();
  auto* manager = new BlankDialogManager<GE_ZVDialogManager>(options, gPlayOffport);
  ZVDialogManager::SetInstance(manager);
  manager->SetOptions(MGR_OPT_COPY_TO_PRIMARY | MGR_OPT_POLL_CD_AUDIO);
  URectList* list = manager->GetUpdateRectList();
  list->SetMax(0, 0, gPlayWidth, gPlayHeight);
  list->SetOrigin(0, 0);
}

// A plain item with that identifier at the rectangle (dialog coordinates).
inline ZVDialogItem* AddTestItem(ZVDialog* dialog, int32_t id, const ZVLRect& rect) {
  dialog->RemoveItem(id, ZVDialog::kFindID);
  auto* item = new ZVDialogItem;
  item->SetID(id);
  item->_SetRect(&rect);
  dialog->AddItem(item, nullptr);
  return item;
}
