// Placeholder: the program's start-up, command line and shut-down.
#include "gs_startup.h"

#include <cstdlib>
#include <utility>

int32_t gUseThreadedCursor = 1;
int32_t gCheckVrks = 0;
int32_t gExtraCheats = 0;
int32_t gShowPromo = 0;
int32_t bRunInBackground = 0;

namespace {
std::function<void(int)>& ExitHook() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

void GS_Exit(int status) {
  if (ExitHook()) ExitHook()(status);
  std::exit(status);
}
void GS_SetExitHook(std::function<void(int)> hook) { ExitHook() = std::move(hook); }

int GS_Main(int, char**) { return 0; }
int32_t ProcessCmdLine(int, char**) { return 1; }
void LinuxUsage() {}
void LinuxVersion() {}
int32_t LinuxShowBMP(const char*) { return 0; }
int32_t LinuxPauseForInput(int32_t) { return 0; }
void PromoScreens() {}
void SetDefaultDirToApp() {}
void GS_InstallOSSpecificWindowHandler() {}
void GS_RemoveOSSpecificWindowHandler() {}
int32_t GS_OSSpecific_NetworkLobbyStartup() { return 0; }
int32_t GS_OSSpecific_SetupGameFromLobby() { return 0; }
int32_t BreakupCmdLine(char*, char**, int32_t) { return 0; }
