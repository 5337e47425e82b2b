#pragma once
// The kit's own records in the generator's world (rgsmapgen_world.h): the
// constant set the build compiled (as the only entry of the list of
// constant sets), and the kit's movements and unit types read with the
// game's lists from its libraries, copied into the world's home. The
// world's terrain stays (its texture image is the world's). There are no
// unit images in the world: every type the kit's quests place stands on
// one cell. Shared by the kit compiler's map test and the kit quests'
// benchmark; game thread, once per process (the game's lists are made
// once).

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "gs_desclists.h"
#include "gs_unit.h"
#include "rgsmapgen_world.h"

namespace rgsmapgen {

// A file of the compiled kit tree, whole; empty when it cannot be read.
inline std::string KitTreeFile(const std::string& tree, const std::string& rel) {
  std::ifstream in(tree + "/" + rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Empty on success, else what failed.
inline std::string UseKitRecords(World& world, const std::string& tree) {
  RGSConstantSupport constants;
  std::istringstream rgs(KitTreeFile(tree, "data/kit.rgs"));
  if (!(rgs >> constants)) return "data/kit.rgs does not read";
  RGSConstantSupport::_constantsList.clear();
  RGSConstantSupport::_constantsList.append(constants);
  for (const char* name : {"kitdesc.vrk", "kittown.vrk", "kitwild.vrk", "kitguilds.vrk"}) {
    {
      std::ofstream lib(world.Home() + name, std::ios::binary);
      lib << KitTreeFile(tree, std::string("data/") + name);
    }
    if (ZVLibManager::Instance()->AddLibrary(name) == nullptr) return std::string(name) + " does not open";
  }
  GS_UnitDescManager_Init();
  gpMoveTypeList->Load(ZVMakeID("DMOV"));
  if (gpUnitTypeList->Load(ZVMakeID("DUNT")) != 0) return "the unit types do not load";
  for (const char* t : {"ABJ1", "AVp1", "AVg1", "BVm1", "ABE1", "ABH1", "ABK1", "ABg1", "ABZ1", "ABY2", "ABM1",
                        "ABv1", "BBy1", "BBs1", "BBL1"}) {
    GameDescData* d = gpUnitTypeList->FindID(ZVMakeID(t[0], t[1], t[2], t[3]));
    if (d == nullptr) return std::string("no unit type ") + t;
    static_cast<UnitDesc_Engine*>(d->GetEnginePart())->SetFootprint({-16, -16, 16, 16}, {-1, -1, 1, 1});
  }
  return "";
}

}  // namespace rgsmapgen
