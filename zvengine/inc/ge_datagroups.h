#pragma once
// Data groups and the data libraries found by name.
//
// A data group is an element of the game-data tree under "XmlDataRoot",
// "DataGroups", then "LoadData" (loading) or "UnloadData" (closing), named
// by the group's name. Its children, in order, are commands compared
// without case: "LoadDataGroup" (another group, nested), "LoadVrk" (a data
// library: opened, or closed by name) and "LoadGPL" (a compiled script
// file, loaded once, never closed); any other child is ignored. A group
// that one outermost call meets a second time (a cycle, or a group named
// twice) is logged and skipped, as is a nested group named in wide text or
// nested deeper than 256.
//
// What a group does with libraries and scripts goes through
// GE_DataGroupActions, so that tests and the fuzzer can record it. Start-up
// and the game thread only.

#include <set>

#include "zvstring.h"

class ZVLibHeader;
namespace ZvXml {
class Element;
}

class GE_DataGroupActions {
 public:
  virtual ~GE_DataGroupActions() = default;
  // The resource manager's AddLibrary and CloseLibrary.
  virtual ZVLibHeader* OpenLibrary(const ZVString& path);
  virtual void CloseLibrary(ZVLibHeader* library);
  // The script engine's GplBytecodeIsLoaded (given the lower-case bare
  // name) and LoadBytecode.
  virtual bool ScriptIsLoaded(const ZVString& name);
  virtual void LoadScript(const ZVString& path);

  // The installed actions; the default kind is made on first use.
  static GE_DataGroupActions* Instance();
  // Deletes the installed actions and installs these (null: the default).
  static void SetInstance(GE_DataGroupActions* actions);
};

// Loads the group: libraries from vrkFolder and scripts from gplFolder,
// null meaning the local data folder. A library that opens neither there,
// nor as "DATAQX/<file>", nor from the CD data folder is reported ("Unable
// to open vrk data %s.") and the group goes on.
void LoadDataGroup(const char* name, const ZVString* vrkFolder = nullptr, const ZVString* gplFolder = nullptr);
// Closes the libraries the group names under "UnloadData" (by
// GetLibraryByName); names not open pass silently.
void CloseDataGroup(const char* name);

// Adds, lower-cased, the value of every "LoadVrk" element at or below the
// element.
void ListAllVrks(ZvXml::Element& element, std::set<ZVString>& vrks);
// Opens, in sorted order, the local data folder's "*.VRK" files whose
// lower-case names are not in claimed, then every "*.VRX" file; files that
// do not open pass silently.
void AddLocalVRKs(const std::set<ZVString>& claimed);

// The first open library whose file name equals name without case, or null.
ZVLibHeader* GetLibraryByName(const ZVString& name);
// Closes every library; the resource manager keeps their entries.
void CloseAllLibraries();
// Removes every library and its entry.
void RemoveAllLibraries();
