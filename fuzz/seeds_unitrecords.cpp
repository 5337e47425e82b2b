// Writes binary seeds for fuzz_unitrecords: a selector byte (0 mobile
// unit, 1 building), then the unit's save record as a sub-block. The
// current forms come from the units themselves; the mobile unit's first
// version, which has no ticks, is written field by field.
#include <cstdio>
#include <string>

#include "blkheader.h"
#include "bstream.h"
#include "gs_unitkinds.h"
#include "seed_selected.h"
#include "zvfourcc.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  // Units without a level end in the engine's removal, which deletes them.
  auto& hero = *new VehicleRec(nullptr, GEUNIT_KIND_VEHICLE);
  hero.SetOverideName(ZVString("Alda the Bold"));
  hero.GetKnownSpells().push_back(KnownSpellType{ZVMakeID("XLh1"), 150, 0});
  hero.GetKnownSpells().push_back(KnownSpellType{ZVMakeID("XLf2"), 900, 3});
  WriteSelectedSeed(folder + "/vehicle_v2.bin", '\0', [&](obstream& out) {
    BLKHeaderEx parent(out, ZVMakeID("UNIT"), 0, 0, 0);
    hero.Serialize(&parent);
  });
  WriteSelectedSeed(folder + "/vehicle_v1.bin", '\0', [&](obstream& out) {
    BLKHeaderEx header(out, ZVMakeID("SECD"), 0, 1, 0);
    header.Write();
    ZVString("Brom").serialize(out);
    out.WriteLONG(2);
    for (uint32_t spell : {ZVMakeID("XLh1"), ZVMakeID("XLs1")}) {
      out.WriteLONG(static_cast<int32_t>(spell));
      out.WriteLONG(0);
    }
    header.CalcLengthAndReWrite();
  });
  auto& guild = *new BuildingRec(nullptr, GEUNIT_KIND_BUILDING);
  guild.SetOverideName(ZVString("Warriors' Guild 2"));
  WriteSelectedSeed(folder + "/building_v1.bin", '\1', [&](obstream& out) {
    BLKHeaderEx parent(out, ZVMakeID("UNIT"), 0, 0, 0);
    guild.Serialize(&parent);
  });
  hero.IsoGenUnit::Dealloc();
  guild.IsoGenUnit::Dealloc();
  return 0;
}
