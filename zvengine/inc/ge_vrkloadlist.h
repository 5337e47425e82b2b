#pragma once
// The data libraries the INI text names with "LOADVRK", opened first at
// start-up, and the name of the INI file itself.
//
// gpLoadVrkList holds the names in the order given, one pool block per
// entry (the node header, then the name and its 0 byte). It is made by the
// first name and freed by AddStaticVRKs once every library has opened; a
// failed open leaves the names not yet opened on it. Start-up and the game
// thread only.

#include <vector>

#include "gllist.h"
#include "zvstring.h"

extern GLListHeader* gpLoadVrkList;
// "GAMEOPT.INI" from program start; "-inifile" replaces it.
extern ZVString gINIFileName;

// Appends the name; an empty name, or memory refused, gives false.
bool AddToVRKLoadList(const char* name);
// Opens every listed library from the local data folder, else the CD data
// folder. One that opens from neither is reported ("Unable to open data
// library %s.") and answers false at once, leaving it and the rest listed.
// True when all opened (the list is then freed) or there is no list.
bool AddStaticVRKs();

// The names still listed, in order (a copy).
std::vector<ZVString> GetVRKLoadList();
// Frees the list.
void ClearVRKLoadList();
