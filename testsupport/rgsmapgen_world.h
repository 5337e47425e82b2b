#pragma once
// A world for whole map generations, shared by the generator's tests, its
// fuzz target and its benchmark:
//   - a constant set: two terrain, two surface, one landscape and one
//     map-object pattern, two fractal settings; the surfaces name both
//     parts of the terrain "GRIT" and one texture that is no part of it;
//   - a quest template of any size: a three-node force pattern over two
//     unit patterns (a palace group for player 0, a monster group twice
//     for player 7, one with lair data, one with a lair of all zeros), a
//     two-node region pattern over two regions, players 0 and 7 in use;
//   - the terrain description "GRIT" with two parts (texture types 0 and
//     1) and its texture image (with its three ground tiles, so that a
//     view draws the terrain), whose types 0, 1 and 2 mix with each
//     other (without an image no type mixes, and painting one cell
//     repaints whole areas), and a unit
//     description for every type placed (buildings, mobile units, ground
//     objects, the ground-object mobile units "AVk1" and "AVk2");
//   - the footprint stand-in of the stage tests, answering one cell for
//     these types too, the isometric camera the height smoothing needs,
//     and the game's level factory;
//   - a temporary home and data folder for the file system (the quest list
//     a generation asks reads its records from there), unless the caller
//     installed a file system over folders of its own already.
// World installs all of it for its lifetime (the constant set as the only
// entry of the list of constant sets) and takes it down again, the quest
// list and the folders too.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "footprintrectmanager.h"
#include "gamedesc.h"
#include "game_level.h"
#include "ge_managers.h"
#include "gs_descparts.h"
#include "gs_globaldata.h"
#include "isocamera.h"
#include "maptexturetable.h"
#include "questdata.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgsdistpattern.h"
#include "rgsfractalsettings.h"
#include "rgslairdata.h"
#include "rgslayoutnode.h"
#include "rgslayoutpattern.h"
#include "rgsmissiontemplate.h"
#include "rgsregion.h"
#include "rgssetofdistpatterns.h"
#include "rgssetoffractalsettings.h"
#include "rgscharts_fixture.h"
#include "rgsstages_world.h"
#include "terraindesc.h"
#include "tile_writer.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvimagebuilder.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"

