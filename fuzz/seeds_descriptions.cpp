// Writes seeds for fuzz_descriptions with the description writers: a
// sound with phases, a sound group and a phase identifier, each as its
// kind's resource and as the manager's "DESC" resource. The first byte is
// the mode the target reads: the kind (0 sound, 1 group, 2 phase
// identifier) and 0x80 for "DESC".

#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "gamedesc.h"
#include "sounddesc.h"
#include "zvfourcc.h"

namespace {

void Save(const std::string& folder, const std::string& name, uint8_t mode, const std::string& body) {
  std::ofstream f(folder + "/" + name, std::ios::binary);
  f.put(static_cast<char>(mode));
  f << body;
}

std::string Stored(GameDescList* list, GameDescData* record) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &out);
  info.SerializeBlock(list->GetID(), record);
  return os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  GE_SoundDescManager_Init();

  GameDescData* sound = gpSoundTypeList->AllocData(1);
  gpSoundTypeList->Add(ZVMakeID("HORN"), sound, true);
  sound->SetShortName("horn");
  const unsigned short wide[] = {'H', 0x0151, 'r', 'n', 0};
  ZVString longName(wide);
  sound->SetLongName(&longName);
  auto* part = static_cast<SoundDesc_General_Engine*>(sound->GetEnginePart());
  for (const char* id : {"ETA0", "ETA1", "GVS0"}) {
    SoundPhase* p = part->AddPhase(ZVMakeID(id[0], id[1], id[2], id[3]));
    p->mFlags = SoundPhase::kVolume | SoundPhase::kPan;
    p->mWaveID = 3;
    p->mGroup = ZVMakeID("GRP1");
    p->mVolume = 8000;
    p->mVolumeUp = 3;
    p->mVolumeDown = 2;
    p->mRange = 10001.0f;
  }
  GameDescData* group = gpSoundGroupList->AllocData(1);
  gpSoundGroupList->Add(ZVMakeID("GRP1"), group, true);
  auto* g = static_cast<SoundGroupDesc_Engine*>(group->GetEnginePart());
  g->SetMaxPlayCount(2);
  g->SetDelayBetweenPlays(250);
  g->Flags(SoundGroupDesc_Engine::kQueueable);
  GameDescData* phase = gpSoundPhaseIDList->AllocData(0);
  gpSoundPhaseIDList->Add(ZVMakeID("ETA0"), phase, true);
  phase->SetShortName("Eat");

  const struct {
    const char* name;
    uint8_t kind;
    GameDescList* list;
    GameDescData* record;
  } seeds[] = {{"sound", 0, gpSoundTypeList, sound},
               {"group", 1, gpSoundGroupList, group},
               {"phase", 2, gpSoundPhaseIDList, phase}};
  for (const auto& s : seeds) {
    const std::string block = Stored(s.list, s.record);
    Save(folder, s.name, s.kind, block);
    Save(folder, std::string(s.name) + "_desc", static_cast<uint8_t>(s.kind | 0x80), block);
  }
  return 0;
}
