// Selection, highlight, panel choice, palace lookup and the unit tooltip of
// the game controller, on a game level that is the client level.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gslevel_fixture.h"
#include "dialogview.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gameview_fixture.h"
#include "ge_globaldata.h"
#include "ge_soundmanager.h"
#include "gplai_imp.h"
#include "gs_descparts.h"
#include "interfacefactory.h"
#include "log_capture.h"
#include "map_support.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {

using GC = GameController;

// Turns an identifier back into its four characters, lowest byte first. This matches how ZVMakeID
// packs them, so ZVMakeID("KQb1") reads "KQb1" again. Zero gives four NUL characters, not an empty
// string.
std::string IDText(uint32_t id) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((id >> shift) & 0xFF);
  return text;
}

// Every sound played for the local machine, as "sound phase".
class SoundRecorder : public GE_SoundManager {
 public:
  // Notes the call and starts no sound. The caller gets null for a handle.
  GE_Sound* PlayLocal(uint32_t sound, uint32_t phase, bool, gmVector3*) override {
    played.push_back(IDText(sound) + " " + IDText(phase));
    return nullptr;
  }
  std::vector<std::string> played;
};

// A panel whose answers to a new selection and to a deselection are its
// dialog identifier's third character: 's' closes on selection, 'd' on
// deselection. It logs its birth and its end.
class PanelProbe : public DialogController {
 public:
  PanelProbe(uint32_t id, DialogView* view, GenUnit* unit, uint32_t extra, std::vector<std::string>* log)
      : DialogController(view, unit, extra), mID(IDText(id)), mLog(log) {}
  ~PanelProbe() override { mLog->push_back("closed " + mID); }
  void Init() override { mLog->push_back("opened " + mID); }
  // A nonzero answer asks the controller to close this panel. The hero's own "KQh1" has 'h' in
  // that place, so it answers 0 here and in UnitDeselected and stays open through both.
  int32_t UnitSelected(GenUnit*) override { return mID[2] == 's' ? 1 : 0; }
  int32_t UnitDeselected(GenUnit*) override { return mID[2] == 'd' ? 1 : 0; }

 private:
  std::string mID;
  // Borrowed from the fixture. It must outlive every panel, since the destructor still writes to
  // it.
  std::vector<std::string>* mLog;
};

class SelectTest : public GSLevelTest {
 protected:
  static constexpr uint32_t kHero = ZVMakeID("AVh7");       // a vehicle with a game description
  static constexpr uint32_t kGuild = ZVMakeID("ABg7");      // a building with a script agent
  static constexpr uint32_t kFlagType = ZVMakeID("ARf7");   // a flag with a game description
  static constexpr uint32_t kStranger = ZVMakeID("BVx7");   // a vehicle type not of the "A" family
  static constexpr uint32_t kPalace = ZVMakeID("ABJ1");

