#pragma once
// The name generators' fuzz target and its seed writer share this: a home
// folder with the game's 68 syllable tables (three strings each, so every
// generator has 81 codes) in one open library, and the manager built over
// them with a fixed game seed.

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_home.h"
#include "gsnetworkdata.h"
#include "namegeneratorimp.h"
#include "strtbl_writer.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

inline uint32_t NameFuzzID(char a, char b, int n) {
  return ZVMakeID(a, b, static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10));
}

inline NameGeneratorManager* NameFuzzManager() {
  if (FuzzMakeHome("namegen")) {
    const std::string bytes = ZVTestStrTblBytes({"ka", "lo", "rin"});
    ZVLibBuilder b;
    for (int n = 1; n <= 64; ++n) b.AddEntry(ZVMakeID("STRT"), NameFuzzID('H', 'N', n), "names", bytes);
    for (int n = 1; n <= 4; ++n) b.AddEntry(ZVMakeID("STRT"), NameFuzzID('B', 'N', n), "names", bytes);
    if (b.WriteFile("names.vrk") != 0) std::abort();
    ZVLibManager_InitCommonProcessing();
    if (ZVLibManager::Instance()->AddLibrary("names.vrk") == nullptr) std::abort();
    GSNetworkData::Instance()->SetRandomSeed(7);
    // The generators hold table references: they go before the library.
    std::atexit([] {
      NameGeneratorManager::DeleteInstance();
      ZVLibManager::SetInstance(nullptr);
    });
  }
  return NameGeneratorManager::Instance();
}
