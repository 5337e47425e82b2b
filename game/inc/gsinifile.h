#pragma once
// The game's INI reader: each keyword is looked up among the game's keys
// first, then handed to the engine's reader. Read once at start-up, from
// the GOPT text of "miscdata.vrk" and then the "-inifile" file.

#include <cstdint>

#include "geinifile.h"

class ZVLibHeader;
class ZVString;

class GSINIFile : public GEINIFile {
 public:
  // A game key is read here (answer 0); any other word goes to
  // GEINIFile::Parse.
  int32_t Parse(const char* word) override;
};

// The game's keyword table (ended by a null name).
extern const INITagList gGSINIKeywords[];

// The GOPT text of the library; 1 with no library or no GOPT.
int32_t ReadGSINIFile(ZVLibHeader* library);
// The named file; 1 for an empty name.
int32_t ReadGSINIFile(const ZVString& name);
// "miscdata.vrk" of the local data folder, then the "-inifile" file.
void GS_ProcessINIFiles();
