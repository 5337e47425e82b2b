#pragma once
// The program run on the compiled kit tree in a forked child: the child's
// surroundings (dummy drivers, a temporary home, the kit tree), the wait
// for it, and what the parent reads afterwards (its notes and its log).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "child_process.h"
#include "dialogcontroller.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "gs_gameview.h"
#include "gs_startup.h"
#include "gsnetworkdata.h"
#include "sdl_events.h"
#include "zvapp.h"
#include "zvdialog.h"
#include "zvdialogmanager.h"
#include "zvfourcc.h"

namespace kitchild {

inline std::string GetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Text(DialogView& view, int32_t item) {
  ZVString text;
  view.GetItemText(item, &text);
  return text.data() != nullptr ? text.data() : "";
}

// A dialog identifier as its four characters.
inline std::string IdText(uint32_t id) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(id >> (8 * i));
  return text;
}

// The open view of the dialog, or null.
inline DialogView* FindView(const char* id) {
  ZVDialogManager* dialogs = ZVDialogManager::Instance();
  for (ZVDialog* dialog = dialogs->_First(); dialog != nullptr; dialog = dialogs->_Next(dialog)) {
    DialogView* view = DialogView::FromDialog(dialog);
    if (view != nullptr && view->GetDialogID() == ZVMakeID(id[0], id[1], id[2], id[3])) return view;
  }
  return nullptr;
}

// The identifiers of the open views besides the main frame and the
// message box, bottom first.
inline std::string OpenPanels() {
  std::string panels;
  ZVDialogManager* dialogs = ZVDialogManager::Instance();
  for (ZVDialog* dialog = dialogs->_First(); dialog != nullptr; dialog = dialogs->_Next(dialog)) {
    DialogView* view = DialogView::FromDialog(dialog);
    if (view == nullptr || view == gMainFrameDialogView || view->GetDialogID() == ZVMakeID("KQ75")) continue;
    panels += (panels.empty() ? "" : " ") + IdText(view->GetDialogID());
  }
  return panels;
}

// The pointer modes of the two regular game views.
inline std::string CursorTypes() {
  std::string types;
  for (uint32_t id : {0u, 1u}) {
    GSGameView* view = gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->FindID(id) : nullptr;
    types += (types.empty() ? "" : " ") + (view != nullptr ? IdText(view->GetCursorType()) : std::string("none"));
  }
  return types;
}

// In the child, before the program starts: the dummy drivers, the home
// folder and the data tree.
inline void PrepareChild(const std::string& home, const std::string& tree) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("HOME", home.c_str(), 1);
  setenv("TLVDEMO_DATA", (tree + "/").c_str(), 1);
  ZVLinuxApp_SetHomeOverride(home.c_str());
}

// In the child: the main menu's first showing starts a new quest, and the
// quest start menu starts it on the given map seed.
inline void StartOneQuest(uint32_t seed) {
  static uint32_t sSeed;
  sSeed = seed;
  DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
    static bool started = false;
    if (!started && view.GetDialogID() == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
      started = true;
      PushSDLKey(SDLK_n, 'n');
    }
  });
  SimpleMenu::SetRunHook([](SimpleMenu& menu) {
    if (menu.GetDialogID() == ZVMakeID("KQ44")) {
      GSNetworkData::Instance()->SetRandomSeed(sSeed);
      PushSDLKey(SDLK_RETURN, '\r');
    }
    return menu.GetItem();
  });
}

// In the child: the game, unpaced, each frame's end handed to frameEnd,
// which must end the child itself; the game ending first is noted as a
// fault.
[[noreturn]] inline void RunUnpaced(std::ofstream& out, std::function<void(int32_t frame)> frameEnd) {
  GameController::SetFramePacing(false);
  GameController::SetFrameEndHook(std::move(frameEnd));
  char* argv[] = {const_cast<char*>("tlv_demo"), const_cast<char*>("-w"), const_cast<char*>("-debugout"), nullptr};
  const int status = GS_Main(3, argv);
  out << "the game ended first: " << status << std::endl;
  _exit(1);
}

// No fault in the log, and the program went down cleanly. The files a
// first start lacks (settings, records, a CD) are no faults either, and
// every line ends with its own break: none runs into the next, none
// leaves an empty line.
inline void ExpectCleanLog(const std::string& log) {
  for (const char* line : {"Error:", "Warning:", "GplError", "Gpl:", "Gpl state:", "debug_chk", "Unable to",
                           "Error opening", "Could not open", "CD not found"})
    EXPECT_EQ(log.find(line), std::string::npos) << line << " in the log:\n" << log;
  EXPECT_TRUE(log.ends_with("\r\n")) << "the last line is not ended:\n" << log;
  EXPECT_EQ(log.find("\r\n\r\n"), std::string::npos) << "an empty line in the log:\n" << log;
  for (size_t at = log.find_first_of("\r\n"); at != std::string::npos; at = log.find_first_of("\r\n", at + 2)) {
    if (log.compare(at, 2, "\r\n") == 0) continue;
    ADD_FAILURE() << "a line break other than CR LF after \"" << log.substr(at > 60 ? at - 60 : 0, std::min<size_t>(at, 60))
                  << "\"";
    break;
  }
  EXPECT_NE(log.find("Deleting GS_GlobalData instance\r\n"), std::string::npos) << log;
}

class KitChildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("WKP_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "kitrun-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mRoot = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
  }

  struct Run {
    std::string notes;
    std::string log;
  };
  // A child running child(home, notes), which must not return and must
  // end by itself, within the limit, with status 0.
  using Child = std::function<void(const std::string& home, const std::string& notes)>;
  void RunChild(const std::string& name, const Child& child, Run& run,
                std::chrono::seconds limit = std::chrono::seconds(140)) {
    const std::string home = mRoot + "/" + name;
    const std::string notes = home + "-notes.txt";
    std::filesystem::create_directories(home);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      child(home, notes);
      _exit(111);
    }
    int status = 0;
    const bool ended = WaitForChildOrReady(pid, &status, nullptr, limit);
    if (!ended) EndChildOnSigterm(pid, &status);
    run.log = GetFile(home + "/.wkp/tlv_demo/err.log");
    run.notes = GetFile(notes);
    ASSERT_TRUE(ended) << "the game did not end by itself; noted:\n" << run.notes << "its log:\n" << run.log;
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << run.notes << run.log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << run.notes << run.log;
  }

  std::string mRoot;
};

}  // namespace kitchild
