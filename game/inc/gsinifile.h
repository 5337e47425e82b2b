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

// The game's keyword table (ended by a null name), matched ignoring case
// before the engine's gGEINIKeywords.
extern const INITagList gGSINIKeywords[];

// The difficulty limits the INI text may set; nothing reads them.
extern int32_t gDiffLimitBeginnerLow;    // [0]
extern int32_t gDiffLimitBeginnerHigh;   // [39]
extern int32_t gDiffLimitAdvancedLow;    // [40]
extern int32_t gDiffLimitAdvancedHigh;   // [79]
extern int32_t gDiffLimitExpertLow;      // [80]
extern int32_t gDiffLimitExpertHigh;     // [100]

// The GOPT text of the library; 1 with no library or no GOPT. A value of
// the wrong kind or out of range is logged and its setting kept.
int32_t ReadGSINIFile(ZVLibHeader* library);
// The named file; 1 for an empty name.
int32_t ReadGSINIFile(const ZVString& name);
// "miscdata.vrk" of the local data folder, then the "-inifile" file.
void GS_ProcessINIFiles();
