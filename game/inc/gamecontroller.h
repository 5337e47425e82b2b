#pragma once
// GameController: the one object that owns the course of play: the game
// state and its pending successor, the registry of open dialog views with
// their controllers, the selected and highlighted unit, the local player
// number, the frame counter and the in-game strings. Every subsystem reaches
// it through Instance to open or close dialogs, ask for a state change, read
// in-game strings or the local player and broadcast object-change notices.
//
// The state changes only through the pending state (SetGameState checks the
// request against the transition table; a refused request is a fatal
// internal check), except that EndScenario writes state 4 at once so the
// rest of the running frame no longer counts as playing (also RestartScenario,
// and the answer to a quit request, which writes state 6).
//
// The setup menus and the per-pass interface work belong to the interface
// controller it owns; game start, one frame and game shut-down are in
// gamecontroller_frame.cpp, unit selection in gamecontroller_select.cpp.
//
// Owns the registry's controllers (deleted when their dialog closes); views
// belong to the DialogViewManager. One instance; game thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "dialogview.h"
#include "zvstring.h"

class GE_Level;
class GenUnit;
class GS_Player;
class InterfaceController;

enum STATE_CHANGE_OBJECT_TYPE : int32_t {
  STATE_CHANGE_PLAYER = 0,
  STATE_CHANGE_UNIT = 1,
};

// One object-change notice as it was sent.
struct GSObjectChange {
  uint32_t id;
  STATE_CHANGE_OBJECT_TYPE type;
  uint32_t code;
  uint32_t value;
  bool operator==(const GSObjectChange& o) const {
    return id == o.id && type == o.type && code == o.code && value == o.value;
  }
};

// One dialog open request as CreateDialogView received it, whether or not
// a view came of it.
struct GSDialogRequest {
  uint32_t dialogID;
  GenUnit* unit;
  DialogViewManager::CREATE_VIEW_TYPE type;
  uint32_t extra;
  bool operator==(const GSDialogRequest&) const = default;
};

class GameController {
 public:
  enum GAME_STATE : int32_t {
    STATE_NONE = 0,
    STATE_SETUP_MENUS = 1,
    STATE_STARTING = 2,
    STATE_PLAYING = 3,
    STATE_SHUTDOWN_TO_MENUS = 4,
    STATE_SHUTDOWN_TO_LOAD = 5,
    STATE_SHUTDOWN_TO_QUIT = 6,
    STATE_PAUSED = 7,
    STATE_GAME_OVER = 8,
    STATE_QUIT = 9,
  };
  enum CHANGE_LEVEL_TYPE : int32_t { CHANGE_LEVEL_0 = 0, CHANGE_LEVEL_1 = 1, CHANGE_LEVEL_2 = 2, CHANGE_LEVEL_3 = 3 };
  enum END_SCENARIO_TYPE : int32_t { END_SCENARIO_LOST = 0, END_SCENARIO_WON = 1 };

  // ---- construction
  static GameController* Instance();
  // Deletes the previous controller and installs the given one (may be null).
  static void SetInstance(GameController* controller);
  static void DeleteInstance() { SetInstance(nullptr); }
  // Whether a controller is installed (Instance would make one).
  static bool Exists();
  GameController();
  ~GameController();
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // ---- state
  GAME_STATE GetGameState() const { return mState; }
  void SetGameState(GAME_STATE request);
  GAME_STATE GetPendingGameState() const { return mPendingState; }
  // The pending state becomes the current one; the main loop's first step.
  void EnterPendingState();
  // Ends the running game: asks for the menus (or to quit), writes state 4
  // at once, play mode 0, and cleans up the message manager.
  void EndScenario();
  // Ends the running game and returns to the quest's start menu.
  void RestartScenario();
  void ProcessHighscore(END_SCENARIO_TYPE) {}
  void SetPendingChangeLevel(const ZVString& name, CHANGE_LEVEL_TYPE kind);
  // Installs fresh runtime data around the level and asks for state 2.
  // Kinds 0 and 3: the level is the server and the client level; kind 2:
  // the server level only; kind 1 is fatal.
  void ChangeLevel(GE_Level* level, CHANGE_LEVEL_TYPE kind);
  // Runs until the state is 9. Meanwhile the end of a replay counts as a
  // quit request (SetReplayEndProc; the previous procedure comes back).
  void MainLoop();
  // Answers a quit request (ZVQuitRequested) once, at the start of a pass:
  // states 0 and 1 ask for 9; a running game (3, 7, 8) drops its pending
  // state and goes to 6 at once, as EndScenario does, so its shut-down
  // asks for 9; 5 asks for 9 after its shut-down; 2, 4 and 6 wait for the
  // state they lead to.
  void AnswerQuitRequest();
  // Passes of the main loop so far (for tests).
  int32_t GetMainLoopPasses() const { return mPasses; }
  InterfaceController* GetInterfaceController() const { return mInterface; }

  // ---- one game (gamecontroller_frame.cpp)
  void StartGame();
  // One game frame; states 3, 7 and 8.
  void TacticalLoop();
  void ShutdownGame();
  void RunAtTimeOne();

  // ---- interface pass
  // One pass; also run by the message manager while it waits.
  void ProcessInterface();
  // Tests replace the pass's work with their own (none: the real pass).
  void SetInterfacePass(std::function<void()> pass) { mInterfacePass = std::move(pass); }

