#pragma once
// The lines a run of the game program logs around its main loop, in order:
// start-up up to the loop, then shut-down after it (err.log's own spelling).

#include <string>
#include <vector>

inline const std::vector<std::string> kStartupLogLines = {
    "Local data path: data\r\n", "Initing Global Data\r\n",      "Initing Network\r\n",
    "Initing Game Sound Manager\r\n", "Game Specific Startup\r\n", "Initing Static Game Data\r\n",
    "Initing Cursor\r\n",           "Going in to main game loop\r\n",
};
inline const std::vector<std::string> kShutdownLogLines = {
    "Deleting all sounds\r\n",
    "Deleting GplAI instance\r\n",
    "Deleting GSNetworkData instance\r\n",
    "Deleting GS_MusicManager instance\r\n",
    "Deleting GE_SoundManager instance\r\n",
    "Deleting GS_GlobalData instance\r\n",
    "Deleteing ZVDialogManager instance\r\n",
};
