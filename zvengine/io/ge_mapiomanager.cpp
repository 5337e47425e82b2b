// The level-file manager, the level manager and the default level factory.

#include <utility>

#include "bstream.h"
#include "ge_globaldata.h"
#include "ge_level.h"
#include "ge_levelblocks.h"
#include "ge_managers.h"
#include "zvfilesystem.h"

namespace {

constexpr int32_t kCantOpenFile = 110;
// SaveToFileName answers only true or false, so this code never reaches its caller; it merely has
// to differ from 0 to stop the rename.
constexpr int32_t kCantCreateFile = 82;

GE_Level* DefaultLevelCreate(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light) {
  auto* level = new GE_Level(width, height, textureSetID, light);
  // Level_Create adds nothing to what its factory returns, so a factory put in place of this one
  // has to call InitObjectLists itself if its level needs that.
  level->InitObjectLists();
  return level;
}

GE_LevelFactory gLevelFactory = DefaultLevelCreate;

}  // namespace

GE_Level* Level_Create(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light) {
  return gLevelFactory(width, height, textureSetID, light);
}

// Hands back the factory it replaces, so that a caller can restore it later. Null selects the
// default, which is why gLevelFactory never holds null and Level_Create can call it untested.
GE_LevelFactory Level_SetFactory(GE_LevelFactory factory) {
  return std::exchange(gLevelFactory, factory ? factory : DefaultLevelCreate);
}

// ---------------------------------------------------------------- GE_MapIOManager

GE_MapIOManager::GE_MapIOManager() : mpReaders(new GEIOTranslatorList), mpWriters(new GEIOTranslatorList) {
  // The writers are registered only if the readers were accepted. The -1 appends them in table
  // order, and SaveToStream writes the blocks in that order.
  if (mpReaders->AddUnserializer(kGELevelReaders)) mpWriters->AddSerializer(kGELevelWriters, -1);
}

GE_MapIOManager::~GE_MapIOManager() {
  delete mpReaders;
  delete mpWriters;
}

GE_MapIOManager* GE_MapIOManager::Instance() {
  if (!sInstance) sInstance = new GE_MapIOManager;
  return sInstance;
}

// Takes ownership of the manager and deletes the one before it, with the tables registered there.
// Setting the current one again must do nothing, or it would be deleted while still in use.
void GE_MapIOManager::SetInstance(GE_MapIOManager* manager) {
  if (manager == sInstance) return;
  delete sInstance;
  sInstance = manager;
}

void GE_MapIOManager::Release() {
  GE_LogManagerCall("GE_MapIOManager::Release");
  // The pointer is cleared before the delete runs. A later Instance() builds a new manager with
  // just the two built-in tables; entries added to the old one are gone.
  delete std::exchange(sInstance, nullptr);
}

bool GE_MapIOManager::SaveToFileName(const ZVString& name, GE_Level* level) {
  if (name.isEmpty() || !level) return false;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  ZVString native;
  fs->PCToNativeFilename(name, &native);
  // Written beside the target and renamed over it only when whole: a
  // failed save must not cost the player the file it was replacing.
  ZVString temporary(native);
  temporary.append(".tmp");
  int32_t result;
  {
    // The inner scope ends the stream's life before the file is renamed or deleted.
    obstream out(temporary);
    result = out.is_open() ? SaveToStream(&out, level) : kCantCreateFile;
  }
  if (result == 0 && fs->Rename(temporary, native) == 0) return true;
  fs->Delete(temporary);
  return false;
}

int32_t GE_MapIOManager::SaveToStream(obstream* out, GE_Level* level) {
  if (!out) return 0;
  GameSerializeInfo info(GetSerializerTable(), out);
  for (int32_t index = 0;; ++index) {
    const uint32_t tag = info.GetSerializerID(index);
    // GetSerializerID gives 0 past the last entry: with three entries, indexes 0 to 2 are written
    // and index 3 ends the save. A null level yields no blocks, as SerializeBlock writes nothing
    // without an object.
    if (tag == 0) return 0;
    if (int32_t e = info.SerializeBlock(tag, level)) return e;
  }
}

