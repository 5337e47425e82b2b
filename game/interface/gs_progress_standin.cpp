/*
 * Logs progress as value before total, so UpdateProgressBar(10, 3) gives "3/10".
 */
#include <string>
#include <vector>

#include "gs_interfaceservices.h"
#include "gs_seamlog.h"
#include "zvstring.h"

void UpdateProgressBar(int32_t total, int32_t value) {
  GS_LogSeamCall("UpdateProgressBar " + std::to_string(value) + "/" + std::to_string(total));
}
