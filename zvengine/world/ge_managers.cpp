/*
 * Records manager calls as text in one process-wide log that callers can read and clear; starting
 * and shutting down the level manager here only adds an entry.
 */
#include "ge_managers.h"

#include <utility>

namespace {
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
}  // namespace

const std::vector<std::string>& GE_ManagerCallLog() { return Log(); }
void GE_ClearManagerCallLog() { Log().clear(); }
void GE_LogManagerCall(std::string entry) { Log().push_back(std::move(entry)); }

int32_t Level_InitManager(int32_t mode) {
  GE_LogManagerCall("Level_InitManager(" + std::to_string(mode) + ")");
  return 1;
}

void Level_ShutdownManager() { GE_LogManagerCall("Level_ShutdownManager"); }