  // The order matters: the base class makes the level, the run-time data then takes it as client
  // level, and after that the local player can be set, because SetLocalPlayer stops on a debug
  // check without a client level.
  void SetUp() override {
    GSLevelTest::SetUp();
    GC::SetInstance(new GC());
    gc = GC::Instance();
    GE_RuntimeData::SetInstance(new GE_RuntimeData());
    gpRuntimeData->SetClientLevel(level.get());
    gc->SetLocalPlayer(0);
    // The pointer is kept to read the played list. The object itself goes with
    // GE_SoundManager::Delete in TearDown.
    sounds = new SoundRecorder();
    GE_SoundManager::SetInstance(sounds);
    // The maker captures this fixture, so TearDown takes it out of the factory again before the
    // fixture dies.
    InterfaceFactory::Instance()->SetDialogControllerMaker(
        [this](uint32_t id, DialogView* view, GenUnit* unit, uint32_t extra) {
          return new PanelProbe(id, view, unit, extra, &log);
        });
    // These two descriptions are kept because tests change their panel and flags later. The flag's
    // and the stranger's stay as they are set here.
    heroDesc = Describe<VehicleDesc>(kHero, "unit", GEDESC_UNIT_ALT, ZVMakeID("KQh1"));
    guildDesc = Describe<BuildingDesc>(kGuild, "Building", GEDESC_UNIT, ZVMakeID("KQg1"));
    Describe<VehicleDesc>(kFlagType, "unit", GEDESC_UNIT_ALT, ZVMakeID("KQf1"));
    Describe<VehicleDesc>(kStranger, "unit", GEDESC_UNIT_ALT, ZVMakeID("KQx1"));
    AddTestUnitDesc(kPalace, "unit");
    AddTestUnitDesc(ZVMakeID("ABJ2"), "unit");
    AddTestUnitDesc(ZVMakeID("ARA4"), "unit");
  }
  // Panels go first, while the controller and the log they write to still exist. The script table
  // is unhooked because it can be a member of the fixture, and the client level because the
  // fixture owns it and the run-time data must not take it along when deleted.
  void TearDown() override {
    gc->DeleteAllDialogs();
    DialogViewManager::DeleteInstance();
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    GE_SoundManager::Delete();
    GetGplAI_Imp()->SetAIStringTable(nullptr);
    gpRuntimeData->SetClientLevel(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
  }
  // A unit type with a game part naming its panel.
  template <typename Part>
  static Part* Describe(uint32_t type, const char* shortName, int32_t subType, uint32_t dialogID) {
    // The type has to be in the list before Find can hand out the entry that the game part is
    // attached to.
    AddTestUnitDesc(type, shortName, subType);
    auto* part = new Part;
    part->dialogID = dialogID;
    gpUnitTypeList->Find(type)->SetGamePart(part);
    return part;
  }
  // Setting an attribute a second time replaces its value, which the clone case in
  // NameOfTheUnitShown relies on.
  static void Set(GenUnit* unit, uint32_t id, int32_t value) { unit->Attributes().Insert(id, value); }
  // Replays the log into the list of panels still open, in opening order. Both prefixes are seven
  // characters long, hence substr(7). A close removes every entry with that identifier, so panels
  // open at the same time need different ones. Panels opened before the log was last cleared do
  // not appear.
  std::vector<std::string> PanelsOpen() {
    std::vector<std::string> ids;
    for (const std::string& entry : log) {
      if (entry.rfind("opened ", 0) == 0) ids.push_back(entry.substr(7));
      if (entry.rfind("closed ", 0) == 0) std::erase(ids, entry.substr(7));
    }
    return ids;
  }

  GC* gc = nullptr;
  SoundRecorder* sounds = nullptr;
  VehicleDesc* heroDesc = nullptr;
  BuildingDesc* guildDesc = nullptr;
  std::vector<std::string> log;
};

// The panel a unit opens, by owner, kind, type and attributes.
TEST_F(SelectTest, PanelChoice) {
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t type;
    int32_t player;
    uint32_t originalType;  // 0: none
    uint32_t dialogAttr;    // 0: none
    bool dismissed;
    // Written to the hero's description alone. Zero leaves the value of the case before, which
    // does no harm because the rows with zero use other types.
    uint32_t descDialog;  // the type's game description (vehicles and flags)
    const char* expected;  // "" for no panel
  };
  const int32_t kFlag = 4;
  // For another player's unit the kind decides first: a building gives KQb4 even when it names its
  // own panel, and a hero gives KQb5 unless its description says KQb1 or KQa8. A type outside the
  // "A" family, or an original type outside it, brings the description's panel back. For the
  // player's own unit a named panel wins even over dismissal; dismissal turns a hero's KQc3 into
  // KQb5 but leaves a building's panel alone.
  const Case cases[] = {
      {"foreign building", GEUNIT_KIND_BUILDING, kGuild, 1, 0, 0, false, 0, "KQb4"},
      {"foreign building, own panel named", GEUNIT_KIND_BUILDING, kGuild, 1, 0, ZVMakeID("KQzz"), false, 0, "KQb4"},
      {"foreign attack flag", kFlag, kFlagType, 1, ZVMakeID("ARA4"), 0, false, 0, "KQd0"},
      {"foreign other flag", kFlag, kFlagType, 1, 0, 0, false, 0, "KQb6"},
      {"foreign hero", GEUNIT_KIND_VEHICLE, kHero, 1, 0, 0, false, ZVMakeID("KQc3"), "KQb5"},
      {"foreign hero, KQb1", GEUNIT_KIND_VEHICLE, kHero, 1, 0, 0, false, ZVMakeID("KQb1"), "KQb1"},
      {"foreign hero, KQa8", GEUNIT_KIND_VEHICLE, kHero, 1, 0, 0, false, ZVMakeID("KQa8"), "KQa8"},
      {"foreign message flag", kMessageKind, kMessage, 1, 0, 0, false, 0, "KQ77"},
      {"foreign, not of the A family", GEUNIT_KIND_VEHICLE, kStranger, 1, 0, 0, false, ZVMakeID("KQx1"), "KQx1"},
      {"foreign, disguised as a stranger", GEUNIT_KIND_VEHICLE, kHero, 1, kStranger, 0, false, ZVMakeID("KQc3"),
       "KQc3"},
      {"foreign terrain feature", GEUNIT_KIND_TERRAIN_FEATURE, kFeature, 1, 0, 0, false, 0, ""},
      {"own panel named", GEUNIT_KIND_VEHICLE, kHero, 0, 0, ZVMakeID("KQzz"), true, ZVMakeID("KQc3"), "KQzz"},
      {"own building", GEUNIT_KIND_BUILDING, kGuild, 0, 0, 0, false, 0, "KQg1"},
      {"own dismissed building", GEUNIT_KIND_BUILDING, kGuild, 0, 0, 0, true, 0, "KQg1"},
      {"own dismissed hero", GEUNIT_KIND_VEHICLE, kHero, 0, 0, 0, true, ZVMakeID("KQc3"), "KQb5"},
      {"own hero", GEUNIT_KIND_VEHICLE, kHero, 0, 0, 0, false, ZVMakeID("KQc3"), "KQc3"},
      {"own flag", kFlag, kFlagType, 0, ZVMakeID("ARA4"), 0, false, 0, "KQf1"},
      {"own message flag", kMessageKind, kMessage, 0, 0, 0, false, 0, "KQ77"},
      {"own terrain feature", GEUNIT_KIND_TERRAIN_FEATURE, kFeature, 0, 0, 0, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.descDialog != 0) heroDesc->dialogID = c.descDialog;
    GenUnit* unit = Alloc(c.kind, c.type, c.player);
    ASSERT_NE(unit, nullptr);
    if (c.originalType != 0) Set(unit, ATTRIB_OriginalType, static_cast<int32_t>(c.originalType));
    if (c.dialogAttr != 0) Set(unit, ATTRIB_DialogID, static_cast<int32_t>(c.dialogAttr));
    if (c.dismissed) Set(unit, ATTRIB_HasBeenDismissed, 1);
    // Started after the unit is made and set up, so the text searched below comes from the panel
    // lookup and not from the preparation.
    LogCapture capture;
    const uint32_t panel = GetDialogIDForUnit(unit);
    // Zero is mapped to an empty string by hand, since IDText(0) would be four NUL characters and
    // never equal "".
    EXPECT_EQ(panel == 0 ? std::string() : IDText(panel), c.expected);
    // A unit without a panel is told in the log, and opens nothing.
    EXPECT_EQ(LogCapture::Text().find("No panel") != std::string::npos, panel == 0);
    EXPECT_EQ(gc->CreateDialogView(unit) == nullptr, panel == 0);
    gc->DeleteAllDialogs();
  }
}