int32_t GE_MapIOManager::LoadByFileName(const ZVString& name, GE_Level** level) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  ZVString native;
  fs->PCToNativeFilename(name, &native);
  ibstream in(native);
  // Cleared here as well as in LoadFromStream, which is not called when the file can't be opened.
  if (level) *level = nullptr;
  ZVString base;
  fs->GetBaseName(name, &base);
  const int32_t result = in.is_open() ? LoadFromStream(&in, level) : kCantOpenFile;
  // Only a load without error changes the name; after a failed one the former name stays.
  if (result == 0 && gpZVEngineGlobalData) gpZVEngineGlobalData->SetLoadedFileName(base);
  return result;
}

int32_t GE_MapIOManager::LoadFromStream(ibstream* in, GE_Level** level) {
  if (level) *level = nullptr;
  if (!in) return 0;
  GameUnserializeInfo info(GetUnserializerTable(), in);
  const int32_t result = info.Unserialize();
  // After an error this may be a level read in part. It is handed over all the same, so the caller
  // owns it whatever the result.
  auto* read = static_cast<GE_Level*>(info.target);
  if (level)
    *level = read;
  else
    delete read;  // nobody to hand it to
  return result;
}

// The position decides where the new blocks land in a saved level: 0 puts them before the present
// ones, -1 after the last.
bool GE_MapIOManager::AddSerializer(const GameSerializeTypeEntry* entries, int32_t position) {
  return GetSerializerTable()->AddSerializer(entries, position);
}

GameSerializeTypeEntry* GE_MapIOManager::GetSerializer(int32_t index) {
  return GetSerializerTable()->FindSerializerByIndex(index);
}

GameSerializeTypeEntry* GE_MapIOManager::FindSerializer(uint32_t tag) {
  return GetSerializerTable()->FindSerializerByID(tag);
}

GEIOTranslatorList* GE_MapIOManager::GetSerializerTable() { return mpWriters; }

bool GE_MapIOManager::AddUnserializer(const GameUnserializeTypeEntry* entries) {
  return GetUnserializerTable()->AddUnserializer(entries);
}

GameUnserializeTypeEntry* GE_MapIOManager::FindUnserializer(uint32_t tag) {
  return GetUnserializerTable()->FindUnserializerByID(tag);
}

GEIOTranslatorList* GE_MapIOManager::GetUnserializerTable() { return mpReaders; }

// ---------------------------------------------------------------- GE_LevelManager

GE_LevelManager* GE_LevelManager::Instance() {
  if (!sInstance) sInstance = new GE_LevelManager;
  return sInstance;
}

void GE_LevelManager::SetInstance(GE_LevelManager* manager) {
  if (manager == sInstance) return;
  delete sInstance;
  sInstance = manager;
}

GE_Level* GE_LevelManager::Create(int32_t width, int32_t height, uint32_t textureSetID, const GLLight* light) {
  return Level_Create(width, height, textureSetID, light);
}

bool GE_LevelManager::SaveToName(const ZVString& name, GE_Level* level) {
  return GE_MapIOManager::Instance()->SaveToFileName(name, level);
}

int32_t GE_LevelManager::SaveToStream(obstream* out, GE_Level* level) {
  return GE_MapIOManager::Instance()->SaveToStream(out, level);
}

GE_Level* GE_LevelManager::LoadByName(const ZVString& name) {
  GE_Level* level = nullptr;
  // Zero says that nothing failed, not that a level was made: a stream without blocks also reads
  // as 0.
  if (LoadByName(name, &level) == 0) return level;
  // A level read only in part is no level to play.
  delete level;
  return nullptr;
}

// Unlike the overload above, this one leaves a partly read level with the caller to delete.
int32_t GE_LevelManager::LoadByName(const ZVString& name, GE_Level** level) {
  return GE_MapIOManager::Instance()->LoadByFileName(name, level);
}

int32_t GE_LevelManager::LoadFromStream(ibstream* in, GE_Level** level) {
  return GE_MapIOManager::Instance()->LoadFromStream(in, level);
}
