// Placeholder: the game's INI keys.
#include "gsinifile.h"

const INITagList gGSINIKeywords[] = {{nullptr, 0}};

int32_t GSINIFile::Parse(const char* word) { return GEINIFile::Parse(word); }
int32_t ReadGSINIFile(ZVLibHeader*) { return 1; }
int32_t ReadGSINIFile(const ZVString&) { return 1; }
void GS_ProcessINIFiles() {}
