// Description resources over arbitrary data: the bytes become a resource of
// a library (as the manager's "DESC" resource or as one of the kind's
// tag) and are loaded through the kind's list; then the checksum, and every
// record written back must read back the same. The first byte picks the
// kind and the resource form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "fuzz_home.h"
#include "gamedesc.h"
#include "sounddesc.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

std::string Stored(GameDescList* list, GameDescData* record) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &out);
  if (info.SerializeBlock(list->GetID(), record) != 0) __builtin_trap();
  return os.str();
}

std::vector<std::string> StoredAll(GameDescList* list) {
  std::vector<std::string> all;
  for (auto it = list->Begin(); it != list->End(); ++it) all.push_back(Stored(list, it->second.get()));
  return all;
}

int32_t ReadBack(GameDescList* list, const std::vector<std::string>& blocks) {
  int32_t result = 0;
  for (const std::string& b : blocks) {
    ZVMemReadBuf buffer(b.data(), b.size());
    std::istream is(&buffer);
    ibstream in(is);
    GameUnserializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &in);
    info.target = list;
    if ((result = info.Unserialize()) != 0) break;
  }
  return result;
}

// The lists without the start-up log line each input would add.
void Init() {
  GE_SoundPhaseIDDescManager_Init();
  GE_SoundGroupDescManager_Init();
  if (!gpSoundTypeList) gpSoundTypeList = new GE_SoundDescList;
}

void Release() {
  GE_SoundDescManager_Release();
  GE_SoundGroupDescManager_Release();
  GE_SoundPhaseIDDescManager_Release();
}

GameDescList* Kind(int k) {
  switch (k) {
    case 0:
      return gpSoundTypeList;
    case 1:
      return gpSoundGroupList;
    default:
      return gpSoundPhaseIDList;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    FuzzMakeHome("fuzz_descriptions");
    ZVLibManager_InitCommonProcessing();
    std::atexit([] {
      GameDescManager::SetInstance(nullptr);
      ZVLibManager::SetInstance(nullptr);
    });
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const int kind = data[0] % 3;
  const bool asDESC = (data[0] & 0x80) != 0;
  Init();
  GameDescList* list = Kind(kind);
  const uint32_t oldTags[] = {ZVMakeID("SND "), ZVMakeID("SNDG"), ZVMakeID("SNDP")};
  const uint32_t tag = (data[0] & 0x40) ? oldTags[kind] : list->GetID();

  ZVLibBuilder builder;
  builder.AddEntry(asDESC ? ZVMakeID("DESC") : tag, asDESC ? tag : ZVMakeID("FUZZ"), nullptr, data + 1, size - 1);
  if (builder.WriteFile("fuzz.vrk") != 0) __builtin_trap();
  ZVLibHeader* library = ZVLibManager::Instance()->AddLibrary("fuzz.vrk");
  if (library) {
    list->Load(tag);
    list->CalculateCRC();
    const std::vector<std::string> first = StoredAll(list);
    ZVLibManager::Instance()->RemoveLibrary(library);
    Release();
    Init();
    list = Kind(kind);
    if (ReadBack(list, first) != 0 || StoredAll(list) != first) __builtin_trap();
  }
  Release();
  return 0;
}
