// Stand-in until the shell's start-up lands: the call is logged
// (GS_SeamCallLog) so the release switch's order can be checked; the name
// tables come with the shell.
#include "game_setup.h"

#include "gs_seamlog.h"

void GameSpecificLanguageSetup() { GS_LogSeamCall("GameSpecificLanguageSetup"); }
