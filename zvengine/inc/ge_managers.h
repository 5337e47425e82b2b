#pragma once
// The level manager and the level-file manager.
// - GE_MapIOManager owns the two block tables of level files (a reader
//   table and a writer table, GEIOTranslatorList) and reads or writes
//   whole level files, from a stream or by file name. A level file is a
//   block stream without a file header: "MAP " (creates the level), one
//   "PLYR" per player, "MTER" (the terrain arrays) and "GPL " (the script
//   state); the blocks are those of ge_levelblocks.h.
// - GE_LevelManager makes levels through the game's level factory
//   (Level_Create) and forwards loading and saving to the file manager.
// Both are singletons so that the game can install derived managers;
// every table operation goes through the two virtual table getters, so a
// derived file manager can substitute its own tables.
//
// Like the description manager, they append some calls to a process-wide
// log (GE_ManagerCallLog), so the order in which the global data makes
// and drops its managers can be checked. Game thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "ge_iotranslator.h"
#include "zvstring.h"

class GE_Level;
struct GLLight;

// Nothing to initialise: answers 1.
int32_t Level_InitManager(int32_t mode);
void Level_ShutdownManager();

// The game's level factory: a level of that world size (world units),
// texture set and light (none: the default light), or null. Until the
// game installs its own, the default makes a GE_Level of that size and
// runs its InitObjectLists.
using GE_LevelFactory = GE_Level* (*)(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light);
GE_Level* Level_Create(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light);
// Installs a factory (null: the default again); answers the one it replaced.
GE_LevelFactory Level_SetFactory(GE_LevelFactory factory);

class GE_MapIOManager {
 public:
  // Registers the engine's reader table, then (when that succeeded) its
  // writer table.
  GE_MapIOManager();
  virtual ~GE_MapIOManager();
  GE_MapIOManager(const GE_MapIOManager&) = delete;
  GE_MapIOManager& operator=(const GE_MapIOManager&) = delete;

  // ---- whole files; results are block-stream codes (0 success)
  // Writes into a temporary file beside the target and renames it over the
  // target only when everything was written, so a failed save leaves the
  // earlier file as it was. False for an empty name or no level.
  virtual bool SaveToFileName(const ZVString& name, GE_Level* level);
  // One block per writer entry, in table order; 0 for a null stream.
  virtual int32_t SaveToStream(obstream* out, GE_Level* level);
  // 110 when the file cannot be opened. On 0 the base name becomes the
  // global data's loaded file name.
  virtual int32_t LoadByFileName(const ZVString& name, GE_Level** level);
  // *level: the level the "MAP " block made (null without one), whatever
  // the result; the caller owns it.
  virtual int32_t LoadFromStream(ibstream* in, GE_Level** level);

  // ---- the tables
  virtual bool AddSerializer(const GameSerializeTypeEntry* entries, int32_t position);
  virtual GameSerializeTypeEntry* GetSerializer(int32_t index);
  virtual GameSerializeTypeEntry* FindSerializer(uint32_t tag);
  virtual GEIOTranslatorList* GetSerializerTable();
  virtual bool AddUnserializer(const GameUnserializeTypeEntry* entries);
  virtual GameUnserializeTypeEntry* FindUnserializer(uint32_t tag);
  virtual GEIOTranslatorList* GetUnserializerTable();

  // Made on first use.
  static GE_MapIOManager* Instance();
  // Deletes the current manager, then installs this one (null: none).
  static void SetInstance(GE_MapIOManager* manager);
  // Deletes the singleton.
  static void Release();

 private:
  GEIOTranslatorList* mpReaders;  // used for its reader entries only
  GEIOTranslatorList* mpWriters;  // used for its writer entries only
  static inline GE_MapIOManager* sInstance = nullptr;
};

// Holds no data; a singleton only so that the game can install a derived
// manager, which SetInstance deletes through this class (hence the virtual
// destructor).
class GE_LevelManager {
 public:
  virtual ~GE_LevelManager() = default;
  // Level_Create with the same arguments.
  virtual GE_Level* Create(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light);
  virtual bool SaveToName(const ZVString& name, GE_Level* level);
  virtual int32_t SaveToStream(obstream* out, GE_Level* level);
  // The level read, or null: a partly read level is deleted when the
  // result is not 0.
  virtual GE_Level* LoadByName(const ZVString& name);
  virtual int32_t LoadByName(const ZVString& name, GE_Level** level);
  virtual int32_t LoadFromStream(ibstream* in, GE_Level** level);

  // Made on first use.
  static GE_LevelManager* Instance();
  // Deletes the current one and installs this one, which may be null.
  static void SetInstance(GE_LevelManager* manager);

 private:
  static inline GE_LevelManager* sInstance = nullptr;
};

// Entries such as "Level_InitManager(0)" or "GameDescManager made", in
// call order.
const std::vector<std::string>& GE_ManagerCallLog();
void GE_ClearManagerCallLog();
void GE_LogManagerCall(std::string entry);