TEST_F(SelectTest, SelectingClosesPanelsThatAskAndOpensTheUnitsOwn) {
  GenUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kHero);
  GenUnit* other = Alloc(GEUNIT_KIND_VEHICLE, kHero);
  for (const char* id : {"KQs1", "KQk1", "KQs2"})
    gc->CreateDialogView(ZVMakeID(id[0], id[1], id[2], id[3]), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  // Selected on the unit itself, not through the controller, to show below that selecting the hero
  // clears this mark too.
  other->Select(true, false);
  // Drops the three "opened" lines, so that the order checked below is that of the selection
  // alone.
  log.clear();

  gc->UnitSelected(hero, true);
  // Both panels that want a new selection close, in registry order, before
  // the hero's panel opens; the other stays.
  const std::vector<std::string> order = {"closed KQs1", "closed KQs2", "opened KQh1"};
  EXPECT_EQ(log, order);
  // KQk1 is open as well, but its opening was cleared from the log. That is why one panel is
  // listed here while the registry counts two.
  EXPECT_EQ(PanelsOpen(), (std::vector<std::string>{"KQh1"}));
  EXPECT_EQ(gc->GetDialogCount(), 2);
  EXPECT_EQ(gc->mSelectedUnit, hero);
  EXPECT_TRUE(hero->IsSelected());
  EXPECT_FALSE(other->IsSelected());

  // A unit without a panel changes nothing.
  log.clear();
  gc->UnitSelected(Alloc(GEUNIT_KIND_TERRAIN_FEATURE, kFeature), true);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(gc->mSelectedUnit, hero);
}

