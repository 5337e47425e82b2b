#include <string>
#include <vector>

#include "gs_interfaceservices.h"
#include "gs_seamlog.h"
#include "zvstring.h"

void KQGenMessageMPInfo(const ZVString* text) {
  std::vector<char> chars(static_cast<size_t>(text != nullptr ? text->length() : 0) + 1, '\0');
  if (text != nullptr) text->copyTo(chars.data(), static_cast<int32_t>(chars.size()));
  GS_LogSeamCall(std::string("KQGenMessageMPInfo ") + chars.data());
}
