// Loading the unit descriptions of a library beside walking its blocks.
//
// One description library, written by GameDesc_SaveVRK: 2,000 unit records
// (version 4, an explosion, a movement and a weapon slot each, naming
// records of 8 explosions, 8 movements and 8 weapons) and 500 sounds of 4
// phases. Each iteration of ours loads it into fresh lists with
// UnitDesc_Load; making and releasing the lists is not timed. The peer
// finds the same resources in the library's directory, reads each from the
// file as the resource manager does (a seek and a read), reads every block
// header with BLKHeaderEx and copies each record's bytes, making no records
// and looking nothing up. Goal: loading costs at most ten times the walk
// (a lookup per resource that walked the directory would make it
// quadratic).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <istream>
#include <vector>

#include "actiondesc.h"
#include "benchhome.h"
#include "blkheader.h"
#include "bstream.h"
#include "gamedesc.h"
#include "ge_managers.h"
#include "ratio.h"
#include "sounddesc.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"

namespace {

constexpr int kUnits = 2000, kSounds = 500, kPhases = 4, kLinked = 8;

// The n-th identifier of a kind: its letter, then n in base 36.
uint32_t IDOf(char kind, int n) {
  auto digit = [](int d) { return static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10); };
  return ZVMakeID(kind, digit(n / 1296 % 36), digit(n / 36 % 36), digit(n % 36));
}

void MakeLists() {
  GE_WeaponDescManager_Init();
  GE_MoveDescManager_Init();
  GE_ExplosionDescManager_Init();
  GE_SoundDescManager_Init();
  GE_UnitDescManager_Init();
}

void ReleaseLists() {
  GE_UnitDescManager_Release();
  GE_SoundDescManager_Release();
  GE_SoundGroupDescManager_Release();
  GE_SoundPhaseIDDescManager_Release();
  GE_ClearManagerCallLog();
}

// The lists holding the library's records, in the order the loader reads
// them.
std::vector<GameDescList*> Lists() {
  return {gpWeaponTypeList, gpMoveTypeList, gpExplosionTypeList, gpSoundTypeList, gpUnitTypeList};
}

int CountRecords() {
  int n = 0;
  for (GameDescList* l : Lists()) n += l->Count();
  return n;
}

struct Library {
  Library() {
    MakeLists();
    for (int i = 0; i < kLinked; ++i) {
      gpExplosionTypeList->Add(IDOf('X', i), gpExplosionTypeList->AllocData(1), true);
      GameDescData* move = gpMoveTypeList->AllocData(1);
      auto* m = static_cast<MovementDesc_Linear_Engine*>(move->GetEnginePart());
      m->mTurnRate = 2, m->mTurnValue = 1, m->mMoveRate = 1, m->mStepDistance = 4 + i;
      gpMoveTypeList->Add(IDOf('M', i), move, true);
      gpWeaponTypeList->Add(IDOf('W', i), gpWeaponTypeList->AllocData(1), true);
    }
    for (int i = 0; i < kSounds; ++i) {
      auto* sound = static_cast<SoundDesc*>(gpSoundTypeList->AllocData(1));
      for (int p = 0; p < kPhases; ++p) {
        SoundPhase* phase = sound->GetGeneral()->AddPhase(ZVMakeID('E', 'T', 'A', static_cast<char>('0' + p)));
        phase->mWaveID = IDOf('V', i * kPhases + p);
        phase->mVolume = 200, phase->mFrequency = 22050, phase->mRange = 1.5f;
      }
      gpSoundTypeList->Add(IDOf('S', i), sound, true);
    }
    for (int i = 0; i < kUnits; ++i) {
      GameDescData* unit = gpUnitTypeList->AllocData(GEDESC_UNIT);
      unit->SetShortName("unit");
      auto* u = static_cast<UnitDesc_Engine*>(unit->GetEnginePart());
      u->mImageID = IDOf('I', i);
      u->mDefaultSoundID = IDOf('S', i % kSounds);
      u->mExplosions[0].mID = IDOf('X', i % kLinked);
      u->mMovement[0].mValue = 1;  // the movement type
      u->mMovement[0].mID = IDOf('M', i % kLinked);
      u->mWeapons[0].mID = IDOf('W', i % kLinked);
      gpUnitTypeList->Add(IDOf('U', i), unit, true);
    }
    records = CountRecords();
    std::vector<GameDescList*> lists = Lists();
    for (GameDescList* l : lists) tags.push_back(l->GetID());
    lists.push_back(nullptr);
    if (!GameDesc_SaveVRK(lists.data(), "descs.vrk", false, false)) std::abort();
    ReleaseLists();
    header = ZVLibManager::Instance()->AddLibrary("descs.vrk");
    if (!header) std::abort();
  }
  ~Library() {
    ReleaseLists();
    ZVLibManager::SetInstance(nullptr);
  }