namespace rgsmapgen {

// The data release of the constant set and the quest.
inline constexpr uint32_t kRelease = ZVMakeID('R', 'e', 'l', '\1');
inline constexpr uint32_t kQuestID = ZVMakeID("VAMP");

// The terrain and its two parts (slots 0 and 1); "Tsnd" is no part.
inline constexpr uint32_t kTerrain = ZVMakeID("GRIT");
inline constexpr uint32_t kPartGrass = ZVMakeID("GRS1");
inline constexpr uint32_t kPartDirt = ZVMakeID("DRT1");
inline constexpr uint32_t kNotAPart = ZVMakeID("Tsnd");
inline constexpr uint32_t kTerrainImage = 700;
inline constexpr int32_t kGrassSlot = 0;
inline constexpr int32_t kDirtSlot = 1;

inline constexpr uint32_t kRegionPattern = ZVMakeID("RPat");
inline constexpr uint32_t kRegionA = ZVMakeID("RgnA");
inline constexpr uint32_t kRegionB = ZVMakeID("RgnB");
inline constexpr uint32_t kForcePattern = ZVMakeID("FORC");
inline constexpr uint32_t kFreeStyleLayout = ZVMakeID("FREE");
inline constexpr uint32_t kPalaceGroup = ZVMakeID("UPal");
inline constexpr uint32_t kMonsterGroup = ZVMakeID("UMon");

// Units of the force pattern: the kind is the second character.
inline constexpr uint32_t kPalace = ZVMakeID("ABp1");
inline constexpr uint32_t kHero = ZVMakeID("AVh1");
inline constexpr uint32_t kShrine = ZVMakeID("AGs1");
inline constexpr uint32_t kLair = ZVMakeID("ABl1");
inline constexpr uint32_t kMonster = ZVMakeID("AVm1");
inline constexpr uint32_t kCrate = ZVMakeID("AVk2");  // a ground-object mobile unit
// Map objects.
inline constexpr uint32_t kDeer = ZVMakeID("AVd1");
inline constexpr uint32_t kStump = ZVMakeID("AVk1");  // a ground-object mobile unit
inline constexpr uint32_t kBoulder = ZVMakeID("AGb1");

// The lair keys (force node x 1000 + unit node): the first monster group's
// lair has values, the second's is all zeros.
inline constexpr uint32_t kLairKey = 1000;
inline constexpr uint32_t kZeroLairKey = 2000;
inline constexpr int32_t kLairDispersion = 3;
inline constexpr int32_t kLairSpawnRate = 40;
inline constexpr int32_t kLairHitPoints = 250;
inline constexpr int32_t kLairHistory = 2;

inline constexpr int32_t kPlayerGold = 1500;
inline constexpr int32_t kGoal = 2;
inline constexpr int32_t kGoalValue = 5000;
inline constexpr int32_t kBuildingHitPoints = 400;
inline constexpr int32_t kVehicleHitPoints = 30;

struct PlacedType {
  uint32_t type;
  const char* name;
};
// Every type a generation can place, for the descriptions.
inline constexpr PlacedType kPlacedTypes[] = {
    {kPalace, "Palace"},   {kHero, "Hero"},   {kShrine, "Shrine"}, {kLair, "Lair"},       {kMonster, "Monster"},
    {kCrate, "Crate"},     {kDeer, "Deer"},   {kStump, "Stump"},   {kBoulder, "Boulder"},
};

// The stage tests' stand-in, answering one cell for the placed types too,
// and for the wild's types ("B" first) that the kit's quests place as map
// objects (rgsmapgen_kit.h).
class Footprints : public rgsstages::Footprints {
 public:
  bool RectFromIMAGID(uint32_t type, ZVLRect* rect, uint32_t set, int32_t direction) override {
    const char first = static_cast<char>(type & 0xFF);
    if (first != 'A' && first != 'B') return rgsstages::Footprints::RectFromIMAGID(type, rect, set, direction);
    *rect = ZVLRect{-16, -16, 16, 16};
    return true;
  }
};

// The constant set of kRelease.
inline RGSConstantSupport ConstantSet(int32_t maxObjects = 3000) {
  using rgsstages::AddPattern;
  RGSConstantSupport set;
  set.SetRelease(kRelease);
  set.SetMaxObjects(maxObjects);
  RGSPatternValues clumps;
  clumps.SetClumpRange(2, 12);
  set.SetPatternValueByType(2, clumps);

  RGSSetOfDistPatterns terrains, surfaces, landscapes, mobjects;
  AddPattern(terrains, "TerA", {{"SrfA", 1, 0, 70, false}, {"SrfB", 1, 0, 30, false}});
  AddPattern(terrains, "TerB", {{"SrfB", 1, 0, 100, false}});
  AddPattern(surfaces, "SrfA", {{"GRS1", 1, 8, 60, false}, {"DRT1", 1, 3, 40, false}});
  AddPattern(surfaces, "SrfB", {{"DRT1", 1, 4, 50, false}, {"Tsnd", 1, 2, 50, false}});
  AddPattern(landscapes, "LndA", {{"MobA", 1, 0, 70, false}, {"Empt", 1, 0, 30, false}});
  AddPattern(mobjects, "MobA",
             {{"AVd1", 1, 3, 30, false},
              {"AVk1", 1, 2, 20, false},
              {"AGb1", 1, 4, 40, true},
              {"CLER", 1, 0, 10, false}});
  set.SetTerrainPatterns(terrains);
  set.SetSurfacePatterns(surfaces);
  set.SetLandscapePatterns(landscapes);
  set.SetMobjectPatterns(mobjects);

  RGSSetOfFractalSettings fractals;
  const struct {
    const char* id;
    int32_t offset;
    int32_t exponent;  // 16.16
  } settings[] = {{"FrcA", 12, 0x8000}, {"FrcB", 24, 0xC000}};
  for (const auto& s : settings) rgsstages::AddFractal(fractals, s.id, s.offset, s.exponent);
  set.SetSetOfFractals(fractals);
  return set;
}

// A quest of side x side cells (kind 0), or a free-style template (kind 1)
// whose free-style force layout "FREE" holds the palace group and one
// monster group (so the third force node is not placed).
// The seed is stored without reseeding the stream.
inline RGSMissionTemplate QuestTemplate(int32_t side, bool freeStyle = false) {
  RGSMissionTemplate m;
  m.SetName(ZVString(freeStyle ? "Free" : "Vampire"));
  m.SetQuestID(kQuestID);
  m.SetKind(freeStyle ? 1 : 0);
  m.SetRelease(kRelease);
  m.SetSize({side, side});
  m.SetGoal(kGoal);
  m.SetGoalValue(kGoalValue);
  m.SetFractalValue(0x10000);

  m.GetUnitPatterns().AddPattern(RGSTestLayout(
      kPalaceGroup, 4, {RGSTestNode(kPalace, {'M'}), RGSTestNode(kHero, {'G', 'H'}), RGSTestNode(kShrine, {'S'})}));
  m.GetUnitPatterns().AddPattern(RGSTestLayout(
      kMonsterGroup, 3,
      {RGSTestNode(kLair, {'M'}), RGSTestNode(kMonster, {'G', 'I'}), RGSTestNode(kCrate, {'S', 'Q'})}));
  m.GetForcePatterns().AddPattern(RGSTestLayout(
      kForcePattern, 6,
      {RGSTestNode(kPalaceGroup, {'M'}), RGSTestNode(kMonsterGroup, {'A', 'Y'}),
       RGSTestNode(kMonsterGroup, {'E', 'U'})}));
  m.SetForcePatternID(kForcePattern);
  if (freeStyle)
    m.GetFreestyleForceLayout() =
        RGSTestLayout(kFreeStyleLayout, 6, {RGSTestNode(kPalaceGroup, {'M'}), RGSTestNode(kMonsterGroup, {'A', 'Y'})});

  RGSLairData lair;
  lair.SetDispersion(kLairDispersion);
  lair.SetBaseSpawnRate(kLairSpawnRate);
  lair.SetHitPoints(kLairHitPoints);
  lair.SetHistoryModifier(kLairHistory);
  lair.AddMonster(kMonster, 1);
  m.GetLairs()[kLairKey] = lair;
  m.GetLairs()[kZeroLairKey] = RGSLairData();

  RGSRegion a(kRegionA, ZVString("plain"), 0, 0, ZVMakeID("TerA"), ZVMakeID("LndA"), ZVMakeID("FrcA"));
  RGSRegion b(kRegionB, ZVString("hills"), 0, 0, ZVMakeID("TerB"), ZVMakeID("LndA"), ZVMakeID("FrcB"));
  m.AddRegion(kRegionA, a);
  m.AddRegion(kRegionB, b);
  RGSDistributionPattern regions;
  regions.SetID(kRegionPattern);
  regions.AddNode(RGSDistNode(kRegionA, 0, 2, 10, true));
  regions.AddNode(RGSDistNode(kRegionB, 0, 1, 6, true));
  m.AddRegionPattern(kRegionPattern, regions);
  m.SetRegionPatternID(kRegionPattern);

  RGSPlayer hero;
  hero.SetUse(true);
  hero.SetName(ZVString("Ranger"));
  hero.SetGold(kPlayerGold);
  hero.AddForce(0);
  m.SetPlayer(0, hero);
  RGSPlayer monsters;
  monsters.SetUse(true);
  monsters.SetName(ZVString("Monsters"));
  monsters.AddForce(1);
  monsters.AddForce(2);
  m.SetPlayer(7, monsters);
  return m;
}

// Registers the terrain "GRIT" and a description for every placed type.
inline void AddDescriptions() {
  GE_TerrainDescManager_Init();
  auto* terrain = new GameDescData(kTerrain, 0, "grit");
  auto* parts = new TerrainDesc_Engine;
  parts->mTextureImage.id = kTerrainImage;
  parts->mParts[kGrassSlot].mID = kPartGrass;
  parts->mParts[kDirtSlot].mID = kPartDirt;
  terrain->SetEnginePart(parts);
  gpTerrainTypeList->Add(terrain);

  GE_UnitDescManager_Init();
  for (const PlacedType& t : kPlacedTypes) {
    const char kind = static_cast<char>(t.type >> 8);
    const int32_t subType = kind == 'B' ? GEDESC_UNIT : kind == 'V' ? GEDESC_UNIT_ALT : GEDESC_UNIT_PLAIN;
    auto* desc = new GameDescData(t.type, subType, t.name);
    auto* engine = new UnitDesc_Engine;
    engine->SetFootprint(ZVLRect{-16, -16, 16, 16}, ZVLRect{-1, -1, 1, 1});
    desc->SetEnginePart(engine);
    if (kind == 'B') {
      auto* part = new BuildingDesc;
      part->hitPoints = kBuildingHitPoints;
      desc->SetGamePart(part);
    } else if (kind == 'V') {
      auto* part = new VehicleDesc;
      part->hitPoints = kVehicleHitPoints;
      desc->SetGamePart(part);
    }
    gpUnitTypeList->Add(desc);
  }
}

// The terrain image: pure sets of types 0 to 2 (three ordinary frames
// each, for the random variation) and the sets mixing them (a frame in
// each of the transition parts).
inline std::string TerrainImageBytes() {
  ZVImageBuilder b;
  for (int32_t type = 0; type <= 2; ++type) {
    b.Set(MapTextureTable::kFirstSet + static_cast<uint32_t>(17 * type)).Subset();
    for (uint32_t frame = 1; frame <= 3; ++frame) b.Frame({ZVImageBuilder::Sprite(frame)});
  }
  for (const int32_t mix : {0x01, 0x02, 0x12}) {
    b.Set(MapTextureTable::kFirstSet + static_cast<uint32_t>(mix));
    for (int32_t part = 0; part < MapTextureTable::kPartCount; ++part) b.Subset().Frame({ZVImageBuilder::Sprite(1)});
  }
  return b.ToBytes();
}

// The image's tiles 1 to 3: solid 32 x 32 ground in three near shades of
// green-brown (5-6-5), one per variation.
inline constexpr uint16_t kGroundTileColours[3] = {0x5BC7, 0x6408, 0x5386};
inline void AddGroundTiles(ZVLibBuilder& library) {
  for (uint32_t tile = 1; tile <= 3; ++tile)
    library.AddEntry(ZVMakeID("TILE"), tile, "ground",
                     ZVTestTileBytes(ZVTestSolid565(32, 32, kGroundTileColours[tile - 1])));
}

// Whether a file system is installed (asking the instance itself stops the
// program when there is none).
struct FileSystemProbe : ZVFileSystem {
  static bool Installed() { return _gFileSystem != nullptr; }
};

// Everything a headless generation needs, installed for the object's
// lifetime.
class World {
 public:
  // The active data release is set first: a generation that switches it
  // reloads every description list from the data libraries, which would
  // drop the descriptions made here. Unless the current quest is a
  // free-style one of the quest list, a generation takes its template's
  // release, kRelease for the templates made here.
  explicit World(int32_t maxObjects = 3000, uint32_t activeRelease = kRelease)
      : camera(55, 45, 1.0f), savedFactory(Level_SetFactory(GS_Level_Create)) {
    savedHome = pLinuxHomeDirectory;
    savedSave = pLinuxSavePath;
    savedData = pLinuxDataDirectory;
    if (FileSystemProbe::Installed()) {
      home = pLinuxHomeDirectory != nullptr ? pLinuxHomeDirectory : "";
      data = pLinuxDataDirectory != nullptr ? pLinuxDataDirectory : "";
    } else {
      const char* base = getenv("WKP_TEST_TMP");
      const std::filesystem::path parent = base && *base ? base : std::filesystem::temp_directory_path();
      std::error_code ec;
      std::filesystem::create_directories(parent, ec);
      std::string pattern = (parent / "mapgen-XXXXXX").string();
      if (mkdtemp(pattern.data()) != nullptr) root = pattern;
      home = root + "/home/";
      data = root + "/data";
      std::filesystem::create_directories(home, ec);
      std::filesystem::create_directories(data, ec);
      pLinuxHomeDirectory = home.c_str();
      pLinuxSavePath = home.c_str();
      pLinuxDataDirectory = data.c_str();
      ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
    }
    ZVLibManager_InitCommonProcessing();
    ZVLibBuilder library;
    library.AddEntry(ZVMakeID("IMAG"), kTerrainImage, "terrain", TerrainImageBytes());
    AddGroundTiles(library);
    if (library.WriteFile(ZVString((home + "terrain.vrk").c_str())) == 0)
      ZVLibManager::Instance()->AddLibrary(ZVString((home + "terrain.vrk").c_str()));
    // The game's global data before the camera and the footprints: replacing
    // an engine one left by an earlier test deletes those it finds
    // installed, which must not be this world's own.
    GS_GlobalData::Instance()->SetReleaseClassification(activeRelease);
    savedFootprints = gpFootprintRectManager;
    gpIsoCamera = &camera;
    gpFootprintRectManager = &footprints;
    AddDescriptions();
    RGSConstantSupport::_constantsList.clear();
    RGSConstantSupport::_constantsList.append(ConstantSet(maxObjects));
  }
  ~World() {
    DeleteQuestData();
    RGSConstantSupport::_constantsList.clear();
    RGSConstant_DeleteInstance();
    RGSLairData::ClearLairs();
    GE_DescManagers_Release();
    Level_SetFactory(savedFactory);
    gpFootprintRectManager = savedFootprints;
    gpIsoCamera = nullptr;
    ZVLibManager::SetInstance(nullptr);
    if (root.empty()) return;  // the caller's folders
    ZVFileSystem::DeleteInstance();
    pLinuxHomeDirectory = savedHome;
    pLinuxSavePath = savedSave;
    pLinuxDataDirectory = savedData;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The temporary folders; the home folder's path ends in a slash.
  const std::string& Home() const { return home; }
  const std::string& Data() const { return data; }

 private:
  std::string root, home, data;
  const char* savedHome;
  const char* savedSave;
  const char* savedData;
  IsoCamera camera;
  Footprints footprints;
  FootprintRectManager* savedFootprints = nullptr;
  GE_LevelFactory savedFactory;
};

}  // namespace rgsmapgen
