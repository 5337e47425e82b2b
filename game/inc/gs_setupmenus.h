#pragma once
// The setup menus before a game: the dispatcher the interface controller
// calls once per main-loop pass in the setup state, the main menu, the
// instructions and the quest menus. Each menu is a SimpleMenu its function
// builds from its template, runs modally and deletes; it answers the
// identifier of the next menu. Game thread only.

#include <cstdint>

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
// Fills the list of the load menu with the downloadable quests.
void LoadQuestMenuInit(SimpleMenu* menu);
// Texts and pictures of the current quest into the menu.
void SetupQuestDescriptionText(SimpleMenu* menu);
// The quest introduction ("KQc9"): "KQ44" on 5000, "KQ29" on 5001.
uint32_t KQEpicQuestIntroMenu();
// The quest start menu ("KQ44"), always on quest "VAMP": 5000 starts the
// quest through the segue. "KQ29".
uint32_t KQEpicQuestStartMenu();
// Generates the current quest's level and hands it to the game controller.
// "KQ29", whether a level came or not.
uint32_t KQQuestSegueMenu();