// Which sound a selection plays, by the unit and whether it was selected.
TEST_F(SelectTest, SelectionSound) {
  // Registers the hero type again to give it a default sound, then attaches a new game part with
  // the same panel. heroDesc must point to the new part, not the one from SetUp.
  AddTestUnitDesc(kHero, "unit", GEDESC_UNIT_ALT).mDefaultSoundID = ZVMakeID("SNDh");
  heroDesc = new VehicleDesc;
  heroDesc->dialogID = ZVMakeID("KQh1");
  gpUnitTypeList->Find(kHero)->SetGamePart(heroDesc);
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t type;
    bool selectedBefore, playSound;
    int32_t firstStageBuilt, magicalBirth, inhibit;
    std::vector<std::string> played;
  };
  // A hero speaks its type's default sound in phase ESL0, unless it was already selected, the
  // caller wants quiet, or the unit is inhibited. A building whose first stage is not built plays
  // BP43 instead, and the inhibit attribute does not stop that: the site row has it set to 1 and
  // still sounds. A magical birth does silence the site.
  const Case cases[] = {
      {"hero", GEUNIT_KIND_VEHICLE, kHero, false, true, 0, 0, 0, {"SNDh ESL0"}},
      {"hero selected again", GEUNIT_KIND_VEHICLE, kHero, true, true, 0, 0, 0, {}},
      {"hero, quietly", GEUNIT_KIND_VEHICLE, kHero, false, false, 0, 0, 0, {}},
      {"hero that never says a word", GEUNIT_KIND_VEHICLE, kHero, false, true, 0, 0, 1, {}},
      {"building site", GEUNIT_KIND_BUILDING, kGuild, false, true, 0, 0, 1, {"BP43 EBE0"}},
      {"building site raised by magic", GEUNIT_KIND_BUILDING, kGuild, false, true, 0, 1, 0, {}},
      {"building, built", GEUNIT_KIND_BUILDING, kGuild, false, true, 1, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GenUnit* unit = Alloc(c.kind, c.type);
    Set(unit, ATTRIB_FirstStageBuilt, c.firstStageBuilt);
    Set(unit, ATTRIB_MagicalBirth, c.magicalBirth);
    Set(unit, ATTRIB_InhibitSelectionSound, c.inhibit);
    // A quiet first selection makes the measured call below a repeated one. The recorder is
    // cleared afterwards, so only that second call counts.
    if (c.selectedBefore) gc->UnitSelected(unit, false);
    sounds->played.clear();
    gc->UnitSelected(unit, c.playSound);
    EXPECT_EQ(sounds->played, c.played);
    EXPECT_EQ(gc->mSelectedUnit, unit);
  }
}

