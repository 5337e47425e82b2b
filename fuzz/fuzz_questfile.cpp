// Quest files over arbitrary data: the bytes as a "*.q" file through the
// template's reader (the header's version field picks the layout of every
// nested record), then validation of what was read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bstream.h"
#include "rgs_fuzz_common.h"
#include "rgsmissiontemplate.h"
#include "zvstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RGSMissionTemplate mission;
  rgsfuzz::ReadWith(bytes, [&](ibstream& in) { in >> mission; });
  ZVString message;
  mission.Validate(message);
  mission.HowManyPlayers();
  mission.GetOwner(0);
  return 0;
}
