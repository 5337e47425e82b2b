/*
 * Keeps one program-wide list of text entries in call order, to be appended to, read or cleared.
 */
#include "gs_seamlog.h"

#include <utility>

namespace {
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
}  // namespace

const std::vector<std::string>& GS_SeamCallLog() { return Log(); }
void GS_ClearSeamCallLog() { Log().clear(); }
void GS_LogSeamCall(std::string entry) { Log().push_back(std::move(entry)); }
