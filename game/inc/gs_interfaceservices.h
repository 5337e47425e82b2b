#pragma once
// What the game objects ask of the game interface. Game thread only.

#include <cstdint>
#include <functional>

#include "dialogcontroller.h"
#include "zvpoint.h"

class GenUnit;
struct ZVTTipProcEntry;

// The reward settings (gs_rewardsettings.cpp), signed gold amounts for the
// whole run, set from the script constants by SetRewardFlagCost at start-up
// and at every game start. The step a reward panel adds to or takes off a
// reward at a time; 1 until set.
extern int32_t gRewardDelta;
// The rewards the next attack and explore flags offer; kept in saved games.
// 0 until set.
extern int32_t gAttackReward;
extern int32_t gExploreReward;
// The initial reward: while the treasury holds less, the reward panel keeps
// both rewards within the treasury. 100 until set.
extern int32_t sgDefaultReward;

// Drops the message bar's tooltip when it is the unit's, so that a changed
// unit shows no outdated text; true then.
bool InvalidateUnitMessageBar(GenUnit* unit);

// The main frame's display flags.
enum : int32_t {
  MAINFRAME_SHOW_NAMES = 0x1,
  MAINFRAME_SHOW_HPBARS = 0x4,
};
// What the main frame shows over units: MainFrameController::_displayFlags
// (dialogview.h), 0 until the preferences set it.
int32_t MainFrame_GetDisplayFlags();

class ZVString;

// Shows the text in a modal message box titled with in-game string 299 and
// returns when it is dismissed.
void KQGenMessageMPInfo(const ZVString* text);
// Sets the quest start menu's progress bar to value out of total when its
// progress view is open; nothing otherwise.
void UpdateProgressBar(int32_t total, int32_t value);

// Opens the non-blocking game-paused message box and stores it as
// gGenericMessageDialogView.
void KQGenMessageGamePaused();
// Modal message box telling that the player has quit.
void KQGenMessagePlayerQuit(uint32_t playerID);

// 1 while the end-of-game fade runs; the interface pass does nothing then.
extern int32_t gGameIsFadingScreen;

// Read again from the script constants at every game start.
void SetRageOfKrolmCost();
void SetAssemblyCost();
void SetMoveCampCost();
// The prices those readers keep: the panels show them, the guild-action
// command charges them when the action happens.
int32_t GetRageOfKrolmCost();
int32_t GetAssemblyCost();
int32_t GetMoveCampCost();
// The rewards and the default from the script constant "#RewardInitial",
// the step from "#RewardDelta" (a constant the scripts lack reads as 0, with
// a log line); a step below 1 is taken as 1, with a log line.
void SetRewardFlagCost();

// The temple, extortion and assembly powers of a building: each runs its
// script on the unit when it has a script agent (the rage only while the
// owner's palace counts no rage yet; nothing for a player without a
// palace). The game command charges the price before it calls them.
void DoRageOfKrolm(GenUnit* unit);
void DoExtortion(GenUnit* unit);
void CallAssembly(GenUnit* unit);
// The end of the game for a player: for the local player the outcome
// (won: true) and the point go to the end-game sequence; another player
// is told of and dropped.
void GameOver(int32_t player, bool won, ZVPoint point);
// The main frame shows the frame rate while sgShowGameFPS is 1, and lets
// its button switch it while sgUseDebugFrames is set. Both 0 at start.
extern int32_t sgShowGameFPS;
extern int32_t sgUseDebugFrames;

// Free the research and spell tables of the ended game.
void DeleteResearchMap();
void DeleteSpellMap();

// The spell fast-book ("KQ92"): a strip of spell buttons docked under the
// main view, which it shortens by the strip's height while open. Whether
// it is meant to be shown is kept in the preferences; only bank 0 has a
// dialog. The buttons, their tooltips and presses are the spells panel's.
class SpellFastbookController : public DialogController {
 public:
  // Docks the strip under the main view and moves the message box above.
  explicit SpellFastbookController(DialogView* view);
  // Gives the main view and the message box their room back.
  ~SpellFastbookController() override;

  // The buttons in the compact layout; follows the palace when there is one.
  void Init() override;
  // The spell's own tooltip in place of the base's text.
  int32_t GetTooltip(int32_t item, int32_t subItem, ZVString& text) override;
  // Spell buttons cast or arm; the strip stays open.
  int32_t ButtonPressed(int32_t item) override;
  // New building types and the palace's Super Charge redraw the buttons.
  void UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) override;

  // Opens "KQ92" for bank 0; the fastbook counts as visible either way.
  static void CreateFastbookDialog();
  // Closes the open fastbook; it no longer counts as visible.
  static void RemoveFastbookDialog();
  static void SetVisible(int32_t visible) { _isVisible = visible; }
  static int32_t GetVisible() { return _isVisible; }
  static void SetBank(int32_t bank) { _visibleBank = bank; }
  static int32_t GetBank() { return _visibleBank; }

  static int32_t _isVisible;
  static int32_t _visibleBank;
  static DialogView* _itsDialog;  // the open fastbook, or null
};

class GE_Sound;

// The end-of-game sequence over the frozen play area; advanced once a frame
// while the game is over (state 8): sounds, for a victory a marker at the
// point and a message, the view centred on the point, a stepwise fade of
// the screen and then the end-game dialog ("KQ60" won, "KQ61" lost), whose
// closing deletes the sequence. A point of (0, 0) means none.
class EndGameSequence {
 public:
  enum : int32_t { kStart = 0, kFade = 1, kVictoryMessage = 2, kCentre = 3, kDialog = 4 };
  static constexpr uint32_t kFadeStepTime = 75;  // ms, at least, between two fade steps
  static constexpr int32_t kFadeSteps = 15;      // at least