  // ---- dialog registry
  // Null, with a log line, when the identifier has no controller row or no
  // template: nothing is opened or registered then.
  DialogView* CreateDialogView(uint32_t dialogID, GenUnit* unit, DialogViewManager::CREATE_VIEW_TYPE type,
                               uint32_t extra);
  // The unit's panel (GetDialogIDForUnit); null when it has none.
  DialogView* CreateDialogView(GenUnit* unit);
  void DeleteDialog(DialogView* view);
  void ButtonPressed(DialogView* view, int32_t item);
  DialogController* GetDialogController(DialogView* view);
  int32_t GetDialogCount() const { return static_cast<int32_t>(mDialogs.size()); }
  // Deletes every registered controller and has their views destroyed.
  void DeleteAllDialogs();

  // ---- notices, strings, players, units
  // To every registered controller, in registry order, then to the game
  // views when they exist.
  void ObjectChanged(uint32_t id, STATE_CHANGE_OBJECT_TYPE type, uint32_t code, uint32_t value);
  // Tooltip of a unit in a game view: 1 when a text was made.
  int32_t GetTooltip(GenUnit* unit, ZVString& text);
  // Tooltip of a dialog item (subItem -1 when none): the controller's answer.
  int32_t GetTooltip(DialogView* view, int32_t item, int32_t subItem, ZVString& text);

  // ---- selection (gamecontroller_select.cpp)
  void UnitSelected(GenUnit* unit, bool playSound);
  void UnitDeselected();
  // Only when the unit is the selected one.
  void UnitDeselected(GenUnit* unit);
  // Drops a selection the local player can no longer see.
  int32_t PollSelectedUnit();
  void UnitHighlighted(GenUnit* unit, int32_t kind, bool redraw);
  // When the unit is the highlighted one: no unit is highlighted any more.
  void UnitUnhighlighted(GenUnit* unit, bool redraw);
  // The player's first "ABJ" building of the client level; null when none.
  GenUnit* GetPalace(int32_t player);
  // Empty when the table lacks the number.
  const ZVString& GetInGameString(int32_t index);
  bool InGameStringExsits(int32_t index) const { return mStrings.count(index) != 0; }
  // The client level's player with the local number; null when there is
  // no client level, fatal when it has no such player.
  GS_Player* GetLocalPlayer();
  // Fatal without a client level; sets the client level's local player.
  void SetLocalPlayer(int32_t player);
  int32_t GetLocalPlayerNum() const { return mLocalPlayerNum; }

  // ---- frames
  int32_t GetFrameCounter() const { return mFrameCounter; }
  void SetFrameCounter(int32_t frame) { mFrameCounter = frame; }
  void AdvanceFrameCounter() { ++mFrameCounter; }
  int32_t GetFirstFrameStartup() const { return mFirstFrameStartup; }
  void SetFirstFrameStartup(int32_t on) { mFirstFrameStartup = on; }

  GenUnit* mSelectedUnit = nullptr;
  GenUnit* mHighlightedUnit = nullptr;
  int32_t mHighlightKind = 0;

  // The in-game strings: the GMTX table of the open libraries, copied at
  // construction; tests fill it.
  std::map<int32_t, ZVString> mStrings;

  // ---- for tests
  // Every notice, in order, while mKeepChanges is on (ResetStandIn turns it
  // on; a game never does, the frame notice alone would grow it forever).
  std::vector<GSObjectChange> mChanges;
  bool mKeepChanges = false;
  // Every dialog open request, in order, while mKeepChanges is on; kept
  // before anything is looked up, so a request that opens nothing shows.
  std::vector<GSDialogRequest> mOpenRequests;
  // A player GetLocalPlayer answers instead of the client level's.
  GS_Player* mLocalPlayer = nullptr;
  // The local player's number alone, without a client level to tell.
  void SetLocalPlayerNumForTests(int32_t player) { mLocalPlayerNum = player; }
  // Back to no notices, open requests, player, selection, highlight or strings; keeps
  // notices from now on.
  void ResetStandIn();
  // Frame pacing, on in the game: each frame waits out its share of wall
  // time. Off, the next frame follows at once, for runs that follow only
  // the course of play; game time advances by frames either way.
  static void SetFramePacing(bool on);
  // Called at the end of every pass of play (states 3, 7 and 8) with the
  // frame counter; none by default.
  static void SetFrameEndHook(std::function<void(int32_t frame)> hook);
  // Called as a game starts, before its message manager is set up (a test
  // makes the game a replay there); none by default.
  static void SetGameStartHook(std::function<void()> hook);

 private:
  using DialogEntry = std::pair<DialogView*, DialogController*>;
  // Requests the state, writes state 4 at once, play mode 0, and cleans up
  // the message manager.
  void EndRunningGame(GAME_STATE request);
  // Writes the shut-down state at once, play mode 0, and cleans up the
  // message manager.
  void LeaveRunningGame(GAME_STATE shutdown);
  // The replay-end procedure while the main loop runs.
  static void EndReplayAsQuit();
  std::vector<DialogEntry>::iterator FindDialog(DialogView* view);
  // Closes, in registry order, every dialog whose controller wants it.
  void CloseDialogsWhere(const std::function<bool(DialogController*)>& wants);

  GAME_STATE mState = STATE_NONE;
  GAME_STATE mPendingState = STATE_NONE;
  std::vector<DialogEntry> mDialogs;  // appended; looked up by view
  int32_t mLocalPlayerNum = -1;
  int32_t mFrameCounter = 0;
  ZVString mPendingLevelName;
  CHANGE_LEVEL_TYPE mPendingLevelKind = CHANGE_LEVEL_0;
  int32_t mFirstFrameStartup = 1;
  InterfaceController* mInterface = nullptr;  // owned
  bool mQuitAnswered = false;  // the pending quit request was answered
  int32_t mPasses = 0;
  std::function<void()> mInterfacePass;
};

// The panel dialog for a unit; 0 when it has none.
uint32_t GetDialogIDForUnit(GenUnit* unit);