TEST_F(SelectTest, DeselectingClosesPanelsThatAsk) {
  GenUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kHero);
  GenUnit* other = Alloc(GEUNIT_KIND_VEHICLE, kHero);
  gc->UnitDeselected();  // nothing selected: nothing happens
  gc->UnitSelected(hero, false);
  // Opened beside the hero's panel. Its 'd' makes it close on deselection, while KQh1 does not ask
  // to.
  gc->CreateDialogView(ZVMakeID("KQd1"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  gc->UnitDeselected(other);  // not the selected one
  EXPECT_EQ(gc->mSelectedUnit, hero);
  EXPECT_EQ(PanelsOpen(), (std::vector<std::string>{"KQh1", "KQd1"}));

  // Deselecting closes the panels that ask for it and no others, so the unit's own panel outlives
  // its selection here.
  gc->UnitDeselected(hero);
  EXPECT_EQ(gc->mSelectedUnit, nullptr);
  EXPECT_FALSE(hero->IsSelected());
  EXPECT_EQ(PanelsOpen(), (std::vector<std::string>{"KQh1"}));
}

// A selection lasts while the local player sees the unit, or the building
// it is inside.
TEST_F(SelectTest, PollDropsASelectionOutOfSight) {
  Map* map = level->GetMap();
  ASSERT_NE(map, nullptr);
  // Another player's: the owner always sees its own units.
  GenUnit* guild = Alloc(GEUNIT_KIND_BUILDING, kGuild, 1, {96, 96});
  // Far enough from the guild that the two revealed squares never overlap: the guild's covers
  // cells 0 to 6 each way, the hero's 12 to 18.
  GenUnit* hero = Alloc(GEUNIT_KIND_VEHICLE, kHero, 1, {480, 480});
  // Reveals the cells around one world point and no other.
  auto see = [&](ZVPoint at) {
    // Hides the whole map for the eight low mask bits first, so nothing revealed by an earlier
    // call remains.
    map->RevealRectCells(nullptr, 0xFF, false);
    // World points become cells of 32 units, with three more on each side: 480 / 32 = 15 gives 12
    // to 18.
    const ZVLRect cells{at.x / 32 - 3, at.y / 32 - 3, at.x / 32 + 3, at.y / 32 + 3};
    map->RevealRectCells(&cells, 1, true);
    // The units take their visibility from the fog when updated, so the map is marked dirty and
    // both are updated before the next poll.
    map->SetVisibilityDirty();
    for (GenUnit* u : {guild, hero}) u->UpdateState();
  };
  EXPECT_EQ(gc->PollSelectedUnit(), 0);  // nothing selected

  see({480, 480});
  gc->UnitSelected(hero, false);
  gc->CreateDialogView(ZVMakeID("KQd1"), nullptr, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  EXPECT_GT(gc->PollSelectedUnit(), 0);
  see({96, 96});
  EXPECT_EQ(gc->PollSelectedUnit(), 0);
  EXPECT_EQ(gc->mSelectedUnit, nullptr);
  // Losing sight works like a deselection: KQd1 asked to close and did. KQb5 is the panel for
  // another player's hero, in place of the KQh1 its description names.
  EXPECT_EQ(PanelsOpen(), (std::vector<std::string>{"KQb5"}));

  // Inside the guild, the hero is seen as the guild is.
  hero->SetParentID(guild->GetID());
  hero->Object().mFlags |= GEUNIT_DETACHED;  // keeps its own cell for the fog
  // The hero's own cell is lit but the guild's is dark, so the poll drops the selection. The
  // reverse follows below: guild lit, hero's cell dark, and the selection holds.
  see({480, 480});
  gc->UnitSelected(hero, false);
  EXPECT_EQ(gc->PollSelectedUnit(), 0);
  EXPECT_EQ(gc->mSelectedUnit, nullptr);
  see({96, 96});
  gc->UnitSelected(hero, false);
  EXPECT_GT(gc->PollSelectedUnit(), 0);
  EXPECT_EQ(gc->mSelectedUnit, hero);
}

TEST_F(SelectTest, HighlightRedrawsOnlyOnChange) {
  auto* view = new gvtest::RecordingView(7);
  gpRuntimeData->GetGameViewList()->Attach(view);
  GenUnit* a = Alloc(GEUNIT_KIND_VEHICLE, kHero);
  GenUnit* b = Alloc(GEUNIT_KIND_VEHICLE, kHero);
  // Forgets whatever was recorded while the units were being placed.
  view->units.clear();
  // Returns the units redrawn since the last call and empties the record. Nulls are dropped and
  // repeats merged, so the test asks which units were redrawn, not how often or in what order.
  auto redrawn = [&] {
    std::vector<GenUnit*> units = view->units;
    view->units.clear();
    std::erase(units, nullptr);
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    return units;
  };
  // Sorted by address like the result of redrawn(), because the order of the two allocations in
  // memory is not fixed.
  auto both = [&] {
    std::vector<GenUnit*> units = {a, b};
    std::sort(units.begin(), units.end());
    return units;
  };
  gc->UnitHighlighted(a, 1, true);
  EXPECT_EQ(redrawn(), std::vector<GenUnit*>{a});
  gc->UnitHighlighted(a, 1, false);  // the same again
  EXPECT_TRUE(redrawn().empty());
  gc->UnitHighlighted(a, 2, true);  // a new kind
  EXPECT_EQ(redrawn(), std::vector<GenUnit*>{a});
  // Moving the highlight redraws the unit that loses it as well as the one that gains it.
  gc->UnitHighlighted(b, 2, true);
  EXPECT_EQ(redrawn(), both());
  gc->UnitUnhighlighted(a, true);  // not the highlighted one
  EXPECT_TRUE(redrawn().empty());
  EXPECT_EQ(gc->mHighlightedUnit, b);
  gc->UnitUnhighlighted(b, true);
  EXPECT_EQ(redrawn(), std::vector<GenUnit*>{b});
  EXPECT_EQ(gc->mHighlightedUnit, nullptr);
  EXPECT_EQ(gc->mHighlightKind, 0);
}

// The ABJ2 building is made before the ABJ1 one, so the first found wins, not the lowest number.
// The plain building and the other player's palace come earlier still and are passed over. A
// player without a palace gets null.
TEST_F(SelectTest, PalaceIsThePlayersFirstABJBuilding) {
  Alloc(GEUNIT_KIND_BUILDING, kBuilding, 0);
  Alloc(GEUNIT_KIND_BUILDING, kPalace, 1);
  GenUnit* first = Alloc(GEUNIT_KIND_BUILDING, ZVMakeID("ABJ2"), 0);
  Alloc(GEUNIT_KIND_BUILDING, kPalace, 0);
  EXPECT_EQ(gc->GetPalace(0), first);
  EXPECT_EQ(gc->GetPalace(1)->GetDescID(), kPalace);
  EXPECT_EQ(gc->GetPalace(2), nullptr);
}

// ---- the unit tooltip

class TooltipTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    // Tooltips need the playing state, and the controller refuses to jump there directly. Each
    // SetGameState only records a request, which EnterPendingState then carries out, so the two
    // calls go in pairs.
    for (auto s : {GC::STATE_SETUP_MENUS, GC::STATE_STARTING, GC::STATE_PLAYING}) {
      gc->SetGameState(s);
      gc->EnterPendingState();
    }
    // Entry 3 serves hit points alone, 4 gold alone, 5 both together, and 6 leads in the
    // intention. The leading blanks matter, since these texts are joined straight onto the name.
    gc->mStrings[3] = ZVString(" HP %d/%d");
    gc->mStrings[4] = ZVString(" gold %d");
    gc->mStrings[5] = ZVString(" HP %d/%d gold %d");
    gc->mStrings[6] = ZVString(", plans: ");
    // The position in the table is the intention's number: 0 is "to rest", 1 is "to guard".
    for (const char* text : {"to rest", "to guard"}) {
      ZVString s(text);
      scripts.Append(&s);
    }
    GetGplAI_Imp()->SetAIStringTable(&scripts);
  }
  // The tooltip's text, or "-" when there is none.
  std::string Tip(GenUnit* unit) {
    // Goes by the return value, so a missing tooltip ("-") is told apart from an empty text.
    ZVString text;
    if (gc->GetTooltip(unit, text) == 0) return "-";
    return text.data();
  }
  GSUnit* Named(int32_t kind, uint32_t type, int32_t player, const char* name) {
    GSUnit* unit = Alloc(kind, type, player);
    unit->SetOverideName(ZVString(name));
    return unit;
  }
  ZVStringStrTbl scripts;
};