  // Made on first use; SetInstance deletes the previous one.
  static EndGameSequence* Instance();
  static void SetInstance(EndGameSequence* sequence);
  static void DeleteInstance();
  // Reads "#EndGameFadeDelay" (ms) from the script constants.
  EndGameSequence();
  // Releases the sound.
  ~EndGameSequence();
  EndGameSequence(const EndGameSequence&) = delete;
  EndGameSequence& operator=(const EndGameSequence&) = delete;

  // One step of the sequence; only in state 8.
  void Poll();

  void SetOutcome(bool won, ZVPoint point) {
    mWon = won ? 1 : 0;
    mPosition = point;
  }
  bool GetWon() const { return mWon != 0; }
  ZVPoint GetPosition() const { return mPosition; }
  int32_t GetState() const { return mState; }
  int32_t GetFadeSteps() const { return mFadeSteps; }
  GE_Sound* GetSound() const { return mSound; }

 private:
  void Start();
  void FadeStep();

  int32_t mWon = 0;
  ZVPoint mPosition{0, 0};
  int32_t mFadeSteps = 0;
  uint32_t mStepTime = 0;
  int32_t mState = kStart;
  GE_Sound* mSound = nullptr;
};

// Runs the setup menu that `menu` names until it ends and stores the next
// menu's identifier into it (gs_setupmenus.h). An identifier without a menu
// is logged and leads to the main menu "KQ29", as does a menu without its
// template; without the main menu's template the program quits (state 9)
// with the message on standard error.
void StartupMenus(uint32_t& menu);
// Tests: with a procedure installed here, StartupMenus logs
// "StartupMenus <menu>" and runs it instead of the menus, so a test can
// script the setup state, for example a menu that generates a level and
// calls ChangeLevel. None installed (the program): the real menus.
void SetStartupMenusStandIn(std::function<void(uint32_t&)> menuProc);

// The tooltip procedure of every game view: the entry's pointer-sized word
// holds the view's GSGameView, through which the level is reached. The
// unit under the mouse shows its tooltip in the message bar.
int32_t GameViewMessageBarTTipProc(ZVTTipProcEntry* entry, int32_t x, int32_t y, int32_t message, intptr_t val1,
                                   intptr_t val2, intptr_t val3);

// The wizards' tower constants, process-wide, from the script constants
// "#Wiz_Tower_Enchantment_Duration", "#WizTowerUpgradeCost",
// "#SpellCastRange" and "#LevelSpellRangeBonus" (world units).
extern int32_t sgWizTowerEnchantmentDuration;
extern int32_t sgWizTowerUpgradeCost;
extern int32_t sgSpellCastRange;
extern int32_t sgLevelSpellRangeBonus;
// Reads the four together; only the first call of a run reads. Called by
// every game start and by GetWizardSpellCastingRange.
void InitWizardTowerConstants();
// Tests and benchmarks: sets the four as if read, or (Reset) has the next
// InitWizardTowerConstants read again.
void SetWizardTowerConstants(int32_t enchantmentDuration, int32_t upgradeCost, int32_t castRange, int32_t rangeBonus);
void ResetWizardTowerConstants();

// The player's wizard spell-casting range and its bonus per building level
// above 1, in world units (those of GenUnit::GetPos2D); nonzero when the
// range is unlimited. The palace (the player's first "ABJ" building of
// GS_ClientLevel) decides: its ATTRIB_CheatWizGuildRange makes the range
// unlimited (range 1000000, bonus 0), its ATTRIB_SuperChargeActive doubles
// the range (not the bonus). Without a palace: 0 with range 0 and bonus 0.
int32_t GetWizardSpellCastingRange(int32_t player, int32_t& range, int32_t& bonus);
// Tests: while set, GetWizardSpellCastingRange answers this (range and bonus
// only with answer 0) instead; Clear goes back to the palace.
void SetWizardSpellCastingRangeStandIn(int32_t answer, int32_t range, int32_t bonus);
void ClearWizardSpellCastingRangeStandIn();

// Whether the point (2D world units) lies within the casting range of one
// of the player's wizard buildings, or the player's range is unlimited.
// The buildings are the player's "ABY" guilds and "ABM" towers of
// GS_ClientLevel with ATTRIB_HP above 0 and ATTRIB_FirstStageBuilt set;
// each reaches the range, plus the bonus for "ABY2" and twice it for
// "ABY3", measured from its footprint rectangle (GetFootprintRect around
// GetPos2D, edges included): a point on the footprint is at 0. Without a
// palace nothing is in range.
bool IsSpellWithinBounds(ZVPoint point, int32_t player);
// Tests: while a function is set, IsSpellWithinBounds answers it instead;
// null goes back to the buildings.
void SetSpellWithinBoundsStandIn(std::function<bool(ZVPoint, int32_t)> answer);

class GE_Level;
// Removes a reward flag of the local player (rewardcontrollers.cpp): a flag
// without reward by the remove-flag command at once, one with a reward
// through the kill confirmation "KQ62", which sends the same command.
// Nothing for a null flag.
void DoDestroyRewardFlag(GE_Level* level, GenUnit* flag);
