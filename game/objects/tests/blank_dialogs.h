#pragma once
// Game tests open dialogs by identifier without the game's templates: a
// BlankDialogManager (blank_dialog_manager.h) is installed before every
// test of a program that includes this header. Every item message a view
// sends is logged to the seam log as "DialogView::SendItemMessage <item>
// <message> <first value>" (rectangle questions, message 1, are not) and
// kept per view (ItemMessagesOf).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "blank_dialog_manager.h"
#include "dialogview.h"
#include "gs_seamlog.h"
#include "zvapp.h"

// Every item message sent since the test began, per view.
inline std::map<const DialogView*, std::vector<GSItemMessage>>& ItemMessageRecord() {
  static std::map<const DialogView*, std::vector<GSItemMessage>> record;
  return record;
}
inline std::vector<GSItemMessage> ItemMessagesOf(const DialogView* view) {
  auto it = ItemMessageRecord().find(view);
  return it == ItemMessageRecord().end() ? std::vector<GSItemMessage>{} : it->second;
}

class BlankDialogsListener : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    // Views a test leaves open (the view manager lives on) keep their
    // dialogs: the manager is made once, only its templates start anew.
    // The surface it was made over may be gone with the last test.
    if (BlankDialogs* blank = BlankDialogs::Current()) {
      blank->templates.clear();
      blank->missing.clear();
      ZVDialogManager::Instance()->SetOffport(gpPrimaryOffport);
    } else {
      ZVDialogManager::SetInstance(new BlankDialogManager<ZVDialogManager>(0, gpPrimaryOffport));
    }
    ItemMessageRecord().clear();
    DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
      ItemMessageRecord()[&view].push_back(m);
      if (m.message != DLGMSG_GET_LOCAL_RECT)
        GS_LogSeamCall("DialogView::SendItemMessage " + std::to_string(m.item) + " " + std::to_string(m.message) +
                       " " + std::to_string(m.arg1));
    });
  }
  void OnTestEnd(const testing::TestInfo&) override {
    DialogView::SetItemMessageHook(nullptr);
    ItemMessageRecord().clear();
  }
};

inline const bool kBlankDialogsListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new BlankDialogsListener);
  return true;
}();