TEST_F(TooltipTest, HitPointsGoldAndIntention) {
  struct Case {
    const char* what;
    int32_t player;
    int32_t heroFlags;
    int32_t hp, maxHP, gold, intention;  // -1000: attribute not held
    const char* expected;
  };
  const int32_t kHP = VehicleDesc::kShowsHitPoints, kGold = VehicleDesc::kTooltipShowsGold;
  // Stands apart from -3 and -1, which the cases use as real values.
  const int32_t kNone = -1000;
  // Hit points below zero show as 0, and a missing maximum is replaced by the value shown, so -3
  // gives 0/0 and 8 gives 8/8. Gold needs the owner, the type's flag and a nonzero amount. A type
  // that shows hit points on a unit holding none gets the bare name, without its gold. Intentions
  // are for the owner too; 9 and -1 fall outside the two-entry table and add nothing.
  const Case cases[] = {
      {"own, hit points and gold", 0, kHP | kGold, 7, 10, 30, kNone, "Ann HP 7/10 gold 30"},
      {"foreign, never gold", 1, kHP | kGold, 7, 10, 30, kNone, "Ann HP 7/10"},
      {"gold not shown for the type", 0, kHP, 7, 10, 30, kNone, "Ann HP 7/10"},
      {"no gold", 0, kHP | kGold, 7, 10, 0, kNone, "Ann HP 7/10"},
      {"dying, no maximum", 0, kHP, -3, kNone, 0, kNone, "Ann HP 0/0"},
      {"no maximum", 0, kHP, 8, kNone, 0, kNone, "Ann HP 8/8"},
      {"no hit points held", 0, kHP | kGold, kNone, kNone, 30, kNone, "Ann"},
      {"hit points not shown, gold", 0, kGold, 7, 10, 30, kNone, "Ann gold 30"},
      {"hit points not shown, foreign", 1, kGold, 7, 10, 30, kNone, "Ann"},
      {"own, intention", 0, kHP, 7, 10, 0, 1, "Ann HP 7/10, plans: to guard"},
      {"foreign, never intention", 1, kHP, 7, 10, 0, 1, "Ann HP 7/10"},
      {"intention the scripts lack", 0, kHP, 7, 10, 0, 9, "Ann HP 7/10"},
      {"intention of a negative number", 0, kHP, 7, 10, 0, -1, "Ann HP 7/10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heroDesc->flags = c.heroFlags;
    GSUnit* hero = Named(GEUNIT_KIND_VEHICLE, kHero, c.player, "Ann");
    for (auto [id, value] : {std::pair{ATTRIB_HP, c.hp}, {ATTRIB_MaxHP, c.maxHP}, {ATTRIB_Gold, c.gold},
                             {ATTRIB_AIIntentionString, c.intention}}) {
      // Removed first, so that a value the new unit may already hold cannot stand in for "not
      // held".
      hero->Attributes().Remove(id);
      if (value != kNone) Set(hero, id, value);
    }
    EXPECT_EQ(Tip(hero), c.expected);
  }
}

TEST_F(TooltipTest, Buildings) {
  guildDesc->flags = BuildingDesc::kTooltipShowsGold;
  GSUnit* own = Named(GEUNIT_KIND_BUILDING, kGuild, 0, "Keep");
  GSUnit* foreign = Named(GEUNIT_KIND_BUILDING, kGuild, 1, "Fort");
  for (GSUnit* b : {own, foreign}) {
    Set(b, ATTRIB_HP, 40);
    Set(b, ATTRIB_MaxHP, 50);
    Set(b, ATTRIB_Gold, 12);
  }
  EXPECT_EQ(Tip(own), "Keep gold 12");
  EXPECT_EQ(Tip(foreign), "Fort");
  // With both flags the owner sees both numbers, while the other player's building gains the hit
  // points but still no gold.
  guildDesc->flags = BuildingDesc::kTooltipShowsGold | BuildingDesc::kShowsHitPoints;
  EXPECT_EQ(Tip(own), "Keep HP 40/50 gold 12");
  EXPECT_EQ(Tip(foreign), "Fort HP 40/50");
  // A ruin has none.
  own->MarkAsDead();
  // Makes sure the building really reached this state, on which the missing tooltip below depends.
  ASSERT_EQ(own->GetHealthState(), 3);
  EXPECT_EQ(Tip(own), "-");
}

TEST_F(TooltipTest, OnlyWhilePlayingWithoutAModalDialog) {
  GSUnit* hero = Named(GEUNIT_KIND_VEHICLE, kHero, 0, "Ann");
  EXPECT_EQ(Tip(hero), "Ann");
  EXPECT_EQ(Tip(Alloc(GEUNIT_KIND_TERRAIN_FEATURE, kFeature)), "-");
  EXPECT_EQ(Tip(Alloc(GEUNIT_KIND_BUILDING, kPlaceholder)), "-");
  DialogView* modal = gc->CreateDialogView(ZVMakeID("KQmo"), nullptr, DialogViewManager::CREATE_VIEW_MODAL, 0);
  EXPECT_EQ(Tip(hero), "-");
  // The modal dialog is gone before the pause, so the last "-" is due to the state alone.
  gc->DeleteDialog(modal);
  gc->SetGameState(GC::STATE_PAUSED);
  gc->EnterPendingState();
  EXPECT_EQ(Tip(hero), "-");
}

// The formats are data: one that does not fit its numbers is shown as it
// stands, never filled from the wrong arguments.
TEST_F(TooltipTest, FormatsThatDoNotFitAreShownAsText) {
  heroDesc->flags = VehicleDesc::kShowsHitPoints | VehicleDesc::kTooltipShowsGold;
  GSUnit* hero = Named(GEUNIT_KIND_VEHICLE, kHero, 0, "Ann");
  Set(hero, ATTRIB_HP, 7);
  Set(hero, ATTRIB_MaxHP, 10);
  // The %s would read a number as a pointer to text, so the format is joined on unfilled.
  gc->mStrings[3] = ZVString(" HP %s of %d");
  EXPECT_EQ(Tip(hero), "Ann HP %s of %d");
  // With gold held as well, the tooltip switches from entry 3 to entry 5. Its %n would write
  // through an argument instead of printing one.
  Set(hero, ATTRIB_Gold, 5);
  gc->mStrings[5] = ZVString(" %d %d %d %n");
  EXPECT_EQ(Tip(hero), "Ann %d %d %d %n");
  hero->Attributes().Remove(ATTRIB_HP);
  // The flag has to go as well: a type that shows hit points but holds none would give the bare
  // name and never reach entry 4. That format asks for two numbers where one is supplied.
  heroDesc->flags = VehicleDesc::kTooltipShowsGold;
  gc->mStrings[4] = ZVString(" gold %d and %d");
  EXPECT_EQ(Tip(hero), "Ann gold %d and %d");
}

// A flag that stands for its parent, and a clone for the unit it follows,
// show that unit's name.
TEST_F(TooltipTest, NameOfTheUnitShown) {
  AddTestUnitDesc(ZVMakeID("ARm7"), "unit", GEDESC_OVERLAY);
  auto* overlay = new GS_OverlayDesc;
  overlay->flags = GS_OverlayDesc::kTooltipShowsParent;
  gpUnitTypeList->Find(ZVMakeID("ARm7"))->SetGamePart(overlay);
  // The flag gets no name of its own, so without a parent to stand for it shows this type name.
  gpUnitTypeList->Find(ZVMakeID("ARm7"))->SetLongName("Flag");
  GSUnit* hero = Named(GEUNIT_KIND_VEHICLE, kHero, 0, "Ann");
  GSUnit* flag = Alloc(kMessageKind, ZVMakeID("ARm7"), 0);
  GSUnit* clone = Named(GEUNIT_KIND_VEHICLE, kHero, 0, "Clone");
  EXPECT_EQ(Tip(flag), "Flag");  // no parent yet
  flag->SetParentID(hero->GetID());
  EXPECT_EQ(Tip(flag), "Ann");
  // The parent is still set. Without the description's flag it no longer lends its name.
  overlay->flags = 0;
  EXPECT_EQ(Tip(flag), "Flag");
  Set(clone, ATTRIB_CloneParentID, static_cast<int32_t>(hero->GetID()));
  EXPECT_EQ(Tip(clone), "Ann");
  // An identifier no unit here has: the lookup finds nothing and the clone falls back to its own
  // name.
  Set(clone, ATTRIB_CloneParentID, 0x7FFFFF00);  // gone
  EXPECT_EQ(Tip(clone), "Clone");
}

}  // namespace