  BenchHome home{"bench_descload"};
  ZVLibHeader* header = nullptr;
  std::vector<uint32_t> tags;  // the resource types of the lists
  int records = 0;             // as saved
};

Library& TheLibrary() {
  static Library library;
  return library;
}

// Every record of every resource of the tags, found in the library's
// directory and read from its file as the resource manager reads one
// resource: the kind's block, and in it the record's block whose
// sub-blocks ("HEAD", "PRIM") are read and copied. The records walked; -1
// for a resource that does not read.
int Walk(ZVLibHeader* library, const std::vector<uint32_t>& tags, std::vector<char>& bytes,
         std::vector<char>& copy) {
  int records = 0;
  for (uint32_t tag : tags) {
    const ZVLibTypeEntry* type = library->FindType(tag);
    for (int32_t index = 0; type && index < type->GetEntryCount(); ++index) {
      const ZVLibDataEntry* entry = type->GetEntry(index);
      bytes.resize(static_cast<size_t>(entry->GetDataSize()));
      if (library->LoadDataToPtr(entry->GetDataOffset(), entry->GetDataSize(), bytes.data()) != 0) return -1;
      ZVMemReadBuf buffer(bytes.data(), bytes.size());
      std::istream is(&buffer);
      ibstream in(is);
      BLKHeaderEx kind(in, 0, 0, 0, 0);
      int32_t error = kind.Read();
      for (int32_t r = 0; error == 0 && r < kind.GetSubBlockCount(); ++r) {
        BLKHeaderEx record(in, 0, 0, 0, 0);
        if ((error = record.Read()) != 0) break;
        copy.clear();
        for (int32_t s = 0; error == 0 && s < record.GetSubBlockCount(); ++s) {
          BLKHeaderEx part(in, 0, 0, 0, 0);
          if ((error = part.Read()) != 0) break;
          const size_t at = copy.size();
          copy.resize(at + static_cast<size_t>(part.GetDataSize()));
          error = in.Read(copy.data() + at, part.GetDataSize());
        }
        benchmark::DoNotOptimize(copy.data());
        ++records;
      }
      if (error != 0) return -1;
    }
  }
  return records;
}

// Both sides must see every record saved before either is timed: the
// loader with its slots linked, the walk the same number of records.
bool Ready(benchmark::State& state) {
  static const bool ready = [] {
    Library& l = TheLibrary();
    MakeLists();
    bool ok = UnitDesc_Load() == 1 && gpUnitTypeList->Count() == kUnits && gpSoundTypeList->Count() == kSounds &&
              CountRecords() == l.records;
    for (auto it = gpUnitTypeList->Begin(); ok && it != gpUnitTypeList->End(); ++it) {
      auto* u = static_cast<UnitDesc_Engine*>(it->second->GetEnginePart());
      ok = u->mExplosions[0].mpDesc && u->mMovement[0].mpDesc && u->mWeapons[0].mpDesc;
    }
    ReleaseLists();
    std::vector<char> bytes, copy;
    return ok && Walk(l.header, l.tags, bytes, copy) == l.records;
  }();
  if (!ready) state.SkipWithError("the loader and the walk disagree with the library");
  return ready;
}

void BM_UnitDesc_Load(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    MakeLists();
    state.ResumeTiming();
    benchmark::DoNotOptimize(UnitDesc_Load());
    state.PauseTiming();
    ReleaseLists();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * TheLibrary().records);
}
BENCHMARK(BM_UnitDesc_Load)->Unit(benchmark::kMillisecond);

void BM_Peer_BlockWalk(benchmark::State& state) {
  if (!Ready(state)) return;
  const Library& l = TheLibrary();
  std::vector<char> bytes, copy;
  for (auto _ : state) benchmark::DoNotOptimize(Walk(l.header, l.tags, bytes, copy));
  state.SetItemsProcessed(state.iterations() * l.records);
}
BENCHMARK(BM_Peer_BlockWalk)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"descriptions: UnitDesc_Load vs block walk", "BM_UnitDesc_Load", "BM_Peer_BlockWalk", 0.1},
};

}  // namespace
