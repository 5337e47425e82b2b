#pragma once
// The data libraries opened at start-up besides the fixed ones: the names
// the INI keyword "LOADVRK" gives, in the order given. The start-up code
// that opens them reads the list; it lives until cleared. Start-up and the
// game thread only.

#include <vector>

#include "zvstring.h"

// Appends the name; an empty name is refused (false).
bool AddToVRKLoadList(const char* name);
const std::vector<ZVString>& GetVRKLoadList();
void ClearVRKLoadList();
