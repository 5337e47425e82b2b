#pragma once
// The setup menus before a game: the dispatcher the interface controller
// calls once per main-loop pass in the setup state, the main menu, the
// instructions and the quest menus. Each menu is a SimpleMenu its function
// builds from its template, runs modally and deletes; it answers the
// identifier of the next menu. Game thread only.

#include <cstdint>

class GS_Level;
class RGSMissionTemplate;
class SimpleMenu;

// The start menu while the segue generates its level; null otherwise.
// UpdateProgressBar draws into it.
extern SimpleMenu* gsProgressStartMenu;

// The main menu ("KQ29"): the answer is the next menu.
uint32_t KQMainMenu(uint32_t& unused);
// The instructions ("KQc7"): "KQ29" whatever ends them.
uint32_t KQDemoInstructions();

// The load-quest menu ("KQd8"): "KQ44" once a quest was chosen (it becomes
// the current quest), "KQ30" on 9001.
uint32_t LoadQuest();
// Fills the list of the load menu with every quest (not the free-style
// templates), by name.
void LoadQuestMenuInit(SimpleMenu* menu);
// Texts and pictures of the current quest into the menu.
void SetupQuestDescriptionText(SimpleMenu* menu);
// The quest introduction ("KQc9"): "KQ44" on 5000, "KQ29" on 5001.
uint32_t KQEpicQuestIntroMenu();
// The quest start menu ("KQ44"), on the current quest when it is one of the
// list (chosen in the load menu, or the quest being restarted), else on
// "VAMP": 5000 starts the quest through the segue, "KQ29"; 5005 answers
// the load menu "KQd8", where another quest is chosen.
uint32_t KQEpicQuestStartMenu();
// The quest's level made from the seed, which seeds both streams the
// generator draws from: the same seed, the same level. Null when the
// quest does not validate; the caller owns the level.
GS_Level* GS_GenerateQuestLevel(RGSMissionTemplate& quest, uint32_t seed);
// Generates the current quest's level and hands it to the game controller.
// "KQ29", whether a level came or not.
uint32_t KQQuestSegueMenu();
