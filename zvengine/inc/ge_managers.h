#pragma once
// The level manager and the level-file manager as the engine's global data
// creates and releases them. Both are stand-ins until the level files are
// read: they hold nothing. Like the description manager, they append each
// call to a process-wide log (GE_ManagerCallLog), so the order in which
// the global data makes and drops its managers can be checked. Game
// thread only.

#include <cstdint>
#include <string>
#include <vector>

// Nothing to initialise: answers 1.
int32_t Level_InitManager(int32_t mode);
void Level_ShutdownManager();

class GE_MapIOManager {
 public:
  virtual ~GE_MapIOManager() = default;
  // Made on first use.
  static GE_MapIOManager* Instance();
  // Deletes the singleton.
  static void Release();

 private:
  static inline GE_MapIOManager* sInstance = nullptr;
};

// Entries such as "Level_InitManager(0)" or "GameDescManager made", in
// call order.
const std::vector<std::string>& GE_ManagerCallLog();
void GE_ClearManagerCallLog();
void GE_LogManagerCall(std::string entry);
