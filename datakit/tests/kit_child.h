#pragma once
// The program run on the compiled kit tree in a forked child: the child's
// surroundings (dummy drivers, a temporary home, the kit tree), the wait
// for it, and what the parent reads afterwards (its notes and its log).
// In the child, the player's hands and eyes the run tests share: finding
// units and where the main view shows them, presses and keys through
// SDL's own event queue, the notes, and a table of steps played one frame
// end at a time. Child only, game thread (the frame-end hook).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "dialogcontroller.h"
#include "dialogview.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview.h"
#include "gameviewcontroller.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gs_cursor.h"
#include "gs_cursormodes.h"
#include "gs_gameview.h"
#include "gs_startup.h"
#include "gsnetworkdata.h"
#include "isogameview.h"
#include "isogenunit.h"
#include "obj_list.h"
#include "questdata.h"
#include "sdl_events.h"
#include "zvapp.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogitem.h"
#include "zvdialogmanager.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvttipmanager.h"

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

// The game as the local player sees it.
inline GE_Level* Level() { return gpRuntimeData != nullptr ? gpRuntimeData->GetClientLevel() : nullptr; }
// The game as the server runs it: what the commands act on.
inline GE_Level* Server() { return gpRuntimeData != nullptr ? gpRuntimeData->GetServerLevel() : nullptr; }

// The units of one of the server's unit lists, in identifier order.
inline std::vector<GenUnit*> ServerUnits(uint32_t list) {
  std::vector<GenUnit*> units;
  GEUnitList* all = Server() != nullptr ? Server()->UnitList(list) : nullptr;
  if (all != nullptr) all->SnapshotUnits(units);
  std::sort(units.begin(), units.end(), [](GenUnit* a, GenUnit* b) { return a->GetID() < b->GetID(); });
  return units;
}

// Those of the type among them.
inline std::vector<GenUnit*> ServerOfType(uint32_t list, const char* type) {
  std::vector<GenUnit*> found;
  for (GenUnit* unit : ServerUnits(list))
    if (unit->GetDescID() == ZVMakeID(type[0], type[1], type[2], type[3])) found.push_back(unit);
  return found;
}

inline int32_t Treasury() {
  GE_Player* player = Level() != nullptr ? Level()->GetPlayer(0) : nullptr;
  return player != nullptr ? player->Balance(ATTRIB_TotalGold) : -1;
}

// The units of one of the level's object lists, in the list's order.
inline std::vector<GenUnit*> Units(uint32_t list) {
  std::vector<GenUnit*> units;
  ObjListList* lists = Level() != nullptr ? Level()->ObjLists() : nullptr;
  ObjList* objects = lists != nullptr ? lists->FindID_Deref(list) : nullptr;
  if (objects == nullptr) return units;
  for (ObjList::iterator it = objects->Begin(); it != objects->End(); ++it)
    if (auto* unit = static_cast<GenUnit*>((*it).object)) units.push_back(unit);
  return units;
}

constexpr int32_t kAnyPlayer = INT32_MIN;

// The player's first unit in one of the level's object lists, or null.
inline GenUnit* FirstOf(uint32_t list, int32_t player) {
  for (GenUnit* unit : Units(list))
    if (unit->GetPlayer() == player) return unit;
  return nullptr;
}

// The units of the type, buildings first, then mobile units; of one player
// or of any.
inline std::vector<GenUnit*> AllOfType(const char* type, int32_t player = kAnyPlayer) {
  std::vector<GenUnit*> found;
  for (uint32_t list : {static_cast<uint32_t>(GS_LIST_BUILDINGS), static_cast<uint32_t>(GS_LIST_VEHICLES)})
    for (GenUnit* unit : Units(list))
      if (unit->GetDescID() == ZVMakeID(type[0], type[1], type[2], type[3]) &&
          (player == kAnyPlayer || unit->GetPlayer() == player))
        found.push_back(unit);
  return found;
}

