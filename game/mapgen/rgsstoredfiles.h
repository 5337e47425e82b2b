#pragma once
// Helpers the generator's stored forms share: reading one entry of a
// resource library no further than its own size, writing a whole file by
// its native name, and listing the pattern nodes that use a type.
// Game logic thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "bstream.h"
#include "rw/tvordvec.h"
#include "zvfilesystem.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvstring.h"

// Reads one entry of the library with `read` (a callable taking
// ibstream&): 1 read, 0 cut short or bad, -1 no such entry. The manager's
// stream runs on into the next entry's bytes, so a record that needed
// them was cut short.
template <class Read>
int32_t RGSReadLibraryEntry(ZVLibHeader* library, uint32_t type, uint32_t id, Read read) {
  ZVLibDataEntry* entry = nullptr;
  std::unique_ptr<ibstream> in(ZVLibManager::Instance()->GetStream(library, type, id, &entry));
  if (!in) return -1;
  if (entry) in->SetSubStream(0, static_cast<uint32_t>(entry->GetDataSize()), true);
  read(*in);
  const bool overran = entry && in->tellg() > entry->GetDataSize();
  return in->GetError() == 0 && !overran ? 1 : 0;
}

// Opens the resource library file of that path, hands it to `read` (a
// callable taking ZVLibHeader* and answering 1 or 0) and closes it again;
// 0 when the library cannot be opened.
template <class Read>
int32_t RGSReadLibraryFile(const char* path, Read read) {
  if (path == nullptr) return 0;
  ZVLibManager* manager = ZVLibManager::Instance();
  ZVLibHeader* library = manager->AddLibrary(ZVString(path));
  if (library == nullptr) return 0;
  const int32_t result = read(library);
  manager->RemoveLibrary(library);
  return result;
}

// Hands `each` (a callable taking the native name as const ZVString&) every
// file of the folder that the pattern ("*.q") matches, home folder first,
// then the data folder. False when the search cannot start.
template <class Each>
bool RGSForEachFolderFile(const char* pattern, const ZVString& folder, Each each) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  ZVString search(pattern);
  fs->SetDir(search, folder, 1);
  ZVFileSearchData* data = nullptr;
  if (!fs->FileSearchInit(search, 0, &data)) {
    if (data) fs->FileSearchClose(data);
    return false;
  }
  ZVString name;
  while (fs->FileSearchNext(data, &name)) {
    fs->SetDir(name, folder, 1);
    ZVString native;
    fs->PCToNativeFilename(name, &native);
    each(static_cast<const ZVString&>(native));
  }
  fs->FileSearchClose(data);
  return true;
}

// Creates or truncates the file of that path (its native form, no folder
// look-up: the caller names the place) with permissions 0664 and writes
// the bytes. 1 when the file opened and took every byte, else 0.
int32_t RGSWriteNativeFile(const ZVString& path, const std::string& bytes);

// One line, `format` filled with the pattern's name and the node's index,
// for every node of every pattern in the set whose type is `type`.
template <class Set>
RWTValOrderedVector<ZVString> RGSNodeUsers(Set& patterns, uint32_t type, const char* format) {
  RWTValOrderedVector<ZVString> users;
  for (int32_t i = 0; i < patterns.GetSize(); ++i) {
    const auto& pattern = patterns.GetPatternByIndex(i);
    for (int32_t n = 0; n < pattern.GetSize(); ++n) {
      if (pattern.GetNode(n).GetType() != type) continue;
      ZVString text;
      text.printTo(format, pattern.GetName()._trueDataPtr(), static_cast<int>(n));
      users.append(text);
    }
  }
  return users;
}
