// The "-inifile" file is the user's text: the engine's INI reader must get
// through any bytes, whatever values its keywords meet. Every setting goes
// back to its start value after each input, so runs stay independent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engineini_fuzz_common.h"
#include "fuzz_home.h"
#include "geinifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  if (FuzzMakeHome("engineini")) EngineIniStartSettings().Save();
  // Zero-ended as the reader gets it; a zero inside ends the text early.
  const std::string text(reinterpret_cast<const char*>(data), size);
  GEINIFile ini;
  ini.Parse_Buffer(text.c_str());
  EngineIniStartSettings().Restore();
  return 0;
}
