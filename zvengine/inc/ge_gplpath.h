#pragma once
// The script folders named by the INI keyword "GPLPATH" and the command
// line's "-gplpath", in the order given, a folder named twice kept twice.
// Script loading does not consult them. Start-up and the game thread only.

#include <vector>

#include "zvstring.h"

void SetGplPath(const ZVString& folder);
const std::vector<ZVString>& GetGplPathList();
void ClearGplPathList();