// The first unit of the type, or null.
inline GenUnit* OfType(const char* type, int32_t player = kAnyPlayer) {
  const std::vector<GenUnit*> found = AllOfType(type, player);
  return found.empty() ? nullptr : found.front();
}

inline GSGameView* GSView(uint32_t id) {
  return gGameviewControllerInstance != nullptr ? gGameviewControllerInstance->FindID(id) : nullptr;
}
inline GameView* View(uint32_t id) {
  GSGameView* view = GSView(id);
  return view != nullptr ? view->GetGameView() : nullptr;
}
inline IsoGameView* MainView() { return dynamic_cast<IsoGameView*>(View(GameviewController::GAMEVIEW_MAIN)); }

// The unit's selection rectangle on the screen, when the main view shows
// it whole.
inline bool OnScreen(GenUnit* unit, ZVLRect* on) {
  auto* iso = dynamic_cast<IsoGenUnit*>(unit);
  GameView* view = MainView();
  if (iso == nullptr || view == nullptr || (unit->Object().mFlags & GEUNIT_HIDDEN) != 0) return false;
  const ZVLRect& r = iso->GetSelectionRect();
  if (r.right <= r.left) return false;
  int32_t vx = 0, vy = 0;
  iso->GetViewPos(&vx, &vy);
  const LongPoint topLeft = view->ViewToDisplay(r.left + vx, r.top + vy);
  const LongPoint bottomRight = view->ViewToDisplay(r.right + vx, r.bottom + vy);
  if (!view->IsPointInView(topLeft.x, topLeft.y) || !view->IsPointInView(bottomRight.x, bottomRight.y)) return false;
  *on = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  return true;
}
inline LongPoint Middle(const ZVLRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The middle of the unit's picture on the screen; false while the view
// has not laid the picture out yet.
inline bool ScreenPoint(GenUnit* unit, int32_t& x, int32_t& y) {
  IsoGameView* view = MainView();
  auto* iso = dynamic_cast<IsoGenUnit*>(unit);
  if (view == nullptr || iso == nullptr) return false;
  ZVLRect rect{};
  view->GetUnitEnclosingRect(iso, &rect);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
  const LongPoint at = view->ViewToDisplay((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  x = at.x, y = at.y;
  return true;
}

// The display point of the main view nearest to showing a 2D world point,
// found through the view's own picking (the ground's height moves what a
// point of the screen shows).
inline LongPoint OnScreen(ZVPoint world) {
  GameView* view = MainView();
  LongPoint best{-1, -1};
  int64_t bestDistance = INT64_MAX;
  for (int32_t y = 0; y < 480; y += 2)
    for (int32_t x = 0; x < 640; x += 2) {
      ZVPoint shown;
      if (!view->IsPointInView(x, y) || !view->DisplayToWorld2D(x, y, &shown)) continue;
      const int64_t dx = shown.x - world.x, dy = shown.y - world.y, d = dx * dx + dy * dy;
      if (d < bestDistance) bestDistance = d, best = LongPoint{x, y};
    }
  return best;
}

// The mobile units sent twenty map cells off the point, in a row, so that
// none stands on the land around it; false without the list.
inline bool SendMobileUnitsOff(ZVPoint from) {
  GEUnitList* list = Level() != nullptr ? Level()->UnitList(GS_LIST_VEHICLES) : nullptr;
  if (list == nullptr) return false;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(list->GetUnitListVector());
  for (size_t i = 0; i < units->entries(); ++i)
    (*units)[i]->SetPos(ZVPoint{from.x - 20 * 32 + static_cast<int32_t>(i) * 64, from.y - 20 * 32});
  return true;
}

// A building's placement started as the build menu's Build button starts
// it; false when the type may not be placed.
inline bool StartPlacing(uint32_t type) {
  CancelConstructDrag(Level());
  if (!StartConstructionDragUnit(Level(), type)) return false;
  GSView(GameviewController::GAMEVIEW_MAIN)->SetCursorType(ZVMakeID("Drag"));
  return true;
}

// The pointer stands at the point: SDL's own state does not follow pushed
// events, and the tooltips read the pointer from it.
inline void PointAt(int32_t x, int32_t y) {
  static ZVInputTestState pointer;
  pointer.x = x, pointer.y = y;
  ZVInput_SetTestState(&pointer);
}

// A left press and its release at a point of the screen.
inline void Click(int32_t x, int32_t y) {
  PointAt(x, y);
  PushSDLButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  PushSDLButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

// The middle of the dialog's item on the screen; false when the view or
// the item is missing.
inline bool ItemMiddle(DialogView* view, int32_t item, LongPoint* at) {
  ZVLRect rect{};
  if (view == nullptr || !view->GetItemGlobalRect(item, &rect)) return false;
  *at = Middle(rect);
  return true;
}

// A click in the middle of the dialog's item.
inline bool Press(DialogView* view, int32_t item) {
  LongPoint at{0, 0};
  if (!ItemMiddle(view, item, &at)) return false;
  Click(at.x, at.y);
  return true;
}
inline bool Press(const char* dialog, int32_t item) { return Press(FindView(dialog), item); }

// A click in the middle of the unit's picture on the screen.
inline bool ClickUnit(GenUnit* unit) {
  int32_t x = 0, y = 0;
  if (!ScreenPoint(unit, x, y)) return false;
  Click(x, y);
  return true;
}

// Keys for the text, as typed on the chat line.
inline void Type(const std::string& text) {
  for (char c : text) PushSDLKey(c == ' ' ? SDLK_SPACE : static_cast<SDLKey>(c), static_cast<uint16_t>(c));
}

// The text of the tooltip shown (its lines' texts run together), and the
// tooltip itself; null when none shows.
inline ZVDialog* TooltipText(std::string* text) {
  ZVTTipManager* tips = ZVTTipManager::InstanceIfAny();
  ZVDialog* tip = tips != nullptr ? tips->GetDialog() : nullptr;
  text->clear();
  if (tip == nullptr) return nullptr;
  for (ZVDialogItem* item = tip->FirstItem(); item != nullptr; item = tip->NextItem(item)) {
    ZVString own;
    tip->SendItemMessage(item, DLGMSG_GET_TEXT_STRING, 0, reinterpret_cast<uintptr_t>(&own));
    for (int32_t i = 0; i < own.length(); ++i) *text += static_cast<char>(own.charAt(i) & 0xFF);
  }
  return tip;
}

// The tooltip shown, its lines joined by '/', quoted, and whether it lies
// in the main frame's message bar (item 2004); empty when none shows.
inline std::string TooltipInMessageBar() {
  std::string text;
  ZVDialog* tip = TooltipText(&text);
  if (tip == nullptr) return "";
  for (char& c : text)
    if (c == '\n') c = '/';
  ZVLRect at{}, bar{};
  tip->GetRect(&at);
  gMainFrameDialogView->GetItemGlobalRect(2004, &bar);
  // A text of one line sits at most 3 pixels above the bar's top: one
  // hung above it would be off the screen.
  const bool inBar = at.left == bar.left && at.top >= bar.top - 3 && at.top < bar.bottom;
  return "\"" + text + "\" " + (inBar ? "in the message bar" : "elsewhere");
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
// quest start menu starts it on the given map seed; a quest named (not 0)
// is chosen first through "Other quests" and the quest list.
inline void StartOneQuest(uint32_t seed, uint32_t quest = 0) {
  static uint32_t sSeed, sQuest;
  sSeed = seed;
  sQuest = quest;
  DialogView::SetItemMessageHook([](DialogView& view, const GSItemMessage& m) {
    static bool started = false;
    if (!started && view.GetDialogID() == ZVMakeID("KQ29") && m.item == 3 && m.message == DLGMSG_SET_TEXT_STRING) {
      started = true;
      PushSDLKey(SDLK_n, 'n');
    }
  });
  SimpleMenu::SetRunHook([](SimpleMenu& menu) {
    if (menu.GetDialogID() == ZVMakeID("KQ44")) {
      if (sQuest != 0 && GetQuestData()->GetCurrentQuest() != sQuest) {
        PushSDLKey(SDLK_o, 'o');  // "Other quests"
      } else {
        GSNetworkData::Instance()->SetRandomSeed(sSeed);
        PushSDLKey(SDLK_RETURN, '\r');
      }
    } else if (menu.GetDialogID() == ZVMakeID("KQd8")) {
      const int32_t count = menu.SendItemMessage(9100, DLGMSG_GET_SUBITEM_COUNT, 0, 0);
      for (int32_t i = 0; i < count; ++i) {
        uint32_t listed = 0;
        menu.SendItemMessage(9100, DLGMSG_GET_SUBITEM_USERDATA, i, reinterpret_cast<uintptr_t>(&listed));
        if (listed == sQuest) menu.SendItemMessage(9100, DLGMSG_SELECT_SUBITEM, i, 0);
      }
      PushSDLKey(SDLK_RETURN, '\r');  // "Choose"
    }
    return menu.GetItem();
  });
}

// In the child: the game, unpaced, each frame's end handed to frameEnd;
// the program's status once it ends.
inline int RunGame(std::function<void(int32_t frame)> frameEnd) {
  GameController::SetFramePacing(false);
  GameController::SetFrameEndHook(std::move(frameEnd));
  char* argv[] = {const_cast<char*>("tlv_demo"), const_cast<char*>("-w"), const_cast<char*>("-debugout"), nullptr};
  return GS_Main(3, argv);
}

// In the child: the game as RunGame, with frameEnd to end the child
// itself; the game ending first is noted as a fault.
[[noreturn]] inline void RunUnpaced(std::ofstream& out, std::function<void(int32_t frame)> frameEnd) {
  const int status = RunGame(std::move(frameEnd));
  out << "the game ended first: " << status << std::endl;
  _exit(1);
}

// In the child: the notes the parent reads back, a line each.
inline std::ofstream& Notes() {
  static std::ofstream out;
  return out;
}
inline void Note(const std::string& line) { Notes() << line << std::endl; }

// In the child: the notes opened, the kit's quest started on the map seed
// and played unpaced, as RunUnpaced.
[[noreturn]] inline void PlayQuest(const std::string& home, const std::string& notes, uint32_t seed,
                                   std::function<void(int32_t frame)> frameEnd) {
  PrepareChild(home, KIT_TREE);
  Notes().open(notes);
  StartOneQuest(seed);
  RunUnpaced(Notes(), std::move(frameEnd));
}

// One step of a run test's table: its press, then what it waits for.
struct Step {
  const char* name;
  std::function<bool()> act;          // false: nothing to press (yet)
  std::function<std::string()> wait;  // the note once what was asked for has come; empty before
  int32_t patience = 0;               // frame ends the wait may take; 0: the table's own
};

// The wait of a step that opens the dialog: the open panels once it is.
inline std::function<std::string()> WhenOpen(const char* dialog) {
  return [dialog] { return FindView(dialog) != nullptr ? "open: " + OpenPanels() : std::string(); };
}

// Enter opens the chat line; the step answers with the given note.
inline Step OpenChat(const char* answer, const char* name = "chat") {
  return {name,
          [] {
            PushSDLKey(SDLK_RETURN, '\r');
            return true;
          },
          [answer] { return FindView("KQ65") != nullptr ? std::string(answer) : std::string(); }};
}

// The cheat word that shows the whole map, typed on the open chat line;
// the monster is in sight once it has worked.
inline Step OpenEyes(GenUnit* (*monster)()) {
  return {"open eyes",
          [] {
            Type("open eyes");
            PushSDLKey(SDLK_RETURN, '\r');
            return true;
          },
          [monster] {
            GenUnit* seen = monster();
            return seen != nullptr && seen->GetVisibilityPercentage(0) > 0 ? std::string("a monster in sight")
                                                                          : std::string();
          }};
}

// In the child: a table of steps played one frame end at a time. Each
// step presses, and from the next frame end on waits for its answer,
// which is noted; the next step presses at the frame end after that. The
// child leaves once every step has answered, or with a note at the first
// press or wait that runs out of patience.
class StepTable {
 public:
  struct Rules {
    int32_t firstFrame = 40;    // the frame end of the first press
    int32_t patience = 40;      // frame ends a wait may take, unless its step says
    int32_t pressPatience = 0;  // frame ends a press may find nothing to press
    bool whilePaused = false;   // the steps go on while the game is paused
    bool oncePerFrame = false;  // a frame end with the last one's number is passed over
    // Noted after the step that ran out of patience.
    std::function<std::string()> state = [] { return "open: " + OpenPanels(); };
  };

  void Start(std::vector<Step> steps, Rules rules) {
    mSteps = std::move(steps);
    mRules = std::move(rules);
  }

  // Called at every frame end.
  void FrameEnd(int32_t frame) {
    const auto state = GameController::Instance()->GetGameState();
    if (state != GameController::STATE_PLAYING && !(mRules.whilePaused && state == GameController::STATE_PAUSED))
      return;
    if (frame < mRules.firstFrame) return;
    if (mRules.oncePerFrame && frame == mLastFrame) return;
    mLastFrame = frame;
    if (mStep == mSteps.size()) _exit(0);
    Step& step = mSteps[mStep];
    if (!mActed) {
      mActed = step.act();
      if (mActed)
        mWaited = 0;
      else if (++mWaited > mRules.pressPatience)
        Fail(step, "nothing to press");
      return;
    }
    const std::string seen = step.wait();
    if (!seen.empty()) {
      Note(std::string(step.name) + ": " + seen);
      ++mStep;
      mActed = false;
      mWaited = 0;
    } else if (++mWaited > (step.patience != 0 ? step.patience : mRules.patience)) {
      Fail(step, "nothing came");
    }
  }

 private:
  [[noreturn]] void Fail(const Step& step, const char* what) {
    Note(std::string(step.name) + ": " + what + "; " + mRules.state());
    _exit(0);
  }

  std::vector<Step> mSteps;
  Rules mRules;
  size_t mStep = 0;
  bool mActed = false;  // the current step has pressed
  int32_t mWaited = 0;  // frame ends of its press or wait so far
  int32_t mLastFrame = INT32_MIN;
};

// In the child: the kit's quest played as PlayQuest, the steps from its
// first frame ends on.
[[noreturn]] inline void PlaySteps(const std::string& home, const std::string& notes, uint32_t seed,
                                   std::vector<Step> steps, StepTable::Rules rules) {
  static StepTable table;
  table.Start(std::move(steps), std::move(rules));
  PlayQuest(home, notes, seed, [](int32_t frame) { table.FrameEnd(frame); });
}

// None of the lines in the log.
inline void ExpectNotInLog(const std::string& log, std::initializer_list<const char*> lines) {
  for (const char* line : lines) EXPECT_EQ(log.find(line), std::string::npos) << line << " in the log:\n" << log;
}

// No fault in the log, and the program went down cleanly. The files a
// first start lacks (settings, records, a CD) are no faults either, and
// every line ends with its own break: none runs into the next, none
// leaves an empty line.
inline void ExpectCleanLog(const std::string& log) {
  ExpectNotInLog(log, {"Error:", "Warning:", "GplError", "Gpl:", "Gpl state:", "debug_chk", "Unable to",
                       "Error opening", "Could not open", "CD not found"});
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
